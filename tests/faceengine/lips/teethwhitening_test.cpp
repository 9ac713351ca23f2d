#include "faceengine/lips/teethwhitening.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
           std::uint32_t width = 400, std::uint32_t height = 300)
      : photo(format, width, height, paintScenes(scenes)),
        original(format, width, height, paintScenes(scenes)), rig(&photo.image, scenes), before(photo.bytes) {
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
  const VTL_POINT t = s.at(0, 0);
  EXPECT_GT(run.now(t).y, run.was(t).y + 8);
  EXPECT_LT(run.now(t).cr, run.was(t).cr);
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
