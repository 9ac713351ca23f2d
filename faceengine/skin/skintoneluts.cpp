/*
 * Tones a rectangle of a YCbCr image in place, moving each sample towards its curve's value by a
 * weight read from a coarse mask. The entry point checks its input, aligns the region and turns
 * the curves into signed differences. RowWeights then interpolates the mask along one row at a
 * time and tone applies the weighted difference. Packed images are done group by group in one
 * loop, the others plane by plane through tonePlane.
 */
#include "faceengine/skin/skintoneluts.h"

#include <algorithm>

namespace {

// The mask and its cells of t x t photo pixels, inside which the weight is bilinear.
struct MaskWeights {
  const std::uint8_t *mask;
  // Mask rows are addressed as width bytes apart, so the mask must have no padding between rows.
  std::int32_t width, height;
  std::int32_t log2t, t;
  // Cells at or past these take their right (lower) samples equal to their own.
  std::int32_t lastCellX;
};

// The shift rounds down, so rises and falls differ: at weight 255 a difference of 10 takes 100 to
// 109, while -10 takes it to 90. Weight 0 changes nothing.
inline std::uint8_t tone(std::uint8_t v, const std::int8_t *d, std::int32_t w) {
  return static_cast<std::uint8_t>(v + ((d[v] * w) >> 8));
}

struct Span {
  std::int32_t x0, x1, y0, y1;
};

// The mask weights along one photo row: per cell the vertical blends of its two columns, then one
// multiply-add per sample.
struct RowWeights {
  const MaskWeights &m;
  std::int32_t top, bottom, fy;
  // A cell of -1 matches no pixel, so the first call to at fills left and right; later calls in
  // the same cell reuse them.
  std::int32_t cell = -1, left = 0, right = 0;

  RowWeights(const MaskWeights &weights, std::int32_t py) : m(weights) {
    const std::int32_t cy = py >> m.log2t;
    fy = py & (m.t - 1);
    // Past the last mask row both rows become the same, which makes the weight constant downwards
    // there.
    top = std::min(cy, m.height - 1);
    bottom = std::min(cy + 1, m.height - 1);
  }
  std::int32_t at(std::int32_t px) {
    const std::int32_t cx = px >> m.log2t;
    if (cx != cell) {
      cell = cx;
      const std::int32_t x0 = std::min(cx, m.width - 1);
      const std::int32_t x1 = cx >= m.lastCellX ? x0 : std::min(cx + 1, m.width - 1);
      const std::uint8_t *r0 = m.mask + static_cast<std::size_t>(top) * static_cast<std::size_t>(m.width);
      const std::uint8_t *r1 = m.mask + static_cast<std::size_t>(bottom) * static_cast<std::size_t>(m.width);
      left = r0[x0] * (m.t - fy) + r1[x0] * fy;
      right = r0[x1] * (m.t - fy) + r1[x1] * fy;
    }
    const std::int32_t fx = px & (m.t - 1);
    // The vertical and horizontal factors each add up to t, hence the shift by twice log2t. With t
    // = 8, a left column of 100, a right one of 200 and fx = 2: (800 * 6 + 1600 * 2) >> 6 = 125.
    return (left * (m.t - fx) + right * fx) >> (2 * m.log2t);
  }
};

// One plane of samples, each standing for the photo pixel (hs * u, vs * v).
void tonePlane(const BeautyPlane &plane, const Span &s, std::int32_t hs, std::int32_t vs, std::int32_t pitch,
               std::int32_t offset, const std::int8_t *d, const MaskWeights &m) {
  // The end is rounded up so that an odd edge keeps its chroma: y1 = 15 with vs = 2 gives rows 0
  // to 7.
  for (std::int32_t v = s.y0 / vs; v < (s.y1 + vs - 1) / vs; ++v) {
    std::uint8_t *row = plane.data + static_cast<std::size_t>(v) * static_cast<std::size_t>(plane.stride);
    RowWeights w(m, v * vs);
    for (std::int32_t u = s.x0 / hs; u < (s.x1 + hs - 1) / hs; ++u) {
      std::uint8_t &sample = row[u * pitch + offset];
      sample = tone(sample, d, w.at(u * hs));
    }
  }
}

} // namespace

// Refusals all come before the curves or the image are changed. After a success the curves hold
// differences and must be rebuilt before another call.
FaceEngineStatus Beauty_ApplySkinToneLuts(BeautyImage *image, const BeautyRect *region, std::uint8_t *curveY,
                                          std::uint8_t *curveCb, std::uint8_t *curveCr,
                                          const BeautyImage *mask) {
  if (!image || !region || !mask || !curveY || !curveCb || !curveCr)
    return FaceStatus_BadArgument;
  if (!image->planes[0].data || !mask->planes[0].data)
    return FaceStatus_Failed;
  const BeautyPixelFormat f = image->format;
  const bool planar =
      f == BeautyFormat_Planar444 || f == BeautyFormat_Planar422 || f == BeautyFormat_Planar420;
  const bool packed = f == BeautyFormat_YCbYCr || f == BeautyFormat_CbYCrY;
  if (!planar && !packed && f != BeautyFormat_SemiPlanar420)
    return FaceStatus_Unsupported;
  if (mask->width == 0 || mask->height == 0)
    return FaceStatus_BadArgument;
  const std::int32_t w = static_cast<std::int32_t>(image->width),
                     h = static_cast<std::int32_t>(image->height);
  std::int32_t log2t = 0;
  const std::int32_t ratio = w / static_cast<std::int32_t>(mask->width);
  while ((1 << log2t) < ratio)
    ++log2t;
  // Summed in 64 bits so that a huge width or height cannot wrap past the bounds check.
  const std::int64_t right = static_cast<std::int64_t>(region->x) + region->width;
  const std::int64_t bottom = static_cast<std::int64_t>(region->y) + region->height;
  if (region->x < 0 || region->y < 0 || region->width < 0 || region->height < 0 || right > w || bottom > h)
    return FaceStatus_BadArgument;
  // Columns and rows past the last whole cell belong to the region when it reaches into them.
  const auto end = [](std::int64_t e, std::int32_t size) {
    // For a size of 1003, an end of 1001 becomes 1003, 999 becomes 1000 and 998 drops to 992.
    return e > (size & ~7) ? size
                           : static_cast<std::int32_t>(std::min<std::int64_t>(size & ~7, (e + 1) & ~7));
  };
  const Span s = {region->x & ~7, end(right, w), region->y & ~7, end(bottom, h)};
  if (s.x1 - s.x0 <= 7 || s.y1 - s.y0 <= 7)
    return FaceStatus_BadArgument;
  std::int8_t *d[3] = {reinterpret_cast<std::int8_t *>(curveY), reinterpret_cast<std::int8_t *>(curveCb),
                       reinterpret_cast<std::int8_t *>(curveCr)};
  // A curve must stay within -128 to 127 of the identity, or its difference does not fit the
  // signed byte.
  for (std::int8_t *c : d)
    for (int i = 0; i < 256; ++i)
      c[i] = static_cast<std::int8_t>(static_cast<std::uint8_t>(c[i]) - i);
  const MaskWeights m = {mask->planes[0].data,
                         static_cast<std::int32_t>(mask->width),
                         static_cast<std::int32_t>(mask->height),
                         log2t,
                         1 << log2t,
                         (s.x1 - 1) >> log2t};
  if (packed) {
    const bool lumaFirst = f == BeautyFormat_YCbYCr;
    const int y0 = lumaFirst ? 0 : 1, cb = lumaFirst ? 1 : 0, cr = lumaFirst ? 3 : 2;
    for (std::int32_t py = s.y0; py < s.y1; ++py) {
      std::uint8_t *row = image->planes[0].data + static_cast<std::size_t>(py) * image->planes[0].stride;
      RowWeights weights(m, py);
      // x0 is a multiple of 8, so each step starts on a whole four-byte group of two pixels; both
      // chroma samples take the first pixel's weight.
      for (std::int32_t px = s.x0; px < s.x1; px += 2) {
        std::uint8_t *g = row + px * 2;
        const std::int32_t w0 = weights.at(px);
        g[y0] = tone(g[y0], d[0], w0);
        // An odd image width leaves one luma sample to tone in the last group.
        if (px + 1 < s.x1)
          g[y0 + 2] = tone(g[y0 + 2], d[0], weights.at(px + 1));
        g[cb] = tone(g[cb], d[1], w0);
        g[cr] = tone(g[cr], d[2], w0);
      }
    }
    return FaceStatus_Ok;
  }
  tonePlane(image->planes[0], s, 1, 1, 1, 0, d[0], m);
  const std::int32_t hs = f == BeautyFormat_Planar444 ? 1 : 2;
  const std::int32_t vs = f == BeautyFormat_Planar420 || f == BeautyFormat_SemiPlanar420 ? 2 : 1;
  if (f == BeautyFormat_SemiPlanar420) {
    tonePlane(image->planes[1], s, hs, vs, 2, 0, d[1], m);
    tonePlane(image->planes[1], s, hs, vs, 2, 1, d[2], m);
  } else {
    tonePlane(image->planes[1], s, hs, vs, 1, 0, d[1], m);
    tonePlane(image->planes[2], s, hs, vs, 1, 0, d[2], m);
  }
  return FaceStatus_Ok;
}
