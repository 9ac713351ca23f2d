/*
 * Renders bands of destination rows by asking the mesh where each pixel comes from and reading
 * that place in the working copy. A row is started once with Beauty_WarpMeshRowStart and then
 * walked left to right, since the walker advances by steps from the previous pixel. Each position
 * becomes a Tap, which gives a bilinear luma value and the location of the nearest stored chroma.
 * packedJob and planarJob hold the loops; the exported jobs supply the byte layout or the chroma
 * copy. Jobs read the shared copy and write their own rows, so bands of the same strip can run at
 * the same time.
 */
#include "faceengine/shape/warpjobs.h"

#include <algorithm>

#include "faceengine/shape/warpmesh.h"

namespace {

// Where a source position falls in the working copy: the two rows and columns around it (both at the
// edge outside the copy) and the fractions between them.
struct Tap {
  std::int32_t r0, r1, c0, c1;
  std::int32_t fx, fy;
};

// Positions are x256 in image coordinates and the copy starts at workingX, workingY. With sx =
// 2688 (pixel 10.5) and workingX = 8, the columns are 2 and 3 and the fraction is 128. Clamping
// both neighbours separately makes a position beyond the copy repeat its edge sample.
inline Tap tapAt(const BeautyWarp *warp, std::int32_t sx, std::int32_t sy, std::int32_t w, std::int32_t h) {
  const std::int32_t col = (sx >> 8) - warp->workingX, row = (sy >> 8) - warp->workingY;
  return {std::clamp(row, 0, h - 1), std::clamp(row + 1, 0, h - 1), std::clamp(col, 0, w - 1),
          std::clamp(col + 1, 0, w - 1), sx & 255, sy & 255};
}

// Bilinear luma of a plane whose samples lie step bytes apart from byte offset on.
inline std::uint8_t sample(const BeautyPlane &plane, const Tap &t, std::int32_t step, std::int32_t offset) {
  const std::uint8_t *a = plane.data + std::int64_t(t.r0) * plane.stride + offset;
  const std::uint8_t *b = plane.data + std::int64_t(t.r1) * plane.stride + offset;
  const std::int32_t p00 = a[t.c0 * step], p01 = a[t.c1 * step], p10 = b[t.c0 * step], p11 = b[t.c1 * step];
  // Interpolates down the two columns first, then between them: 100 above 200 with fy = 64 gives
  // 125. The fractions stay below 256, so a result lies between its two inputs and fits a byte.
  const std::int32_t k0 = p00 + (((p10 - p00) * t.fy) >> 8);
  const std::int32_t k1 = p01 + (((p11 - p01) * t.fy) >> 8);
  return static_cast<std::uint8_t>(k0 + (((k1 - k0) * t.fx) >> 8));
}

inline std::uint8_t *rowOf(const BeautyPlane &plane, std::int32_t row) {
  return plane.data + std::int64_t(row) * plane.stride;
}

// Packed 4:2:2: luma at byte lumaOffset of every pixel, chroma at chromaOffset and chromaOffset + 2 of
// every pixel pair.
void packedJob(const BeautyWarpJob &job, std::int32_t lumaOffset, std::int32_t chromaOffset) {
  const BeautyImage &src = *job.working;
  const std::int32_t w = static_cast<std::int32_t>(src.width), h = static_cast<std::int32_t>(src.height);
  for (std::int32_t y = job.firstRow; y < job.endRow; ++y) {
    BeautyMeshRow mesh;
    Beauty_WarpMeshRowStart(job.warp, y, &mesh);
    std::uint8_t *out = rowOf(job.destination->planes[0], y);
    for (std::int32_t x = job.firstColumn; x < job.endColumn; ++x) {
      std::int32_t sx, sy;
      Beauty_WarpMeshRowNext(&mesh, x, &sx, &sy);
      const Tap t = tapAt(job.warp, sx, sy, w, h);
      out[2 * x + lumaOffset] = sample(src.planes[0], t, 2, lumaOffset);
      // Masking the low bit finds the start of the four-byte pair on both sides: pixels 6 and 7
      // both start at byte 12. Both pixels of a pair write its chroma, so the value that stays is
      // the one from the odd pixel's source.
      const std::uint8_t *pair = rowOf(src.planes[0], t.r0) + 2 * (t.c0 & ~1) + chromaOffset;
      std::uint8_t *target = out + 2 * (x & ~1) + chromaOffset;
      target[0] = pair[0];
      target[2] = pair[2];
    }
  }
}

// Planar and semi-planar: luma on every row; chroma on the rows and columns that carry it.
template <typename Chroma>
void planarJob(const BeautyWarpJob &job, bool halfHeight, Chroma chroma) {
  const BeautyImage &src = *job.working;
  const std::int32_t w = static_cast<std::int32_t>(src.width), h = static_cast<std::int32_t>(src.height);
  for (std::int32_t y = job.firstRow; y < job.endRow; ++y) {
    // With halved chroma height an odd row shares the chroma row of the even row above it, so it
    // gets luma alone. This is why a band that started on an odd row would leave that chroma row
    // to its neighbour.
    if (halfHeight && (y & 1)) {
      Beauty_WarpRenderLumaRow(job.warp, &src, y, job.firstColumn, job.endColumn, rowOf(job.destination->planes[0], y));
      continue;
    }
    BeautyMeshRow mesh;
    Beauty_WarpMeshRowStart(job.warp, y, &mesh);
    std::uint8_t *out = rowOf(job.destination->planes[0], y);
    for (std::int32_t x = job.firstColumn; x < job.endColumn; ++x) {
      std::int32_t sx, sy;
      Beauty_WarpMeshRowNext(&mesh, x, &sx, &sy);
      const Tap t = tapAt(job.warp, sx, sy, w, h);
      out[x] = sample(src.planes[0], t, 1, 0);
      // Counts from firstColumn, which must be even for this to match the chroma columns. The left
      // pixel of each pair decides the chroma.
      if (((x - job.firstColumn) & 1) == 0)
        chroma(src, *job.destination, t, x, y);
    }
  }
}

} // namespace

// destination is the start of the full image row, not of the band's first column, because it is
// indexed with the image's x.
void Beauty_WarpRenderLumaRow(const BeautyWarp *warp, const BeautyImage *working, std::int32_t row,
                              std::int32_t firstColumn, std::int32_t endColumn, std::uint8_t *destination) {
  const std::int32_t w = static_cast<std::int32_t>(working->width), h = static_cast<std::int32_t>(working->height);
  BeautyMeshRow mesh;
  Beauty_WarpMeshRowStart(warp, row, &mesh);
  for (std::int32_t x = firstColumn; x < endColumn; ++x) {
    std::int32_t sx, sy;
    Beauty_WarpMeshRowNext(&mesh, x, &sx, &sy);
    destination[x] = sample(working->planes[0], tapAt(warp, sx, sy, w, h), 1, 0);
  }
}

void Beauty_WarpJobYUYV(void *job) {
  packedJob(*static_cast<BeautyWarpJob *>(job), 0, 1);
}

void Beauty_WarpJobUYVY(void *job) {
  packedJob(*static_cast<BeautyWarpJob *>(job), 1, 0);
}

// Chroma has full height here, so the source row is used as it is and just the column is halved.
void Beauty_WarpJobPlanar422(void *job) {
  planarJob(*static_cast<BeautyWarpJob *>(job), false,
            [](const BeautyImage &src, BeautyImage &dst, const Tap &t, std::int32_t x, std::int32_t y) {
              for (int p = 1; p <= 2; ++p)
                rowOf(dst.planes[p], y)[x >> 1] = rowOf(src.planes[p], t.r0)[t.c0 >> 1];
            });
}

// Halving t.r0 finds the right chroma row only if the working copy begins on an even image row;
// the same holds for columns.
void Beauty_WarpJobPlanar420(void *job) {
  planarJob(*static_cast<BeautyWarpJob *>(job), true,
            [](const BeautyImage &src, BeautyImage &dst, const Tap &t, std::int32_t x, std::int32_t y) {
              for (int p = 1; p <= 2; ++p)
                rowOf(dst.planes[p], y >> 1)[x >> 1] = rowOf(src.planes[p], t.r0 >> 1)[t.c0 >> 1];
            });
}

void Beauty_WarpJobSemiPlanar420(void *job) {
  planarJob(*static_cast<BeautyWarpJob *>(job), true,
            [](const BeautyImage &src, BeautyImage &dst, const Tap &t, std::int32_t x, std::int32_t y) {
              // The two chroma bytes are interleaved, so an even byte offset is needed to keep
              // them in order: source column 7 reads bytes 6 and 7.
              const std::uint8_t *pair = rowOf(src.planes[1], t.r0 >> 1) + (t.c0 & ~1);
              std::uint8_t *target = rowOf(dst.planes[1], y >> 1) + (x & ~1);
              target[0] = pair[0];
              target[1] = pair[1];
            });
}

// Callers must test for null before they start any rendering, as Beauty_WarpApplyThreaded does.
BeautyWarpJobFunction Beauty_WarpJobFor(BeautyPixelFormat format) {
  switch (format) {
  case BeautyFormat_YCbYCr:
    return &Beauty_WarpJobYUYV;
  case BeautyFormat_CbYCrY:
    return &Beauty_WarpJobUYVY;
  case BeautyFormat_Planar422:
    return &Beauty_WarpJobPlanar422;
  case BeautyFormat_Planar420:
    return &Beauty_WarpJobPlanar420;
  case BeautyFormat_SemiPlanar420:
    return &Beauty_WarpJobSemiPlanar420;
  default:
    return nullptr;
  }
}
