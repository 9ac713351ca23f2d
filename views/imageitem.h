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
  // The image as painted (in a format the painter draws directly).
  QImage image() const { return m_image; }
  qint64 sourceKey() const { return m_sourceKey; }
  void setClippingOverlays(const QList<QImage> &overlays);
  QList<QImage> clippingOverlays() const { return m_clippingOverlays; }
  void setMaskOverlays(const QList<QImage> &overlays);
  QList<QImage> maskOverlays() const { return m_maskOverlays; }
  void setSize(const QSizeF &size);

private:
  // Larger device images (deep zooms) are stretched on every frame instead of kept.
  static constexpr qint64 kMaxScaledPixels = 8 * 1024 * 1024;

  QImage composed() const;
  bool paintScaled(QPainter *painter, const QRectF &target);

  QImage m_image;
  QImage m_scaled;
  bool m_scaledDirty = true;
  qint64 m_sourceKey = 0;
  QSizeF m_size = QSizeF(QSize());
  QList<QImage> m_clippingOverlays;
  QList<QImage> m_maskOverlays;
};
