/*
 * Derives the mouth's length, direction and upward normal from its corner landmarks, using the lip
 * contours only to settle which way the normal points.
 */
#include "faceengine/analysis/mouthaxis.h"

#include "faceengine/kit/fixedpoint.h"

namespace {

constexpr std::int64_t kQ = 256;

} // namespace

bool Beauty_MouthAxisOf(const VTL_POINT *landmarks, BeautyMouthAxis *axis) {
  const VTL_POINT c0 = landmarks[32], c1 = landmarks[38];
  const std::int64_t mx = c1.x - c0.x, my = c1.y - c0.y;
  const std::int32_t mouth =
      static_cast<std::int32_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(mx * mx + my * my)));
  // This also keeps the divisions by mouth below away from zero.
  if (mouth < 20)
    return false;
  const std::int64_t ux = mx * kQ / mouth, uy = my * kQ / mouth;
  std::int64_t nx = -uy, ny = ux;
  std::int64_t side = 0;
  for (int k = 0; k < 5; ++k) {
    side += (std::int64_t(landmarks[33 + k].x) - landmarks[43 - k].x) * nx;
    side += (std::int64_t(landmarks[33 + k].y) - landmarks[43 - k].y) * ny;
  }
  if (side == 0)
    return false;
  // Upper minus lower points, paired 33 with 43 to 37 with 39, give a negative sum when the normal
  // points at the lower lip.
  if (side < 0)
    nx = -nx, ny = -ny;
  *axis = {mouth, ux, uy, nx, ny};
  return true;
}
