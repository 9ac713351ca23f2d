/*
 * Builds summed tables, from which pixel sums over rectangles follow by a few corner lookups, and
 * readies the detector's scan state for one region. The preparation records the region, derives
 * the area normaliser, then builds the luma tables through the lighting curve and, when enabled,
 * the skin table from the skin map. It reads scanScale, squareShift, the image statistics, the
 * skin region and the skin map, so these must be set first.
 */
#include "faceengine/detector/integralimages.h"

#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/lightingcurves.h"

void FaceDetector_BuildIntegralImages(std::int32_t sourceStride, const std::uint8_t *source,
                                      std::int32_t integralStride, std::uint32_t *integral,
                                      std::uint32_t *squared, std::int32_t shift, const std::uint8_t *curve,
                                      std::int32_t x, std::int32_t y, std::int32_t width,
                                      std::int32_t height) {
  if (width <= 0 || height <= 0)
    return;
  for (std::int32_t r = 0; r < height; ++r) {
    const std::uint8_t *s = source + std::ptrdiff_t(y + r) * sourceStride + x;
    std::uint32_t *out = integral + std::ptrdiff_t(y + r) * integralStride + x;
    // The rectangle's first row has nothing above it, so sums start at its own corner and do not
    // read entries outside it.
    const std::uint32_t *above = r ? out - integralStride : nullptr;
    std::uint32_t *outSquared = squared ? squared + std::ptrdiff_t(y + r) * integralStride + x : nullptr;
    const std::uint32_t *aboveSquared = outSquared && r ? outSquared - integralStride : nullptr;
    std::uint32_t sum = 0;
    std::uint32_t sumSquares = 0;
    for (std::int32_t c = 0; c < width; ++c) {
      const std::uint32_t v = curve ? curve[s[c]] : s[c];
      sum += v;
      out[c] = sum + (above ? above[c] : 0);
      if (outSquared) {
        sumSquares += v * v;
        // The row's sum is shifted as a whole, not pixel by pixel, so each row loses less than one
        // unit to rounding.
        outSquared[c] = (sumSquares >> shift) + (aboveSquared ? aboveSquared[c] : 0);
      }
    }
  }
}

std::int32_t FaceDetector_SquareShift(std::uint32_t area) {
  // 66051 pixels of 255 squared come to 4294966275, just under 2^32; one more would overflow. An
  // area of 307200 (640 x 480) needs shift 3, as 264208 <= 307200 < 528416.
  if (area <= 66051)
    return 0;
  for (std::int32_t k = 1; k < 11; ++k)
    if (std::uint64_t(area) < (std::uint64_t(66052) << k))
      return k;
  return 11;
}

std::int32_t FaceDetector_PrepareScanRegion(FaceDetector *detector, std::int32_t x, std::int32_t y,
                                            std::int32_t width, std::int32_t height, std::int32_t frame) {
  const DetectorPlane &working = detector->workingImage;
  if (x < 0 || y < 0 || width < 0 || height < 0 || x + width - 1 >= working.width ||
      y + height - 1 >= working.height)
    return 0;
  detector->scanRegion = DetectorRegion{x, y, width, height};
  detector->scanPose = 0;
  const std::uint64_t square = std::uint64_t(detector->scanScale) * std::uint64_t(detector->scanScale);
  // 2^30 over the squared Q10 scale: 1024 gives 1024, 2048 gives 256. Scale 0 and quotients that
  // round down to 0 end as 1, so the normaliser stays positive.
  const std::uint64_t normaliser = square ? (std::uint64_t(1) << 30) / square : 0;
  detector->areaNormaliser = normaliser ? std::int32_t(normaliser) : 1;

  FaceDetectorSkinStats &stats = detector->imageStats;
  FaceDetector_BuildIntegralImages(working.width, working.data, detector->integral.width,
                                   reinterpret_cast<std::uint32_t *>(detector->integral.data),
                                   reinterpret_cast<std::uint32_t *>(detector->squaredIntegral.data),
                                   detector->squareShift, FaceDetector_LightingCurve(stats.lightingMode), x,
                                   y, width, height);

  const DetectorRegion &skin = detector->skinRegion;
  if (stats.skinEnabled && (skin.width <= 0 || skin.height <= 0))
    stats.skinEnabled = 0;
  if (stats.skinEnabled) {
    std::int32_t hx = skin.x / 2;
    std::int32_t hy = skin.y / 2;
    // Rounds outward to whole map cells: x = 3 with width 5 gives hx = 1 and hw = 3, covering
    // pixels 2 to 7.
    std::int32_t hw = ((skin.width + 1 + skin.x) >> 1) - hx;
    std::int32_t hh = ((skin.height + 1 + skin.y) >> 1) - hy;
    if (hx + hw > detector->skinMap.width)
      hw = detector->skinMap.width - hx;
    if (hy + hh > detector->skinMap.height)
      hh = detector->skinMap.height - hy;
    FaceDetector_BuildIntegralImages(
        detector->skinMap.width, detector->skinMap.data, detector->skinIntegral.width,
        reinterpret_cast<std::uint32_t *>(detector->skinIntegral.data), nullptr, 0, nullptr, hx, hy, hw, hh);
  }

  // 1024 is a full share in Q10 and stands when no ratio is measured.
  stats.skinRatio = stats.skinRatioHalf = stats.skinRatioFull = 1024;
  const std::uint32_t area = std::uint32_t(skin.width / 2) * std::uint32_t(skin.height / 2);
  if (frame && stats.skinMode != 0 && stats.skinEnabled && area > 0) {
    const std::int32_t column = (skin.x / 2 - 1 > 0 ? skin.x / 2 - 1 : 0) + skin.width / 2 - 1;
    const std::int32_t row = (skin.y / 2 - 1 > 0 ? skin.y / 2 - 1 : 0) + skin.height / 2 - 1;
    const auto *skinSums = reinterpret_cast<const std::uint32_t *>(detector->skinIntegral.data);
    const std::uint64_t total = skinSums[std::ptrdiff_t(row) * detector->skinIntegral.width + column];
    auto limited = [](std::uint64_t v) { return std::uint32_t(v > 1024 ? 1024 : v); };
    // Levels go up to 2, so the sum can exceed the area and is capped. A total of 300 over 400
    // cells gives 768 in mode 1 and 384 in mode 2. The condition above keeps both divisors from
    // being 0.
    stats.skinRatio = limited(((total / stats.skinMode) << 10) / area);
    stats.skinRatioHalf = limited(((total >> 1) << 10) / area);
    stats.skinRatioFull = limited((total << 10) / area);
  }
  return 1;
}
