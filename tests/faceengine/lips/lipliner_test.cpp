/*
 * Paints generated mouths into a photo, runs the lipliner on it in place and compares the result
 * with an untouched second copy. Each run builds its own photo, library and counting allocator, so
 * a case can alter work records or make an allocation fail without affecting the next. The tests
 * cover where the colour lands, which status comes back, and whether blocks are overrun or left
 * unfreed.
 */
#include "faceengine/lips/lipliner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/faceengine/lips/lipfixture.h"

namespace {

// At 200 pixels between the eyes the mouth reaches 84 pixels to either side (0.42 * 200), and its
// lips end 32 pixels above and 36 below the centre.
MouthScene mouth(double cx, double cy, double angle = 0) {
  MouthScene s;
  s.cx = cx, s.cy = cy, s.angle = angle, s.eyeDistance = 200;
  s.upperLip = 0.16, s.lowerLip = 0.18;
  return s;
}

struct LinerRun {
  // Members initialise in declaration order: the rig needs the finished photo, and the byte copy
  // must be taken before the liner runs.
  LinerRun(const std::vector<MouthScene> &scenes, BeautyPixelFormat format = BeautyFormat_Planar420,
           std::uint32_t width = 400)
      : photo(format, width, 300, paintScenes(scenes)), original(format, width, 300, paintScenes(scenes)),
        rig(&photo.image, scenes), before(photo.bytes) {
    BeautyConfigState &c = rig.library.config;
    c.liplinerLevel = 255;
    c.liplinerColour[0] = 60, c.liplinerColour[1] = 118, c.liplinerColour[2] = 250;
  }
  // Zero means the pixel's Cr is unchanged; a positive value means the liner raised it.
  std::int32_t crShift(VTL_POINT p) const { return photo.at(p.x, p.y).cr - original.at(p.x, p.y).cr; }
  LipPhoto photo, original;
  LipRig rig;
  std::vector<std::uint8_t> before;
};

// The band lies just inside the outer contour: the lips' outer edges take the colour, the lips' middle
// and the skin around them do not; upright and upside down alike.
TEST(Lipliner, DrawsABandInsideTheOuterContour) {
  for (double angle : {0.0, 180.0, 90.0}) {
    const MouthScene s = mouth(200, 150, angle);
    LinerRun run({s});
    ASSERT_EQ(Beauty_ApplyLipliner(&run.rig.library), FaceStatus_Ok) << angle;
    // The upper lip spans -0.16 .. -0.05 and the lower 0.05 .. 0.18 eye distances at the centre.
    EXPECT_GT(run.crShift(s.at(0, -0.145)), 8) << angle << " upper edge";
    // 0.165 * 200 puts this sample 33 pixels below the centre, 3 inside the lip's edge at 36.
    EXPECT_GT(run.crShift(s.at(0, 0.165)), 8) << angle << " lower edge";
    EXPECT_LT(run.crShift(s.at(0, -0.07)), run.crShift(s.at(0, -0.145)) / 2)
        << angle << " upper lip's middle";
    EXPECT_EQ(run.crShift(s.at(0, -0.3)), 0) << angle << " skin above";
    EXPECT_EQ(run.crShift(s.at(0, 0.35)), 0) << angle << " skin below";
    EXPECT_TRUE(run.photo.sameOutside(run.before, lipRect(run.rig, 0))) << angle;
  }
}

TEST(Lipliner, StatusesAndTheFacesItPaints) {
  struct Case {
    const char *name;
    bool eyeBoxes, prepared;
    std::int32_t second;
    FaceEngineStatus status;
  };
  const Case cases[] = {
      {"two faces", true, true, FaceLandmarkPoints, FaceStatus_Ok},
      {"without eye boxes it still lines the lips", false, true, FaceLandmarkPoints, FaceStatus_Ok},
      {"a face the preparation refused and one without landmarks", true, false, 0, FaceStatus_NothingFound},
  };
  for (const Case &c : cases) {
    // The second mouth spans x 366 to 534, so the photo must be wider than the default 400.
    LinerRun run({mouth(150, 150), mouth(450, 150)}, BeautyFormat_Planar420, 600);
    if (!c.eyeBoxes)
      run.rig.work[0].face.eyeBox1 = run.rig.work[0].face.eyeBox2 = {0, 0, 0, 0};
    run.rig.work[0].prepared = c.prepared ? 1 : 0;
    // A count of 0 takes the second face out, so with the first unprepared no face is left to
    // line.
    run.rig.work[1].landmarkCount = c.second;
    EXPECT_EQ(Beauty_ApplyLipliner(&run.rig.library), c.status) << c.name;
    EXPECT_EQ(run.rig.allocator.live, 0) << c.name;
  }
  LinerRun none({});
  EXPECT_EQ(Beauty_ApplyLipliner(&none.rig.library), FaceStatus_NothingFound);
  LinerRun unsupported({mouth(150, 150), mouth(450, 150)}, BeautyFormat_SemiPlanar420Swapped, 600);
  EXPECT_EQ(Beauty_ApplyLipliner(&unsupported.rig.library), FaceStatus_Unsupported);
  EXPECT_EQ(unsupported.photo.bytes, unsupported.before);
}

// Lips cut by the photo's edges: the band's runs stay inside the mask.
TEST(Lipliner, RunsStayInsideTheMaskAtThePhotoEdges) {
  // Each centre lies 2 to 4 pixels from an edge; at x 4 the contour runs out to -80.
  for (const MouthScene &s : {mouth(4, 150), mouth(396, 150), mouth(200, 2, 90), mouth(200, 298, 270)}) {
    LinerRun run({s});
    EXPECT_EQ(Beauty_ApplyLipliner(&run.rig.library), FaceStatus_Ok) << s.cx << "," << s.cy;
    EXPECT_EQ(run.rig.allocator.damaged, 0) << s.cx << "," << s.cy;
    EXPECT_EQ(run.rig.allocator.live, 0);
  }
}

TEST(Lipliner, MemoryFailuresLeaveNothingBehind) {
  for (std::uint32_t step = 1; step <= 8; ++step) {
    LinerRun run({mouth(200, 150)});
    run.rig.allocator.failAt = step;
    const FaceEngineStatus status = Beauty_ApplyLipliner(&run.rig.library);
    // Ok is allowed too, since a step may lie beyond the call's last allocation.
    EXPECT_TRUE(status == FaceStatus_OutOfMemory || status == FaceStatus_Ok) << step;
    EXPECT_EQ(run.rig.allocator.live, 0) << step;
  }
}

} // namespace
