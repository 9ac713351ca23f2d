#pragma once

#include <cstdint>

// The colour-effect data known only by samples, written by tools/coloureffectgenerator.cpp.

enum SampledCurve {
  SampledCurve_R7,
  SampledCurve_G7,
  SampledCurve_B7,
  SampledCurve_R8,
  SampledCurve_B8,
  SampledCurve_R9,
  SampledCurve_G9,
  SampledCurve_B9,
  SampledCurve_R10,
  SampledCurve_G10,
  SampledCurve_B10,
  SampledCurve_Count
};

// Monotone curves through their samples at 0, 16, ..., 240, 255, rising by 0 to 5 a step.
extern const std::uint8_t Beauty_SampledEffectCurves[SampledCurve_Count][256];

// The duotone effect's new Cb and new Cr, indexed by Cb * 256 + Cr of the incoming pair.
extern const std::uint8_t Beauty_DuotoneNewCb[65536];
extern const std::uint8_t Beauty_DuotoneNewCr[65536];
