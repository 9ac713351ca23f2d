/*
 * Plants three red discs on a synthetic face and checks that Beauty_RemoveBlemishes takes out
 * their red while the luma texture and the surroundings stay. SkinRig binds a library to a photo,
 * which the call edits in place; a second photo painted by the same function, or a copy of the
 * bytes, serves as the untouched state. spotContrast and lumaSpread reduce the photos to numbers
 * that can be compared. The blemish level has to be set on the rig before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/skin/blemishremoval.h"
#include "tests/faceengine/skin/skinfixture.h"

namespace {

constexpr std::int32_t kSpotRadius = 3;
const BeautyPoint kSpots[] = {{230, 250}, {330, 240}, {290, 330}};

// A textured face with three red spots on it.
Colour spottedFace(std::int32_t x, std::int32_t y) {
  // Chroma noise is off, so the 16 added to Cr stands out against even skin.
  SkinScene scene;
  scene.skin = {{280, 260, 140, 180}};
  scene.chromaNoise = 0;
  Colour c = scene(x, y);
  for (const BeautyPoint &s : kSpots)
    if ((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y) <= kSpotRadius * kSpotRadius)
      c.cr = static_cast<std::uint8_t>(c.cr + 16);
  return c;
}

const BeautyRect kFace = {160, 100, 240, 320};

// The Cr of a spot's middle above the mean Cr of the ring around it.
double spotContrast(const TestPhoto &photo, const BeautyPoint &s) {
  // The ring takes pixels at a distance of 7 to 9, as 49 and 81 are the squares, and so stays
  // clear of a disc of radius 3 even where subsampled chroma widens it by a pixel. The spot has to
  // lie at least 9 pixels inside the photo.
  double ring = 0;
  int n = 0;
  for (std::int32_t y = s.y - 9; y <= s.y + 9; ++y)
    for (std::int32_t x = s.x - 9; x <= s.x + 9; ++x) {
      const std::int32_t d = (x - s.x) * (x - s.x) + (y - s.y) * (y - s.y);
      if (d >= 49 && d <= 81)
        ring += photo.at(x, y).cr, ++n;
    }
  return photo.at(s.x, s.y).cr - ring / n;
}

// Standard deviation of the luma in r, which must be non-empty and inside the photo. Smoothing
// lowers it, so comparing before and after tells whether the texture survived.
double lumaSpread(const TestPhoto &photo, const BeautyRect &r) {
  const double mean = meanLuma(photo, r);
  double sum = 0;
  for (std::int32_t y = r.y; y < r.y + r.height; ++y)
    for (std::int32_t x = r.x; x < r.x + r.width; ++x)
      sum += (photo.at(x, y).y - mean) * (photo.at(x, y).y - mean);
  return std::sqrt(sum / (r.width * r.height));
}

TEST(BlemishRemoval, SpotsLoseTheirRedWhileTheTextureStaysInEveryFormat) {
  for (BeautyPixelFormat f : {BeautyFormat_Planar444, BeautyFormat_Planar422, BeautyFormat_Planar420,
                              BeautyFormat_SemiPlanar420, BeautyFormat_YCbYCr, BeautyFormat_CbYCrY}) {
    SCOPED_TRACE(f);
    TestPhoto photo(f, 560, 520, spottedFace);
    const TestPhoto original(f, 560, 520, spottedFace);
    SkinRig rig(&photo.image, {kFace});
    rig.library.config.blemishLevel = 255;
    ASSERT_EQ(Beauty_RemoveBlemishes(&rig.library), FaceStatus_Ok);
    for (const BeautyPoint &s : kSpots) {
      SCOPED_TRACE(s.x);
      EXPECT_GT(spotContrast(original, s), 8);
      EXPECT_LT(spotContrast(photo, s), spotContrast(original, s) / 2);
    }
    // Rows 150 to 189 hold no spot, the nearest being centred on row 240, so the spread here is
    // the skin's own texture.
    const BeautyRect plain = {250, 150, 60, 40};
    EXPECT_GT(lumaSpread(photo, plain), 0.8 * lumaSpread(original, plain));
    // Away from the face nothing changes.
    EXPECT_EQ(photo.at(10, 10).y, original.at(10, 10).y);
    EXPECT_EQ(rig.liveBlocks(), 0);
  }
}

TEST(BlemishRemoval, LevelZeroOrNoFaceDoesNothing) {
  TestPhoto photo(BeautyFormat_Planar420, 560, 520, spottedFace);
  const std::vector<std::uint8_t> before = photo.bytes;
  // This rig is given no blemish level and the next has a level but no face. Both work on the same
  // photo, so the one byte comparison at the end covers both.
  SkinRig rig(&photo.image, {kFace});
  EXPECT_EQ(Beauty_RemoveBlemishes(&rig.library), FaceStatus_NothingFound);
  SkinRig none(&photo.image, {});
  none.library.config.blemishLevel = 200;
  EXPECT_EQ(Beauty_RemoveBlemishes(&none.library), FaceStatus_NothingFound);
  EXPECT_EQ(photo.bytes, before);
}

TEST(BlemishRemoval, SmoothSkinWithoutSpotsIsLeftAlone) {
  SkinScene scene;
  scene.skin = {{280, 260, 140, 180}};
  scene.chromaNoise = 0;
  TestPhoto photo(BeautyFormat_Planar420, 560, 520, scene);
  const std::vector<std::uint8_t> before = photo.bytes;
  SkinRig rig(&photo.image, {kFace});
  rig.library.config.blemishLevel = 255;
  // Finding nothing and finishing normally are both accepted; the rule is that the bytes stay
  // equal.
  const FaceEngineStatus status = Beauty_RemoveBlemishes(&rig.library);
  EXPECT_TRUE(status == FaceStatus_Ok || status == FaceStatus_NothingFound) << status;
  EXPECT_EQ(photo.bytes, before);
}

// A face that runs out of memory is reported even when the face after it succeeds.
TEST(BlemishRemoval, AFailedFaceIsNotHiddenByALaterSuccess) {
  TestPhoto photo(BeautyFormat_Planar420, 560, 520, spottedFace);
  // The same face is listed twice: the first pass loses its allocation and the second does the
  // work. The contrast below 8 at the end proves that it ran.
  SkinRig rig(&photo.image, {kFace, kFace});
  rig.library.config.blemishLevel = 255;
  // Set up again once the rig is built, so that the count of allocations starts with the removal
  // itself.
  FaceTestAllocator_Init(&rig.allocator, 1);
  EXPECT_EQ(Beauty_RemoveBlemishes(&rig.library), FaceStatus_OutOfMemory);
  EXPECT_LT(spotContrast(photo, kSpots[0]), 8);
  EXPECT_EQ(rig.liveBlocks(), 0);
}

TEST(BlemishRemoval, GainCurvesBrightenSlightly) {
  // Samples of curves 0 to 2: 20 stays, 26 gains 1, 128 gains 3 and 250 gains 5, which reaches the
  // top of the byte range.
  EXPECT_EQ(Beauty_BlemishGain(0, 20), 20);
  EXPECT_EQ(Beauty_BlemishGain(0, 26), 27);
  EXPECT_EQ(Beauty_BlemishGain(0, 250), 255);
  EXPECT_EQ(Beauty_BlemishGain(1, 252), 255);
  EXPECT_EQ(Beauty_BlemishGain(2, 128), 131);
}

TEST(BlemishRemoval, TwoLibrariesOnTwoThreadsMatchSequentialRuns) {
  // Pairs a planar with a packed photo; working state shared between the libraries could make the
  // threaded results differ from the sequential ones.
  expectThreadedRunsMatchSequential(BeautyFormat_Planar420, BeautyFormat_YCbYCr, 560, 520, spottedFace, kFace,
                                    [](BeautyLibrary &library) { library.config.blemishLevel = 180; }, &Beauty_RemoveBlemishes);
}

} // namespace
