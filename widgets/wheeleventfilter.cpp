#include "widgets/wheeleventfilter.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

namespace {

// Set while a refused wheel is handed up, so that the parents' own filters let it reach them.
bool forwarding = false;

// The application does not pass a filtered wheel on by itself: offer it to each parent in turn until one
// takes it, as an unfiltered wheel would travel.
void passToParents(QWidget *widget, const QWheelEvent &wheel) {
  forwarding = true;
  QPointF pos = wheel.position();
  for (QWidget *w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
    pos += w->pos();
    QWidget *parent = w->parentWidget();
    if (parent == nullptr)
      break;
    QWheelEvent copy(pos, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(),
                     wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source());
    copy.setAccepted(true);
    QApplication::sendEvent(parent, &copy);
    if (copy.isAccepted())
      break;
  }
  forwarding = false;
}

} // namespace

WheelEventFilter::WheelEventFilter(QObject *parent) : QObject(parent) {}

bool WheelEventFilter::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::Wheel || !watched->isWidgetType() || forwarding)
    return false;
  auto *widget = static_cast<QWidget *>(watched);
  if (widget->hasFocus())
    return false;
  event->ignore();
  passToParents(widget, *static_cast<QWheelEvent *>(event));
  return true;
}
