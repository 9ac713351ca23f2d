/*
 * Blends blurred copies of a photo region back into the photo through a grey weight map, for
 * planar, semi-planar and packed 4:2:2 layouts. Map and blurred planes are reduced by k, so
 * BlockGrid interpolates between four neighbouring samples to give each photo sample its own
 * weight and blurred value. Beauty_BlendBlemishes checks the region, then runs blendPlane per
 * plane or blendPacked for interleaved pixels; both end in blendSample, which raises the blurred
 * value through Beauty_BlemishGain before mixing. The photo changes in place, so the map and
 * planes must be complete before the call.
 */
#include <algorithm>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/skin/blemishremoval.h"
#include "faceengine/skin/facecolourmodel.h"

namespace {

// Coordinates outside the image repeat the edge sample, which BlockGrid relies on: a region 1402
// wide with k = 4 has 351 block columns, while the reduced map may hold only 350. Rows are found
// by width, not stride, so the image must be tightly packed.
std::uint8_t pixel(const BeautyImage *g, std::int32_t x, std::int32_t y) {
  x = std::clamp<std::int32_t>(x, 0, static_cast<std::int32_t>(g->width) - 1);
  y = std::clamp<std::int32_t>(y, 0, static_cast<std::int32_t>(g->height) - 1);
  return g->planes[0].data[static_cast<std::size_t>(y) * g->width + static_cast<std::size_t>(x)];
}

// Bilinear values inside k x k blocks of one plane: the map moves hs columns and vs rows per block.
struct BlockGrid {
  std::int32_t k, log2k;
  std::int32_t blocksX;

  std::int32_t blend4(std::int32_t tl, std::int32_t tr, std::int32_t bl, std::int32_t br, std::int32_t i,
                      std::int32_t j) const {
    // The weights sum to k * k, which the shift divides out only when k is a power of two. With k
    // = 4, i = 1, j = 2 they are 6, 2, 6 and 2 out of 16.
    return ((k - i) * (k - j) * tl + i * (k - j) * tr + (k - i) * j * bl + i * j * br) >> (2 * log2k);
  }
  // The value of a grey image at offset (i, j) of block (bx, by), its samples hs, vs apart.
  std::int32_t at(const BeautyImage *g, std::int32_t bx, std::int32_t by, std::int32_t i, std::int32_t j,
                  std::int32_t hs, std::int32_t vs) const {
    const std::int32_t x0 = bx * hs, x1 = bx + 1 >= blocksX ? x0 : (bx + 1) * hs;
    const std::int32_t y0 = by * vs, y1 = (by + 1) * vs;
    return blend4(pixel(g, x0, y0), pixel(g, x1, y0), pixel(g, x0, y1), pixel(g, x1, y1), i, j);
  }
  bool empty(const BeautyImage *map, std::int32_t bx, std::int32_t by, std::int32_t hs,
             std::int32_t vs) const {
    const std::int32_t x0 = bx * hs, x1 = bx + 1 >= blocksX ? x0 : (bx + 1) * hs;
    const std::int32_t y0 = by * vs, y1 = (by + 1) * vs;
    // Four zero corners interpolate to zero across the whole block, so the caller can skip it.
    return (pixel(map, x0, y0) | pixel(map, x1, y0) | pixel(map, x0, y1) | pixel(map, x1, y1)) == 0;
  }
};

// The weight u counts in 256ths: a sample of 100 and a gained value of 140 at u = 128 give 120.
// Even u = 255 keeps a trace of the old sample.
inline void blendSample(std::uint8_t &sample, int plane, std::int32_t s, std::int32_t u) {
  if (u > 0)
    sample = static_cast<std::uint8_t>(
        (Beauty_BlemishGain(plane, static_cast<std::uint8_t>(s)) * u + sample * (256 - u)) >> 8);
}

std::int32_t log2Of(std::int32_t k) {
  return Beauty_HighestSetBit(static_cast<std::uint32_t>(k));
}

// One plane (or the Cb, Cr pairs of a semi-planar chroma plane) of the photo through the map.
void blendPlane(const BeautyPlane &plane, const BeautyBlemishBlend *b, std::int32_t hs, std::int32_t vs,
                std::int32_t pitch, const int planes[2], const BeautyImage *const smoothed[2], int count) {
  const std::int32_t k = b->k;
  const std::int32_t x0 = b->region.x / hs, y0 = b->region.y / vs;
  const std::int32_t w = b->region.width / hs, h = b->region.height / vs;
  const BlockGrid grid = {k, log2Of(k), (w + k - 1) / k};
  const std::int32_t blockRows = h / k;
  // The last whole block row and any partial one stay untouched: h = 103 with k = 4 gives 25 block
  // rows, of which 24 are blended.
  for (std::int32_t by = 0; by + 1 < blockRows; ++by)
    for (std::int32_t bx = 0; bx < grid.blocksX; ++bx) {
      if (grid.empty(b->map, bx, by, hs, vs))
        continue;
      for (std::int32_t j = 0; j < k; ++j) {
        std::uint8_t *row = plane.data + static_cast<std::size_t>(y0 + by * k + j) * plane.stride;
        for (std::int32_t i = 0; i < k && bx * k + i < w; ++i) {
          // A chroma block covers k * hs photo columns, so its map corners lie hs samples apart;
          // the blurred chroma is already subsampled and is read in steps of 1.
          const std::int32_t u = grid.at(b->map, bx, by, i, j, hs, vs);
          if (u <= 0)
            continue;
          for (int c = 0; c < count; ++c) {
            const std::int32_t s = grid.at(smoothed[c], bx, by, i, j, 1, 1);
            blendSample(row[(x0 + bx * k + i) * pitch + c], planes[c], s, u);
          }
        }
      }
    }
}

// Packed 4:2:2: groups of two pixels, the first luma and Cb with the first pixel's weight, the
// second luma and Cr with the second's; a smoothed chroma sample spans k groups.
void blendPacked(BeautyImage *photo, const BeautyBlemishBlend *b) {
  const std::int32_t k = b->k;
  const BeautyPixelFormat f = photo->format;
  const std::int32_t w = b->region.width, h = b->region.height;
  const BlockGrid luma = {k, log2Of(k), (w + k - 1) / k};
  const std::int32_t groups = w / 2;
  const BlockGrid chroma = {k, log2Of(k), (groups + k - 1) / k};
  const std::int32_t rows = k == 1 ? h : (h / k - 1) * k;
  const std::int32_t offY0 = Beauty_PackedComponentOffset(0, 0, f),
                     offCb = Beauty_PackedComponentOffset(1, 0, f);
  const std::int32_t offCr = Beauty_PackedComponentOffset(2, 0, f),
                     offY1 = Beauty_PackedComponentOffset(3, 0, f);
  for (std::int32_t y = 0; y < rows; ++y) {
    // region.x must be even, or the row would start inside a four-byte group and the component
    // offsets would hit the wrong samples.
    std::uint8_t *row = photo->planes[0].data +
                        static_cast<std::size_t>(b->region.y + y) * photo->planes[0].stride +
                        static_cast<std::size_t>(b->region.x) * 2;
    const std::int32_t by = y / k, j = y % k;
    for (std::int32_t g = 0; g < groups; ++g) {
      std::uint8_t *q = row + g * 4;
      const std::int32_t p0 = 2 * g, p1 = 2 * g + 1;
      const std::int32_t u0 = luma.at(b->map, p0 / k, by, p0 % k, j, 1, 1);
      const std::int32_t u1 = luma.at(b->map, p1 / k, by, p1 % k, j, 1, 1);
      // From k = 2 on, both pixels of a group share a block and the first weight alone decides;
      // with k = 1 both must be zero to skip.
      if (k >= 2 ? u0 <= 0 : (u0 <= 0 && u1 <= 0))
        continue;
      blendSample(q[offY0], 0, luma.at(b->smoothed[0], p0 / k, by, p0 % k, j, 1, 1), u0);
      blendSample(q[offY1], 0, luma.at(b->smoothed[0], p1 / k, by, p1 % k, j, 1, 1), u1);
      const std::int32_t cb = chroma.at(b->smoothed[1], g / k, by, g % k, j, 1, 1);
      const std::int32_t cr = chroma.at(b->smoothed[2], g / k, by, g % k, j, 1, 1);
      blendSample(q[offCb], 1, cb, u0);
      blendSample(q[offCr], 2, cr, u1);
    }
  }
}

} // namespace

// Scales by 256 / d, rounded to nearest and capped at 255. Luma 100 becomes 102, and neutral
// chroma 128 becomes 130 for Cb and 131 for Cr.
std::uint8_t Beauty_BlemishGain(int plane, std::uint8_t v) {
  const std::int32_t d = plane == 0 ? 251 : plane == 1 ? 252 : 250;
  return static_cast<std::uint8_t>(std::min<std::int32_t>(255, (2 * v * 256 + d) / (2 * d)));
}

FaceEngineStatus Beauty_BlendBlemishes(BeautyImage *photo, const BeautyBlemishBlend *b) {
  const BeautyRect &r = b->region;
  // The sums use 64 bits so that a large position plus size cannot wrap and pass the test.
  if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 ||
      static_cast<std::int64_t>(r.x) + r.width > photo->width ||
      static_cast<std::int64_t>(r.y) + r.height > photo->height)
    return FaceStatus_BadArgument;
  const int lumaPlane[2] = {0, 0}, cbPlane[2] = {1, 1}, crPlane[2] = {2, 2}, pairPlanes[2] = {1, 2};
  const BeautyImage *y[2] = {b->smoothed[0], nullptr}, *cb[2] = {b->smoothed[1], nullptr},
                    *cr[2] = {b->smoothed[2], nullptr}, *pair[2] = {b->smoothed[1], b->smoothed[2]};
  switch (photo->format) {
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_Planar420: {
    const std::int32_t hs = photo->format == BeautyFormat_Planar444 ? 1 : 2;
    const std::int32_t vs = photo->format == BeautyFormat_Planar420 ? 2 : 1;
    blendPlane(photo->planes[0], b, 1, 1, 1, lumaPlane, y, 1);
    blendPlane(photo->planes[1], b, hs, vs, 1, cbPlane, cb, 1);
    blendPlane(photo->planes[2], b, hs, vs, 1, crPlane, cr, 1);
    return FaceStatus_Ok;
  }
  case BeautyFormat_SemiPlanar420:
    blendPlane(photo->planes[0], b, 1, 1, 1, lumaPlane, y, 1);
    blendPlane(photo->planes[1], b, 2, 2, 2, pairPlanes, pair, 2);
    return FaceStatus_Ok;
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
    blendPacked(photo, b);
    return FaceStatus_Ok;
  default:
    return FaceStatus_Unsupported;
  }
}
