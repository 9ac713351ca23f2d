#pragma once

#include <QObject>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include "document/cropsettings.h"

// How one open photo is turned and cropped: the transform, the normalised crop rectangle and the two
// image sizes, with the pixel crop rectangles and the view transform derived from them.
class ImageModel : public QObject {
  Q_OBJECT

public:
  explicit ImageModel(QObject *parent = nullptr);

  // Takes transform and crop from the settings; disabled settings mean no transform and no crop.
  void updateCrop(const CropSettings &settings);

  // The view transform: the transform moved so that the full-size image starts at the origin.
  QTransform transform() const { return m_viewTransform; }
  QRectF cropRect() const { return m_cropRect; }
  QRectF lowResCropRect() const { return m_lowResCropPixels; }
  QRectF fullResCropRect() const { return m_fullResCropPixels; }
  bool hasCrop() const { return m_cropRect.isValid(); }
  QSize lowResSize() const { return m_lowResSize; }
  QSize fullResSize() const { return m_fullResSize; }

public slots:
  void setCrop(const QRectF &cropRect);
  void setTransform(const QTransform &transform);
  void setSize(const QSize &lowRes, const QSize &fullRes);

signals:
  void requestCropChange();
  void requestTransformChange();

private:
  void updateCropPixels();
  void updateViewTransform();

  QTransform m_transform;
  QTransform m_viewTransform;
  QRectF m_cropRect;
  QRectF m_lowResCropPixels;
  QRectF m_fullResCropPixels;
  QSize m_lowResSize;
  QSize m_fullResSize;
};
