/*
 * Recolours an eye area in place through three 256 entry tables, one each for luma, cb and cr,
 * weighted by a grey mask. Beauty_EyeColourBlend reads a mask that spans the whole photo on a
 * coarser grid and interpolates it. Beauty_EyeDetailPass stretches its mask over the rectangle
 * alone and sharpens the luma against a blurred copy before the table lookup. Both check every
 * argument before the first write, so a refused call leaves the image unchanged.
 */
#include "faceengine/eyes/eyecolourpasses.h"

#include <algorithm>

#include "faceengine/eyes/eyepixels.h"
#include "faceengine/kit/fixedpoint.h"

namespace {

// The sums are made in 64 bits, so a large corner plus a large size can't wrap round and pass.
bool inside(const BeautyRect *r, const BeautyImage *image) {
  return r && r->x >= 0 && r->y >= 0 && r->width > 0 && r->height > 0 &&
         static_cast<std::int64_t>(r->x) + r->width <= image->width &&
         static_cast<std::int64_t>(r->y) + r->height <= image->height;
}

bool validGray(const BeautyImage *m) {
  return m && m->planes[0].data && m->width > 0 && m->height > 0 && m->planes[0].stride >= 1;
}

// Coordinates past the right or bottom edge repeat the last column or row. Negative ones are not
// clamped, so callers must pass zero or more.
std::uint8_t maskSample(const BeautyImage *m, std::int32_t x, std::int32_t y) {
  x = std::min(x, static_cast<std::int32_t>(m->width) - 1);
  y = std::min(y, static_cast<std::int32_t>(m->height) - 1);
  return m->planes[0].data[static_cast<std::ptrdiff_t>(y) * m->planes[0].stride + x];
}

} // namespace

FaceEngineStatus Beauty_EyeColourBlend(BeautyImage *image, const BeautyRect *rect, const std::uint8_t *ty,
                                       const std::uint8_t *tcb, const std::uint8_t *tcr, const BeautyImage *mask) {
  if (!Beauty_ImageIsValid(image) || !inside(rect, image) || !ty || !tcb || !tcr || !validGray(mask))
    return FaceStatus_BadArgument;
  EyePixels px{};
  if (!Beauty_EyePixels(image, &px))
    return FaceStatus_Unsupported;
  const std::int32_t W = static_cast<std::int32_t>(image->width), H = static_cast<std::int32_t>(image->height);
  std::int32_t x = rect->x, y = rect->y, w = rect->width, h = rect->height;
  if (px.packed) {
    x &= ~1;
    w &= ~1;
  } else {
    // Other layouts work on a grid of 8 pixels and stay inside the photo's last full block. With x
    // = 13 and w = 20 in a photo 100 wide, the left edge moves to 8 and the right edge from 33 to
    // 32.
    const std::int32_t right = std::min(W & ~7, (x + w + 1) & ~7), bottom = std::min(H & ~7, (y + h + 1) & ~7);
    x &= ~7;
    y &= ~7;
    w = right - x;
    h = bottom - y;
  }
  // Photo pixels per mask pixel, raised to a power of two so that shifts can replace divisions:
  // 1280 over 320 gives m = 4 and sh = 2, and a ratio of 3 also gives 4.
  const std::int32_t q = W / static_cast<std::int32_t>(mask->width);
  std::int32_t m = 1, sh = 0;
  while (m < q)
    m <<= 1, ++sh;
  const std::int32_t cellsX = w >> sh, cellsY = h >> sh;
  std::int32_t dy[256], dcb[256], dcr[256];
  for (int i = 0; i < 256; ++i) {
    dy[i] = ty[i] - i;
    dcb[i] = tcb[i] - i;
    dcr[i] = tcr[i] - i;
  }
  for (std::int32_t cy = 0; cy < cellsY; ++cy) {
    const std::int32_t my = (y >> sh) + cy;
    const bool lastRow = cy == cellsY - 1;
    for (std::int32_t cx = 0; cx < cellsX; ++cx) {
      const std::int32_t mx = (x >> sh) + cx;
      const bool lastColumn = cx == cellsX - 1;
      // Mask values at the four corners of the cell. In the last row and column the nearer corner
      // is repeated, so the mask beyond the area has no influence.
      const std::int32_t m00 = maskSample(mask, mx, my);
      const std::int32_t m10 = lastColumn ? m00 : maskSample(mask, mx + 1, my);
      const std::int32_t m01 = lastRow ? m00 : maskSample(mask, mx, my + 1);
      const std::int32_t m11 = lastRow ? m10 : (lastColumn ? m01 : maskSample(mask, mx + 1, my + 1));
      for (std::int32_t v = 0; v < m; ++v) {
        const std::int32_t py = y + (cy << sh) + v;
        for (std::int32_t u = 0; u < m; ++u) {
          const std::int32_t pxl = x + (cx << sh) + u;
          // Bilinear weights that add up to m * m, which the shift divides out. With m = 4, u = 1
          // and v = 0, corners of 100 and 200 give (1200 + 800) >> 4 = 125.
          const std::int32_t weightMask =
              ((m - u) * (m - v) * m00 + u * (m - v) * m10 + (m - u) * v * m01 + u * v * m11) >> (2 * sh);
          std::uint8_t *luma = px.luma(pxl, py);
          const std::int32_t Y = *luma;
          // Darker pixels take less of the new colour: Y = 100 with a mask of 200 gives 150 * 200
          // >> 8 = 117. From 206 up the brightness factor is 255.
          const std::int32_t weight = ((Y < 206 ? Y + 50 : 255) * weightMask) >> 8;
          // Several pixels can share one chroma sample. It is blended only at the first of them,
          // since otherwise the change would be applied repeatedly.
          if (pxl % px.across == 0 && py % px.down == 0) {
            std::uint8_t *cb = px.chroma(pxl, py, 0), *cr = px.chroma(pxl, py, 1);
            *cb = static_cast<std::uint8_t>(*cb + ((weight * dcb[*cb]) >> 8));
            *cr = static_cast<std::uint8_t>(*cr + ((weight * dcr[*cr]) >> 8));
          }
          *luma = static_cast<std::uint8_t>(Y + ((weight * dy[Y]) >> 8));
        }
      }
    }
  }
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_EyeDetailPass(BeautyImage *image, const BeautyImage *blurred, const BeautyRect *rect,
                                      const std::uint8_t *ty, const std::uint8_t *tcb, const std::uint8_t *tcr,
                                      const BeautyImage *mask, std::int32_t d) {
  // A d of 128 or more keeps 2 * d - 255, the divisor below, at 1 or more.
  if (!Beauty_ImageIsValid(image) || !inside(rect, image) || !ty || !tcb || !tcr || !validGray(mask) ||
      !validGray(blurred) || d < 128)
    return FaceStatus_BadArgument;
  EyePixels px{};
  if (!Beauty_EyePixels(image, &px))
    return FaceStatus_Unsupported;
  // Row i and column j of blurred belong to the pixel at y0 + i, x0 + j, so the blurred image must
  // start at this even corner and cover at least w by h.
  const std::int32_t x0 = rect->x & ~1, y0 = rect->y & ~1, w = rect->width & ~1, h = rect->height & ~1;
  if (static_cast<std::int32_t>(blurred->width) < w || static_cast<std::int32_t>(blurred->height) < h)
    return FaceStatus_BadArgument;
  // The reciprocal of the sharpening divisor, with 16 fractional bits. At d = 255 the formula
  // returns Y itself, and smaller values of d strengthen the contrast with the blur.
  const std::int64_t k = 65536 / (2 * d - 255);
  const std::int64_t colStep = static_cast<std::int64_t>(mask->width) * 1024 / rect->width;
  const std::int64_t rowStep = static_cast<std::int64_t>(mask->height) * 1024 / rect->height;
  for (std::int32_t i = 0; i < h; ++i) {
    const std::int32_t y = y0 + i;
    const std::int32_t my = static_cast<std::int32_t>((i * rowStep) >> 10);
    const std::uint8_t *blur = blurred->planes[0].data + static_cast<std::ptrdiff_t>(i) * blurred->planes[0].stride;
    for (std::int32_t j = 0; j < w; ++j) {
      const std::int32_t x = x0 + j;
      const std::int32_t M = maskSample(mask, static_cast<std::int32_t>((j * colStep) >> 10), my);
      if (x % px.across == 0 && y % px.down == 0) {
        std::uint8_t *cb = px.chroma(x, y, 0), *cr = px.chroma(x, y, 1);
        *cb = static_cast<std::uint8_t>(*cb + (((tcb[*cb] - *cb) * M) >> 8));
        *cr = static_cast<std::uint8_t>(*cr + (((tcr[*cr] - *cr) * M) >> 8));
      }
      std::uint8_t *luma = px.luma(x, y);
      const std::int64_t Y = *luma, L = blur[j];
      // With d = 200, Y = 120 and a blur of 100, the difference of 20 grows to 27 and the result
      // is 127. The clamp is needed because the value indexes the luma table next.
      const std::int64_t sharpened = std::clamp<std::int64_t>(Beauty_RoundShift((d * (Y + L) - 255 * L) * k, 16), 0, 255);
      *luma = static_cast<std::uint8_t>(Y + (((ty[sharpened] - Y) * M) >> 8));
    }
  }
  return FaceStatus_Ok;
}
