#pragma once

#include <array>

#include "engines/common/valuehistogram.h"

namespace vtlengine {

// The tone statistics of the analysis copy as the cast removal leaves it when it takes the whole of the
// estimated cast back: a per-channel gain moves the channels' tops, what they clip and the colour of the
// skin, so the tone decisions read them after it. Not valid where no tint mode would take anything back.
struct CastBackStats {
  bool valid = false;
  Histogram luma;
  Histogram maxChannel;
  Histogram minChannel;
  std::array<Histogram, 3> channels;
  double logKey = -3.0;
  float clippedFraction = 0.0f;
  float skinFraction = 0.0f;
  float brightStep = -1.0f;
  float midSaturation = -1.0f;
  float brightSaturation = -1.0f;
  double faceLogKey = -3.0;
  float faceSkin = 0.0f;
  float faceTop = 0.0f;
  float faceClipped = 0.0f;
  float faceWhitePatch = 0.0f;
};

} // namespace vtlengine
