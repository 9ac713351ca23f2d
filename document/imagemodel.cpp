/*
 * Holds the transform, crop and sizes of a photo and recomputes the derived rectangles before it
 * emits change signals, so that a slot reading the getters sees matching values. A new transform
 * or size affects both the view transform and the crop pixels, so both signals go out, the
 * transform's first. A new crop affects only the pixel rectangles.
 */
#include "document/imagemodel.h"

#include <QRect>

#include "document/imagetransform.h"

ImageModel::ImageModel(QObject *parent) : QObject(parent) {}

void ImageModel::updateCrop(const CropSettings &settings) {
  const QTransform transform =
      settings.enabled ? ImageTransform::fromCropSettings(settings).toQTransform() : QTransform();
  const QRectF cropRect = settings.enabled ? settings.cropRect : QRectF();
  // The transform goes first: the crop is relative to the transformed image, so its pixels depend
  // on the transformed size.
  if (transform != m_transform)
    setTransform(transform);
  if (fuzzyRectNotEqual(cropRect, m_cropRect)) {
    m_cropRect = cropRect;
    updateCropPixels();
    emit requestCropChange();
  }
}

void ImageModel::setCrop(const QRectF &cropRect) {
  if (!fuzzyRectNotEqual(cropRect, m_cropRect))
    return;
  m_cropRect = cropRect;
  updateCropPixels();
  emit requestCropChange();
}

void ImageModel::setTransform(const QTransform &transform) {
  if (transform == m_transform)
    return;
  m_transform = transform;
  updateViewTransform();
  emit requestTransformChange();
  updateCropPixels();
  emit requestCropChange();
}

void ImageModel::setSize(const QSize &lowRes, const QSize &fullRes) {
  if (lowRes == m_lowResSize && fullRes == m_fullResSize)
    return;
  m_lowResSize = lowRes;
  m_fullResSize = fullRes;
  updateViewTransform();
  emit requestTransformChange();
  updateCropPixels();
  emit requestCropChange();
}

void ImageModel::updateCropPixels() {
  // Until both sizes are known the pixel rectangles keep their old values; setSize computes them
  // later.
  if (m_fullResSize.isEmpty() || m_lowResSize.isEmpty())
    return;
  // The crop is a fraction of the turned image, so the sizes are mapped first. A 6000x4000 photo
  // turned by 90 degrees measures 4000x6000, and a crop with x 0.25 and width 0.5 starts at pixel
  // 1000 and is 2000 wide.
  const QSize full = m_transform.mapRect(QRect(QPoint(0, 0), m_fullResSize)).size();
  const QSize low = m_transform.mapRect(QRect(QPoint(0, 0), m_lowResSize)).size();
  if (m_cropRect.isValid()) {
    const QRectF &r = m_cropRect;
    m_fullResCropPixels = QRectF(r.x() * full.width(), r.y() * full.height(), r.width() * full.width(),
                                 r.height() * full.height());
    m_lowResCropPixels =
        QRectF(r.x() * low.width(), r.y() * low.height(), r.width() * low.width(), r.height() * low.height());
  } else {
    m_fullResCropPixels = QRectF(0.0, 0.0, full.width(), full.height());
    m_lowResCropPixels = QRectF(0.0, 0.0, low.width(), low.height());
  }
}

void ImageModel::updateViewTransform() {
  const QRectF bounds = m_transform.mapRect(QRectF(QPointF(0.0, 0.0), QSizeF(m_fullResSize)));
  // Turning by 90 degrees puts a 6000x4000 image at x -4000 to 0; translating by 4000 brings its
  // left edge back to 0.
  m_viewTransform = m_transform * QTransform::fromTranslate(-bounds.left(), -bounds.top());
}
