#pragma once

#include <QMetaType>
#include <QRectF>

#include "platform/base/cropframe.h"

// Crop, flips and rotation of one photo as the crop panel edits them. The crop rectangle is normalised
// to the bounding box of the flipped and rotated image.
struct CropSettings {
  bool enabled = false;
  bool flipH = false;
  bool flipV = false;
  // Degrees.
  double rotation = 0.0;
  QRectF cropRect = QRectF(0.0, 0.0, 1.0, 1.0);

  // Flags equal, rotation and rectangle equal within Qt's fuzzy comparison.
  bool operator==(const CropSettings &other) const;
  bool operator!=(const CropSettings &other) const { return !(*this == other); }

  // The engine's crop frame: the rectangle turned back by the rotation about the centre, its bounding
  // box kept inside the unit square. Disabled settings give the no-crop frame.
  CropFrame toCropFrame() const;
};

// x, y, width and height each equal under Qt's fuzzy comparison (so 0 equals only 0).
bool fuzzyRectEqual(const QRectF &a, const QRectF &b);
bool fuzzyRectNotEqual(const QRectF &a, const QRectF &b);

Q_DECLARE_METATYPE(CropSettings)
