#pragma once

// The crop geometry handed to the engine with a parameter set: flips, rotation in degrees and the
// crop rectangle normalised to the image.
struct CropFrame {
  bool flipH = false;
  bool flipV = false;
  float rotation = 0.0f;
  float centreX = 0.5f;
  float centreY = 0.5f;
  float width = 1.0f;
  float height = 1.0f;

  bool operator==(const CropFrame &other) const {
    return flipH == other.flipH && flipV == other.flipV && rotation == other.rotation &&
           centreX == other.centreX && centreY == other.centreY && width == other.width &&
           height == other.height;
  }
  bool operator!=(const CropFrame &other) const { return !(*this == other); }
};
