/*
 * Passes events on until a callback is set, which then always receives the first non-null widget
 * added.
 */
#include "widgets/widgeteventfilter.h"

#include <QEvent>
#include <QWidget>

WidgetEventFilter::WidgetEventFilter(const QSet<int> &eventTypes, QObject *parent)
    : QObject(parent), m_eventTypes(eventTypes) {}

void WidgetEventFilter::addWidgets(const QVector<QWidget *> &widgets) {
  for (QWidget *widget : widgets) {
    if (widget == nullptr)
      continue;
    m_widgets.append(widget);
    widget->installEventFilter(this);
  }
}

bool WidgetEventFilter::eventFilter(QObject *watched, QEvent *event) {
  // The cast below relies on the type check, and calling an empty callback would throw.
  if (!watched->isWidgetType() || !m_eventTypes.contains(event->type()) || !m_callback)
    return false;
  if (!m_widgets.contains(static_cast<QWidget *>(watched)))
    return false;
  // The list holds at least the watched widget here, so first() is valid.
  return m_callback(m_widgets.first());
}
