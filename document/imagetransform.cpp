/*
 * Collects flips and a rotation as plain state and builds a matrix from them on request. Flips
 * depend on the rotation held at the time of the call, so the order of calls matters.
 */
#include "document/imagetransform.h"

ImageTransform::ImageTransform()
    : m_hFlipMatrix(QTransform::fromScale(-1.0, 1.0)), m_vFlipMatrix(QTransform::fromScale(1.0, -1.0)) {}

ImageTransform ImageTransform::fromCropSettings(const CropSettings &settings) {
  ImageTransform transform;
  // The flips come before rotate, while the rotation is still 0, so each setting reaches the flag
  // of its own name.
  if (settings.flipH)
    transform.flipHorizontal();
  if (settings.flipV)
    transform.flipVertical();
  transform.rotate(static_cast<float>(settings.rotation));
  return transform;
}

void ImageTransform::flipHorizontal() {
  if (m_rotation > 0.0f && m_rotation < 180.0f)
    m_flipV = !m_flipV;
  else
    m_flipH = !m_flipH;
}

void ImageTransform::flipVertical() {
  if (m_rotation > 0.0f && m_rotation < 180.0f)
    m_flipH = !m_flipH;
  else
    m_flipV = !m_flipV;
}

void ImageTransform::rotate(float degrees) {
  m_rotation += degrees;
  // One turn is taken off at most, which suffices while degrees itself lies inside (-360, 360):
  // 270 plus 180 gives 450, stored as 90.
  if (m_rotation >= 360.0f)
    m_rotation -= 360.0f;
  if (m_rotation <= -360.0f)
    m_rotation += 360.0f;
}

QTransform ImageTransform::toQTransform() const {
  QTransform transform;
  if (m_flipH)
    transform = transform * m_hFlipMatrix;
  if (m_flipV)
    transform = transform * m_vFlipMatrix;
  QTransform rotation;
  rotation.rotate(static_cast<qreal>(m_rotation), Qt::ZAxis);
  return transform * rotation;
}
