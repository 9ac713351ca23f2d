/*
 * Tests a quality number: both bounds pass, NaN and infinities fail.
 */
#include "hostedition/outputquality.h"

#include <cmath>

bool isOutputQuality(float quality) {
  return std::isfinite(quality) && quality >= 0.1f && quality <= 1.0f;
}
