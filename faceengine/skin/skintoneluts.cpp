#include "faceengine/skin/skintoneluts.h"

#include <algorithm>

namespace {

// The mask weight of every photo position, bilinear inside cells of t x t pixels.
struct MaskWeights {
  const std::uint8_t *mask;
  std::int32_t width, height;
  std::int32_t log2t, t;
  // Cells at or past these take their right (lower) samples equal to their own.
  std::int32_t lastCellX;

  std::int32_t at(std::int32_t px, std::int32_t py) const {
    const std::int32_t cx = px >> log2t, cy = py >> log2t;
    const std::int32_t fx = px & (t - 1), fy = py & (t - 1);
    const std::int32_t x0 = std::min(cx, width - 1);
    const std::int32_t x1 = cx >= lastCellX ? x0 : std::min(cx + 1, width - 1);
    const std::int32_t y0 = std::min(cy, height - 1), y1 = std::min(cy + 1, height - 1);
    const std::uint8_t *r0 = mask + static_cast<std::size_t>(y0) * static_cast<std::size_t>(width);
    const std::uint8_t *r1 = mask + static_cast<std::size_t>(y1) * static_cast<std::size_t>(width);
    const std::int32_t top = r0[x0] * (t - fx) + r0[x1] * fx;
    const std::int32_t bottom = r1[x0] * (t - fx) + r1[x1] * fx;
    return (top * (t - fy) + bottom * fy) >> (2 * log2t);
  }
};

inline std::uint8_t tone(std::uint8_t v, const std::int8_t *d, std::int32_t w) {
  return static_cast<std::uint8_t>(v + ((d[v] * w) >> 8));
}

struct Span {
  std::int32_t x0, x1, y0, y1;
};

// One plane of samples, each standing for the photo pixel (hs * u, vs * v).
void tonePlane(const BeautyPlane &plane, const Span &s, std::int32_t hs, std::int32_t vs, std::int32_t pitch,
               std::int32_t offset, const std::int8_t *d, const MaskWeights &m) {
  for (std::int32_t v = s.y0 / vs; v < (s.y1 + vs - 1) / vs; ++v) {
    std::uint8_t *row = plane.data + static_cast<std::size_t>(v) * static_cast<std::size_t>(plane.stride);
    for (std::int32_t u = s.x0 / hs; u < (s.x1 + hs - 1) / hs; ++u) {
      std::uint8_t &sample = row[u * pitch + offset];
      sample = tone(sample, d, m.at(u * hs, v * vs));
    }
  }
}

} // namespace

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
  const std::int64_t right = static_cast<std::int64_t>(region->x) + region->width;
  const std::int64_t bottom = static_cast<std::int64_t>(region->y) + region->height;
  if (region->x < 0 || region->y < 0 || region->width < 0 || region->height < 0 || right > w || bottom > h)
    return FaceStatus_BadArgument;
  // Columns and rows past the last whole cell belong to the region when it reaches into them.
  const auto end = [](std::int64_t e, std::int32_t size) {
    return e > (size & ~7) ? size
                           : static_cast<std::int32_t>(std::min<std::int64_t>(size & ~7, (e + 1) & ~7));
  };
  const Span s = {region->x & ~7, end(right, w), region->y & ~7, end(bottom, h)};
  if (s.x1 - s.x0 <= 7 || s.y1 - s.y0 <= 7)
    return FaceStatus_BadArgument;
  std::int8_t *d[3] = {reinterpret_cast<std::int8_t *>(curveY), reinterpret_cast<std::int8_t *>(curveCb),
                       reinterpret_cast<std::int8_t *>(curveCr)};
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
      for (std::int32_t px = s.x0; px < s.x1; px += 2) {
        std::uint8_t *g = row + px * 2;
        const std::int32_t w0 = m.at(px, py);
        g[y0] = tone(g[y0], d[0], w0);
        if (px + 1 < s.x1)
          g[y0 + 2] = tone(g[y0 + 2], d[0], m.at(px + 1, py));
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
