/*
 * Measures how dark a photo and its face are and turns that into 256-entry lookup curves.
 * Beauty_BuildToneCurves takes byte levels from both images, derives one lift strength from the
 * face's middle level, blends both curves with it and reads the anchors off the finished curves.
 * Beauty_BuildStretchLut then works on a curve and two levels given in that curve's output scale.
 * The two power tables are built on first use and only read afterwards; everything else lives in
 * the caller's allocator or on the stack.
 */
#include "faceengine/skinpass/toneanalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Lift weight for face middle levels 110..148; 768 below, 1024 above.
const std::int16_t kLiftWeightRamp[39] = {774, 780, 787, 794, 800, 806, 813, 819, 825, 833, 839,  845,  851,
                                          858, 864, 870, 877, 884, 890, 896, 902, 908, 915, 922,  928,  934,
                                          941, 947, 953, 961, 967, 973, 979, 986, 992, 998, 1005, 1012, 1018};

// A smaller weight means a stronger lift, since the curves use 1024 minus it; at 1024 both curves
// become the identity. The two tests keep the index within the 39 ramp entries.
std::int32_t liftWeight(std::uint8_t middle) {
  if (middle < 110)
    return 768;
  if (middle > 148)
    return 1024;
  return kLiftWeightRamp[middle - 110];
}

struct PowerTable {
  std::uint8_t values[256];
  explicit PowerTable(double exponent) {
    for (int k = 0; k < 256; ++k)
      values[k] = std::uint8_t(std::floor(255.0 * std::pow(k / 255.0, exponent) + 0.5));
  }
};

// The lift shape, 255 (k / 255)^0.75.
const std::uint8_t *liftShape() {
  // A function-local static is initialised once, even when several threads arrive together.
  static const PowerTable table(0.75);
  return table.values;
}

// The stretch gamma, 255 (k / 255)^0.8.
const std::uint8_t *stretchGamma() {
  static const PowerTable table(0.8);
  return table.values;
}

bool hasPlane(const BeautyImage *image) {
  return image && image->width && image->height && image->format && image->planes[0].data &&
         image->planes[0].stride > 0;
}

} // namespace

FaceEngineStatus Beauty_ByteLevels(FaceAllocator *allocator, const std::uint8_t *data, std::uint32_t count,
                                   std::uint8_t *low, std::uint8_t *high, std::uint8_t *middle) {
  if (!allocator || !data || !low || !high || !middle || count == 0)
    return FaceStatus_BadArgument;
  std::uint32_t *hist = static_cast<std::uint32_t *>(Beauty_Alloc(allocator, 256 * sizeof(std::uint32_t)));
  if (!hist)
    return FaceStatus_OutOfMemory;
  std::memset(hist, 0, 256 * sizeof(std::uint32_t));
  for (std::uint32_t i = 0; i < count; ++i)
    ++hist[data[i]];
  // Shares are compared by cross-multiplying in units of 1/102400, which needs 64 bits for large
  // counts.
  const std::uint64_t n = count;
  // The smallest k >= 1 whose share below k reaches the fraction; 256 when none does.
  auto point = [&](std::uint64_t parts) {
    std::uint64_t below = 0;
    for (int k = 1; k < 256; ++k) {
      below += hist[k - 1];
      if (below * 102400 >= n * parts)
        return k;
    }
    return 256;
  };
  // Kept as int until clamped, because 256 would wrap to 0 in a byte. If every byte is 128, the
  // levels come out as low 50, high 230 and middle 129.
  int lo = std::min(point(205), 50);
  int i = 255;
  std::uint64_t sum = n;
  // Walks down from the top until at most 99.8 % of the bytes lie at or below i. The first step
  // always runs, so the high level never exceeds 254.
  while (sum * 102400 > n * 102195 && i > 0) {
    sum -= hist[i];
    --i;
  }
  int hi = std::max(i, 230);
  int mid = point(51200);
  mid = mid > hi ? hi : std::max(mid, lo);
  Beauty_Free(allocator, hist);
  *low = std::uint8_t(lo);
  *high = std::uint8_t(hi);
  *middle = std::uint8_t(mid);
  return FaceStatus_Ok;
}

void Beauty_FreeToneCurves(FaceAllocator *allocator, FaceToneAnalysis *analysis) {
  Beauty_Free(allocator, analysis->weakCurve);
  Beauty_Free(allocator, analysis->strongCurve);
  analysis->weakCurve = analysis->strongCurve = nullptr;
}

FaceEngineStatus Beauty_BuildToneCurves(FaceAllocator *allocator, const BeautyImage *wholeCopy,
                                        const BeautyImage *faceCrop, FaceToneAnalysis *out) {
  if (!allocator || !out || !hasPlane(wholeCopy) || !hasPlane(faceCrop))
    return FaceStatus_BadArgument;
  FaceToneAnalysis made = {};
  made.weakCurve = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, 256));
  made.strongCurve = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, 256));
  if (!made.weakCurve || !made.strongCurve) {
    Beauty_FreeToneCurves(allocator, &made);
    return FaceStatus_OutOfMemory;
  }
  std::uint8_t wl = 0, wh = 0, wm = 0, fl = 0, fh = 0, fm = 0;
  std::uint32_t wholeBytes = Beauty_AllocSize(std::uint64_t(wholeCopy->planes[0].stride), wholeCopy->height);
  std::uint32_t faceBytes = Beauty_AllocSize(std::uint64_t(faceCrop->planes[0].stride), faceCrop->height);
  FaceEngineStatus status =
      Beauty_ByteLevels(allocator, wholeCopy->planes[0].data, wholeBytes, &wl, &wh, &wm);
  if (status == FaceStatus_Ok)
    status = Beauty_ByteLevels(allocator, faceCrop->planes[0].data, faceBytes, &fl, &fh, &fm);
  if (status != FaceStatus_Ok) {
    Beauty_FreeToneCurves(allocator, &made);
    return status;
  }
  // For a face middle below 110 this gives g = 256 * 4096 / 410 = 2557 and h = 1704, both out of
  // 4096.
  const std::int64_t g = ((1024 - liftWeight(fm)) * 4096) / 410;
  const std::int64_t h = (g * 4096) / 6144;
  const std::uint8_t *shape = liftShape();
  for (int k = 0; k < 256; ++k) {
    // The weights add up to 4096, so the result stays between k and the shape value. With g =
    // 2557, level 64 (shape 90) becomes 80 here and 74 in the weak curve.
    made.strongCurve[k] = std::uint8_t((g * shape[k] + (4096 - g) * k) / 4096);
    made.weakCurve[k] = std::uint8_t((h * shape[k] + (4096 - h) * k) / 4096);
  }
  const int m = made.weakCurve[wl];
  const int hh = std::max(made.weakCurve[wh], made.strongCurve[fh]);
  made.lowAnchor = std::uint8_t(m);
  made.highAnchor = std::uint8_t(hh);
  // Holds the face's low level within 15 of the photo's: at full lift, a face low of 50 gives 65,
  // but a photo low of 10 gives anchor 14, so 29 is stored.
  made.faceLow =
      std::uint8_t(std::clamp<int>(made.strongCurve[fl], std::max(m - 15, 0), std::min(m + 15, 255)));
  made.faceHigh = made.strongCurve[fh];
  if (made.strongCurve[fh] + 25 < hh) {
    made.faceHigh = std::uint8_t(hh - 25);
    made.pull = 1;
  }
  *out = made;
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_BuildStretchLut(FaceAllocator *allocator, const std::uint8_t *curve, std::uint8_t low,
                                        std::uint8_t high, std::int32_t gamma, std::uint8_t **table) {
  if (!allocator || !curve || !table)
    return FaceStatus_BadArgument;
  std::uint8_t *result = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, 256));
  if (!result)
    return FaceStatus_OutOfMemory;
  const std::uint8_t *p = stretchGamma();
  int lo = gamma ? p[low] : low;
  int hi = gamma ? p[high] : high;
  std::uint8_t stretch[256];
  for (int v = 0; v < 256; ++v) {
    // Testing the high end first means the division is reached only when hi > lo, so equal or
    // reversed levels cannot divide by zero.
    if (v >= hi) {
      stretch[v] = 255;
    } else if (v < lo) {
      stretch[v] = 0;
    } else {
      // 261120 is 255 * 1024, and the shifts below round t / 1024 to nearest. For lo 50 and hi
      // 230, v = 50 gives 1, 139 gives 128 and 229 already gives 255.
      std::int64_t t = (std::int64_t(v - lo + 1) * 261120) / (hi - lo);
      stretch[v] = std::uint8_t(std::min<std::int64_t>(255, ((t >> 9) + 1) >> 1));
    }
  }
  // The gamma goes between curve and stretch, matching lo and hi, which were passed through the
  // same table.
  for (int i = 0; i < 256; ++i)
    result[i] = stretch[gamma ? p[curve[i]] : curve[i]];
  *table = result;
  return FaceStatus_Ok;
}
