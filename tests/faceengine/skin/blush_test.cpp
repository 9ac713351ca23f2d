/*
 * Tints synthetic faces with Beauty_ApplyBlush and compares Cr, and in places luma or whole
 * buffers, with an untouched copy. BlushRun paints both photos, binds a library to one and fills
 * in what the analysis would supply: an entry for each face with its cheek boxes, tied to the work
 * record by face id. The library points into the run's own photo and entries, so a run has to stay
 * where it was built. Tests change the colour or the allocator between building a run and the
 * call.
 */
#include "faceengine/skin/blush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/analysis/catchlightprep.h"
#include "tests/faceengine/skin/skinfixture.h"

namespace {

// A skin face on a blue background with its cheeks in the library's analysis.
struct BlushRun {
  // Members are built in the order of their declaration, and rig takes the address of photo.image,
  // so photo has to stay declared before rig. With no faces one entry is still allocated, which
  // gives the cache a real address while its count is 0.
  explicit BlushRun(const std::vector<BeautyRect> &faces, std::uint32_t width = 300,
                    std::uint32_t height = 260, bool cheeks = true)
      : photo(BeautyFormat_Planar420, width, height, scene(faces)),
        original(BeautyFormat_Planar420, width, height, scene(faces)), rig(&photo.image, faces),
        entries(std::max<std::size_t>(faces.size(), 1)) {
    for (std::size_t i = 0; i < faces.size(); ++i) {
      BeautyFaceAnalysis &e = entries[i];
      e = BeautyFaceAnalysis{};
      e.faceId = rig.work[i].face.id;
      if (cheeks) {
        Beauty_ComputeCheekBoxes(&rig.work[i].face, e.cheekBoxes);
        e.cheeksReady = 1;
        e.cheekFaceWidth = rig.work[i].face.rect.width;
      }
    }
    // The library keeps a bare pointer into the vector, so entries must not grow or be replaced
    // after this.
    rig.library.cache = reinterpret_cast<BeautyFaceCacheRecord *>(entries.data());
    rig.library.cacheCount = static_cast<std::int32_t>(faces.size());
    BeautyConfigState &c = rig.library.config;
    c.blushLevel = 255;
    c.blushColour[0] = 120, c.blushColour[1] = 105, c.blushColour[2] = 200;
  }
  // Puts a skin ellipse inside each face box: {60, 30, 160, 180} gives the centre (140, 120) and
  // half sizes 80 and 90.
  static SkinScene scene(const std::vector<BeautyRect> &faces) {
    SkinScene s;
    for (const BeautyRect &f : faces)
      s.skin.push_back({f.x + f.width / 2, f.y + f.height / 2, f.width / 2, f.height / 2});
    return s;
  }
  // The mean Cr over a small square of the photo, before and after.
  double cr(const TestPhoto &p, std::int32_t x, std::int32_t y) const {
    // Averages 5 x 5 pixels, hence the 25, so a single grainy sample does not decide a test. The
    // point has to lie at least 2 pixels inside the photo.
    double sum = 0;
    for (std::int32_t j = y - 2; j <= y + 2; ++j)
      for (std::int32_t i = x - 2; i <= x + 2; ++i)
        sum += p.at(i, j).cr;
    return sum / 25;
  }
  BeautyRect cheek(int face, int side) const { return entries[std::size_t(face)].cheekBoxes[side]; }
  TestPhoto photo, original;
  SkinRig rig;
  std::vector<BeautyFaceAnalysis> entries;
};

BeautyPoint centre(const BeautyRect &r) {
  return {r.x + r.width / 2, r.y + r.height / 2};
}

TEST(Blush, TintsTheCheeksSoftlyAndNothingElse) {
  BlushRun run({{60, 30, 160, 180}});
  ASSERT_EQ(Beauty_ApplyBlush(&run.rig.library), FaceStatus_Ok);
  for (int side = 0; side < 2; ++side) {
    const BeautyPoint c = centre(run.cheek(0, side));
    EXPECT_GT(run.cr(run.photo, c.x, c.y), run.cr(run.original, c.x, c.y) + 12) << "cheek " << side;
    // Softly: half a cheek further out the tint is weaker, but not gone at once.
    const std::int32_t out = side == 0 ? -run.cheek(0, side).width : run.cheek(0, side).width;
    // Moving a whole box width from the centre lands half a width past the box's edge, to the left
    // for side 0 and to the right for side 1. Only the upper bound is checked there.
    const double edge = run.cr(run.photo, c.x + out, c.y) - run.cr(run.original, c.x + out, c.y);
    EXPECT_LT(edge, run.cr(run.photo, c.x, c.y) - run.cr(run.original, c.x, c.y)) << "cheek " << side;
  }
  // Forehead, chin and background keep their bytes.
  for (BeautyPoint p :
       {BeautyPoint{140, 50}, BeautyPoint{140, 200}, BeautyPoint{10, 10}, BeautyPoint{280, 240}}) {
    EXPECT_EQ(run.photo.at(p.x, p.y).cr, run.original.at(p.x, p.y).cr) << p.x << "," << p.y;
    EXPECT_EQ(run.photo.at(p.x, p.y).y, run.original.at(p.x, p.y).y) << p.x << "," << p.y;
  }
  EXPECT_EQ(run.rig.liveBlocks(), 0);
}

TEST(Blush, ADarkColourTakesALumaOf50) {
  BlushRun dark({{60, 30, 160, 180}}), fifty({{60, 30, 160, 180}});
  // Both runs override the luma of 120 set by BlushRun. Equal buffers mean that 0 is treated just
  // as 50, in chroma as well as luma.
  dark.rig.library.config.blushColour[0] = 0;
  fifty.rig.library.config.blushColour[0] = 50;
  ASSERT_EQ(Beauty_ApplyBlush(&dark.rig.library), FaceStatus_Ok);
  ASSERT_EQ(Beauty_ApplyBlush(&fifty.rig.library), FaceStatus_Ok);
  EXPECT_EQ(dark.photo.bytes, fifty.photo.bytes);
}

TEST(Blush, WithoutCheeksNothingHappens) {
  // The face and its entry exist here, but cheeksReady stays 0, so the missing cheek boxes alone
  // stop the blush.
  BlushRun none({{60, 30, 160, 180}}, 300, 260, false);
  EXPECT_EQ(Beauty_ApplyBlush(&none.rig.library), FaceStatus_NothingFound);
  EXPECT_EQ(none.photo.bytes, none.original.bytes);
  BlushRun noFaces({});
  EXPECT_EQ(Beauty_ApplyBlush(&noFaces.rig.library), FaceStatus_NothingFound);
  // A face whose box leaves the photo gets no blush; the other one does.
  BlushRun two({{-40, 30, 160, 180}, {300, 30, 160, 180}}, 520, 260);
  ASSERT_EQ(Beauty_ApplyBlush(&two.rig.library), FaceStatus_Ok);
  const BeautyPoint c = centre(two.cheek(1, 0));
  EXPECT_GT(two.cr(two.photo, c.x, c.y), two.cr(two.original, c.x, c.y) + 12);
  // Side 1 of the face that starts at column -40 still lies within the photo, so an unchanged Cr
  // shows that the face is skipped as a whole, not clipped.
  const BeautyPoint d = centre(two.cheek(0, 1));
  EXPECT_EQ(two.cr(two.photo, d.x, d.y), two.cr(two.original, d.x, d.y));
}

// Two faces side by side whose blend rectangles overlap: the overlap is blended once, so the tint runs
// on smoothly across the rectangles' edges instead of jumping where a second blend would start.
TEST(Blush, NeighbouringFacesAreBlendedOnce) {
  BlushRun pair({{40, 30, 160, 180}, {170, 30, 160, 180}}, 380, 260);
  ASSERT_EQ(Beauty_ApplyBlush(&pair.rig.library), FaceStatus_Ok);
  // The face boxes share columns 170 to 199. This row passes through the first face's inner cheek,
  // and the walk from 140 to 240 crosses the shared columns.
  const std::int32_t row = centre(pair.cheek(0, 1)).y;
  double largestStep = 0, largestShift = 0, previous = 0;
  // Steps by 2 because a 4:2:0 chroma sample covers two columns, so each step reads a new one. The
  // first column has no predecessor and sets no step.
  for (std::int32_t x = 140; x <= 240; x += 2) {
    const double shift = pair.photo.at(x, row).cr - pair.original.at(x, row).cr;
    if (x > 140)
      largestStep = std::max(largestStep, std::abs(shift - previous));
    largestShift = std::max(largestShift, shift);
    previous = shift;
  }
  // The first bound proves that there is a tint to look at; without it an untouched row would pass
  // the step limit.
  EXPECT_GT(largestShift, 12);
  EXPECT_LE(largestStep, 4);
}

TEST(Blush, OutOfMemoryAnywhereLeavesNoBlocks) {
  for (std::uint32_t failAt = 1; failAt <= 12; ++failAt) {
    BlushRun run({{60, 30, 160, 180}});
    // The allocator is set up again after the run is built, so failAt counts from here.
    FaceTestAllocator_Init(&run.rig.allocator, failAt);
    const FaceEngineStatus status = Beauty_ApplyBlush(&run.rig.library);
    // Ok is accepted because a high failAt may lie beyond the last allocation the blush makes.
    EXPECT_TRUE(status == FaceStatus_Ok || status == FaceStatus_OutOfMemory) << failAt << " " << status;
    EXPECT_EQ(run.rig.liveBlocks(), 0) << failAt;
  }
}

} // namespace
