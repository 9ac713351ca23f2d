/*
 * Confines the painting of child items to a settable rectangle; shape() is not overridden and
 * follows boundingRect(), so m_rect is also the clip.
 */
#pragma once

#include <QGraphicsItem>
#include <QRectF>

// Draws nothing; clips its children to its rectangle.
class ItemClipper : public QGraphicsItem {
public:
  explicit ItemClipper(QGraphicsItem *parent = nullptr);

  QRectF boundingRect() const override { return m_rect; }
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

  void setRect(const QRectF &rect);
  QRectF rect() const { return m_rect; }

private:
  QRectF m_rect;
};
