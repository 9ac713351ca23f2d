#pragma once

#include <QTransform>

#include "document/cropsettings.h"

// The flips and rotation of a photo, flipped and rotated in view terms by the crop panel.
class ImageTransform {
public:
  ImageTransform();

  // Flips as the settings say, then their rotation; the enabled flag is not read.
  static ImageTransform fromCropSettings(const CropSettings &settings);

  // A flip of what the view shows: at rotations strictly between 0 and 180 the stored image is
  // flipped the other way.
  void flipHorizontal();
  void flipVertical();
  // Adds degrees, kept inside (-360, 360).
  void rotate(float degrees);

  bool isFlippedH() const { return m_flipH; }
  bool isFlippedV() const { return m_flipV; }
  float rotation() const { return m_rotation; }

  // Flips first, then the rotation (Qt's row-vector order).
  QTransform toQTransform() const;

private:
  bool m_flipH = false;
  bool m_flipV = false;
  float m_rotation = 0.0f;
  QTransform m_hFlipMatrix;
  QTransform m_vFlipMatrix;
};
