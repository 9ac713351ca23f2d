#include "views/imageitem.h"

#include <QPainter>

ImageItem::ImageItem(QGraphicsItem *parent) : QGraphicsItem(parent) {}

QRectF ImageItem::boundingRect() const {
  return QRectF(QPointF(0.0, 0.0), m_size);
}

void ImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) {
  if (m_size.width() <= 0.0 || m_size.height() <= 0.0)
    return;
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setRenderHint(QPainter::TextAntialiasing, true);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRectF target = QRectF(boundingRect().toRect());
  // The preview is stretched over the full-resolution rectangle; the painter's transform already
  // includes the device pixel ratio, so the pixels land at device resolution.
  if (!m_image.isNull())
    painter->drawImage(target, m_image);
  for (const QImage &overlay : m_clippingOverlays)
    if (!overlay.isNull())
      painter->drawImage(target, overlay);
  for (const QImage &overlay : m_maskOverlays)
    if (!overlay.isNull())
      painter->drawImage(target, overlay);
}

void ImageItem::setImage(const QImage &image) {
  if (image.cacheKey() == m_image.cacheKey())
    return;
  m_image = image;
  update();
}

void ImageItem::setClippingOverlays(const QList<QImage> &overlays) {
  m_clippingOverlays = overlays;
  update();
}

void ImageItem::setMaskOverlays(const QList<QImage> &overlays) {
  m_maskOverlays = overlays;
  update();
}

void ImageItem::setSize(const QSizeF &size) {
  if (size == m_size)
    return;
  prepareGeometryChange();
  m_size = size;
}
