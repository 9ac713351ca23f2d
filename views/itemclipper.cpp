#include "views/itemclipper.h"

ItemClipper::ItemClipper(QGraphicsItem *parent) : QGraphicsItem(parent) {
  setFlag(QGraphicsItem::ItemHasNoContents, true);
  setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
}

void ItemClipper::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}

void ItemClipper::setRect(const QRectF &rect) {
  prepareGeometryChange();
  m_rect = rect;
}
