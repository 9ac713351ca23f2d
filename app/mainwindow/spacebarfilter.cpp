/*
 * Picks the space key out of the key events it is given, emits a signal for it and consumes the
 * event, so the watched widget does not see it.
 */
#include "app/mainwindow/spacebarfilter.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

SpaceBarFilter::SpaceBarFilter(QObject *parent) : QObject(parent) {}

SpaceBarFilter::~SpaceBarFilter() = default;

bool SpaceBarFilter::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
    return false;
  if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Space)
    return false;
  // Qt offers a key event to the window object before the widget; skipping non-widgets avoids a
  // second signal for one press.
  if (watched == nullptr || !watched->isWidgetType())
    return false;
  if (qobject_cast<QLineEdit *>(watched) || qobject_cast<QTextEdit *>(watched) ||
      qobject_cast<QComboBox *>(watched) || qobject_cast<QPushButton *>(watched) ||
      qobject_cast<QRadioButton *>(watched) || qobject_cast<QPlainTextEdit *>(watched))
    return false;
  // A held key repeats, so these signals can come several times.
  if (event->type() == QEvent::KeyPress)
    emit spacePressed();
  else
    emit spaceReleased();
  return true;
}
