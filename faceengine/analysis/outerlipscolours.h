#pragma once

#include <algorithm>
#include <cstdint>

#include "faceengine/analysis/analysisstages.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/module/beautymodule.h"

// Shared by the moves of the outer lip points.
namespace beautylips {
// Unit vectors in Q8.
constexpr std::int64_t kQ = 256;
// Least chroma distance (Cb, Cr units) between the lower lip and the skin beside the mouth.
constexpr std::int64_t kLeastContrast = 8;
// Luma below the skin's by more than this is no longer skin.
constexpr std::int32_t kDarker = 24;
// Longest inward profile in pixels.
constexpr std::int32_t kLongest = 256;

inline bool unset(VTL_POINT p) {
  return p.x == 0 && p.y == 0;
}
} // namespace beautylips

// Luma, Cb and Cr planes of a grid about the mouth, read at Q8 positions of the image, for the outer
// lip points' profiles.
struct BeautyLipColours {
  static constexpr std::int64_t kQ = 256;
  const std::uint8_t *luma, *cb, *cr;
  std::int32_t w, h, left, top;
  std::int64_t imageWidth, imageHeight;
  // The pixel nearest the Q8 position; false off the grid or the image.
  bool at(std::int64_t qx, std::int64_t qy, std::int32_t *l, std::int32_t *b, std::int32_t *r) const {
    const std::int64_t x = Beauty_FloorDiv(qx + kQ / 2, kQ), y = Beauty_FloorDiv(qy + kQ / 2, kQ);
    const std::int64_t j = x - left, i = y - top;
    if (x < 0 || y < 0 || x >= imageWidth || y >= imageHeight || j < 0 || i < 0 || j >= w || i >= h)
      return false;
    const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(i) * w + static_cast<std::ptrdiff_t>(j);
    *l = luma[o], *b = cb[o], *r = cr[o];
    return true;
  }
  // The mean (x16) over a band of half width half along (ux, uy) about the Q8 position; false off the grid.
  bool band(std::int64_t qx, std::int64_t qy, std::int64_t ux, std::int64_t uy, std::int32_t half,
            std::int32_t *l, std::int32_t *b, std::int32_t *r) const {
    std::int32_t sl = 0, sb = 0, sr = 0, count = 0;
    for (std::int32_t v = -half; v <= half; ++v) {
      std::int32_t vl = 0, vb = 0, vr = 0;
      if (!at(qx + ux * v, qy + uy * v, &vl, &vb, &vr))
        return false;
      sl += vl, sb += vb, sr += vr, ++count;
    }
    *l = sl * 16 / count, *b = sb * 16 / count, *r = sr * 16 / count;
    return true;
  }
  // The sums of the lower lip's Cb and Cr (x16) over the middle of the way from its outer middle point (41)
  // to its inner one (66), bands along (ux, uy); the number of bands read.
  std::int64_t lowerLip(const VTL_POINT *landmarks, std::int64_t ux, std::int64_t uy, std::int32_t half,
                        std::int64_t *sumB, std::int64_t *sumR) const {
    const VTL_POINT a = landmarks[41], b = landmarks[66];
    std::int64_t count = 0;
    *sumB = *sumR = 0;
    for (int i = 2; i <= 6; ++i) {
      std::int32_t vl = 0, vb = 0, vr = 0;
      const std::int64_t qx = (std::int64_t(a.x) * (8 - i) + std::int64_t(b.x) * i) * kQ / 8;
      const std::int64_t qy = (std::int64_t(a.y) * (8 - i) + std::int64_t(b.y) * i) * kQ / 8;
      if (band(qx, qy, ux, uy, half, &vl, &vb, &vr))
        *sumB += vb, *sumR += vr, ++count;
    }
    return count;
  }
};

// The planes of the box from (minX, minY) to (maxX, maxY) grown by grow on every side, freed with it.
struct BeautyLipPlanes {
  FaceAllocator *allocator = nullptr;
  std::uint8_t *luma = nullptr, *cb = nullptr, *cr = nullptr;
  BeautyLipColours colours{};

  BeautyLipPlanes() = default;
  BeautyLipPlanes(const BeautyLipPlanes &) = delete;
  BeautyLipPlanes &operator=(const BeautyLipPlanes &) = delete;
  ~BeautyLipPlanes() {
    Beauty_Free(allocator, luma);
    Beauty_Free(allocator, cb);
    Beauty_Free(allocator, cr);
  }
  // False when the box's centre lies off the image or a plane cannot be had.
  bool read(FaceAllocator *from, const BeautyImage *image, std::int32_t minX, std::int32_t minY,
            std::int32_t maxX, std::int32_t maxY, std::int32_t grow) {
    allocator = from;
    const std::int32_t size[2] = {maxX - minX + 2 * grow + 1, maxY - minY + 2 * grow + 1};
    const std::int32_t centre[2] = {minX - grow + size[0] / 2, minY - grow + size[1] / 2};
    if (centre[0] < 0 || centre[1] < 0 || centre[0] >= static_cast<std::int32_t>(image->width) ||
        centre[1] >= static_cast<std::int32_t>(image->height))
      return false;
    if (Beauty_ExtractRotatedPlane(0, allocator, image, centre, size, 0, 1, &luma) != FaceStatus_Ok ||
        Beauty_ExtractRotatedPlane(1, allocator, image, centre, size, 0, 1, &cb) != FaceStatus_Ok ||
        Beauty_ExtractRotatedPlane(2, allocator, image, centre, size, 0, 1, &cr) != FaceStatus_Ok)
      return false;
    colours = BeautyLipColours{
        luma,         cb,           cr, size[0], size[1], centre[0] - size[0] / 2, centre[1] - size[1] / 2,
        image->width, image->height};
    return true;
  }
};
