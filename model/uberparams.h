#pragma once

#include <QString>

#include "platform/params/vtlparams.h"

// What the floating strength slider works on: the layer-0 values it scales and its position. The base
// values are reproduced where uberStrength equals 100 plus uberBias.
struct UberParams : VTLParams {
  UberParams() = default;
  explicit UberParams(const VTLParams &base) : VTLParams(base) {}

  // Slider position; 100 means the base values as they are.
  int uberStrength = 100;
  // The strength that reproduces the base values, as an offset from 100, -100 to 100.
  int uberBias = 0;
};

// The maximum a scaled parameter moves toward (the top of its range in the parameter table), by the name
// the usage summary knows it by; 100 for any name without its own.
float parameterMaximum(const QString &name);

// The base record scaled by the slider: every strength-like value moves toward its maximum above the
// bias point and toward 0 below it; the noise offsets move within their own ranges.
VTLParams scaleByUberStrength(const UberParams &params);
