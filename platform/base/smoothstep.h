#pragma once

#include <algorithm>

// 0 at a, 1 at b (either order), smooth in between.
inline float smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
