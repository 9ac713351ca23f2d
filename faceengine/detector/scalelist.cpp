/*
 * Lists Q10 window scales for the face sizes to search, largest first within each window, for a
 * 22-pixel and a 14-pixel window. Sizes start at the minimum face size and end at nine tenths of
 * the shorter image side or a smaller set maximum. Counts stay even because the entries form
 * pairs.
 */
#include "faceengine/detector/scalelist.h"

#include "faceengine/detector/facedetector.h"

namespace {

std::int32_t q10(std::int64_t s, std::int64_t factor) {
  return std::int32_t((s * factor + 512) >> 10);
}
std::int32_t grow22(std::int32_t s) {
  return q10(s, 1126);
}
std::int32_t grow14(std::int32_t s) {
  return q10(s, 1134);
}
std::int32_t shrink(std::int32_t s) {
  return q10(s, 925);
}
std::int32_t scale22(std::int32_t s) {
  return q10(s, 47663);
}
std::int32_t scale14(std::int32_t s) {
  return q10(s, 74898);
}

// Entries E-1 (one step below the smallest size), E-2 (the smallest) and upward by growth.
std::int32_t fillGrowing(std::int32_t *out, std::int32_t room, std::int32_t smallest, std::int32_t largest,
                         std::int32_t (*grow)(std::int32_t), std::int32_t (*scale)(std::int32_t),
                         std::int64_t belowFactor) {
  std::int32_t sizes = 0;
  for (std::int32_t s = smallest; s <= largest; s = grow(s))
    ++sizes;
  // One entry more than there are sizes, cut to an even count, so the largest size may drop out.
  // From 22 to 30 the sizes are 22, 24, 26 and 29; the entries become 1210, 1117, 1024 and 931,
  // without 29.
  std::int32_t count = (1 + sizes) & ~1;
  if (count > room)
    count = room & ~1;
  if (count == 0)
    return 0;
  out[count - 1] = q10(smallest, belowFactor);
  std::int32_t size = smallest;
  for (std::int32_t i = count - 2; i >= 0; --i) {
    out[i] = scale(size);
    size = grow(size);
  }
  return count;
}

} // namespace

void FaceDetector_BuildScaleList(FaceDetector *detector, std::int32_t width, std::int32_t height) {
  detector->scaleCount = 0;
  detector->scaleCount22 = 0;
  const std::int32_t m = detector->minFaceSize > 14 ? detector->minFaceSize : 14;
  std::int32_t M = q10(width < height ? width : height, 922);
  // An unset or too large maximum is overwritten, and the stored value then limits later calls
  // too.
  if (detector->maxFaceSize != 0 && detector->maxFaceSize <= M)
    M = detector->maxFaceSize;
  else
    detector->maxFaceSize = M;
  std::int32_t *scales = detector->scales;
  if (M >= 22) {
    const std::int32_t b = m > 22 ? m : 22;
    std::int32_t n22 = 0;
    if (b <= M)
      n22 = fillGrowing(scales, FaceDetectorMaxScales, b, M, grow22, scale22, 43330);
    // Goes one step below the minimum: m = 14 gives the sizes 18, 16, 14 and 13.
    const std::int32_t t = shrink(m);
    std::int32_t n14 = 0;
    if (t <= 18) {
      std::int32_t steps = 0;
      for (std::int32_t v = 18; v >= t; v = shrink(v))
        ++steps;
      std::int32_t c = steps & ~1;
      if (c > FaceDetectorMaxScales - n22)
        c = (FaceDetectorMaxScales - n22) & ~1;
      std::int32_t size = 18;
      for (std::int32_t i = 0; i < c; ++i) {
        // 1317 is also what scale14(18) yields.
        scales[n22 + i] = i == 0 ? 1317 : scale14(size);
        size = shrink(size);
      }
      n14 = c;
    }
    detector->scaleCount22 = n22;
    detector->scaleCount = n22 + n14;
  } else if (m <= M) {
    detector->scaleCount = fillGrowing(scales, FaceDetectorMaxScales, m, M, grow14, scale14, 67659);
  }
}
