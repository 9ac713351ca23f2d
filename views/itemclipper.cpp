#include "views/itemclipper.h"

#include <algorithm>

#include <QGraphicsScene>
#include <QGraphicsView>

ItemClipper::ItemClipper(QGraphicsItem *parent) : QGraphicsItem(parent) {
  setFlag(QGraphicsItem::ItemHasNoContents, true);
  setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
}

void ItemClipper::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}

void ItemClipper::setRect(const QRectF &rect) {
  if (rect == m_rect)
    return;
  // A split line that moves changes one vertical edge: in an unindexed scene only the strip between
  // the old and the new edge needs painting again, not the whole photo.
  QGraphicsScene *owner = scene();
  const bool sameRows =
      qFuzzyCompare(rect.top(), m_rect.top()) && qFuzzyCompare(rect.bottom(), m_rect.bottom());
  const bool leftMoved = sameRows && qFuzzyCompare(rect.right(), m_rect.right());
  const bool rightMoved = sameRows && qFuzzyCompare(rect.left(), m_rect.left());
  if (owner == nullptr || owner->itemIndexMethod() != QGraphicsScene::NoIndex || !m_rect.isValid() ||
      !rect.isValid() || !(leftMoved || rightMoved)) {
    prepareGeometryChange();
    m_rect = rect;
    return;
  }
  const double from = leftMoved ? m_rect.left() : m_rect.right();
  const double to = leftMoved ? rect.left() : rect.right();
  m_rect = rect;
  const QRectF strip(QPointF(std::min(from, to), rect.top()), QPointF(std::max(from, to), rect.bottom()));
  // Widened by two view pixels each side: smooth scaling reaches a pixel across the edge.
  const QRectF inScene = mapRectToScene(strip);
  const QList<QGraphicsView *> views = owner->views();
  for (QGraphicsView *view : views)
    view->viewport()->update(view->mapFromScene(inScene).boundingRect().adjusted(-2, -2, 2, 2));
}
