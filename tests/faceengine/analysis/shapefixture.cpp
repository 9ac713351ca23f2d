/*
 * Prepares input for analysis tests: skin painted into a picture, a face record with eye boxes,
 * and a library bound to an image. The library keeps raw pointers into its ShapeLibrary, so the
 * cache vector must not be resized afterwards.
 */
#include "tests/faceengine/analysis/shapefixture.h"

#include <cmath>

#include "faceengine/engine/beautybinding.h"

void drawSkinEllipse(TestPicture &picture, std::int32_t cx, std::int32_t cy, std::int32_t halfWidth,
                     std::int32_t halfHeight) {
  // The ellipse equation is multiplied out to avoid division, which needs 64 bits: 560 * 560 * 150
  // * 150 is about 7.06e9.
  const std::int64_t a2 = std::int64_t(halfWidth) * halfWidth, b2 = std::int64_t(halfHeight) * halfHeight;
  for (std::int32_t y = 0; y < std::int32_t(picture.image.height); ++y)
    for (std::int32_t x = 0; x < std::int32_t(picture.image.width); ++x) {
      const std::int64_t dx = x - cx, dy = y - cy;
      if (dx * dx * b2 + dy * dy * a2 <= a2 * b2)
        picture.setColour(x, y, kSkinY, kSkinU, kSkinV);
    }
}

BeautyFace shapeFace(std::int32_t id, BeautyPoint eyeMidpoint, std::int32_t eyeGap, std::int32_t angle,
                     BeautyRect rect, std::int32_t box) {
  const double a = angle * M_PI / 180;
  // Gap 40 at angle 0 gives dx 20 and dy 0, so around (100, 100) boxes of side 20 start at (70,
  // 90) and (110, 90).
  const std::int32_t dx = static_cast<std::int32_t>(std::lround(eyeGap / 2.0 * std::cos(a)));
  const std::int32_t dy = static_cast<std::int32_t>(std::lround(eyeGap / 2.0 * std::sin(a)));
  BeautyFace face{};
  face.size = sizeof(BeautyFace);
  face.id = id;
  face.rect = rect;
  face.roll = angle;
  face.eyeBox1 = {eyeMidpoint.x - dx - box / 2, eyeMidpoint.y - dy - box / 2, box, box};
  face.eyeBox2 = {eyeMidpoint.x + dx - box / 2, eyeMidpoint.y + dy - box / 2, box, box};
  return face;
}

ShapeLibrary::ShapeLibrary(const BeautyImage &image, std::int32_t entries, std::uint32_t failAt)
    : allocator(failAt), cache(std::size_t(entries), BeautyFaceAnalysis{}) {
  library.allocator = allocator.get();
  BeautyImage bound = image;
  Beauty_BindImage(&library, 0, nullptr, &bound, nullptr, nullptr);
  library.cache = reinterpret_cast<BeautyFaceCacheRecord *>(cache.data());
  library.cacheCount = entries;
}

BeautyFaceAnalysis *ShapeLibrary::entry(std::int32_t faceId) {
  // Unused entries hold faceId 0, so asking for 0 returns the first of them, not null.
  for (BeautyFaceAnalysis &e : cache)
    if (e.faceId == faceId)
      return &e;
  return nullptr;
}
