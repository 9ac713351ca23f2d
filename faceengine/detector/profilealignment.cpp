/*
 * Finds how far a search rectangle must move for its luma, Cb and Cr profiles to match a
 * reference. It tries the whole shifts first, then the interpolated quarter positions next to the
 * best one; the winning position times the step moves the rectangle.
 */
#include "faceengine/detector/profilealignment.h"

namespace {

std::uint32_t absoluteDifference(std::int32_t a, std::int32_t b) {
  // Widened first, since the difference of two 32-bit values may not fit in 32 bits.
  const std::int64_t d = std::int64_t(a) - b;
  return std::uint32_t(d < 0 ? -d : d);
}

// The search sample at quarter position p + 4 k, interpolated between its two whole neighbours.
std::int32_t quarterSample(const std::int32_t *s, std::uint32_t p, std::uint32_t k) {
  const std::uint32_t i = (p >> 2) + k;
  const std::int64_t f = p & 3;
  // Returning here also keeps the last whole shift from reading s[i + 1] beyond the profile's end.
  if (f == 0)
    return s[i];
  // Arithmetic shift of the (possibly negative) step, as a floor.
  const std::int64_t step = (std::int64_t(s[i + 1]) - s[i]) * f;
  return std::int32_t(s[i] + (step >> 2));
}

} // namespace

std::uint32_t FaceDetector_AlignProfiles(const ProfileDescriptor *reference, const ProfileDescriptor *search,
                                         DetectorRegion *out) {
  const std::uint32_t n = reference->sampleCount, m = search->sampleCount;
  if (m < n || reference->direction != search->direction)
    return ProfileAlignmentFailed;
  const std::int32_t *R = reference->data;
  const std::int32_t *S = search->data;
  auto difference = [&](std::uint32_t p) {
    std::uint32_t sum = 0;
    for (std::uint32_t c = 0; c < 3; ++c)
      for (std::uint32_t k = 0; k < n; ++k)
        sum += absoluteDifference(R[c * n + k], quarterSample(S + c * m, p, k));
    return sum;
  };
  std::uint32_t best = ProfileAlignmentFailed, shift = 0;
  const std::uint32_t last = m - n;
  for (std::uint32_t j = 0; j <= last; ++j) {
    const std::uint32_t d = difference(4 * j);
    // The strict comparison lets the smallest shift win a tie.
    if (d < best) {
      best = d;
      shift = j;
    }
  }
  // Quarter positions around the best whole shift; none past the last one, none before the first.
  std::uint32_t position = 4 * shift;
  const std::uint32_t q = 4 * shift;
  // With last = 8, a best shift of 5 tries 17 to 23 without 20, and a best shift of 0 tries 1 to
  // 3.
  const std::uint32_t from = shift == 0 ? 1 : q - 3;
  const std::uint32_t to = last == 0 ? 0 : shift == last ? q - 1 : q + 3;
  for (std::uint32_t p = from; p <= to && to != 0; ++p) {
    if (p == q)
      continue;
    const std::uint32_t d = difference(p);
    if (d < best) {
      best = d;
      position = p;
    }
  }
  // Position 21 with step 2 moves by 42 >> 2 = 10 units. The result is a square whose side is the
  // one across the movement.
  const std::int32_t offset = std::int32_t((std::int64_t(position) * reference->step) >> 2);
  if (search->direction == 1)
    *out = DetectorRegion{search->x + offset, search->y, search->height, search->height};
  else
    *out = DetectorRegion{search->x, search->y + offset, search->width, search->width};
  return best;
}
