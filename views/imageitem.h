#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QSizeF>

// One photo in the view's scene, sized to the full-resolution photo whatever image it holds, with the
// clipping overlays and then the mask overlays drawn over it.
class ImageItem : public QGraphicsItem {
public:
  explicit ImageItem(QGraphicsItem *parent = nullptr);

  QRectF boundingRect() const override;
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

  // Repaints only for an image with another cache key.
  void setImage(const QImage &image);
  QImage image() const { return m_image; }
  void setClippingOverlays(const QList<QImage> &overlays);
  QList<QImage> clippingOverlays() const { return m_clippingOverlays; }
  void setMaskOverlays(const QList<QImage> &overlays);
  QList<QImage> maskOverlays() const { return m_maskOverlays; }
  void setSize(const QSizeF &size);

private:
  QImage m_image;
  QSizeF m_size = QSizeF(QSize());
  QList<QImage> m_clippingOverlays;
  QList<QImage> m_maskOverlays;
};
