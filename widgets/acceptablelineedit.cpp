#include "widgets/acceptablelineedit.h"

#include <QKeyEvent>

AcceptableLineEdit::AcceptableLineEdit(QWidget *parent) : QLineEdit(parent) {}

void AcceptableLineEdit::keyReleaseEvent(QKeyEvent *event) {
  // Only the keypad's Enter; Return keeps its ordinary meaning.
  if (event->key() == Qt::Key_Enter) {
    event->accept();
    emit accepted();
    return;
  }
  QLineEdit::keyReleaseEvent(event);
}
