#include "views/imageitem.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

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
  if (paintScaled(painter, target))
    return;
  // The preview is stretched over the full-resolution rectangle; the painter's transform already
  // includes the device pixel ratio, so the pixels land at device resolution.
  if (!m_image.isNull())
    painter->drawImage(target, m_image);
  for (const QImage &overlay : qAsConst(m_clippingOverlays))
    if (!overlay.isNull())
      painter->drawImage(target, overlay);
  for (const QImage &overlay : qAsConst(m_maskOverlays))
    if (!overlay.isNull())
      painter->drawImage(target, overlay);
}

QImage ImageItem::composed() const {
  if (m_clippingOverlays.isEmpty() && m_maskOverlays.isEmpty())
    return m_image;
  QImage canvas = m_image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const QList<QImage> *overlays : {&m_clippingOverlays, &m_maskOverlays})
    for (const QImage &overlay : *overlays)
      if (!overlay.isNull())
        painter.drawImage(QRectF(canvas.rect()), overlay);
  return canvas;
}

namespace {

// The same pictures in the same order: an unchanged list leaves the scaled copy as it is, which the
// view's every new preview would otherwise make again for both photos it holds.
bool sameOverlays(const QList<QImage> &a, const QList<QImage> &b) {
  if (a.size() != b.size())
    return false;
  for (int i = 0; i < a.size(); ++i)
    if (a.at(i).cacheKey() != b.at(i).cacheKey())
      return false;
  return true;
}

} // namespace

bool ImageItem::paintScaled(QPainter *painter, const QRectF &target) {
  const QTransform device = painter->deviceTransform();
  if (m_image.isNull() || device.type() > QTransform::TxScale || device.m11() <= 0.0 || device.m22() <= 0.0)
    return false;
  const QRectF onDevice = device.mapRect(target);
  const QRect pixels(QPoint(qRound(onDevice.left()), qRound(onDevice.top())),
                     QPoint(qRound(onDevice.right()), qRound(onDevice.bottom())) - QPoint(1, 1));
  if (pixels.isEmpty() || static_cast<qint64>(pixels.width()) * pixels.height() > kMaxScaledPixels)
    return false;
  // Scaled once per zoom and picture, then copied to the screen pixel for pixel on every frame.
  if (m_scaledDirty || m_scaled.size() != pixels.size()) {
    m_scaled = composed().scaled(pixels.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_scaledDirty = false;
  }
  const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
  m_scaled.setDevicePixelRatio(ratio);
  // What stays of the device transform without the world transform: the pixel ratio and, for a widget
  // painted into its window's backing store, the widget's offset in that window.
  const QTransform base = painter->worldTransform().inverted() * device;
  painter->save();
  painter->setWorldTransform(QTransform());
  painter->drawImage(base.inverted().map(QPointF(pixels.topLeft())), m_scaled);
  painter->restore();
  return true;
}

void ImageItem::setImage(const QImage &image) {
  if (image.cacheKey() == m_sourceKey)
    return;
  m_sourceKey = image.cacheKey();
  // Converted once here instead of on every paint: the raster engine draws these two formats directly.
  const bool direct = image.isNull() || image.format() == QImage::Format_RGB32 ||
                      image.format() == QImage::Format_ARGB32_Premultiplied;
  m_scaledDirty = true;
  m_image = direct ? image
                   : image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                   : QImage::Format_RGB32);
  update();
}

void ImageItem::setClippingOverlays(const QList<QImage> &overlays) {
  if (sameOverlays(overlays, m_clippingOverlays))
    return;
  m_clippingOverlays = overlays;
  m_scaledDirty = true;
  update();
}

void ImageItem::setMaskOverlays(const QList<QImage> &overlays) {
  if (sameOverlays(overlays, m_maskOverlays))
    return;
  m_maskOverlays = overlays;
  m_scaledDirty = true;
  update();
}

void ImageItem::setSize(const QSizeF &size) {
  if (size == m_size)
    return;
  prepareGeometryChange();
  m_size = size;
}
