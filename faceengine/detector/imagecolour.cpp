/*
 * Samples every 16th pixel of the working image and turns brightness and colour into the settings
 * that the lighting and skin steps read. One pass fills a luma histogram and, with skin guidance,
 * two chroma histograms, whose percentiles give the low and high levels. These decide the modes;
 * then the thresholds are renewed and the active one is taken from the final mode. While tracking,
 * skin and lighting mode carry over from the previous call unless the measurements override them.
 */
#include "faceengine/detector/imagecolour.h"

#include <cstring>

#include "faceengine/detector/facedetector.h"
#include "faceengine/kit/faceallocator.h"

// Adds bins from first upward until the sum reaches count and returns the bin before that one.
// Bins holding 5, 5 and 10 with count 12 give 1, as bin 2 takes the sum to 20. When bin first
// alone is enough the result is 0, whatever first is; 255 means there are fewer than count
// samples.
std::int32_t FaceDetector_Percentile(const std::uint32_t *histogram, std::int32_t first,
                                     std::uint32_t count) {
  // An empty bin would already satisfy a count of 0, so at least one sample is asked for.
  const std::uint32_t P = count ? count : 1;
  if (histogram[first] >= P)
    return 0;
  std::uint32_t running = 0;
  for (std::int32_t k = first; k < 256; ++k) {
    running += histogram[k];
    if (running >= P)
      return k - 1;
  }
  return 255;
}

FaceDetectorSkinStats *FaceDetector_SetSkinMode(FaceDetector *detector, std::int32_t mode) {
  FaceDetectorSkinStats &stats = detector->imageStats;
  if (detector->options & FaceDetectorOption_SkinGuidance) {
    stats.skinMode = std::uint8_t(mode);
    stats.activeThreshold = mode == 0 ? 0 : mode == 1 ? stats.threshold1 : stats.threshold2;
  } else {
    stats.skinMode = 0;
    stats.activeThreshold = 0;
  }
  return &stats;
}

bool FaceDetector_MeasureImageColour(FaceDetector *detector) {
  FaceDetectorSkinStats &stats = detector->imageStats;
  const bool guidance = detector->options & FaceDetectorOption_SkinGuidance;
  const bool tracking = detector->options & FaceDetectorOption_Tracking;
  stats.colourfulness = 0;
  stats.lumaLow = stats.lumaHigh = 0;
  stats.cbLow = stats.cbHigh = stats.crLow = stats.crHigh = 0;
  if (!tracking) {
    FaceDetector_SetSkinMode(detector, guidance ? 1 : 0);
    stats.lightingMode = 0;
  }

  const int histograms = guidance ? 3 : 1;
  auto *bins = static_cast<std::uint32_t *>(Beauty_Alloc(detector->allocator, 256 * 4 * histograms));
  if (!bins)
    return false;
  std::memset(bins, 0, 256 * 4 * histograms);
  std::uint32_t *luma = bins;
  std::uint32_t *first = guidance ? bins + 256 : nullptr;
  std::uint32_t *second = guidance ? bins + 512 : nullptr;

  const DetectorPlane &working = detector->workingImage;
  const std::int32_t W = working.width, H = working.height;
  const std::uint8_t *chroma = working.data + std::ptrdiff_t(W) * H;
  std::uint32_t f = 0;
  std::uint64_t colourSum = 0;
  for (std::int32_t i = 0; 16 * i < H; ++i) {
    for (std::int32_t j = 0; 16 * j < W; ++j) {
      ++f;
      ++luma[working.data[std::ptrdiff_t(16 * i) * W + 16 * j]];
      if (guidance) {
        // Chroma follows the luma plane as interleaved pairs at half resolution with the same row
        // length, so luma sample (16j, 16i) has its pair in row 8i at byte 16j.
        const std::uint8_t *pair = chroma + std::ptrdiff_t(8 * i) * W + 2 * (8 * j);
        ++first[pair[0]];
        ++second[pair[1]];
        const std::int64_t a = pair[0] - 128, b = pair[1] - 128;
        colourSum += std::uint64_t(a * a + b * b);
      }
    }
  }
  std::int32_t firstRange = 0, secondRange = 0;
  if (f > 0) {
    // Ranks about 1% from either end: 1200 samples give 11 and 1188. Up to 102 samples low is 0,
    // which the percentile raises to 1.
    const std::uint32_t low = (f * 10) >> 10;
    const std::uint32_t high = (f * 1014) >> 10;
    stats.lumaLow = FaceDetector_Percentile(luma, 0, low);
    // A picture without any lit sample has median 0.
    stats.lumaMedian = f > luma[0] ? FaceDetector_Percentile(luma, 1, (f - luma[0]) / 2) : 0;
    stats.lumaHigh = FaceDetector_Percentile(luma, 0, high);
    std::uint32_t dark = 0;
    for (int v = 0; v <= 4; ++v)
      dark += luma[v];
    stats.darkFraction = std::int32_t(std::uint64_t(dark) * 1024 / f);
    if (guidance) {
      stats.cbLow = FaceDetector_Percentile(first, 0, low);
      stats.cbHigh = FaceDetector_Percentile(first, 0, high);
      stats.crLow = FaceDetector_Percentile(second, 0, low);
      stats.crHigh = FaceDetector_Percentile(second, 0, high);
      stats.colourfulness = std::int32_t(FaceDetector_ISqrt(std::uint32_t(colourSum / f)));
      firstRange = stats.cbHigh - stats.cbLow;
      secondRange = stats.crHigh - stats.crLow;
    }
  }
  Beauty_Free(detector->allocator, bins);

  if (guidance) {
    // With a face already in the list, both ranges must be 9 or less before the picture counts as
    // grey, so guidance is not dropped as readily.
    const bool grey = (!detector->faces.first && firstRange <= 19 && secondRange <= 19) ||
                      (firstRange <= 9 && secondRange <= 9);
    if (grey)
      FaceDetector_SetSkinMode(detector, 0);
  }
  // Colourfulness 20 gives (1060 + 345) / 100 = 14; from 43 on the cap of 25 applies.
  detector->skinStrictness = stats.colourfulness == 0 ? 0
                             : (stats.colourfulness * 53 + 345) / 100 > 25
                                 ? 25
                                 : (stats.colourfulness * 53 + 345) / 100;
  if (stats.lumaMedian <= 39) {
    stats.skinMode = 0;
    stats.activeThreshold = 0;
    stats.lightingMode = stats.lumaMedian <= 19 ? 1 : 2;
  }
  std::int32_t P = stats.lumaHigh / 2;
  P = P > 70 ? 70 : P < 50 ? 50 : P;
  // Percent to Q16: lumaHigh 120 gives P = 60 and 39321, and mode 2 gets twice that, 78642.
  stats.threshold1 = P * 65536 / 100;
  stats.threshold2 = 2 * stats.threshold1;
  // Any earlier SetSkinMode call used the previous thresholds, so the active one is derived again
  // here.
  if (guidance)
    stats.activeThreshold = stats.skinMode == 0   ? 0
                            : stats.skinMode == 1 ? stats.threshold1
                                                  : stats.threshold2;
  else
    stats.skinMode = 0, stats.activeThreshold = 0;
  const std::int32_t h = stats.lumaHigh;
  stats.contrastShift = h > 70 ? 14 : h > 60 ? 15 : h > 50 ? 16 : h > 40 ? 17 : h > 30 ? 18 : 19;
  detector->tolerance = stats.lightingMode >= 1 && stats.lightingMode <= 3
                            ? 70
                            : FaceDetector_ScaledTolerance(detector->config.tolerance);
  if (guidance) {
    stats.skinEnabled = 1;
    // The lighting test matters while tracking, when mode 1 or 2 can still be set although the
    // median has risen above 39.
    if (stats.lumaMedian <= 39 || (firstRange <= 19 && secondRange <= 19) || stats.lightingMode == 1 ||
        stats.lightingMode == 2)
      stats.skinEnabled = 0;
  } else {
    stats.skinEnabled = 0;
    stats.skinMode = 0;
    stats.activeThreshold = 0;
  }
  return true;
}
