/*
 * Counts the clipped pixels of a face's box cell by cell and keeps the highest share; measureFaces
 * takes the maximum over a profile's faces.
 */
#include "engines/correction/facewhitepatch.h"

#include <algorithm>

namespace vtlengine {

float largestWhitePatch(const RgbPlane &image, int x0, int y0, int x1, int y1, float clipLevel) {
  constexpr int kCells = 4;
  x0 = std::clamp(x0, 0, image.width);
  // Clamping from the already clamped x0 turns a reversed rectangle into an empty one.
  x1 = std::clamp(x1, x0, image.width);
  y0 = std::clamp(y0, 0, image.height);
  y1 = std::clamp(y1, y0, image.height);
  float largest = 0.0f;
  for (int cy = 0; cy < kCells; ++cy) {
    // Neighbouring cells share an edge, so no row is skipped or counted twice: 10 rows split at 0,
    // 2, 5, 7 and 10.
    const int top = y0 + (y1 - y0) * cy / kCells;
    const int bottom = y0 + (y1 - y0) * (cy + 1) / kCells;
    for (int cx = 0; cx < kCells; ++cx) {
      const int left = x0 + (x1 - x0) * cx / kCells;
      const int right = x0 + (x1 - x0) * (cx + 1) / kCells;
      int white = 0;
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          const float *p = image.pixel(x, y);
          white += std::max({p[0], p[1], p[2]}) >= clipLevel ? 1 : 0;
        }
      }
      const int count = (bottom - top) * (right - left);
      // A side under 4 pixels leaves some cells empty, which would divide by zero.
      if (count > 0) {
        largest = std::max(largest, static_cast<float>(white) / static_cast<float>(count));
      }
    }
  }
  return largest;
}

} // namespace vtlengine
