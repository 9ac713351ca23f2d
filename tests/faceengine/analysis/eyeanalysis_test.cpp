/*
 * Runs the eye job on drawn eyes whose iris centre, radius and lids are known and compares what it
 * finds. EyeFixture draws the eye turned to the face's angle, run() fills a job with pointers to
 * the fixture's own view, box, result and scan, and the job answers through its status and those
 * records. After a successful run the scan's two boundary arrays belong to the caller, so the
 * tests call releaseScan before they expect no live blocks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "faceengine/analysis/analysisstages.h"
#include "faceengine/analysis/irisfit.h"
#include "faceengine/kit/beautyworker.h"
#include "tests/faceengine/analysis/syntheticface.h"

namespace {

// An eye box of 100 x 100 at (60, 40) in a 220 x 180 skin picture, the eye drawn for a face at angle.
struct EyeFixture {
  // box and angle are set in the initialiser list because drawEye, called in the body, already
  // needs them through toUpright.
  explicit EyeFixture(std::int32_t angleValue, BeautyRect boxValue = {60, 40, 100, 100},
                      DrawnEye drawn = {50, 52, 19, 46, 16})
      : picture(220, 180, 150), box(boxValue), eye(drawn), angle(angleValue) {
    drawEye(picture, eye, [this](std::int32_t x, std::int32_t y, std::int32_t *u, std::int32_t *v) {
      toUpright(x, y, u, v);
    });
    view.image = picture.image;
  }

  // The upright crop reads (u, v) from these picture positions.
  void toUpright(std::int32_t x, std::int32_t y, std::int32_t *u, std::int32_t *v) const {
    // The turns subtract from the full width or height, so by = 0 in class 180 gives v = height,
    // one past the last row. In class 90 with a 100 x 100 box at (60, 40), picture point (108, 90)
    // has bx = 48 and by = 50 and lands on crop point (50, 52).
    const std::int32_t bx = x - box.x, by = y - box.y;
    switch (Beauty_RotationClass(angle)) {
    case 0:
      *u = bx, *v = by;
      break;
    case 180:
      *u = bx, *v = box.height - by;
      break;
    case 90:
      *u = by, *v = box.width - bx;
      break;
    default:
      *u = box.height - by, *v = bx;
      break;
    }
  }

  // The drawn iris centre in picture coordinates.
  BeautyPoint irisCentre() const {
    // This is the inverse of toUpright for one point; a change to a turn must be made in both.
    switch (Beauty_RotationClass(angle)) {
    case 0:
      return {box.x + eye.centreX, box.y + eye.centreY};
    case 180:
      return {box.x + eye.centreX, box.y + box.height - eye.centreY};
    case 90:
      return {box.x + box.width - eye.centreY, box.y + eye.centreX};
    default:
      return {box.x + eye.centreY, box.y + box.height - eye.centreX};
    }
  }

  FaceEngineStatus run(FaceAllocator *allocator) {
    // result is left as it is, so a test can fill it beforehand and see whether the job wrote to
    // it.
    job = {};
    job.status = 96;
    job.allocator = allocator;
    job.image = &view;
    job.rotationClass = Beauty_RotationClass(angle);
    job.angle = angle;
    job.eyeBox = &box;
    job.eyeResult = &result;
    job.scan = &scan;
    Beauty_AnalyseEyeJob(&job);
    return job.status;
  }

  void releaseScan(FaceAllocator *allocator) {
    Beauty_Free(allocator, scan.leftBoundary);
    Beauty_Free(allocator, scan.rightBoundary);
    // Cleared so that a second release does not free the same blocks again.
    scan.leftBoundary = scan.rightBoundary = nullptr;
  }

  TestPicture picture;
  BeautyRect box;
  DrawnEye eye;
  std::int32_t angle;
  BeautyImageView view{};
  BeautyEyeJob job{};
  BeautyEyeAnalysis result{};
  BeautyEyeScan scan{};
};

class EyeAtAngle : public testing::TestWithParam<std::int32_t> {};

TEST_P(EyeAtAngle, FindsTheDrawnIrisCircle) {
  CountingAllocator allocator;
  EyeFixture fixture(GetParam());
  EXPECT_EQ(fixture.run(allocator.get()), FaceStatus_Ok);
  const BeautyPoint centre = fixture.irisCentre();
  EXPECT_EQ(fixture.result.found, 1);
  EXPECT_LE(std::abs(fixture.result.centreX - centre.x), 2) << fixture.result.centreX << " vs " << centre.x;
  EXPECT_LE(std::abs(fixture.result.centreY - centre.y), 2) << fixture.result.centreY << " vs " << centre.y;
  EXPECT_LE(std::abs(fixture.result.radius - fixture.eye.irisRadius), 2) << fixture.result.radius;
  // The area lies in the box and holds the iris.
  const BeautyRect &area = fixture.result.area;
  EXPECT_GE(area.x, fixture.box.x);
  EXPECT_GE(area.y, fixture.box.y);
  // The far edges may pass the box by one pixel: up to 161 for a box from 60 with width 100.
  EXPECT_LE(area.x + area.width, fixture.box.x + fixture.box.width + 1);
  EXPECT_LE(area.y + area.height, fixture.box.y + fixture.box.height + 1);
  EXPECT_EQ(fixture.result.reserved, 0);
  // Only the two boundary arrays are left, for the caller.
  EXPECT_EQ(allocator.live(), 2);
  fixture.releaseScan(allocator.get());
  EXPECT_EQ(allocator.live(), 0);
}

INSTANTIATE_TEST_SUITE_P(RotationClasses, EyeAtAngle, testing::Values(0, 10, 180, 90, -90));

TEST(EyeAnalysis, RunsBothEyesOfAFaceOnTwoWorkersAtOnce) {
  CountingAllocator allocator;
  EyeFixture first(0), second(0, {60, 40, 100, 100}, {46, 55, 17, 44, 15});
  BeautyWorker *workers[2] = {};
  ASSERT_EQ(Beauty_WorkerCreate(&workers[0]), FaceStatus_Ok);
  ASSERT_EQ(Beauty_WorkerCreate(&workers[1]), FaceStatus_Ok);
  EyeFixture *fixtures[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    EyeFixture &f = *fixtures[i];
    // The two jobs have their own pictures and records and share the allocator, which both workers
    // may use at once.
    f.job = {96, i, allocator.get(), &f.view, 0, 0, &f.box, &f.result, &f.scan};
    ASSERT_EQ(Beauty_WorkerPost(workers[i], &Beauty_AnalyseEyeJob, &f.job), FaceStatus_Ok);
  }
  for (BeautyWorker *worker : workers) {
    // Each worker must be done before its job's records are read and before the fixtures go out of
    // scope.
    Beauty_WorkerWait(worker);
    Beauty_WorkerDestroy(worker);
  }
  for (EyeFixture *f : fixtures) {
    EXPECT_EQ(f->job.status, FaceStatus_Ok);
    EXPECT_LE(std::abs(f->result.centreX - f->irisCentre().x), 2);
    EXPECT_LE(std::abs(f->result.radius - f->eye.irisRadius), 2);
    f->releaseScan(allocator.get());
  }
  EXPECT_EQ(allocator.live(), 0);
}

TEST(EyeAnalysis, PutsTheLidsAtTheAlmondsTopAndBottom) {
  CountingAllocator allocator;
  EyeFixture fixture(0);
  ASSERT_EQ(fixture.run(allocator.get()), FaceStatus_Ok);
  // Lid positions come back as picture rows, so the drawn centre is moved by the box's y.
  const std::int32_t centreY = fixture.box.y + fixture.eye.centreY;
  EXPECT_LE(std::abs(fixture.result.upperLid - (centreY - fixture.eye.halfHeight)), 3)
      << fixture.result.upperLid;
  EXPECT_LE(std::abs(fixture.result.lowerLid - (centreY + fixture.eye.halfHeight)), 3)
      << fixture.result.lowerLid;
  fixture.releaseScan(allocator.get());
}

TEST(EyeAnalysis, ReadsAnEyeBoxAtTheImagesCornerInsideThePlane) {
  // The turned crops sample one row or column past the box; at the picture's edge that is clamped.
  for (std::int32_t angle : {180, 90, -90}) {
    CountingAllocator allocator;
    // The box ends at column 220 and row 180, exactly the picture's size, so a sample one past the
    // box would lie outside the plane.
    EyeFixture fixture(angle, {120, 80, 100, 100});
    EXPECT_EQ(fixture.run(allocator.get()), FaceStatus_Ok) << angle;
    fixture.releaseScan(allocator.get());
    EXPECT_EQ(allocator.live(), 0);
  }
}

TEST(EyeAnalysis, KeepsTheBandSearchOfAShortCropInsideItsRows) {
  // A box 100 x 40 gives a crop of 40 rows, where the bright-row window reaches past the last row.
  CountingAllocator allocator;
  EyeFixture fixture(0, {60, 40, 100, 40}, {50, 24, 12, 46, 10});
  const FaceEngineStatus status = fixture.run(allocator.get());
  // Either outcome will do; what counts is that a found area keeps to the box and that no block
  // stays behind.
  EXPECT_TRUE(status == FaceStatus_Ok || status == FaceStatus_NothingFound) << status;
  if (status == FaceStatus_Ok) {
    EXPECT_GE(fixture.result.area.y, fixture.box.y);
    EXPECT_LE(fixture.result.area.y + fixture.result.area.height, fixture.box.y + fixture.box.height + 1);
  }
  fixture.releaseScan(allocator.get());
  EXPECT_EQ(allocator.live(), 0);
}

TEST(EyeAnalysis, RefusesBadInputWithoutTouchingTheEyeRecord) {
  struct Case {
    const char *name;
    BeautyRect box;
    BeautyPixelFormat format;
    FaceEngineStatus expected;
  } cases[] = {
      {"zero width", {60, 40, 0, 100}, BeautyFormat_Planar420, FaceStatus_BadArgument},
      {"zero height", {60, 40, 100, 0}, BeautyFormat_Planar420, FaceStatus_BadArgument},
      {"fifty times wider than high", {0, 40, 200, 3}, BeautyFormat_Planar420, FaceStatus_BadArgument},
      {"gray picture", {60, 40, 100, 100}, BeautyFormat_Gray, FaceStatus_Unsupported},
      {"packed colour", {60, 40, 100, 100}, BeautyFormat_Rgb24, FaceStatus_Unsupported},
      {"plain skin", {10, 10, 50, 50}, BeautyFormat_Planar420, FaceStatus_NothingFound},
  };
  for (const Case &c : cases) {
    CountingAllocator allocator;
    EyeFixture fixture(0);
    // The eye was drawn for the fixture's first box and stays there, so the plain skin box from
    // (10, 10) to (60, 60) misses it.
    fixture.box = c.box;
    fixture.view.image.format = c.format;
    // Four bytes of 0x5A read back as 0x5A5A5A5A, which shows below that found was not written.
    std::memset(&fixture.result, 0x5A, sizeof fixture.result);
    EXPECT_EQ(fixture.run(allocator.get()), c.expected) << c.name;
    EXPECT_EQ(fixture.result.found, 0x5A5A5A5A) << c.name;
    EXPECT_EQ(fixture.scan.leftBoundary, nullptr) << c.name;
    EXPECT_EQ(allocator.live(), 0) << c.name;
  }
}

TEST(EyeAnalysis, FindsNoIrisInAnEyeBoxTooSmallToHoldOne) {
  // The same eye drawn to fill boxes of 24 and 10 pixels: upsampled to the 100-column crop, the small
  // one would still give a circle, but one traced through a handful of pixels.
  const struct {
    std::int32_t side;
    bool found;
  } cases[] = {{24, true}, {10, false}};
  for (const auto &c : cases) {
    CountingAllocator allocator;
    // Everything scales with the side: 24 gives {12, 13, 4, 11, 4} and 10 gives {5, 6, 2, 4, 1}.
    const DrawnEye eye = {c.side / 2, c.side / 2 + 1, c.side / 5, c.side / 2 - 1, c.side / 6};
    EyeFixture fixture(0, {60, 40, c.side, c.side}, eye);
    std::memset(&fixture.result, 0x5A, sizeof fixture.result);
    const FaceEngineStatus status = fixture.run(allocator.get());
    if (c.found) {
      EXPECT_EQ(fixture.result.found, 1) << c.side;
      EXPECT_GT(fixture.result.radius, 0) << c.side;
    } else {
      EXPECT_EQ(status, FaceStatus_NothingFound) << c.side;
      EXPECT_EQ(fixture.result.found, 0x5A5A5A5A) << c.side;
    }
    fixture.releaseScan(allocator.get());
    EXPECT_EQ(allocator.live(), 0) << c.side;
  }
}

TEST(EyeAnalysis, GivesEveryBlockBackWhenMemoryRunsOut) {
  // Each round lets a later allocation fail, until a run needs fewer than failAt and succeeds;
  // that ends the loop.
  for (std::uint32_t failAt = 1; failAt < 40; ++failAt) {
    CountingAllocator allocator(failAt);
    EyeFixture fixture(0);
    const FaceEngineStatus status = fixture.run(allocator.get());
    if (status == FaceStatus_Ok) {
      fixture.releaseScan(allocator.get());
      EXPECT_EQ(allocator.live(), 0);
      break;
    }
    // A failed allocation must not be reported as an eye that was not found.
    EXPECT_EQ(status, FaceStatus_OutOfMemory) << failAt;
    fixture.releaseScan(allocator.get());
    EXPECT_EQ(allocator.live(), 0) << failAt;
  }
}

} // namespace
