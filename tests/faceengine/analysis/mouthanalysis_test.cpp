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

struct PaintedLips {
  std::int32_t cx, cy, half; // centre and half width; lips from cy - thick to cy + thick about a 6-row opening
  std::uint8_t skin, lip, openingCr, openingLuma;
  std::int32_t thick = 12;
};

// Paints the lips and opening and moves the face's outer lip landmarks (32-43) onto them.
void paintLips(AnalysisPicture &picture, GeneratedFace &g, const PaintedLips &m) {
  for (std::int32_t y = 0; y < 400; ++y)
    for (std::int32_t x = 0; x < 400; ++x)
      picture.setCr(x, y, static_cast<std::uint8_t>(m.skin + (x * 7 + y * 13) % 5 - 2)); // a little grain
  for (std::int32_t x = m.cx - m.half; x <= m.cx + m.half; ++x)
    for (std::int32_t y = m.cy - m.thick; y <= m.cy + m.thick; ++y) {
      const bool opening = y >= m.cy - 2 && y <= m.cy + 3;
      picture.setCr(x, y, opening ? m.openingCr : m.lip);
      if (opening)
        picture.setLuma(x, y, m.openingLuma);
    }
  VTL_POINT *p = g.face.landmarks;
  p[32] = {m.cx - m.half, m.cy};
  p[38] = {m.cx + m.half, m.cy};
  // Upper 33-37 left to right; lower 39-43 right to left, 42, 41 and 40 under 33, 35 and 37.
  for (int k = 0; k < 5; ++k)
    p[33 + k] = {m.cx - m.half + (k + 1) * m.half / 3, m.cy - m.thick};
  const std::int32_t lowerX[5] = {(p[37].x + p[38].x) / 2, p[37].x, p[35].x, p[33].x, (p[32].x + p[33].x) / 2};
  for (int k = 0; k < 5; ++k)
    p[39 + k] = {lowerX[k], m.cy + m.thick};
}

// The mouth line and corners of an analysed mouth in image pixels, on the grid of its record.
void expectLinesOn(const BeautyFace &face, const BeautyMouthAnalysis &mouth, const PaintedLips &m) {
  BeautyMouthGrid grid{};
  ASSERT_TRUE(Beauty_MouthGridOfRecord(face, mouth, 400, 400, &grid));
  ASSERT_EQ(mouth.gridWidth, grid.size[0]);
  const BeautyPoint left = Beauty_MouthGridPoint(grid, mouth.leftCorner, mouth.mouthLine[mouth.leftCorner]);
  const BeautyPoint right = Beauty_MouthGridPoint(grid, mouth.rightCorner, mouth.mouthLine[mouth.rightCorner]);
  EXPECT_NEAR(left.x, m.cx - m.half, 4);
  EXPECT_NEAR(right.x, m.cx + m.half, 4);
  for (std::int32_t c = mouth.leftCorner + 3; c <= mouth.rightCorner - 3; ++c) {
    const BeautyPoint line = Beauty_MouthGridPoint(grid, c, mouth.mouthLine[c]);
    EXPECT_GE(line.y, m.cy - 3) << c;
    EXPECT_LE(line.y, m.cy + 4) << c;
    // The lip lines hold the opening, within a row or two of it.
    const std::int32_t upper = Beauty_MouthGridPoint(grid, c, mouth.upperLip[c]).y;
    const std::int32_t lower = Beauty_MouthGridPoint(grid, c, mouth.lowerLip[c]).y;
    EXPECT_LE(upper, m.cy - 2) << c;
    EXPECT_GE(upper, m.cy - 4) << c;
    EXPECT_GE(lower, m.cy + 3) << c;
    EXPECT_LE(lower, m.cy + 5) << c;
  }
}

// Painted lips on the generated face with the eyes at x 100 and 200, analysed as the engine does.
struct LipsScene {
  TestLibrary t;
  AnalysisPicture picture;
  GeneratedFace g{1, 100, 200, 120};
  BeautyMouthAnalysis mouth{};
  LipsScene(const PaintedLips &m, std::uint8_t skinLuma = 150) : picture(BeautyFormat_YCbYCr, 400, 400, skinLuma) {
    paintLips(picture, g, m);
  }
  FaceEngineStatus analyse() {
    const BeautyFaceWork work = workFor(g.face);
    return Beauty_AnalyseMouth(&t.library, &picture.image, &work, &mouth);
  }
  ~LipsScene() {
    freeLines(t.allocator(), mouth);
    EXPECT_EQ(t.test.liveBlocks.load(), 0);
  }
};

// A wide smile on a face turned aside: the lips reach past the grid that the eye boxes place, and the
// grid follows the lip landmarks instead.
TEST(MouthLines, LipsOutsideTheEyeBoxGridMoveTheGrid) {
  const PaintedLips m = {205, 250, 40, 140, 175, 128, 225};
  LipsScene scene(m);
  ASSERT_EQ(scene.analyse(), FaceStatus_Ok);
  const GeneratedFace &g = scene.g;
  const BeautyMouthAnalysis &mouth = scene.mouth;
  BeautyMouthGrid eyes{}, grid{};
  ASSERT_TRUE(Beauty_MouthGridOfFace(g.face, 400, 400, &eyes));
  ASSERT_TRUE(Beauty_MouthGridOfRecord(g.face, mouth, 400, 400, &grid));
  EXPECT_NE(grid.size[0], eyes.size[0]);
  EXPECT_NEAR(grid.mouthCentre.x, m.cx, 2);
  EXPECT_NEAR(grid.mouthCentre.y, m.cy, 2);
  expectLinesOn(g.face, mouth, m);
}

// Closed lips off the eye boxes' grid are not looked for there: the lips show no opening.
TEST(MouthLines, ClosedLipsOffTheGridGiveNoMouth) {
  LipsScene scene({205, 250, 40, 140, 175, 175, 150});
  EXPECT_EQ(scene.analyse(), FaceStatus_NothingFound);
}

// A small mouth of pale lips and bright teeth inside the grid: summed over the grid's whole rows the
// opening is hardly less red than the lips, over the lips' own columns it is. A red patch on the skin
// beside a mouth corner is no part of the mouth.
TEST(MouthLines, AMouthInRowsOfMostlySkinIsFound) {
  for (const bool patch : {false, true}) {
    SCOPED_TRACE(patch ? "red patch beside the corner" : "plain skin");
    const PaintedLips m = {150, 226, 10, 158, 165, 135, 220, 8};
    LipsScene scene(m);
    if (patch)
      for (std::int32_t y = m.cy - 4; y <= m.cy + 4; ++y)
        for (std::int32_t x = m.cx + m.half + 3; x <= m.cx + m.half + 12; ++x)
          scene.picture.setCr(x, y, 178);
    BeautyMouthGrid grid{};
    ASSERT_TRUE(Beauty_MouthGridOfFace(scene.g.face, 400, 400, &grid));
    EXPECT_EQ(grid.size[0], 110); // the eye-box grid holds these lips
    ASSERT_EQ(scene.analyse(), FaceStatus_Ok);
    expectLinesOn(scene.g.face, scene.mouth, m);
  }
}

// Teeth hardly less red than pale lips, but much brighter: the opening is found by its luma.
TEST(MouthLines, TeethOfLowRedContrastAreFound) {
  const PaintedLips m = {150, 226, 10, 158, 166, 155, 215, 8};
  LipsScene scene(m, 130);
  ASSERT_EQ(scene.analyse(), FaceStatus_Ok);
  expectLinesOn(scene.g.face, scene.mouth, m);
}

// The outer lip points move onto the lips' edge before the features run; the grid that a record on the
// lips was measured on is the same before and after.
TEST(MouthLines, TheLipsGridOfARecordStaysWhenTheOuterLipPointsMove) {
  LipsScene scene({205, 250, 40, 140, 175, 128, 225});
  ASSERT_EQ(scene.analyse(), FaceStatus_Ok);
  GeneratedFace &g = scene.g;
  const BeautyMouthAnalysis &mouth = scene.mouth;
  BeautyMouthGrid before{}, after{};
  ASSERT_TRUE(Beauty_MouthGridOfRecord(g.face, mouth, 400, 400, &before));
  VTL_POINT *p = g.face.landmarks;
  for (int k = 33; k <= 37; ++k)
    p[k].y -= 6;
  for (int k = 39; k <= 43; ++k)
    p[k].y += 6;
  ASSERT_TRUE(Beauty_MouthGridOfRecord(g.face, mouth, 400, 400, &after));
  EXPECT_EQ(after.size[0], mouth.gridWidth);
  EXPECT_EQ(after.centre[0], before.centre[0]);
  EXPECT_EQ(after.centre[1], before.centre[1]);
  EXPECT_EQ(after.size[1], before.size[1]);
  // Eye boxes a pixel off give the same grid for a record on the lips, and the eye boxes' own grid for a
  // record on it.
  g.face.eyeBox1.x += 1;
  ASSERT_TRUE(Beauty_MouthGridOfRecord(g.face, mouth, 400, 400, &after));
  EXPECT_EQ(after.size[0], mouth.gridWidth);
  EXPECT_NEAR(after.centre[0], before.centre[0], 1);
  BeautyMouthGrid eyes{};
  ASSERT_TRUE(Beauty_MouthGridOfFace(g.face, 400, 400, &eyes));
  BeautyMouthAnalysis onEyes = mouth;
  onEyes.gridWidth = eyes.size[0] + 1;
  ASSERT_TRUE(Beauty_MouthGridOfRecord(g.face, onEyes, 400, 400, &after));
  EXPECT_EQ(after.centre[0], eyes.centre[0]);
  EXPECT_EQ(after.size[0], eyes.size[0]);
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
      // Eyes three pixels apart give a mouth grid of 3 x 2: too narrow for its start columns (without
      // lip landmarks, which would place the grid on the lips).
      {"tiny mouth grid",
       [](BeautyFaceWork &w) {
         w.face.landmarkCount = 0;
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
  // The mouth found again on the teeth between the lips: a failure there gives no mouth either.
  AnalysisPicture smile(BeautyFormat_YCbYCr, 400, 400, 150);
  GeneratedFace s(1, 100, 200, 120);
  paintLips(smile, s, {150, 226, 10, 158, 165, 135, 220, 8});
  const BeautyFaceWork smileWork = workFor(s.face);
  bool found = false;
  for (std::uint32_t failAt = 1; failAt <= 40 && !found; ++failAt) {
    TestLibrary t(failAt);
    BeautyMouthAnalysis mouth{};
    const FaceEngineStatus status = Beauty_AnalyseMouth(&t.library, &smile.image, &smileWork, &mouth);
    found = status == FaceStatus_Ok;
    if (found) {
      freeLines(t.allocator(), mouth);
      continue;
    }
    EXPECT_EQ(mouth.done, 0) << failAt;
    EXPECT_EQ(mouth.mouthLine, nullptr) << failAt;
    EXPECT_EQ(t.test.liveBlocks.load(), 0) << failAt;
  }
  EXPECT_TRUE(found);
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
