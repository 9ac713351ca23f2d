/*
 * Moves luma and chroma samples in place by per-channel difference tables, scaled by a coarse mask
 * interpolated up to pixels. Format and grid are checked before the first write, so an error
 * return leaves the image untouched. Each row is resolved to pointers and steps, which lets one
 * loop serve planar, semi-planar and packed layouts. A row is handled in chunks: mask values, then
 * luma, then chroma, which reuses the weights stored by the luma pass.
 */
#include "faceengine/lips/maskedcurves.h"

#include <algorithm>

namespace {

constexpr std::int32_t kChunk = 512;

// The mask values of n pixels from x on one row of the grid's cells.
void maskRow(const BeautyMaskGrid &g, std::int32_t x, std::int32_t y, std::int32_t n, std::int32_t *out) {
  const std::int32_t m = 1 << g.shift, last = m - 1;
  // Rows above the origin clamp to 0 and take the first sample row; columns left of it are treated
  // alike.
  const std::int32_t ly = std::max(0, y - g.originY);
  const std::int32_t cellRow = std::min(ly >> g.shift, g.height - 1);
  const std::uint8_t *r0 = g.data + static_cast<std::ptrdiff_t>(cellRow) * g.width;
  const std::uint8_t *r1 =
      g.data + static_cast<std::ptrdiff_t>(std::min(cellRow + 1, g.height - 1)) * g.width;
  const std::int32_t v = (ly >> g.shift) >= g.height - 1 ? 0 : (ly & last);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t lx = std::max(0, x + i - g.originX);
    const std::int32_t cell = std::min(lx >> g.shift, g.width - 1);
    if (g.shift == 0) {
      out[i] = r0[cell];
      continue;
    }
    const std::int32_t next = std::min(cell + 1, g.width - 1);
    const std::int32_t u = (lx >> g.shift) >= g.width - 1 ? 0 : (lx & last);
    // The four weights sum to 2^(2 x shift), so the shift returns the value to 0..255. With shift
    // 2, u = 1 and v = 0, samples 100 and 200 give (12 x 100 + 4 x 200) >> 4 = 125.
    out[i] =
        ((m - u) * (m - v) * r0[cell] + u * (m - v) * r0[next] + (m - u) * v * r1[cell] + u * v * r1[next]) >>
        (2 * g.shift);
  }
}

} // namespace

bool Beauty_RowLayout(const BeautyImage &image, std::int32_t y, BeautyRowLayout *r) {
  const BeautyPlane *p = image.planes;
  std::uint8_t *luma = p[0].data + static_cast<std::ptrdiff_t>(y) * p[0].stride;
  switch (image.format) {
  case BeautyFormat_Planar444:
    *r = {luma,
          1,
          p[1].data + static_cast<std::ptrdiff_t>(y) * p[1].stride,
          p[2].data + static_cast<std::ptrdiff_t>(y) * p[2].stride,
          1,
          1};
    return true;
  case BeautyFormat_Planar422:
    *r = {luma,
          1,
          p[1].data + static_cast<std::ptrdiff_t>(y) * p[1].stride,
          p[2].data + static_cast<std::ptrdiff_t>(y) * p[2].stride,
          1,
          2};
    return true;
  case BeautyFormat_Planar420: {
    // A chroma row serves two luma rows; handing it out on the even one only keeps a pass over all
    // rows from moving it twice.
    const bool chroma = (y & 1) == 0;
    *r = {luma,
          1,
          chroma ? p[1].data + static_cast<std::ptrdiff_t>(y / 2) * p[1].stride : nullptr,
          chroma ? p[2].data + static_cast<std::ptrdiff_t>(y / 2) * p[2].stride : nullptr,
          1,
          2};
    return true;
  }
  case BeautyFormat_SemiPlanar420: {
    std::uint8_t *pairs =
        (y & 1) == 0 ? p[1].data + static_cast<std::ptrdiff_t>(y / 2) * p[1].stride : nullptr;
    *r = {luma, 1, pairs, pairs ? pairs + 1 : nullptr, 2, 2};
    return true;
  }
  case BeautyFormat_YCbYCr:
    *r = {luma, 2, luma + 1, luma + 3, 4, 2};
    return true;
  case BeautyFormat_CbYCrY:
    *r = {luma + 1, 2, luma, luma + 2, 4, 2};
    return true;
  default:
    return false;
  }
}

std::int32_t Beauty_MaskShift(std::uint32_t q) {
  std::int32_t shift = 0;
  while (q >= 2 && (1u << shift) < q)
    ++shift;
  return shift;
}

FaceEngineStatus Beauty_ApplyCurvesInMask(BeautyImage *image, const BeautyRect &rect, const std::int16_t *dY,
                                          const std::int16_t *dCb, const std::int16_t *dCr,
                                          const BeautyMaskGrid &grid, bool lumaWeighted) {
  BeautyRowLayout probe;
  if (!Beauty_RowLayout(*image, 0, &probe))
    return FaceStatus_Unsupported;
  if (grid.width < 1 || grid.height < 1 || !grid.data)
    return FaceStatus_BadArgument;
  const std::int32_t groupMask = probe.groupWidth - 1;
  const std::int32_t x0 = rect.x & ~groupMask, right = rect.x + rect.width;
  const bool halfRows =
      image->format == BeautyFormat_Planar420 || image->format == BeautyFormat_SemiPlanar420;
  // Starting at row 5 would miss the chroma shared by rows 4 and 5, so the start drops to 4.
  const std::int32_t y0 = halfRows ? rect.y & ~1 : rect.y, bottom = rect.y + rect.height;
  std::int32_t mask[kChunk], weight[kChunk];
  for (std::int32_t y = y0; y < bottom; ++y) {
    BeautyRowLayout r;
    Beauty_RowLayout(*image, y, &r);
    for (std::int32_t start = x0; start < right; start += kChunk) {
      const std::int32_t n = std::min(kChunk, right - start);
      maskRow(grid, start, y, n, mask);
      for (std::int32_t i = 0; i < n; ++i) {
        std::uint8_t &luma = r.lumaRow[static_cast<std::ptrdiff_t>(start + i) * r.lumaStep];
        // Must be taken before the luma is overwritten. Luma 100 under mask 200 weighs (150 x 200)
        // >> 8 = 117; from 205 up the factor is 255.
        weight[i] = lumaWeighted ? ((luma < 206 ? luma + 50 : 255) * mask[i]) >> 8 : mask[i];
        // No clamp is needed while the table holds curve minus identity: a weight of at most 255
        // keeps the result between the old value and the curve's.
        luma = Beauty_MoveSample(luma, weight[i], dY);
      }
      if (!r.cbRow)
        continue;
      for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t x = start + i;
        if ((x & groupMask) != 0)
          continue;
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x / r.groupWidth) * r.chromaStep;
        r.cbRow[at] = Beauty_MoveSample(r.cbRow[at], weight[i], dCb);
        r.crRow[at] = Beauty_MoveSample(r.crRow[at], weight[i], dCr);
      }
    }
  }
  return FaceStatus_Ok;
}
