/*
 * Turns a scan candidate into a face of the detector's list. FaceDetector_AddFace builds the node,
 * appends it, has measureFace record brightness and chroma limits from the middle of the box, and
 * then, for doubtful candidates, asks verify for a second opinion; a rejected node is freed again.
 * verify reuses the normal window evaluation by pointing the detector's own planes and scan
 * settings at a small resampled crop, so the fields in SavedScan must be put back before other
 * code reads them. Measuring comes first and therefore describes the box before verify may shift
 * it.
 */
#include "faceengine/detector/addface.h"

#include <cstring>

#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/imagecolour.h"
#include "faceengine/detector/integralimages.h"
#include "faceengine/detector/lightingcurves.h"
#include "faceengine/detector/windowevaluation.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"
#include "faceengine/kit/fixedpoint.h"

namespace {

// Sizes in bytes of FaceNode::buffers, index by index.
constexpr std::uint32_t kBufferSizes[4] = {160, 40, 80, 80};
// A window of 22 pixels can start at offsets 0 to 4 on each axis of the crop, with 2 in the
// middle.
constexpr int kCrop = 26;

std::int32_t clampTo(std::int32_t v, std::int32_t low, std::int32_t high) {
  return v < low ? low : v > high ? high : v;
}

// Sample positions of the centre window: a 10 x 10 grid, or every pixel of a small window.
struct Samples {
  std::int32_t columns[10];
  std::int32_t rows[10];
  std::int32_t x, y, width, height;
  bool grid;
  std::int32_t countX() const { return grid ? 10 : width; }
  std::int32_t countY() const { return grid ? 10 : height; }
  std::int32_t px(std::int32_t k) const { return x + (grid ? columns[k] : k); }
  std::int32_t py(std::int32_t j) const { return y + (grid ? rows[j] : j); }
};

Samples centreSamples(const DetectorRegion &box) {
  Samples s{};
  // About 40 percent of each side, but at least 10 pixels and never more than the box: a width of
  // 100 gives (41000 + 512) >> 10 = 40, placed 30 pixels in from the left.
  const std::int32_t cw0 = (box.width * 410 + 512) >> 10, ch0 = (box.height * 410 + 512) >> 10;
  s.width = box.width < (cw0 > 10 ? cw0 : 10) ? box.width : (cw0 > 10 ? cw0 : 10);
  s.height = box.height < (ch0 > 10 ? ch0 : 10) ? box.height : (ch0 > 10 ? ch0 : 10);
  s.x = box.x + (box.width - s.width) / 2;
  s.y = box.y + (box.height - s.height) / 2;
  s.grid = (s.width < s.height ? s.width : s.height) >= 20;
  if (s.grid) {
    // Steps with 16 fraction bits spread the ten positions evenly: at width 45 the step is 4.5
    // pixels and sample 3 lands at offset 13.
    const std::int64_t Lw = std::int64_t(s.width) * 65536 / 10, Lh = std::int64_t(s.height) * 65536 / 10;
    for (int k = 0; k < 10; ++k) {
      s.columns[k] = std::int32_t((k * Lw) >> 16);
      s.rows[k] = std::int32_t((k * Lh) >> 16);
    }
    s.columns[1] = s.width / 10;
    s.columns[2] = s.width / 5;
  }
  return s;
}

// Brightness, spread and skin colour of the face's centre.
void measureFace(FaceDetector *d, FaceNode *node) {
  const FaceDetectorSkinStats &stats = d->imageStats;
  bool colour = (d->options & FaceDetectorOption_SkinGuidance) && stats.lumaMedian > 39;
  const Samples samples = centreSamples(node->trackRect);
  const DetectorPlane &working = d->workingImage;
  const std::int32_t W = working.width;
  const std::uint8_t *luma = working.data;
  const std::uint8_t *chroma = luma + std::ptrdiff_t(W) * working.height;
  const bool guided = stats.skinEnabled;
  auto skinClass = [&](std::int32_t px, std::int32_t py) {
    return std::int32_t(d->skinMap.data[std::ptrdiff_t(py >> 1) * d->skinMap.width + (px >> 1)]);
  };
  // Without memory the face keeps the zeros it was created with, colourCheck included, and
  // FaceDetector_AddFace carries on.
  auto *histogram = static_cast<std::uint32_t *>(Beauty_Alloc(d->allocator, 256 * sizeof(std::uint32_t)));
  if (!histogram)
    return;
  std::memset(histogram, 0, 256 * sizeof(std::uint32_t));
  std::uint64_t sum = 0, squares = 0;
  std::uint32_t S = 0, l = 0;
  for (std::int32_t j = 0; j < samples.countY(); ++j) {
    for (std::int32_t k = 0; k < samples.countX(); ++k) {
      const std::int32_t px = samples.px(k), py = samples.py(j);
      const std::uint32_t v = luma[std::ptrdiff_t(py) * W + px];
      sum += v;
      squares += v * v;
      ++S;
      bool counted = true;
      if (guided) {
        const std::int32_t level = skinClass(px, py);
        ++node->skinLevelCounts[level];
        // With skin guidance the percentiles see only pixels at or above skinMode, while mean and
        // spread cover every sample.
        counted = level >= stats.skinMode;
      }
      if (counted) {
        ++histogram[v];
        ++l;
      }
    }
  }
  // For 100 counted pixels the ranks are 15 and 98, which leaves out the darkest and brightest
  // ends. With none counted both limits stay 0.
  if (l > 0) {
    node->lumaLow = FaceDetector_Percentile(histogram, 0, (l * 154) >> 10);
    node->lumaHigh = FaceDetector_Percentile(histogram, 0, (l * 1004) >> 10);
  }
  // The spread is the sample variance in whole numbers, whose divisor S - 1 needs two samples.
  // Values 100 and 104 give (20816 * 2 - 204 * 204) / (2 * 1) = 8 before the root.
  if (S > 1) {
    node->lumaMean = std::int32_t(sum / S);
    const std::uint64_t spread = (squares * S - sum * sum) / (std::uint64_t(S) * (S - 1));
    node->lumaDeviation = std::int32_t(FaceDetector_ISqrt(std::uint32_t(spread)));
  }
  Beauty_Free(d->allocator, histogram);
  if (node->lumaMean <= 19)
    colour = false;
  if (colour) {
    // Reversed limits let the first accepted pixel set both ends; if none is accepted, low stays
    // above high.
    node->cbLow = node->crLow = 255;
    node->cbHigh = node->crHigh = 0;
    const std::int32_t high = node->lumaHigh < 240 ? node->lumaHigh : 240;
    for (std::int32_t j = 0; j < samples.countY(); ++j) {
      for (std::int32_t k = 0; k < samples.countX(); ++k) {
        const std::int32_t px = samples.px(k), py = samples.py(j);
        const std::int32_t v = luma[std::ptrdiff_t(py) * W + px];
        if (v < node->lumaLow || v > high || (guided && skinClass(px, py) < stats.skinMode))
          continue;
        // One cb, cr pair serves a 2 x 2 block, and the pairs start right after the luma: pixel
        // (7, 5) reads bytes 6 and 7 of chroma row 2.
        const std::uint8_t *pair = chroma + std::ptrdiff_t(py >> 1) * W + 2 * (px >> 1);
        node->cbLow = pair[0] < node->cbLow ? pair[0] : node->cbLow;
        node->cbHigh = pair[0] > node->cbHigh ? pair[0] : node->cbHigh;
        node->crLow = pair[1] < node->crLow ? pair[1] : node->crLow;
        node->crHigh = pair[1] > node->crHigh ? pair[1] : node->crHigh;
      }
    }
  }
  node->colourCheck = colour ? 1 : 0;
}

// The detector fields that verify overwrites and restore puts back. save fills the struct by
// position, so a new field needs the same place in its list as here, and a line in restore as
// well.
struct SavedScan {
  DetectorRegion scanRegion;
  DetectorPlane workingImage, integral, squaredIntegral;
  std::int32_t squareShift, scanAngle, scanPose, scanScale, baseSize, areaNormaliser, candidateThreshold,
      skinEnabled, varianceShiftA, varianceShiftB, lastNormaliser;
};

SavedScan save(const FaceDetector *d) {
  return SavedScan{d->scanRegion,     d->workingImage,   d->integral,           d->squaredIntegral,
                   d->squareShift,    d->scanAngle,      d->scanPose,           d->scanScale,
                   d->baseSize,       d->areaNormaliser, d->candidateThreshold, d->imageStats.skinEnabled,
                   d->varianceShiftA, d->varianceShiftB, d->lastNormaliser};
}

void restore(FaceDetector *d, const SavedScan &s) {
  d->scanRegion = s.scanRegion;
  d->workingImage = s.workingImage;
  d->integral = s.integral;
  d->squaredIntegral = s.squaredIntegral;
  d->squareShift = s.squareShift;
  d->scanAngle = s.scanAngle;
  d->scanPose = s.scanPose;
  d->scanScale = s.scanScale;
  d->baseSize = s.baseSize;
  d->areaNormaliser = s.areaNormaliser;
  d->candidateThreshold = s.candidateThreshold;
  d->imageStats.skinEnabled = s.skinEnabled;
  d->varianceShiftA = s.varianceShiftA;
  d->varianceShiftB = s.varianceShiftB;
  d->lastNormaliser = s.lastNormaliser;
}

// Checks the face once more on an upright 26 x 26 copy of its area; false rejects it.
bool verify(FaceDetector *d, FaceNode *node) {
  const SavedScan saved = save(d);
  d->baseSize = 22;
  d->scanAngle = 0;
  d->scanPose = node->detectPose;
  d->candidateThreshold = 350;
  d->rollRefinement = (d->options & FaceDetectorOption_Tracking) ? d->imageStats.lightingMode == 0 : 1;

  FaceAllocator *allocator = d->allocator;
  auto *crop = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, kCrop * kCrop));
  auto *sums = static_cast<std::uint32_t *>(Beauty_Alloc(allocator, kCrop * kCrop * 4));
  auto *squares = static_cast<std::uint32_t *>(Beauty_Alloc(allocator, kCrop * kCrop * 4));
  std::int32_t total = 0, hits = 0, bestX = 2, bestY = 2;
  const bool ready = crop && sums && squares;
  if (ready) {
    const DetectorRegion &box = node->trackRect;
    const std::int32_t W = saved.workingImage.width, H = saved.workingImage.height;
    // Margin on each side of the box, about 2.4 percent and at least 1 pixel: a width of 200 gives
    // 10312 >> 10 = 10, halved to 5, so the crop covers 210 pixels unless the image edge cuts it.
    const std::int32_t n0 = ((box.width * 49 + 512) >> 10) / 2;
    const std::int32_t n = n0 > 1 ? n0 : 1;
    const std::int32_t left = box.x - n > 0 ? box.x - n : 0;
    const std::int32_t top = box.y - n > 0 ? box.y - n : 0;
    const std::int32_t cropW = box.width + 2 * n < W - left - 1 ? box.width + 2 * n : W - left - 1;
    const std::int32_t cropH = box.height + 2 * n < H - top - 1 ? box.height + 2 * n : H - top - 1;
    // 26 samples have 25 gaps between them, hence the division by 25: 210 pixels give a step of
    // 8601, about 8.4 source pixels. The width sets the step for both axes. Sampling along
    // detectAngle is what turns the face upright.
    FaceDetector_ResampleRotated(W, H, saved.workingImage.data, kCrop, kCrop, crop, node->detectAngle, left,
                                 top, left + cropW / 2, top + cropH / 2, cropW * 1024 / 25);

    d->scanRegion = DetectorRegion{0, 0, kCrop, kCrop};
    d->workingImage = DetectorPlane{kCrop, kCrop, 1, 1, 1, crop, crop, {}};
    d->integral = DetectorPlane{kCrop, kCrop, 1, 1, 0, reinterpret_cast<std::uint8_t *>(sums), nullptr, {}};
    d->squaredIntegral =
        DetectorPlane{kCrop, kCrop, 1, 1, 0, reinterpret_cast<std::uint8_t *>(squares), nullptr, {}};
    d->squareShift = 0;
    d->scanScale = 1024;
    d->areaNormaliser = 1024;
    // The skin map belongs to the full image and its positions mean nothing in the crop.
    d->imageStats.skinEnabled = 0;
    FaceDetector_VarianceShifts(22, 0, &d->varianceShiftA, &d->varianceShiftB);
    const DetectorRegion all{0, 0, kCrop, kCrop};
    FaceDetector_BuildSmallIntegrals(kCrop, crop, kCrop, sums, squares, 0,
                                     FaceDetector_LightingCurve(d->imageStats.lightingMode), &all, 0);

    std::int32_t best = 0;
    // Adds up the positive scores and remembers the place of the highest; on a tie the earlier
    // place stays.
    auto probe = [&](std::int32_t px, std::int32_t py) {
      const std::int32_t r = FaceDetector_EvaluateWindow(d, px, py, 27);
      if (r <= 0)
        return;
      total += r;
      ++hits;
      if (r > best) {
        best = r;
        bestX = px;
        bestY = py;
      }
    };
    static constexpr std::int32_t kFirst[5][2] = {{2, 2}, {1, 3}, {1, 1}, {3, 3}, {3, 1}};
    for (const auto &p : kFirst)
      probe(p[0], p[1]);
    // Tries the neighbours of the best diagonal on the two middle lines: after (3, 1) come (2, 1)
    // and (3, 2). The second call uses bestX as the first one left it. If the centre was best, it
    // is evaluated again and a positive score counts again in total and hits.
    if (total > 1) {
      probe(2, bestY);
      probe(bestX, 2);
    }
  }
  // Has to come before the buffers are freed, because the detector's planes still point into them,
  // and before the returns below.
  restore(d, saved);
  Beauty_Free(allocator, crop);
  Beauty_Free(allocator, sums);
  Beauty_Free(allocator, squares);
  if (!ready)
    return false;

  // A negative tolerance raises the bar: -20 gives q = -204 and T = (150 * 1228) >> 10 = 179.
  std::int32_t T = 150;
  if (d->tolerance < 0) {
    const std::int32_t q = d->tolerance * 1024 / 100;
    T = (150 * (1024 - q)) >> 10;
  }
  if (total < T)
    return false;
  const std::int32_t dx = bestX - 2, dy = bestY - 2;
  if (dx != 0 || dy != 0) {
    const std::int32_t r = node->detectAngle;
    // The offset was found in the upright crop, so it is turned by the face's angle to apply to
    // the image, with the same rotation as in FaceDetector_ResampleRotated. At 90 degrees, dx = 1
    // moves the box down by one pixel, not right.
    const std::int64_t c10 = Beauty_RoundShift(FaceDetector_CosineQ16(r), 6);
    const std::int64_t s10 = Beauty_RoundShift(FaceDetector_SineQ16(r), 6);
    DetectorRegion &box = node->trackRect;
    // Read after restore, so this is the size of the full image and not of the crop.
    const std::int32_t W = d->workingImage.width, H = d->workingImage.height;
    box.x = clampTo(box.x + std::int32_t(Beauty_RoundShift(dx * c10 - dy * s10, 10)), 0, W - 1);
    box.y = clampTo(box.y + std::int32_t(Beauty_RoundShift(dy * c10 + dx * s10, 10)), 0, H - 1);
    box.width = box.x + box.width > W ? W - box.x : box.width;
    box.height = box.y + box.height > H ? H - box.y : box.height;
  }
  node->hitCount = hits;
  node->score = total;
  node->confidence = total < 100 ? total : 100;
  return true;
}

} // namespace

void FaceDetector_ResampleRotated(std::int32_t sourceWidth, std::int32_t sourceHeight,
                                  const std::uint8_t *source, std::int32_t targetWidth,
                                  std::int32_t targetHeight, std::uint8_t *target, std::int32_t roll,
                                  std::int32_t, std::int32_t, std::int32_t centreX, std::int32_t centreY,
                                  std::int32_t step) {
  const std::int64_t c10 = Beauty_RoundShift(FaceDetector_CosineQ16(roll), 6);
  const std::int64_t s10 = Beauty_RoundShift(FaceDetector_SineQ16(roll), 6);
  auto pixel = [&](std::int64_t x, std::int64_t y) -> std::int64_t {
    // Candidates at the right or bottom edge reach past the plane: the nearest edge pixel stands in.
    x = x < 0 ? 0 : x >= sourceWidth ? sourceWidth - 1 : x;
    y = y < 0 ? 0 : y >= sourceHeight ? sourceHeight - 1 : y;
    return source[y * sourceWidth + x];
  };
  for (std::int32_t j = 0; j < targetHeight; ++j) {
    // Distance from the middle of the target, scaled to source pixels with 10 fraction bits. For
    // 26 rows, row 0 is 12.5 rows above the middle; with step 8601 that is -107513, about 105
    // source pixels.
    const std::int64_t v = ((std::int64_t(j) * 1024 - std::int64_t(targetHeight - 1) * 512) * step) >> 10;
    for (std::int32_t i = 0; i < targetWidth; ++i) {
      const std::int64_t u = ((std::int64_t(i) * 1024 - std::int64_t(targetWidth - 1) * 512) * step) >> 10;
      const std::int64_t sx = std::int64_t(centreX) * 1024 + ((u * c10 - v * s10) >> 10);
      const std::int64_t sy = std::int64_t(centreY) * 1024 + ((u * s10 + v * c10) >> 10);
      // Shift and mask also agree below zero: sx = -1 gives x0 = -1 and fx = 1023, so blending
      // stays continuous across the left and top edges.
      const std::int64_t x0 = sx >> 10, y0 = sy >> 10, fx = sx & 1023, fy = sy & 1023;
      const std::int64_t top = pixel(x0, y0) * (1024 - fx) + pixel(x0 + 1, y0) * fx;
      const std::int64_t bottom = pixel(x0, y0 + 1) * (1024 - fx) + pixel(x0 + 1, y0 + 1) * fx;
      // The weights of the four pixels add up to 1 << 20, so adding half of that before the shift
      // rounds to the nearest value.
      target[std::ptrdiff_t(j) * targetWidth + i] =
          std::uint8_t((top * (1024 - fy) + bottom * fy + (1 << 19)) >> 20);
    }
  }
}

void FaceDetector_BuildSmallIntegrals(std::int32_t width, const std::uint8_t *pixels,
                                      std::int32_t integralWidth, std::uint32_t *sums, std::uint32_t *squares,
                                      std::int32_t precision, const std::uint8_t *curve,
                                      const DetectorRegion *rect, std::int32_t) {
  FaceDetector_BuildIntegralImages(width, pixels, integralWidth, sums, squares, precision, curve, rect->x,
                                   rect->y, rect->width, rect->height);
}

std::int32_t FaceDetector_AddFace(FaceDetector *detector, const DetectorRegion *box, std::int32_t score,
                                  std::int32_t value, std::int32_t flag, std::int32_t hits) {
  const DetectorPlane &working = detector->workingImage;
  if (!box || box->x < 0 || box->y < 0 || box->width <= 0 || box->height <= 0 ||
      box->y + box->height > working.height || box->x + box->width > working.width)
    return FaceStatus_BadArgument;
  FaceAllocator *allocator = detector->allocator;
  auto *node = static_cast<FaceNode *>(Beauty_Alloc(allocator, sizeof(FaceNode)));
  if (!node)
    return FaceStatus_OutOfMemory;
  // Zeroing leaves the buffer pointers null, so a node given up halfway through the loop below has
  // no stray pointers when FaceDetector_FreeFace gets it.
  std::memset(node, 0, sizeof *node);
  for (int i = 0; i < 4; ++i) {
    node->buffers[i] = Beauty_Alloc(allocator, kBufferSizes[i]);
    if (!node->buffers[i]) {
      FaceDetector_FreeFace(detector, node);
      return FaceStatus_OutOfMemory;
    }
    std::memset(node->buffers[i], 0, kBufferSizes[i]);
  }
  node->quality = 128;
  node->trackRect = node->lastRawRect = node->reportedRect = node->previousRect = *box;
  node->startArea = box->width * box->height;
  node->faceAngle = node->detectAngle = detector->scanAngle;
  node->pose = node->detectPose = detector->scanPose;
  node->callerValue = value;
  node->score = score;
  node->confidence = score < 100 ? score : 100;
  node->confirmations = (detector->options & FaceDetectorOption_DoubleConfirmation) ? 2 : 1;
  node->hitCount = hits;
  node->eyeEarlyStop = flag;
  // From here on the node is in the list. FaceDetector_FreeFace is thus called both for nodes not
  // yet listed, above, and for listed ones, below, and has to handle both.
  FaceDetector_AppendFace(&detector->faces, node);
  measureFace(detector, node);

  const std::int32_t roll = node->detectAngle;
  const bool upright = roll == 0 || roll == 90 || roll == 180 || roll == -90;
  // With pose 0 and tolerance 0, a face at roll 30 is verified while one at roll 90 is accepted as
  // it is. Other poses are verified only for boxes wider than 1000 or a negative tolerance,
  // whatever their roll.
  const bool needed = node->detectPose != 0 ? (box->width > 1000 || detector->tolerance < 0)
                                            : node->stateWord == 0 && (detector->tolerance < 0 || !upright);
  const bool skipped = (detector->options & FaceDetectorOption_Tracking) && flag != 0;
  if (needed && !skipped && !verify(detector, node)) {
    FaceDetector_FreeFace(detector, node);
    return FaceStatus_NoFace;
  }
  return FaceStatus_Ok;
}
