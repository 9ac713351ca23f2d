/*
 * Lightens the darker tones in a patch under one eye box, in the photo's luma only.
 * Beauty_EyeCircleStage runs three steps: buildRegionMask places a turned rectangle below the eye,
 * prepareBorderRegion cuts it and the template to the photo, and applyRegion blends the lightened
 * luma in. The patch mask g, the template copy r and the rectangle q travel together and must keep
 * describing the same area. g only selects the pixels that set the typical brightness, while r
 * decides how strongly each pixel changes.
 */
#include <algorithm>
#include <cstring>

#include "faceengine/eyes/eyefeatures.h"
#include "faceengine/eyes/eyeluma.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/grayrotation.h"
#include "faceengine/kit/imagecopy.h"
#include "faceengine/kit/mathtables.h"
#include "faceengine/kit/regionimage.h"

namespace {

std::int32_t r16(std::int64_t v) {
  return static_cast<std::int32_t>(Beauty_RoundShift(v, 16));
}

// The patch under an eye box, a filled rectangle turned by -angle (g), and where it lies in the photo.
FaceEngineStatus buildRegionMask(FaceAllocator *allocator, const BeautyRect &box, std::int32_t angle,
                                 BeautyImage *g, BeautyRect *q) {
  // The patch is one and a half times as wide as the box and three quarters as high, with even
  // sides. A 100 by 40 box gives 150 by 30.
  const std::int32_t rw = (box.width + box.width / 2) & ~1;
  const std::int32_t c = box.height - box.height / 4;
  const std::int32_t rh = c & ~1;
  if (rw <= 0 || rh <= 0)
    return FaceStatus_NothingFound;
  BeautyImage filled{};
  FaceEngineStatus status = Beauty_ImageAllocGray(allocator, &filled, static_cast<std::uint32_t>(rw),
                                                  static_cast<std::uint32_t>(rh));
  if (status != FaceStatus_Ok)
    return status;
  std::memset(filled.planes[0].data, 255, static_cast<std::size_t>(rw) * rh);
  std::uint8_t *turned = nullptr;
  std::int32_t tw = 0, th = 0;
  status = Beauty_RotateGrayBuffer(allocator, filled.planes[0].data, rw, rh, -angle, &turned, &tw, &th);
  // The unturned rectangle is no longer needed whether or not the rotation succeeded, so it is
  // freed before the check.
  Beauty_ImageFree(allocator, &filled);
  if (status != FaceStatus_Ok)
    return status;
  // Even sides: an odd last row or column is dropped and the rows packed again.
  const std::int32_t ew = tw & ~1, eh = th & ~1;
  if (ew <= 0 || eh <= 0) {
    // No image owns the buffer yet, so it is freed by hand here. After the last step g owns it and
    // the caller frees it.
    Beauty_Free(allocator, turned);
    return FaceStatus_NothingFound;
  }
  // Row 0 is already in place. The rows go in ascending order so that no row is overwritten before
  // it has moved, and memmove is needed because a row's old and new places can overlap.
  for (std::int32_t y = 1; y < eh && ew != tw; ++y)
    std::memmove(turned + static_cast<std::ptrdiff_t>(y) * ew, turned + static_cast<std::ptrdiff_t>(y) * tw,
                 static_cast<std::size_t>(ew));
  *g = Beauty_GrayView(turned, ew, eh);
  const std::int32_t u = box.x + box.width / 2, v = box.y + box.height / 2;
  // Offset of the unturned patch centre from the box centre. The patch starts three quarters down
  // the box: for the 100 by 40 box dx is 0 and dy is 30 + 15 - 20 = 25.
  const std::int32_t dx = box.x - box.width / 4 + rw / 2 - u, dy = box.y + c + rh / 2 - v;
  // Index of the nearest multiple of 5 degrees, for negative angles too: 13 gives 15 / 5 = 3, and
  // -3 gives 359 / 5 = 71, which stands for -5.
  const std::int32_t k = (((angle + 362) % 360 + 360) % 360) / 5;
  const std::int64_t cn = Beauty_CosQ16[k], sn = Beauty_SinQ16[k];
  // The turned centre less half the patch gives its corner, rounded down to even. It can lie
  // outside the photo; prepareBorderRegion deals with that.
  q->x = (u + r16(cn * dx - sn * dy) - ew / 2) & ~1;
  q->y = (v + r16(sn * dx + cn * dy) - eh / 2) & ~1;
  q->width = ew;
  q->height = eh;
  return FaceStatus_Ok;
}

// Cuts q, g and the template r to the photo; 97 when nothing of the patch is inside it.
FaceEngineStatus prepareBorderRegion(BeautyLibrary *library, BeautyRect *q, BeautyImage *g, BeautyImage *r) {
  const std::int32_t W = static_cast<std::int32_t>(library->bound.imageWidth);
  const std::int32_t H = static_cast<std::int32_t>(library->bound.imageHeight);
  if (q->x >= 0 && q->y >= 0 && q->width > 0 && q->height > 0 && q->x + q->width <= W && q->y + q->height <= H)
    return FaceStatus_Ok;
  if (q->x >= W || q->y >= H || q->x + q->width <= 0 || q->y + q->height <= 0)
    return FaceStatus_NothingFound;
  // With q.x at -10 and a width of 150, x0 becomes 0, w becomes 140 and the part kept from g
  // starts at column 10.
  const std::int32_t x0 = std::clamp(q->x, 0, W - 1), y0 = std::clamp(q->y, 0, H - 1);
  const std::int32_t w = std::max(0, std::min(q->width - (x0 - q->x), W - x0));
  const std::int32_t h = std::max(0, std::min(q->height - (y0 - q->y), H - y0));
  if (w <= 0 || h <= 0)
    return FaceStatus_NothingFound;
  FaceAllocator *allocator = library->allocator;
  const BeautyRect gPart{x0 - q->x, y0 - q->y, w, h};
  // The template's matching part, at its scale to the patch.
  const std::int64_t sx = static_cast<std::int64_t>(r->width) * 1024 / g->width;
  // Ten fractional bits, as for sx. A template 75 wide on a patch 150 wide gives 512, so patch
  // column 10 maps to template column 5 and a width of 140 to 70.
  const std::int64_t sy = static_cast<std::int64_t>(r->height) * 1024 / g->height;
  BeautyRect rPart{static_cast<std::int32_t>(Beauty_RoundShift(gPart.x * sx, 10)),
                   static_cast<std::int32_t>(Beauty_RoundShift(gPart.y * sy, 10)),
                   static_cast<std::int32_t>(Beauty_RoundShift(w * sx, 10)),
                   static_cast<std::int32_t>(Beauty_RoundShift(h * sy, 10))};
  // Rounding can carry the part past the template's edge. The corner is clamped first because the
  // size limits depend on it, and at least one pixel remains.
  rPart.x = std::clamp(rPart.x, 0, static_cast<std::int32_t>(r->width) - 1);
  rPart.y = std::clamp(rPart.y, 0, static_cast<std::int32_t>(r->height) - 1);
  rPart.width = std::clamp(rPart.width, 1, static_cast<std::int32_t>(r->width) - rPart.x);
  rPart.height = std::clamp(rPart.height, 1, static_cast<std::int32_t>(r->height) - rPart.y);
  BeautyImage gCut{}, rCut{};
  FaceEngineStatus status = Beauty_ImageCropCopy(allocator, &gPart, g, &gCut);
  if (status == FaceStatus_Ok)
    status = Beauty_ImageCropCopy(allocator, &rPart, r, &rCut);
  if (status != FaceStatus_Ok) {
    Beauty_ImageFree(allocator, &gCut);
    return status;
  }
  // The old images go only once both cuts exist. On failure g and r are untouched, and the caller
  // still frees them.
  Beauty_ImageFree(allocator, g);
  Beauty_ImageFree(allocator, r);
  *g = gCut;
  *r = rCut;
  *q = {x0, y0, w, h};
  return FaceStatus_Ok;
}

FaceEngineStatus applyRegion(BeautyLibrary *library, const BeautyRect &q, const BeautyImage &g,
                             const BeautyImage &r, std::int32_t level) {
  BeautyImage *image = &library->bound.region.image;
  std::int32_t offset = 0, step = 0;
  // Refused before anything is allocated or written, so an unsupported format leaves the photo
  // unchanged.
  if (!Beauty_LumaLayout(image->format, true, &offset, &step) || image->format == BeautyFormat_Gray ||
      image->format == BeautyFormat_SemiPlanar420Swapped)
    return FaceStatus_Unsupported;
  FaceAllocator *allocator = library->allocator;
  BeautyImage coarse{}, fine{};
  FaceEngineStatus status = Beauty_ImageAllocGray(allocator, &coarse, static_cast<std::uint32_t>(q.width),
                                                  static_cast<std::uint32_t>(q.height));
  if (status == FaceStatus_Ok)
    status = Beauty_ImageAllocGray(allocator, &fine, static_cast<std::uint32_t>(q.width),
                                   static_cast<std::uint32_t>(q.height));
  // Two grey versions of the same patch that differ in the size passed: a width of 150 gives 16
  // for coarse and 3, the minimum, for fine. Both are taken before any luma is written, so the
  // loop below never reads its own results.
  if (status == FaceStatus_Ok)
    status = Beauty_ExtractBoundRegion(allocator, &library->bound.region, &q, std::max(q.width / 9, 3), &coarse);
  if (status == FaceStatus_Ok)
    status = Beauty_ExtractBoundRegion(allocator, &library->bound.region, &q, std::max(q.width / 80, 3), &fine);
  if (status != FaceStatus_Ok) {
    Beauty_ImageFree(allocator, &coarse);
    Beauty_ImageFree(allocator, &fine);
    return status;
  }
  // The patch's typical brightness from every second row and column inside the turned patch.
  std::uint64_t sum = 0, count = 0;
  for (std::int32_t y = 0; y < q.height; y += 2)
    for (std::int32_t x = 0; x < q.width; x += 2)
      if (g.planes[0].data[static_cast<std::ptrdiff_t>(y) * g.planes[0].stride + x]) {
        sum += coarse.planes[0].data[static_cast<std::ptrdiff_t>(y) * q.width + x];
        ++count;
      }
  const std::int32_t mean = count ? static_cast<std::int32_t>(sum / count) : 0;
  // The pivot tone is about 1.18 times the mean: a mean of 120 gives 141.
  const std::int32_t v = std::min((mean * 77143) >> 16, 255);
  std::int32_t curve[256];
  for (std::int32_t i = 0; i < 256; ++i)
    curve[i] = i;
  if (v >= 2) {
    // Tones below v are raised, most at v / 2, and tones from v up stay. With v = 141, tone 70
    // becomes 105, 35 becomes 52 and 141 stays 141.
    const std::int32_t knots[4][2] = {{0, 0}, {v / 2, 3 * v / 4}, {v, v}, {255, 255}};
    for (int s = 0; s < 3; ++s) {
      const std::int32_t x0 = knots[s][0], y0 = knots[s][1], x1 = knots[s + 1][0], y1 = knots[s + 1][1];
      curve[x0] = y0;
      // When two knots share an x, as the last two do at v = 255, this loop doesn't run, and so
      // nothing is divided by zero.
      for (std::int32_t x = x0 + 1; x <= x1; ++x)
        curve[x] = y0 + ((x - x0) * (y1 - y0)) / (x1 - x0);
    }
  }
  const std::int64_t colStep = static_cast<std::int64_t>(r.width) * 65536 / q.width;
  const std::int64_t rowStep = static_cast<std::int64_t>(r.height) * 65536 / q.height;
  // The level as a 16 bit fraction, where 255 is 65536. At level 128 a template value of 200 gives
  // an alpha of 100.
  const std::int32_t strength = (level * 65536) / 255;
  for (std::int32_t y = 0; y < q.height; ++y) {
    const std::uint8_t *templateRow =
        r.planes[0].data + static_cast<std::ptrdiff_t>((y * rowStep) >> 16) * r.planes[0].stride;
    const std::uint8_t *c = coarse.planes[0].data + static_cast<std::ptrdiff_t>(y) * q.width;
    const std::uint8_t *f = fine.planes[0].data + static_cast<std::ptrdiff_t>(y) * q.width;
    std::uint8_t *luma = Beauty_LumaAt(image, offset, step, q.x, q.y + y);
    for (std::int32_t x = 0; x < q.width; ++x, luma += step) {
      const std::int32_t Y = *luma;
      // Keeps the pixel's fine detail and replaces its coarse tone by the curve's. With Y = 80,
      // fine 78, coarse 70 and a curve value of 105 the target is 107; an alpha of 100 then brings
      // the pixel to 90.
      const std::int32_t target = std::clamp(Y - f[x] + curve[c[x]], 0, 255);
      // The pass only lightens: a pixel already at or above its target is left alone.
      if (Y >= target)
        continue;
      const std::int32_t alpha = (templateRow[(x * colStep) >> 16] * strength) >> 16;
      *luma = static_cast<std::uint8_t>(((255 * Y + (target - Y) * alpha) * 257) >> 16);
    }
  }
  Beauty_ImageFree(allocator, &coarse);
  Beauty_ImageFree(allocator, &fine);
  return FaceStatus_Ok;
}

} // namespace

FaceEngineStatus Beauty_EyeCircleStage(BeautyLibrary *library, const BeautyImage *rotatedTemplate,
                                       const BeautyRect *eyeBox, std::int32_t angle, std::int32_t level) {
  if (!library || !rotatedTemplate || !rotatedTemplate->planes[0].data || !eyeBox || eyeBox->width <= 0 ||
      eyeBox->height <= 0)
    return FaceStatus_NothingFound;
  FaceAllocator *allocator = library->allocator;
  // Both start empty, so the two frees at the end fit every path, including a failure in the first
  // step.
  BeautyImage g{}, r{};
  BeautyRect q{};
  FaceEngineStatus status = buildRegionMask(allocator, *eyeBox, angle, &g, &q);
  // A copy of the template, so that cutting it at the border leaves the caller's intact.
  if (status == FaceStatus_Ok) {
    const BeautyRect all{0, 0, static_cast<std::int32_t>(rotatedTemplate->width),
                         static_cast<std::int32_t>(rotatedTemplate->height)};
    status = Beauty_ImageCropCopy(allocator, &all, rotatedTemplate, &r);
  }
  // Each step runs only if the one before succeeded. Luma is written in the last step alone, so an
  // earlier failure leaves the photo as it was.
  if (status == FaceStatus_Ok)
    status = prepareBorderRegion(library, &q, &g, &r);
  if (status == FaceStatus_Ok)
    status = applyRegion(library, q, g, r, level);
  Beauty_ImageFree(allocator, &g);
  Beauty_ImageFree(allocator, &r);
  return status;
}
