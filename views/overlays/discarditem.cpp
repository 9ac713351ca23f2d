/*
 * Both overloads unhook the item first, so it gets no more scene events, and leave the delete to
 * the event loop.
 */
#include "views/overlays/discarditem.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QObject>
#include <QTimer>

namespace {

void detach(QGraphicsItem *item) {
  if (item->scene() != nullptr)
    item->scene()->removeItem(item);
  // Reached with a parent still set by an item that is in no scene.
  if (item->parentItem() != nullptr)
    item->setParentItem(nullptr);
}

} // namespace

void discardItemLater(QGraphicsItem *item) {
  if (item == nullptr)
    return;
  detach(item);
  QTimer::singleShot(0, [item] { delete item; });
}

void discardItemLater(QGraphicsItem *item, QObject *object) {
  if (item == nullptr)
    return;
  detach(item);
  object->deleteLater();
}
