#include "faceengine/analysis/mouthanalysis.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/faceengine/analysis/analysistestkit.h"

namespace {

BeautyFaceWork workFor(const BeautyFace &face) {
  BeautyFaceWork work;
  std::memset(static_cast<void *>(&work), 0, sizeof(work));
  work.face = face;
  work.active = 1;
  return work;
}

void freeLines(FaceAllocator *allocator, BeautyMouthAnalysis &m) {
  Beauty_Free(allocator, m.upperLip);
  Beauty_Free(allocator, m.lowerLip);
  Beauty_Free(allocator, m.mouthLine);
}

// Skin of Cr 140 with red lips (Cr 175) above and below a dark mouth line, columns 114..184 (grid
// columns 20..90 of the 110 x 70 mouth grid at (94, 196) that the eyes at x 100 and 200 give).
AnalysisPicture paintedMouth() {
  AnalysisPicture picture(BeautyFormat_YCbYCr, 400, 400, 150);
  for (std::int32_t y = 0; y < 400; ++y)
    for (std::int32_t x = 0; x < 400; ++x)
      picture.setCr(x, y, 140);
  for (std::int32_t x = 114; x <= 184; ++x) {
    for (std::int32_t y = 215; y <= 222; ++y)
      picture.setCr(x, y, 175);
    for (std::int32_t y = 238; y <= 248; ++y)
      picture.setCr(x, y, 175);
    for (std::int32_t y = 228; y <= 231; ++y) {
      picture.setCr(x, y, 120);
      picture.setLuma(x, y, 40);
    }
  }
  return picture;
}

TEST(MouthLines, PaintedMouthGivesLinesAndCorners) {
  TestLibrary t;
  AnalysisPicture picture = paintedMouth();
  GeneratedFace g(1, 100, 200, 120);
  const BeautyFaceWork work = workFor(g.face);
  BeautyMouthAnalysis mouth{};
  ASSERT_EQ(Beauty_AnalyseMouth(&t.library, &picture.image, &work, &mouth), FaceStatus_Ok);
  EXPECT_EQ(mouth.done, 1);
  EXPECT_EQ(mouth.gridWidth, 110);
  EXPECT_EQ(mouth.faceWidth, 200);
  EXPECT_NEAR(mouth.leftCorner, 20, 3);
  EXPECT_NEAR(mouth.rightCorner, 90, 3);
  for (std::int32_t c = 30; c <= 80; c += 10) {
    EXPECT_GE(mouth.mouthLine[c], 31) << c;
    EXPECT_LE(mouth.mouthLine[c], 36) << c;
    EXPECT_GE(mouth.upperLip[c], 19) << c;
    EXPECT_LE(mouth.upperLip[c], 27) << c;
    EXPECT_GE(mouth.lowerLip[c], 41) << c;
    EXPECT_LE(mouth.lowerLip[c], 52) << c;
  }
  freeLines(t.allocator(), mouth);
  EXPECT_EQ(t.test.liveBlocks.load(), 0);
}

TEST(MouthLines, PlainSkinHasNoMouthLine) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_YCbYCr, 400, 400, 150);
  GeneratedFace g(1, 100, 200, 120);
  const BeautyFaceWork work = workFor(g.face);
  BeautyMouthAnalysis mouth{};
  EXPECT_EQ(Beauty_AnalyseMouth(&t.library, &picture.image, &work, &mouth), FaceStatus_NothingFound);
  EXPECT_EQ(mouth.upperLip, nullptr);
  EXPECT_EQ(t.test.liveBlocks.load(), 0);
}

TEST(MouthLines, InputsDecideTheCode) {
  AnalysisPicture picture = paintedMouth();
  struct Case {
    const char *what;
    void (*change)(BeautyFaceWork &);
    FaceEngineStatus want;
  };
  const Case cases[] = {
      {"face outside the image", [](BeautyFaceWork &w) { w.face.rect.x = 300; }, FaceStatus_BadArgument},
      {"inactive record", [](BeautyFaceWork &w) { w.active = 0; }, FaceStatus_NothingFound},
      {"no second eye box", [](BeautyFaceWork &w) { w.face.eyeBox2.width = 0; }, FaceStatus_NothingFound},
      // Eyes three pixels apart give a mouth grid of 3 x 2: too narrow for its start columns.
      {"tiny mouth grid",
       [](BeautyFaceWork &w) {
         w.face.eyeBox1 = {140, 118, 2, 2};
         w.face.eyeBox2 = {143, 118, 2, 2};
       },
       FaceStatus_NothingFound},
  };
  for (const Case &c : cases) {
    TestLibrary t;
    GeneratedFace g(1, 100, 200, 120);
    BeautyFaceWork work = workFor(g.face);
    c.change(work);
    BeautyMouthAnalysis mouth{};
    EXPECT_EQ(Beauty_AnalyseMouth(&t.library, &picture.image, &work, &mouth), c.want) << c.what;
    EXPECT_EQ(mouth.mouthLine, nullptr) << c.what;
    EXPECT_EQ(t.test.liveBlocks.load(), 0) << c.what;
  }
}

TEST(MouthLines, MemoryFailuresReleaseEverything) {
  AnalysisPicture picture = paintedMouth();
  GeneratedFace g(1, 100, 200, 120);
  const BeautyFaceWork work = workFor(g.face);
  for (std::uint32_t failAt = 1; failAt <= 9; ++failAt) {
    TestLibrary t(failAt);
    BeautyMouthAnalysis mouth{};
    const FaceEngineStatus status = Beauty_AnalyseMouth(&t.library, &picture.image, &work, &mouth);
    if (status == FaceStatus_Ok) {
      freeLines(t.allocator(), mouth);
      break;
    }
    EXPECT_TRUE(status == FaceStatus_OutOfMemory || status == FaceStatus_BadArgument) << failAt;
    EXPECT_EQ(mouth.done, 0);
    EXPECT_EQ(t.test.liveBlocks.load(), 0) << failAt;
  }
}

// The mouth lies below the eyes on the side the eye line turns to, also for eye lines within 7 degrees of
// level, whose grid is sampled level: an eye line rising to the right moves it right, not left.
TEST(MouthLines, TheMouthGridFollowsTheEyeLinesTurnToEitherSide) {
  struct Case {
    const char *what;
    std::int32_t rise; // second eye's y minus the first's, eyes 100 apart
    std::int32_t angle;
    int side; // sign of the mouth's shift from below the midpoint
  } cases[] = {{"level", 0, 0, 0}, {"falling 5 degrees", 9, 0, -1}, {"rising 5 degrees", -9, 0, 1},
               {"falling 20 degrees", 36, 20, -1}, {"rising 20 degrees", -36, -20, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BeautyFace face{};
    face.rect = {60, 60, 240, 260};
    face.eyeBox1 = {125, 140, 50, 50};
    face.eyeBox2 = {225, 140 + c.rise, 50, 50};
    BeautyMouthGrid grid{};
    ASSERT_TRUE(Beauty_MouthGridOfFace(face, 400, 400, &grid));
    EXPECT_EQ(grid.angle, c.angle);
    const std::int32_t shift = grid.mouthCentre.x - 199;
    EXPECT_EQ(shift > 1 ? 1 : shift < -1 ? -1 : 0, c.side) << shift;
    EXPECT_NEAR(std::abs(shift), std::abs(c.rise) * 1115 / 1000, 2);
    EXPECT_GT(grid.mouthCentre.y, 160 + c.rise / 2 + 100);
    // The grid's middle pixel samples the mouth centre.
    const BeautyPoint middle = Beauty_MouthGridPoint(grid, grid.size[0] / 2, grid.size[1] / 2);
    EXPECT_EQ(middle.x, grid.mouthCentre.x);
    EXPECT_EQ(middle.y, grid.mouthCentre.y);
  }
  BeautyFace noEyes{};
  noEyes.rect = {60, 60, 240, 260};
  BeautyMouthGrid grid{};
  EXPECT_FALSE(Beauty_MouthGridOfFace(noEyes, 400, 400, &grid));
}

TEST(MouthLines, GridStepIsTheNearestPowerOfTwo) {
  EXPECT_EQ(Beauty_MouthGridStep(800, 600), 1);
  EXPECT_EQ(Beauty_MouthGridStep(3000, 2000), 2);
  EXPECT_EQ(Beauty_MouthGridStep(6000, 100), 4);
  EXPECT_EQ(Beauty_MouthGridStep(7168, 100), 8);
}

} // namespace
