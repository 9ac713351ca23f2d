/*
 * Paints a face with a shiny forehead and a glint in one eye and checks that Beauty_ReduceShine
 * darkens the shine and leaves the eye and the background alone. shinyFace is the shared scene;
 * its dark corner serves as a place where a face box finds no skin. The call edits the rig's photo
 * in place and notes in each work record's shineState whether that face was corrected. One test
 * skips this path and calls Beauty_DeflashCorrectPlane with hand-made strength and low-pass planes
 * to pin its arithmetic.
 */
#include <gtest/gtest.h>

#include <thread>

#include "faceengine/skin/deflash.h"
#include "tests/faceengine/skin/skinfixture.h"

namespace {

// The shine patch starts at row 44, six rows above this box, but still inside the skin ellipse,
// whose top is at row 35.
const BeautyRect kFace = {100, 50, 120, 150};
// Inside the face: a shine patch on the forehead, a bright glint in the first eye box.
const BeautyRect kShine = {145, 44, 30, 12};
const BeautyRect kGlint = {130, 92, 8, 6};

// Later steps override earlier ones. The ellipse ends at column 230, so the dark corner from
// column 240 on takes no skin away. The added 85 is capped at 255, as a luma of 200 would
// otherwise wrap to 29.
Colour shinyFace(std::int32_t x, std::int32_t y) {
  SkinScene scene;
  scene.skin = {{160, 125, 70, 90}};
  scene.chromaNoise = 0;
  Colour c = scene(x, y);
  const auto in = [&](const BeautyRect &r) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  };
  if (in(kShine))
    c.y = static_cast<std::uint8_t>(std::min(255, c.y + 85));
  if (in(kGlint))
    c.y = 250;
  // A dark corner whose colour no face model admits (luma under every floor).
  if (x >= 240 && y >= 140)
    c = {10, 100, 160};
  return c;
}

// Counts the pixels that became brighter. The correction may only darken, so the caller expects 0,
// which a comparison of means could not prove.
std::int32_t lumaRaised(const TestPhoto &photo, const TestPhoto &original) {
  std::int32_t raised = 0;
  for (std::int32_t y = 0; y < static_cast<std::int32_t>(photo.image.height); ++y)
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(photo.image.width); ++x)
      raised += photo.at(x, y).y > original.at(x, y).y;
  return raised;
}

TEST(Deflash, ShineIsDarkenedAndEyesAndSurroundingsAreLeftInEveryFormat) {
  for (BeautyPixelFormat f : {BeautyFormat_Planar444, BeautyFormat_Planar422, BeautyFormat_Planar420,
                              BeautyFormat_SemiPlanar420, BeautyFormat_YCbYCr, BeautyFormat_CbYCrY}) {
    SCOPED_TRACE(f);
    TestPhoto photo(f, 320, 260, shinyFace);
    const TestPhoto original(f, 320, 260, shinyFace);
    SkinRig rig(&photo.image, {kFace});
    rig.library.config.deflashLevel = 255;
    ASSERT_EQ(Beauty_ReduceShine(&rig.library), FaceStatus_Ok);
    EXPECT_EQ(rig.work[0].shineState, 1);
    EXPECT_LT(meanLuma(photo, kShine), meanLuma(original, kShine) - 5);
    // The glint is brighter than the skin and would pass for shine by its luma, so an exact match
    // shows that the eye is kept out.
    EXPECT_EQ(meanLuma(photo, kGlint), meanLuma(original, kGlint));
    EXPECT_EQ(lumaRaised(photo, original), 0);
    const BeautyRect corner = {0, 0, 40, 40};
    EXPECT_EQ(meanLuma(photo, corner), meanLuma(original, corner));
    EXPECT_EQ(rig.liveBlocks(), 0);
    // The skin mask is working memory of the call and must not stay attached to the library
    // afterwards.
    EXPECT_EQ(rig.library.skin.skinMask.planes[0].data, nullptr);
  }
}

TEST(Deflash, FacesWithoutEyesAreNeverDeflashed) {
  TestPhoto photo(BeautyFormat_Planar420, 320, 260, shinyFace);
  const std::vector<std::uint8_t> before = photo.bytes;
  SkinRig rig(&photo.image, {kFace});
  // An eye box of width 0 stands for a missing eye. shineState starts at 1 to show that the call
  // resets it and does not just leave it.
  rig.work[0].face.eyeBox2.width = 0;
  rig.work[0].shineState = 1;
  rig.library.config.deflashLevel = 255;
  EXPECT_EQ(Beauty_ReduceShine(&rig.library), FaceStatus_NothingFound);
  EXPECT_EQ(rig.work[0].shineState, 0);
  EXPECT_EQ(photo.bytes, before);
}

// A second face in the dark corner has no skin sample; the first face is still deflashed.
TEST(Deflash, AFaceWithoutSkinIsSkippedAndTheOthersAreDeflashed) {
  TestPhoto photo(BeautyFormat_Planar420, 320, 260, shinyFace);
  const TestPhoto original(BeautyFormat_Planar420, 320, 260, shinyFace);
  // The face without skin comes first, so the test fails if skipping it ends the loop. Its box,
  // columns 250 to 309 and rows 150 to 229, lies wholly in the dark corner.
  SkinRig rig(&photo.image, {{250, 150, 60, 80}, kFace});
  rig.library.config.deflashLevel = 255;
  ASSERT_EQ(Beauty_ReduceShine(&rig.library), FaceStatus_Ok);
  EXPECT_EQ(rig.work[0].shineState, 0);
  EXPECT_EQ(rig.work[1].shineState, 1);
  EXPECT_LT(meanLuma(photo, kShine), meanLuma(original, kShine) - 5);
}

// Strength over a whole box of cells: its last row of cells is corrected like the others.
TEST(Deflash, TheLastRowOfCellsIsCorrected) {
  TestPhoto photo(BeautyFormat_Planar420, 32, 32, [](std::int32_t, std::int32_t) {
    return Colour{200, 128, 128};
  });
  // Eight cells over 32 pixels make a cell 4 pixels wide, so cells 2 to 4 cover pixels 8 to 19.
  // The image structs below point into these vectors, which have to outlive the calls.
  std::vector<std::uint8_t> strength(8 * 8, 0), low(8 * 8, 100);
  for (int y = 2; y < 5; ++y)
    for (int x = 2; x < 5; ++x)
      strength[y * 8 + x] = 128;
  const BeautyImage mask = {BeautyFormat_Gray, 8, 8, {{8, strength.data()}, {}, {}, {}}};
  const BeautyImage lowPass = {BeautyFormat_Gray, 8, 8, {{8, low.data()}, {}, {}, {}}};
  const BeautyRect box = {2, 2, 3, 3};
  ASSERT_EQ(Beauty_DeflashCorrectPlane(0, &photo.image, &lowPass, &mask, &box, {0, 0}, 0), FaceStatus_Ok);
  // Strength 128 gives (127 * 200 + 128 * 100) >> 8 = 38200 >> 8 = 149. The weights add up to 255,
  // not 256, so the result lies just under the even mix of 150.
  for (std::int32_t y = 8; y < 20; ++y)
    for (std::int32_t x = 8; x < 20; ++x)
      ASSERT_EQ(photo.at(x, y).y, ((255 - 128) * 200 + 100 * 128) >> 8) << x << "," << y;
  EXPECT_EQ(photo.at(8, 20).y, 200);
  EXPECT_EQ(photo.at(20, 8).y, 200);
  // A chroma sample already at its target keeps its value at every strength.
  std::vector<std::uint8_t> lowChroma(4 * 4, 128);
  const BeautyImage chroma = {BeautyFormat_Gray, 4, 4, {{4, lowChroma.data()}, {}, {}, {}}};
  // The luma formula would turn 128 into (127 * 128 + 128 * 128) >> 8 = 127, so this check catches
  // a chroma path that loses that one step.
  ASSERT_EQ(Beauty_DeflashCorrectPlane(1, &photo.image, &chroma, &mask, &box, {0, 0}, 128), FaceStatus_Ok);
  for (std::int32_t y = 0; y < 32; ++y)
    for (std::int32_t x = 0; x < 32; ++x)
      ASSERT_EQ(photo.at(x, y).cb, 128);
}

TEST(Deflash, TwoLibrariesOnTwoThreadsMatchSequentialRuns) {
  // Uses a level below the 255 of the other tests and two different layouts, so the two runs do
  // not take the same path through the pixels.
  expectThreadedRunsMatchSequential(BeautyFormat_Planar420, BeautyFormat_CbYCrY, 320, 260, shinyFace, kFace,
                                    [](BeautyLibrary &library) { library.config.deflashLevel = 200; }, &Beauty_ReduceShine);
}

TEST(Deflash, OutOfMemoryLeavesNoBlocks) {
  for (std::uint32_t failAt = 1; failAt <= 12; ++failAt) {
    SCOPED_TRACE(failAt);
    TestPhoto photo(BeautyFormat_Planar420, 320, 260, shinyFace);
    SkinRig rig(&photo.image, {kFace});
    // Starts the count after the rig is built, so failAt 1 hits the first allocation of the
    // deflash itself. Values past its last allocation end in Ok.
    FaceTestAllocator_Init(&rig.allocator, failAt);
    rig.library.config.deflashLevel = 255;
    const FaceEngineStatus status = Beauty_ReduceShine(&rig.library);
    EXPECT_TRUE(status == FaceStatus_Ok || status == FaceStatus_OutOfMemory) << status;
    EXPECT_EQ(rig.liveBlocks(), 0);
  }
}

} // namespace
