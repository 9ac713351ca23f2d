#pragma once

class QGraphicsItem;
class QObject;

// Takes an item out of its scene and away from its parent at once and deletes it from the event loop,
// so that an item may be dropped while it is handling one of its own events (a release that hides the
// layer, a face list that rebuilds while a marker is dragged).
void discardItemLater(QGraphicsItem *item);
// The same for an item that is also a QObject: deleted through deleteLater.
void discardItemLater(QGraphicsItem *item, QObject *object);
