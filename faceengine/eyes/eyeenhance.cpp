/*
 * Brightens, sharpens and strengthens the colour of one eye box on the bound photo. The box
 * arrives in analysis pixels, is scaled to photo pixels and widened by a margin. From that region
 * come a smoothed copy at full scale, a soft mask at a reduced scale and three lookup tables for
 * Y, Cb and Cr. The shared sharpening pass combines them, and only there is the photo handed over
 * for writing.
 */
#include <algorithm>
#include <cstring>

#include "faceengine/eyes/eyefeatures.h"
#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/regionimage.h"
#include "faceengine/lips/lipsharpening.h"

namespace {

// The brightening curve of the eyes.
const std::uint8_t kBright[256] = {
    0,   1,   2,   3,   5,   6,   7,   8,   9,   10,  12,  13,  14,  15,  16,  17,  18,  20,  21,  22,  23,  24,
    25,  26,  28,  29,  30,  31,  32,  33,  34,  36,  37,  38,  39,  40,  41,  42,  44,  45,  46,  47,  48,  49,
    50,  52,  53,  54,  55,  56,  57,  58,  60,  61,  62,  63,  64,  65,  66,  67,  68,  70,  71,  72,  73,  74,
    75,  76,  77,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  90,  91,  92,  93,  94,  95,  96,  97,  98,
    99,  100, 101, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 120, 121, 122,
    123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144,
    145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 161, 162, 163, 164, 165,
    166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186,
    187, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 196, 197, 198, 199, 200, 201, 202, 203, 204, 204, 205,
    206, 207, 208, 209, 210, 211, 211, 212, 213, 214, 215, 216, 217, 217, 218, 219, 220, 221, 222, 223, 224, 224,
    225, 226, 227, 228, 229, 230, 230, 231, 232, 233, 234, 235, 235, 236, 237, 238, 239, 240, 241, 241, 242, 243,
    244, 245, 246, 247, 247, 248, 249, 250, 251, 252, 252, 253, 254, 255};

std::int32_t r10(std::int64_t v) {
  return static_cast<std::int32_t>(Beauty_RoundShift(v, 10));
}

std::int32_t r8(std::int64_t v) {
  return static_cast<std::int32_t>(Beauty_RoundShift(v, 8));
}

// The power of two nearest the bound size over the analysis size.
std::int32_t reduction(std::int32_t boundLonger, std::int32_t analysisLonger) {
  // The ratio is rounded to a whole number first: 3000 over 640 is 1200 in 1/256 steps, so 5,
  // which lies nearer to 4 than to 8. A tie goes down: 6 gives 4.
  const std::int32_t ratio = r8((static_cast<std::int64_t>(boundLonger) << 8) / analysisLonger);
  if (ratio == 0)
    return 1;
  std::int32_t lo = 1;
  while (lo * 2 <= ratio)
    lo *= 2;
  return ratio - lo <= 2 * lo - ratio ? lo : 2 * lo;
}

// Owns the scratch memory of one call. The destructor runs on each later return, so a partly
// completed set of allocations is released too.
struct Buffers {
  explicit Buffers(FaceAllocator *a) : allocator(a) {}
  ~Buffers() {
    Beauty_ImageFree(allocator, &mask);
    Beauty_ImageFree(allocator, &smooth);
    for (std::uint8_t *t : tables)
      Beauty_Free(allocator, t);
  }
  Buffers(const Buffers &) = delete;
  Buffers &operator=(const Buffers &) = delete;
  FaceAllocator *allocator;
  BeautyImage mask{};
  BeautyImage smooth{};
  std::uint8_t *tables[3] = {};
};

} // namespace

FaceEngineStatus Beauty_EnhanceEyes(BeautyLibrary *library, const BeautyRect *box) {
  if (!library || !box)
    return FaceStatus_NothingFound;
  const BeautyBoundState &b = library->bound;
  const std::int32_t W = static_cast<std::int32_t>(b.workWidth), H = static_cast<std::int32_t>(b.workHeight);
  const std::int32_t Wb = static_cast<std::int32_t>(b.imageWidth), Hb = static_cast<std::int32_t>(b.imageHeight);
  // The work size is tested here because the next step divides by it.
  if (box->x < 0 || box->y < 0 || box->width <= 0 || box->height <= 0 || box->x + box->width > W ||
      box->y + box->height > H || W <= 0 || H <= 0)
    return FaceStatus_NothingFound;
  const std::int64_t sx = (static_cast<std::int64_t>(Wb) << 10) / W, sy = (static_cast<std::int64_t>(Hb) << 10) / H;
  const std::int32_t X = r10(box->x * sx), Bw = r10(box->width * sx), Y = r10(box->y * sy), Bh = r10(box->height * sy);
  // The margin is a quarter of the box's longer side (256 of 1024), at least 4 pixels: a 200 by
  // 100 box gets 50.
  const std::int32_t g = std::max(r10(static_cast<std::int64_t>(std::max(Bw, Bh)) * 256), 4);
  const std::int32_t x0 = std::max(X - g, 0), y0 = std::max(Y - g, 0);
  const std::int32_t rw = std::min(Bw + 2 * g, Wb - x0) & ~1, rh = std::min(Bh + 2 * g, Hb - y0) & ~1;
  if (rw <= 0 || rh <= 0)
    return FaceStatus_NothingFound;
  const std::int32_t p = reduction(std::max(Wb, Hb), std::max(W, H));
  const std::int64_t c = 1024 / p;
  const std::int32_t sx0 = r10(x0 * c), sy0 = r10(y0 * c), sw = r10(rw * c) & ~1, sh = r10(rh * c) & ~1;
  const std::int32_t gr = g / p;
  // dx, dy and bx, by are the margins before and after the eye box in mask pixels, ww and hh the
  // box between them. With gr 16 and sw 96 that is 16, 64 and 16, and the filled rectangle is 48
  // wide from x 24.
  const std::int32_t dy = std::max(sy0 + gr, 0) - sy0;
  const std::int32_t hh = std::min(sh - 2 * gr, Hb / p - (sy0 + gr));
  const std::int32_t by = sh - dy - hh;
  const std::int32_t dx = std::max(sx0 + gr, 0) - sx0;
  const std::int32_t ww = std::min(sw - 2 * gr, Wb / p - (sx0 + gr));
  const std::int32_t bx = sw - dx - ww;
  // The eye box shrunk by half the margin on each side, at the reduced scale.
  const BeautyRect inner{3 * dx / 2, 3 * dy / 2, sw - 3 * dx / 2 - 3 * bx / 2, sh - 3 * dy / 2 - 3 * by / 2};
  if (sw <= 0 || sh <= 0 || inner.width <= 0 || inner.height <= 0)
    return FaceStatus_NothingFound;
  FaceAllocator *allocator = library->allocator;
  Buffers buffers(allocator);
  FaceEngineStatus status =
      Beauty_ImageAllocGray(allocator, &buffers.mask, static_cast<std::uint32_t>(sw), static_cast<std::uint32_t>(sh));
  if (status != FaceStatus_Ok)
    return status;
  std::memset(buffers.mask.planes[0].data, 0, static_cast<std::size_t>(sw) * sh);
  Beauty_FillRect(&inner, &buffers.mask, 255);
  // Repeated box filtering turns the hard rectangle into a smooth falloff. The size is a quarter
  // of the eye's longer side, forced odd: 64 gives 17. Below 8 mask pixels it comes out as 1 and
  // the edge stays hard.
  const std::int32_t k = (std::max(hh, ww) / 4) | 1;
  for (int pass = 0; k != 1 && pass < 4; ++pass)
    if ((status = Beauty_BoxFilter(allocator, &buffers.mask, nullptr, k)) != FaceStatus_Ok)
      return status;
  status = Beauty_ImageAllocGray(allocator, &buffers.smooth, static_cast<std::uint32_t>(rw),
                                 static_cast<std::uint32_t>(rh));
  const BeautyRect region{x0, y0, rw, rh};
  if (status == FaceStatus_Ok)
    status = Beauty_ExtractBoundRegion(allocator, &b.region, &region, std::max(std::max(Bw, Bh) / 6, 4) | 1,
                                       &buffers.smooth);
  if (status != FaceStatus_Ok)
    return status;
  for (std::uint8_t *&t : buffers.tables)
    if (!(t = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, 256))))
      return FaceStatus_OutOfMemory;
  // The level mixes curve and unchanged value in 1/4096 steps: 0 gives identity tables, 255 gives
  // 4080, just short of the full curve. Chroma is spread around its neutral 128: 148 goes to 152
  // for Cb and 153 for Cr, and at level 128 both tables hold 150.
  const std::int32_t level = library->config.eyeEnhanceLevel, a = level * 16;
  for (std::int32_t i = 0; i < 256; ++i) {
    const std::int32_t kcb = std::clamp(128 + (i - 128) * 6 / 5, 0, 255), kcr = std::clamp(128 + (i - 128) * 5 / 4, 0, 255);
    buffers.tables[0][i] = static_cast<std::uint8_t>((kBright[i] * a + i * (4096 - a)) >> 12);
    buffers.tables[1][i] = static_cast<std::uint8_t>((kcb * a + i * (4096 - a)) >> 12);
    buffers.tables[2][i] = static_cast<std::uint8_t>((kcr * a + i * (4096 - a)) >> 12);
  }
  // d grows with the region's share of the photo and falls as the level rises: 400 pixels of 4000
  // at level 255 give 219 + 8 - 70 = 157.
  const std::int32_t d = 219 + (rw * 80) / static_cast<std::int32_t>(std::max(b.region.image.width, b.region.image.height)) -
                         (level * 70) / 255;
  // The lips' sharpening pass with the eyes' curves and soft mask.
  return Beauty_SharpenLips(&library->bound.region.image, &buffers.smooth, &region, buffers.tables[0],
                            buffers.tables[1], buffers.tables[2], buffers.mask.planes[0].data, sw, sh, d);
}
