#include "faceengine/detector/turnedwindows.h"

#include <cstring>

#include <immintrin.h>

#include "faceengine/detector/cascademodel.h"
#include "faceengine/detector/cascadeplan.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/featureevaluators.h"
#include "faceengine/detector/lightingcurves.h"
#include "faceengine/detector/windowevaluation.h"
#include "faceengine/kit/faceallocator.h"

namespace {

// The geometries of the upright tables for faces turned by 0, 1, 2 and 3 quarter turns.
constexpr int kQuarterTurnSets[4] = {EvaluatorIdentity, EvaluatorRotated90, EvaluatorRotated180,
                                     EvaluatorRotated270};

std::int32_t absOf(std::int32_t v) {
  return v < 0 ? -v : v;
}

std::int64_t floorDivision(std::int64_t n, std::int64_t k) {
  return n >= 0 ? n / k : -((-n + k - 1) / k);
}

// Narrows [*from, *to) to the u where 0 <= a + u k < limit.
void narrowTo(std::int64_t a, std::int64_t k, std::int64_t limit, std::int32_t *from, std::int32_t *to) {
  std::int64_t low, high;
  if (k == 0) {
    low = 0;
    high = a >= 0 && a < limit ? *to : 0;
  } else if (k > 0) {
    low = -floorDivision(a, k);
    high = -floorDivision(a - limit, k);
  } else {
    low = floorDivision(a - limit, -k) + 1;
    high = floorDivision(a, -k) + 1;
  }
  *from = std::int32_t(low > *from ? (low < *to ? low : *to) : *from);
  *to = std::int32_t(high < *to ? (high > *from ? high : *from) : *to);
}

const bool wideSampling = __builtin_cpu_supports("avx2");

// The first multiple of 8 of `count` samples from Q16 picture point (x, y) stepped by (c, s), all with
// their four pixels inside the picture, eight at a time with AVX2: the same values as one at a time.
__attribute__((target("avx2"))) std::int32_t sampleInsideWide(const std::uint8_t *luma, std::int32_t W,
                                                              std::int32_t x, std::int32_t y, std::int32_t c,
                                                              std::int32_t s, std::int32_t count,
                                                              std::uint8_t *out) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i vx = _mm256_add_epi32(_mm256_set1_epi32(x), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(c)));
  __m256i vy = _mm256_add_epi32(_mm256_set1_epi32(y), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(s)));
  const __m256i stepX = _mm256_set1_epi32(8 * c), stepY = _mm256_set1_epi32(8 * s);
  const __m256i width = _mm256_set1_epi32(W), low = _mm256_set1_epi32(255), full = _mm256_set1_epi32(256);
  const __m256i half = _mm256_set1_epi32(32768);
  // The low byte of each 32-bit lane, four to a 128-bit half.
  const __m256i bytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8,
                                         12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const auto *words = reinterpret_cast<const int *>(luma);
  // The pixel pair below is read from two bytes before it, so that the last row's reads end inside.
  const auto *wordsBelow = reinterpret_cast<const int *>(luma + W - 2);
  std::int32_t done = 0;
  for (; done + 8 <= count; done += 8) {
    const __m256i fx = _mm256_and_si256(_mm256_srai_epi32(vx, 8), low);
    const __m256i fy = _mm256_and_si256(_mm256_srai_epi32(vy, 8), low);
    const __m256i at =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(vy, 16), width), _mm256_srai_epi32(vx, 16));
    const __m256i above = _mm256_i32gather_epi32(words, at, 1);
    const __m256i below = _mm256_i32gather_epi32(wordsBelow, at, 1);
    const __m256i restX = _mm256_sub_epi32(full, fx);
    const __m256i top =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(above, low), restX),
                         _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(above, 8), low), fx));
    const __m256i bottom =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(below, 16), low), restX),
                         _mm256_mullo_epi32(_mm256_srli_epi32(below, 24), fx));
    const __m256i value = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(top, _mm256_sub_epi32(full, fy)),
                                          _mm256_mullo_epi32(bottom, fy)),
                         half),
        16);
    const __m256i packed = _mm256_shuffle_epi8(value, bytes);
    const std::uint32_t first = std::uint32_t(_mm256_extract_epi32(packed, 0));
    const std::uint32_t second = std::uint32_t(_mm256_extract_epi32(packed, 4));
    std::memcpy(out + done, &first, 4);
    std::memcpy(out + done + 4, &second, 4);
    vx = _mm256_add_epi32(vx, stepX);
    vy = _mm256_add_epi32(vy, stepY);
  }
  return done;
}

// One canvas row from Q16 picture coordinates (px, py) stepped by (c, s): each sample between the
// four pixels around it, the edge repeated outside, mapped through the curve. Samples further than
// `margin` pixels outside the picture lie in no turned window and are left 0.
void sampleRow(const DetectorPlane &picture, const std::uint8_t *curve, std::int32_t px, std::int32_t py,
               std::int32_t c, std::int32_t s, std::int32_t width, std::int32_t margin, std::uint8_t *out) {
  const std::int32_t W = picture.width, H = picture.height;
  const std::uint8_t *luma = picture.data;
  const std::int32_t maxX = (W - 1) << 16, maxY = (H - 1) << 16;
  auto edgeSample = [&](std::int32_t x, std::int32_t y) {
    const std::int32_t qx = x < 0 ? 0 : x > maxX ? maxX : x;
    const std::int32_t qy = y < 0 ? 0 : y > maxY ? maxY : y;
    const std::int32_t x0 = qx >> 16, y0 = qy >> 16;
    const std::int32_t fx = (qx >> 8) & 255, fy = (qy >> 8) & 255;
    const std::int32_t x1 = x0 + 1 < W ? x0 + 1 : x0, y1 = y0 + 1 < H ? y0 + 1 : y0;
    const std::uint8_t *r0 = luma + std::ptrdiff_t(y0) * W, *r1 = luma + std::ptrdiff_t(y1) * W;
    const std::int32_t top = r0[x0] * (256 - fx) + r0[x1] * fx;
    const std::int32_t bottom = r1[x0] * (256 - fx) + r1[x1] * fx;
    return std::uint8_t((top * (256 - fy) + bottom * fy + 32768) >> 16);
  };
  // The samples near enough to the picture, a run along the row.
  std::int32_t first = 0, last = width;
  const std::int64_t m = std::int64_t(margin) << 16;
  narrowTo(px + m, c, maxX + 2 * m + 1, &first, &last);
  narrowTo(py + m, s, maxY + 2 * m + 1, &first, &last);
  // The samples whose four pixels all lie inside, a run within it, need no clamping.
  std::int32_t from = first, to = last;
  narrowTo(px, c, maxX, &from, &to);
  narrowTo(py, s, maxY, &from, &to);
  auto inside = [&](std::int32_t u) {
    const std::int32_t x = px + u * c, y = py + u * s;
    return x >= 0 && y >= 0 && x < maxX && y < maxY;
  };
  if (from < to && !(inside(from) && inside(to - 1)))
    from = to = first;
  for (std::int32_t u = 0; u < first; ++u)
    out[u] = 0;
  for (std::int32_t u = first; u < from; ++u)
    out[u] = edgeSample(px + u * c, py + u * s);
  std::int32_t u = from;
  if (wideSampling)
    u += sampleInsideWide(luma, W, px + from * c, py + from * s, c, s, to - from, out + from);
  std::int32_t x = px + u * c, y = py + u * s;
  for (; u < to; ++u, x += c, y += s) {
    const std::int32_t fx = (x >> 8) & 255, fy = (y >> 8) & 255;
    const std::uint8_t *r0 = luma + std::ptrdiff_t(y >> 16) * W + (x >> 16);
    const std::int32_t top = r0[0] * (256 - fx) + r0[1] * fx;
    const std::int32_t bottom = r0[W] * (256 - fx) + r0[W + 1] * fx;
    out[u] = std::uint8_t((top * (256 - fy) + bottom * fy + 32768) >> 16);
  }
  for (u = to > first ? to : first; u < last; ++u)
    out[u] = edgeSample(px + u * c, py + u * s);
  for (u = last; u < width; ++u)
    out[u] = 0;
  if (curve)
    for (u = first; u < last; ++u)
      out[u] = curve[out[u]];
}

} // namespace

bool FaceDetector_BuildTurnedPicture(FaceAllocator *allocator, const DetectorPlane &working,
                                     const std::uint8_t *curve, std::int32_t angle, bool whole,
                                     TurnedPicture *p) {
  const std::int32_t W = working.width, H = working.height;
  const std::int32_t c = FaceDetector_CosineQ16(angle), s = FaceDetector_SineQ16(angle);
  const std::int32_t width =
      std::int32_t((std::int64_t(W) * absOf(c) + std::int64_t(H) * absOf(s)) >> 16) + 2;
  const std::int32_t height =
      std::int32_t((std::int64_t(W) * absOf(s) + std::int64_t(H) * absOf(c)) >> 16) + 2;
  const std::uint64_t area = std::uint64_t(width) * std::uint64_t(height);
  p->angle = angle;
  p->width = width;
  p->height = height;
  p->pictureCentreX = W * 128;
  p->pictureCentreY = H * 128;
  p->canvasCentreX = width * 128;
  p->canvasCentreY = height * 128;
  p->cosine = c;
  p->sine = s;
  p->integral = static_cast<std::uint32_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(area, 4)));
  auto *row = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, std::uint32_t(width)));
  if (!p->integral || !row) {
    Beauty_Free(allocator, row);
    FaceDetector_FreeTurnedPicture(allocator, p);
    return false;
  }
  // A window of side n inside the picture, turned about its centre, reaches at most
  // n (|cos| + |sin| - 1) / 2 pixels past the picture's edge; a few more cover the rounding of its
  // place. No window is larger than the picture's shorter side.
  const std::int32_t largestWindow = W < H ? W : H;
  const std::int32_t margin =
      whole ? width + height
            : std::int32_t((std::int64_t(largestWindow) * (absOf(c) + absOf(s) - 65536)) >> 17) + 4;
  // Q16 picture coordinates (from the first pixel's centre) of each row's first sample, stepped by
  // the cosine and sine along the row; the canvases of pictures up to 2^14 pixels a side stay in 32 bits.
  for (std::int32_t v = 0; v < height; ++v) {
    const std::int64_t dv = std::int64_t(v) * 256 + 128 - p->canvasCentreY;
    const std::int64_t du = 128 - std::int64_t(p->canvasCentreX);
    const std::int32_t px =
        std::int32_t(((du * c - dv * s) >> 8) + (std::int64_t(p->pictureCentreX) - 128) * 256);
    const std::int32_t py =
        std::int32_t(((du * s + dv * c) >> 8) + (std::int64_t(p->pictureCentreY) - 128) * 256);
    sampleRow(working, curve, px, py, c, s, width, margin, row);
    std::uint32_t *out = p->integral + std::ptrdiff_t(v) * width;
    std::uint32_t sum = 0;
    if (v == 0) {
      for (std::int32_t u = 0; u < width; ++u)
        out[u] = sum += row[u];
      continue;
    }
    const std::uint32_t *above = out - width;
    for (std::int32_t u = 0; u < width; ++u) {
      sum += row[u];
      out[u] = sum + above[u];
    }
  }
  Beauty_Free(allocator, row);
  return true;
}

void FaceDetector_FreeTurnedPicture(FaceAllocator *allocator, TurnedPicture *p) {
  Beauty_Free(allocator, p->integral);
  std::memset(p, 0, sizeof *p);
}

bool FaceDetector_PlaceTurnedWindow(const TurnedPicture &p, std::int32_t x, std::int32_t y, std::int32_t side,
                                    std::int32_t *left, std::int32_t *top) {
  // The window's centre, Q8 about the picture's centre, turned back onto the canvas.
  const std::int64_t cx = std::int64_t(x) * 256 + std::int64_t(side) * 128 - p.pictureCentreX;
  const std::int64_t cy = std::int64_t(y) * 256 + std::int64_t(side) * 128 - p.pictureCentreY;
  const std::int64_t tx = ((cx * p.cosine + cy * p.sine) >> 16) + p.canvasCentreX;
  const std::int64_t ty = ((cy * p.cosine - cx * p.sine) >> 16) + p.canvasCentreY;
  *left = std::int32_t((tx - std::int64_t(side) * 128 + 128) >> 8);
  *top = std::int32_t((ty - std::int64_t(side) * 128 + 128) >> 8);
  return *left >= 1 && *top >= 1 && *left + side < p.width && *top + side < p.height;
}

namespace {

TurnedPicture *pictureFor(FaceDetector *d, std::int32_t angle) {
  TurnedPictures *all = d->turned;
  const std::int32_t mode = d->imageStats.lightingMode;
  if (all && (all->source != d->workingImage.data || all->lightingMode != mode))
    FaceDetector_ReleaseTurnedPictures(&d->turned, d->allocator);
  if (!d->turned) {
    all = static_cast<TurnedPictures *>(Beauty_Alloc(d->allocator, sizeof(TurnedPictures)));
    if (!all)
      return nullptr;
    std::memset(all, 0, sizeof *all);
    all->source = d->workingImage.data;
    all->lightingMode = mode;
    d->turned = all;
  }
  all = d->turned;
  for (std::int32_t i = 0; i < all->count; ++i)
    if (all->pictures[i].angle == angle)
      return &all->pictures[i];
  if (all->count == TurnedPictureSlots)
    return nullptr;
  TurnedPicture *p = &all->pictures[all->count];
  if (!FaceDetector_BuildTurnedPicture(d->allocator, d->workingImage,
                                       FaceDetector_LightingCurve(d->imageStats.lightingMode), angle, false,
                                       p))
    return nullptr;
  ++all->count;
  return p;
}

} // namespace

void FaceDetector_SplitTurnedAngle(std::int32_t angle, std::int32_t *base, std::int32_t *quarters) {
  std::int32_t a = angle % 360;
  if (a <= -45)
    a += 360;
  else if (a > 315)
    a -= 360;
  *quarters = (a + 44) / 90;
  *base = a - 90 * *quarters;
}

std::int32_t FaceDetector_EvaluateTurnedWindow(FaceDetector *d, std::int32_t x, std::int32_t y,
                                               std::int32_t side, const CascadeModel *model) {
  // One turned picture serves the four rolls a quarter turn apart: on it a face of the other three
  // lies on its side or upside down, which the quarter-turn geometries of the upright tables read.
  std::int32_t base = 0, quarters = 0;
  FaceDetector_SplitTurnedAngle(d->scanAngle, &base, &quarters);
  TurnedPicture *p = pictureFor(d, base);
  if (!p)
    return WindowRejected;
  std::int32_t left = 0, top = 0;
  if (!FaceDetector_PlaceTurnedWindow(*p, x, y, side, &left, &top))
    return WindowRejected;
  const std::ptrdiff_t at = std::ptrdiff_t(top - 1) * p->width + (left - 1);
  const std::int32_t unit = d->scanScale >> 10;
  const WindowContext context{p->integral + at,
                              p->width,
                              d->scanScale,
                              d->scanAngle,
                              unit,
                              unit * p->width,
                              d->baseSize,
                              d->lastNormaliser,
                              d->areaNormaliser,
                              d->tolerance,
                              &FaceDetector_EvaluatorSets[kQuarterTurnSets[quarters]]};
  if (CascadePlan *plan = FaceDetector_FindPlan(&d->plans, d->allocator, &context, model))
    return FaceDetector_WalkPlan(d->plans, plan, &context, model);
  return FaceDetector_EvaluateCascade(&context, model);
}

void FaceDetector_ReleaseTurnedPictures(TurnedPictures **pictures, FaceAllocator *allocator) {
  TurnedPictures *all = *pictures;
  if (!all)
    return;
  for (std::int32_t i = 0; i < all->count; ++i)
    FaceDetector_FreeTurnedPicture(allocator, &all->pictures[i]);
  Beauty_Free(allocator, all);
  *pictures = nullptr;
}
