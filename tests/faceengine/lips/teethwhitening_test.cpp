#include "faceengine/lips/teethwhitening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "faceengine/analysis/mouthanalysis.h"
#include "tests/faceengine/lips/lipfixture.h"

namespace {

MouthScene mouth(double cx, double cy, double eyeDistance = 120, double angle = 0) {
  MouthScene s;
  s.cx = cx, s.cy = cy, s.eyeDistance = eyeDistance, s.angle = angle;
  s.opening = 0.07;
  return s;
}

struct TeethRun {
  TeethRun(const std::vector<MouthScene> &scenes, BeautyPixelFormat format = BeautyFormat_Planar420,
           std::uint32_t width = 400, std::uint32_t height = 300,
           std::function<Colour(std::int32_t, std::int32_t)> paint = {})
      : photo(format, width, height, paint ? paint : paintScenes(scenes)),
        original(format, width, height, paint ? paint : paintScenes(scenes)), rig(&photo.image, scenes),
        before(photo.bytes) {
    rig.library.config.teethLevel = 255;
  }
  Colour now(VTL_POINT p) const { return photo.at(p.x, p.y); }
  Colour was(VTL_POINT p) const { return original.at(p.x, p.y); }
  LipPhoto photo, original;
  LipRig rig;
  std::vector<std::uint8_t> before;
};

// Around the mouth, where the whitening may act.
BeautyRect mouthArea(const MouthScene &s) {
  const std::int32_t d = static_cast<std::int32_t>(s.eyeDistance);
  return {static_cast<std::int32_t>(s.cx) - d, static_cast<std::int32_t>(s.cy) - 3 * d / 4, 2 * d, 3 * d / 2};
}

void expectWhiter(const TeethRun &run, const MouthScene &s, const std::string &name) {
  const VTL_POINT t = s.at(0, 0);
  const Colour a = run.was(t), b = run.now(t);
  EXPECT_GT(b.y, a.y + 8) << name << ": brighter";
  EXPECT_GT(b.cb, a.cb) << name << ": less yellow";
  EXPECT_LE(b.cb, 130) << name << ": not blue";
  EXPECT_LT(b.cr, a.cr) << name << ": less red";
  EXPECT_GE(b.cr, 126) << name;
  const VTL_POINT lip = s.at(0, -0.12);
  EXPECT_LT(std::abs(run.now(lip).y - run.was(lip).y), (b.y - a.y) / 2) << name << ": the lips stay";
  const VTL_POINT skin = s.at(0, -0.45);
  EXPECT_EQ(run.now(skin).y, run.was(skin).y) << name << ": the skin stays";
}

TEST(TeethWhitening, TeethGetWhiterAndNothingElse) {
  for (BeautyPixelFormat format :
       {BeautyFormat_Planar420, BeautyFormat_YCbYCr, BeautyFormat_SemiPlanar420, BeautyFormat_Planar444}) {
    const MouthScene s = mouth(200, 230);
    TeethRun run({s}, format);
    ASSERT_TRUE(run.rig.analyseMouths());
    ASSERT_EQ(Beauty_WhitenTeeth(&run.rig.library), FaceStatus_Ok) << std::hex << format;
    expectWhiter(run, s, "format " + std::to_string(format));
    EXPECT_TRUE(run.photo.sameOutside(run.before, mouthArea(s))) << std::hex << format;
    EXPECT_EQ(run.rig.allocator.live, 3) << "only the mouth lines stay";
    EXPECT_EQ(run.rig.allocator.damaged, 0);
  }
}

// A tilted face is sampled along its mouth and the opening turned back; a large photo works at 1/2.
TEST(TeethWhitening, TiltedFacesAndLargePhotos) {
  {
    const MouthScene s = mouth(200, 230, 120, 10);
    TeethRun run({s});
    ASSERT_TRUE(run.rig.analyseMouths());
    ASSERT_EQ(Beauty_WhitenTeeth(&run.rig.library), FaceStatus_Ok);
    expectWhiter(run, s, "tilted by 10 degrees");
  }
  {
    const MouthScene s = mouth(1200, 800, 300);
    TeethRun run({s}, BeautyFormat_Planar420, 2400, 1600);
    ASSERT_TRUE(run.rig.analyseMouths());
    ASSERT_EQ(Beauty_WhitenTeeth(&run.rig.library), FaceStatus_Ok);
    expectWhiter(run, s, "2400 x 1600");
    EXPECT_TRUE(run.photo.sameOutside(run.before, mouthArea(s)));
  }
}

// A face partly outside the photo is skipped; the faces after it are still whitened.
TEST(TeethWhitening, AFacePartlyOutsideThePhotoIsSkipped) {
  const MouthScene first = mouth(150, 230), second = mouth(450, 230);
  TeethRun run({first, second}, BeautyFormat_Planar420, 600, 300);
  ASSERT_TRUE(run.rig.analyseMouths());
  run.rig.work[0].face.rect.x = -20;
  EXPECT_EQ(Beauty_WhitenTeeth(&run.rig.library), FaceStatus_Ok);
  const VTL_POINT t = first.at(0, 0);
  EXPECT_EQ(run.now(t).y, run.was(t).y) << "the first face is left";
  expectWhiter(run, second, "the second face");
}

// Nearly closed lips meet in a dark line as red as the lips: the mouth lines find it, but it shows no
// teeth, and neither it nor the lips around it are whitened.
TEST(TeethWhitening, ANearlyClosedMouthIsLeftAlone) {
  MouthScene s = mouth(200, 230);
  s.opening = 0.02;
  s.skin = {150, 112, 140};
  s.lip = {105, 114, 150};
  s.teeth = {60, 116, 144};
  TeethRun run({s});
  ASSERT_TRUE(run.rig.analyseMouths()) << "the meeting line is a mouth line";
  EXPECT_EQ(Beauty_WhitenTeeth(&run.rig.library), FaceStatus_NothingFound);
  EXPECT_EQ(run.photo.bytes, run.before);
}

// A small face smiling: its eye boxes are too small to keep once its mouth is analysed, so the record
// loses them; the teeth, a few pixels high, are still whitened, measured again on the mouth corners.
TEST(TeethWhitening, ASmallSmileWithoutEyeBoxesIsWhitened) {
  MouthScene s = mouth(100, 100, 24);
  s.opening = 0.06;
  TeethRun run({s}, BeautyFormat_Planar420, 200, 160);
  ASSERT_TRUE(run.rig.analyseMouths());
  run.rig.work[0].face.eyeBox1 = run.rig.work[0].face.eyeBox2 = {0, 0, 0, 0};
  ASSERT_EQ(Beauty_WhitenTeeth(&run.rig.library), FaceStatus_Ok);
  // The lowest row of the teeth: the opening the search finds on so small a mouth.
  const VTL_POINT t = s.at(0, 0.04);
  EXPECT_GT(run.now(t).y, run.was(t).y + 8);
  // 4:2:0 chroma follows the mask at each block's top row, which holds some of the teeth.
  bool lessRed = false;
  for (std::int32_t x = t.x - 6; x <= t.x + 6; ++x)
    for (std::int32_t y = t.y - 2; y <= t.y + 2; ++y)
      lessRed = lessRed || (s.partAt(x, y) == MouthScene::Teeth && run.now({x, y}).cr < run.was({x, y}).cr);
  EXPECT_TRUE(lessRed);
  EXPECT_TRUE(run.photo.sameOutside(run.before, mouthArea(s)));
  EXPECT_EQ(run.rig.allocator.live, 3) << "the lines measured for the whitening are freed";

  // Closed lips on the mouth corners' grid show no teeth: no lines, nothing allocated.
  MouthScene closed = s;
  closed.opening = 0;
  TeethRun shut({closed}, BeautyFormat_Planar420, 200, 160);
  BeautyMouthAnalysis lines{};
  EXPECT_EQ(Beauty_AnalyseMouthOnCorners(&shut.rig.library, &shut.photo.image, shut.rig.work[0].face, &lines),
            FaceStatus_NothingFound);
  EXPECT_EQ(lines.upperLip, nullptr);
  EXPECT_EQ(shut.rig.allocator.live, 0);

  for (std::uint32_t step = 1; step <= 16; ++step) {
    TeethRun failing({s}, BeautyFormat_Planar420, 200, 160);
    ASSERT_TRUE(failing.rig.analyseMouths());
    failing.rig.work[0].face.eyeBox1 = failing.rig.work[0].face.eyeBox2 = {0, 0, 0, 0};
    failing.rig.allocator.failAt = failing.rig.allocator.allocations + step;
    const FaceEngineStatus status = Beauty_WhitenTeeth(&failing.rig.library);
    // The lip opening's measure answers "closed" when it lacks memory: 97, the photo untouched.
    EXPECT_TRUE(status == FaceStatus_OutOfMemory || status == FaceStatus_Ok ||
                (status == FaceStatus_NothingFound && failing.photo.bytes == failing.before))
        << step << " " << status;
    EXPECT_EQ(failing.rig.allocator.live, 3) << step;
    EXPECT_EQ(failing.rig.allocator.damaged, 0) << step;
  }
}

// The largest change of luma on the pixels of one part around the mouth, within a fraction of its half
// width from its centre.
std::int32_t largestChange(const TeethRun &run, const MouthScene &s, MouthScene::Part part, double span = 1) {
  const BeautyRect a = mouthArea(s);
  const double reach = span * s.halfWidth * s.eyeDistance;
  std::int32_t largest = 0;
  for (std::int32_t y = a.y; y < a.y + a.height; ++y)
    for (std::int32_t x = a.x; x < a.x + a.width; ++x)
      if (s.partAt(x, y) == part && std::abs(x - s.cx) < reach)
        largest = std::max(largest, std::abs(run.now({x, y}).y - run.was({x, y}).y));
  return largest;
}

// On a small smile the lips are two or three pixels high beside the teeth: the feather must not carry
// the whitening onto them.
TEST(TeethWhitening, TheThinLipsOfASmallSmileStay) {
  struct Case {
    const char *name;
    double eyeDistance;
    bool eyeBoxes;
  };
  const Case cases[] = {{"eye boxes cleared", 24, false}, {"eye boxes kept", 30, true}};
  for (const Case &c : cases) {
    MouthScene s = mouth(100, 100, c.eyeDistance);
    s.opening = 0.06;
    s.upperLip = 0.14, s.lowerLip = 0.16;
    TeethRun run({s}, BeautyFormat_Planar420, 200, 160);
    ASSERT_TRUE(run.rig.analyseMouths()) << c.name;
    if (!c.eyeBoxes)
      run.rig.work[0].face.eyeBox1 = run.rig.work[0].face.eyeBox2 = {0, 0, 0, 0};
    ASSERT_EQ(Beauty_WhitenTeeth(&run.rig.library), FaceStatus_Ok) << c.name;
    EXPECT_GT(largestChange(run, s, MouthScene::Teeth), 8) << c.name << ": the teeth are whiter";
    EXPECT_LE(largestChange(run, s, MouthScene::Lip), 6) << c.name << ": the lips stay";
    EXPECT_LE(largestChange(run, s, MouthScene::Skin, 0.8), 2)
        << c.name << ": the skin above and below stays";
  }
}

// The whitening of a small smile's thin opening fades over its outer cells: between two neighbouring
// pixels it changes by at most half its full amount, so no hard edge runs along the teeth or the lips.
TEST(TeethWhitening, AThinOpeningWhitensWithoutAHardEdge) {
  for (const double eyeDistance : {36.0, 44.0}) {
    MouthScene s = mouth(100, 100, eyeDistance);
    s.opening = 0.06;
    s.upperLip = 0.14, s.lowerLip = 0.16;
    TeethRun run({s}, BeautyFormat_Planar420, 200, 160);
    ASSERT_TRUE(run.rig.analyseMouths());
    ASSERT_EQ(Beauty_WhitenTeeth(&run.rig.library), FaceStatus_Ok);
    const BeautyRect a = mouthArea(s);
    const auto lift = [&](std::int32_t x, std::int32_t y) { return run.now({x, y}).y - run.was({x, y}).y; };
    std::int32_t full = 0, step = 0;
    for (std::int32_t y = a.y; y < a.y + a.height - 1; ++y)
      for (std::int32_t x = a.x; x < a.x + a.width - 1; ++x) {
        full = std::max(full, lift(x, y));
        step = std::max({step, std::abs(lift(x + 1, y) - lift(x, y)), std::abs(lift(x, y + 1) - lift(x, y))});
      }
    ASSERT_GT(full, 8) << eyeDistance << ": the teeth are whiter";
    EXPECT_LE(2 * step, full) << eyeDistance << ": largest step " << step << " of " << full;
  }
}

// A wide smile whose eye boxes lie up and aside of it (moveEyes): the lips leave the eye boxes' grid,
// and the mouth is measured on the grid of its corners.
MouthScene turnedSmile(double cx, double cy, double eyeDistance) {
  MouthScene s = mouth(cx, cy, eyeDistance);
  s.halfWidth = 0.6;
  s.opening = 0.05;
  return s;
}

void moveEyes(TeethRun &run, const MouthScene &s) {
  const std::int32_t by = static_cast<std::int32_t>(0.3 * s.eyeDistance);
  for (BeautyRect *eye : {&run.rig.work[0].face.eyeBox1, &run.rig.work[0].face.eyeBox2})
    eye->x += by, eye->y -= by;
}

// The pixels whose luma changed by more than 3.
std::int32_t changedPixels(const TeethRun &run, const BeautyRect &a) {
  std::int32_t n = 0;
  for (std::int32_t y = a.y; y < a.y + a.height; ++y)
    for (std::int32_t x = a.x; x < a.x + a.width; ++x)
      n += std::abs(run.now({x, y}).y - run.was({x, y}).y) > 3;
  return n;
}

// The window finds and analyses the faces on the full photo and shows a preview a little over half
// its size: the mouth record measured on the full photo's grid must lead to the same teeth there.
TEST(TeethWhitening, ARecordMeasuredOnTheFullPhotoWhitensThePreview) {
  const double k = 0.56;
  const MouthScene full = turnedSmile(900, 600, 300), small = turnedSmile(900 * k, 600 * k, 300 * k);
  TeethRun big({full}, BeautyFormat_Planar420, 1800, 1200);
  moveEyes(big, full);
  ASSERT_TRUE(big.rig.analyseMouths());
  const BeautyMouthAnalysis &measured = big.rig.cache[0].mouth;
  BeautyMouthGrid eyes{};
  ASSERT_TRUE(Beauty_MouthGridOfFace(big.rig.work[0].face, 1800, 1200, &eyes));
  ASSERT_GE(std::abs(measured.gridWidth - eyes.size[0]), 3) << "measured on the mouth corners' grid";
  ASSERT_EQ(Beauty_WhitenTeeth(&big.rig.library), FaceStatus_Ok);
  expectWhiter(big, full, "the full photo");

  TeethRun preview({small}, BeautyFormat_Planar420, 1008, 672);
  moveEyes(preview, small);
  BeautyMouthAnalysis &copied = preview.rig.cache[0].mouth;
  copied = measured;
  for (std::int32_t **line : {&copied.upperLip, &copied.lowerLip, &copied.mouthLine}) {
    const std::size_t bytes = std::size_t(measured.gridWidth) * sizeof(std::int32_t);
    *line = static_cast<std::int32_t *>(Beauty_Alloc(preview.rig.library.allocator, std::uint32_t(bytes)));
    ASSERT_NE(*line, nullptr);
  }
  std::memcpy(copied.upperLip, measured.upperLip, std::size_t(measured.gridWidth) * 4);
  std::memcpy(copied.lowerLip, measured.lowerLip, std::size_t(measured.gridWidth) * 4);
  std::memcpy(copied.mouthLine, measured.mouthLine, std::size_t(measured.gridWidth) * 4);
  ASSERT_EQ(Beauty_WhitenTeeth(&preview.rig.library), FaceStatus_Ok);
  expectWhiter(preview, small, "the preview");
  EXPECT_TRUE(preview.photo.sameOutside(preview.before, mouthArea(small)));
  // The same teeth: the region of the full photo at the preview's scale.
  const double whole = changedPixels(big, mouthArea(full)) * k * k,
               part = changedPixels(preview, mouthArea(small));
  EXPECT_GT(part, 0.7 * whole);
  EXPECT_LT(part, 1.3 * whole);
}

// Two columns of a small smile's teeth in shadow: darker than the rest, so the search or the lip test
// leaves them out of the opening, but brighter and less red than the lips. They whiten with the rest.
TEST(TeethWhitening, TeethInShadowBetweenTheOthersWhitenToo) {
  MouthScene s = mouth(100, 100, 30);
  s.opening = 0.06;
  s.upperLip = 0.14, s.lowerLip = 0.16;
  const std::int32_t gap = static_cast<std::int32_t>(s.cx) + 3;
  const auto base = paintScenes({s});
  TeethRun run({s}, BeautyFormat_Planar420, 200, 160, [&](std::int32_t x, std::int32_t y) {
    return (x == gap || x == gap + 1) && s.partAt(x, y) == MouthScene::Teeth ? Colour{140, 112, 142}
                                                                             : base(x, y);
  });
  ASSERT_TRUE(run.rig.analyseMouths());
  ASSERT_EQ(Beauty_WhitenTeeth(&run.rig.library), FaceStatus_Ok);
  std::int32_t brightest = 0;
  for (std::int32_t y = 90; y < 110; ++y)
    if (s.partAt(gap, y) == MouthScene::Teeth)
      brightest = std::max(brightest, run.now({gap, y}).y - run.was({gap, y}).y);
  EXPECT_GT(brightest, 8) << "the shaded teeth are whiter";
  EXPECT_GT(largestChange(run, s, MouthScene::Teeth), 8);
  EXPECT_LE(largestChange(run, s, MouthScene::Lip), 6) << "the lips stay";
  EXPECT_LE(largestChange(run, s, MouthScene::Skin, 0.8), 2) << "the skin above and below stays";
}

TEST(TeethWhitening, StatusesWhenNothingQualifies) {
  struct Case {
    const char *name;
    bool analysed;
    std::uint8_t level;
    BeautyPixelFormat format;
    FaceEngineStatus status;
  };
  const Case cases[] = {
      {"no mouth lines", false, 255, BeautyFormat_Planar420, FaceStatus_NothingFound},
      {"level 0", true, 0, BeautyFormat_Planar420, FaceStatus_NothingFound},
      {"a format without a rule", true, 255, BeautyFormat_SemiPlanar420Swapped, FaceStatus_Unsupported},
  };
  for (const Case &c : cases) {
    TeethRun run({mouth(200, 230)}, c.format);
    if (c.analysed) {
      ASSERT_TRUE(run.rig.analyseMouths()) << c.name;
    }
    run.rig.library.config.teethLevel = c.level;
    EXPECT_EQ(Beauty_WhitenTeeth(&run.rig.library), c.status) << c.name;
    EXPECT_EQ(run.photo.bytes, run.before) << c.name;
  }
  // A face whose mouth region would leave the photo at the bottom: 97, and the photo stays.
  TeethRun low({mouth(200, 230)});
  ASSERT_TRUE(low.rig.analyseMouths());
  BeautyFace &f = low.rig.work[0].face;
  f.rect = {f.rect.x, f.rect.y + 50, f.rect.width, 230};
  f.eyeBox1.y += 50, f.eyeBox2.y += 50;
  EXPECT_EQ(Beauty_WhitenTeeth(&low.rig.library), FaceStatus_NothingFound);
  EXPECT_EQ(low.photo.bytes, low.before);
}

TEST(TeethWhitening, MemoryFailuresLeaveNothingBehind) {
  for (std::uint32_t step = 1; step <= 14; ++step) {
    TeethRun run({mouth(200, 230)});
    ASSERT_TRUE(run.rig.analyseMouths());
    run.rig.allocator.failAt = run.rig.allocator.allocations + step;
    const FaceEngineStatus status = Beauty_WhitenTeeth(&run.rig.library);
    EXPECT_TRUE(status == FaceStatus_OutOfMemory || status == FaceStatus_Ok) << step << " " << status;
    EXPECT_EQ(run.rig.allocator.live, 3) << step;
  }
}

} // namespace
