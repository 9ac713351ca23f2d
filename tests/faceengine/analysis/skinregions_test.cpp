/*
 * Checks Beauty_BuildSkinMap on painted pictures: which skin stays marked, what is reported when
 * nothing can be, and how borders and odd sizes are treated. Each case binds a picture to a
 * ShapeLibrary, builds the map, counts marks in rectangles and frees the map through the same
 * allocator.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "faceengine/analysis/skinregions.h"
#include "tests/faceengine/analysis/shapefixture.h"

namespace {

// Corners are inclusive and unchecked, so they must lie inside the map. Bytes are summed, which
// equals a pixel count only while a marked pixel holds 1.
std::uint32_t marked(const BeautyImage &map, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                     std::int32_t y1) {
  std::uint32_t count = 0;
  for (std::int32_t y = y0; y <= y1; ++y)
    for (std::int32_t x = x0; x <= x1; ++x)
      count += map.planes[0].data[std::size_t(y) * map.planes[0].stride + x];
  return count;
}

TEST(SkinMap, KeepsOnlyTheSkinRegionThatHoldsAFacesEyes) {
  // 320 x 240, so the map is the picture's own size.
  TestPicture picture(320, 240, 128);
  drawSkinEllipse(picture, 100, 120, 50, 70);
  drawSkinEllipse(picture, 250, 120, 40, 60);
  // A speck and a one-pixel line that the opening removes.
  picture.setColour(10, 10, kSkinY, kSkinU, kSkinV);
  for (std::int32_t x = 20; x < 60; ++x)
    picture.setColour(x, 230, kSkinY, kSkinU, kSkinV);
  const BeautyFace face = shapeFace(1, {100, 100}, 40, 0, {50, 50, 100, 140}, 20);
  ShapeLibrary shape(picture.image, 1);
  BeautyImage map{};
  EXPECT_EQ(Beauty_BuildSkinMap(&shape.library, &picture.image, &face, 1, &map), FaceStatus_Ok);
  // Fatal checks, because the rectangles below would read outside a smaller map.
  ASSERT_EQ(map.width, 320u);
  ASSERT_EQ(map.height, 240u);
  // The whole ellipse covers about pi * 50 * 70 = 10996 pixels; 9000 leaves room for losses along
  // its edge.
  EXPECT_GT(marked(map, 50, 50, 150, 190), 9000u);
  EXPECT_EQ(marked(map, 200, 50, 300, 190), 0u);
  EXPECT_EQ(marked(map, 0, 0, 319, 20), 0u);
  EXPECT_EQ(marked(map, 0, 225, 319, 239), 0u);
  Beauty_ImageFree(shape.allocator.get(), &map);
  EXPECT_EQ(shape.allocator.live(), 0);
}

TEST(SkinMap, LeavesTheMapEmptyWithoutSkinOrFaces) {
  const struct {
    const char *name;
    bool skin;
    std::int32_t faces;
  } cases[] = {{"gray picture", false, 1}, {"no faces", true, 0}};
  for (const auto &c : cases) {
    TestPicture picture(320, 240, 128);
    if (c.skin)
      drawSkinEllipse(picture, 100, 120, 50, 70);
    const BeautyFace face = shapeFace(1, {100, 100}, 40, 0, {50, 50, 100, 140}, 20);
    ShapeLibrary shape(picture.image, 1);
    BeautyImage map{};
    EXPECT_EQ(Beauty_BuildSkinMap(&shape.library, &picture.image, &face, c.faces, &map),
              FaceStatus_NothingFound)
        << c.name;
    // Read even after NothingFound, so that status must still come with a zeroed 320 x 240 plane.
    EXPECT_EQ(marked(map, 0, 0, 319, 239), 0u) << c.name;
    Beauty_ImageFree(shape.allocator.get(), &map);
  }
}

TEST(SkinMap, KeepsSkinAtTheBorderAndReadsOddSizedPictures) {
  // 641 x 481 reduces to 320 x 240 (even for 4:2:0); skin reaching the right and bottom edges.
  TestPicture picture(641, 481, 128);
  drawSkinEllipse(picture, 560, 400, 150, 150);
  const BeautyFace face = shapeFace(1, {560, 380}, 80, 0, {480, 300, 160, 180}, 30);
  ShapeLibrary shape(picture.image, 1);
  BeautyImage map{};
  EXPECT_EQ(Beauty_BuildSkinMap(&shape.library, &picture.image, &face, 1, &map), FaceStatus_Ok);
  ASSERT_EQ(map.width, 320u);
  ASSERT_EQ(map.height, 240u);
  // The opening does not eat the skin that touches the map's edge.
  EXPECT_EQ(marked(map, 319, 180, 319, 239), 60u);
  EXPECT_EQ(marked(map, 260, 239, 319, 239), 60u);
  Beauty_ImageFree(shape.allocator.get(), &map);
  EXPECT_EQ(shape.allocator.live(), 0);
}

} // namespace
