#include <cstdint>

#include <gtest/gtest.h>

#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/facesmoothing.h"

namespace {

// One followed face in a 320 x 240 frame: tolerances of 30 % (jump), 15 % (steady mean) and 3 %.
struct Followed {
  FaceDetector d{};
  FaceNode face{};
  Followed(DetectorRegion reported, std::int32_t age = 0) {
    face.reportedRect = reported;
    face.lastRawRect = reported;
    face.age = age;
    FaceDetector_AppendFace(&d.faces, &face);
  }
  std::int32_t frame(DetectorRegion raw, std::int32_t missed = 0) {
    face.trackRect = raw;
    face.missedFrames = missed;
    const std::int32_t fast = FaceDetector_SmoothTrackedFaces(&d, 320, 240);
    ++face.age;
    return fast;
  }
};

void expectBox(const DetectorRegion &r, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
               const char *what) {
  EXPECT_EQ(r.x, x) << what;
  EXPECT_EQ(r.y, y) << what;
  EXPECT_EQ(r.width, w) << what;
  EXPECT_EQ(r.height, h) << what;
}

TEST(FaceSmoothing, ASteadyFaceReportsTheMeanOfItsHistory) {
  Followed f({102, 102, 50, 50});
  f.frame({100, 100, 50, 50});
  f.frame({101, 100, 50, 50});
  // Two entries: the reported box stays.
  expectBox(f.face.reportedRect, 102, 102, 50, 50, "two frames");
  f.frame({100, 101, 50, 50});
  expectBox(f.face.reportedRect, 100, 100, 50, 50, "three frames within 3 %");
}

TEST(FaceSmoothing, AJumpTakesTheRawBoxAheadByTheMotionAndRestartsTheHistory) {
  Followed f({100, 100, 50, 50}, 2);
  f.face.predictedMotion[0] = 4;
  f.face.historyCount = 5;
  f.face.lastRawRect = {100, 100, 50, 50};
  f.frame({140, 100, 50, 50});
  expectBox(f.face.reportedRect, 144, 100, 50, 50, "jump of 80 %");
  EXPECT_EQ(f.face.historyCount, 0);
  // With smoothing each edge goes half the way (smoothing 30 and above).
  Followed eased({100, 100, 50, 50});
  eased.d.effort.activeSmoothing = 40;
  eased.frame({140, 100, 50, 50});
  expectBox(eased.face.reportedRect, 120, 100, 50, 50, "eased jump");
}

TEST(FaceSmoothing, AConfirmedFaceReportsASquare) {
  Followed f({100, 100, 50, 40});
  f.d.effort.searchFlags = 0x10;
  f.frame({100, 100, 50, 40});
  expectBox(f.face.reportedRect, 100, 100, 40, 40, "square");
  // A face followed by its profiles keeps its shape.
  Followed missed({100, 100, 50, 40});
  missed.frame({100, 100, 50, 40}, 1);
  EXPECT_EQ(missed.face.reportedRect.width, 50);
}

TEST(FaceSmoothing, MotionPredictsTheNextBoxAndFlagsFastFaces) {
  Followed f({100, 100, 50, 50}, 2);
  // 10 pixels per frame of a 50-pixel face: motion 204 / 1024, a fast face without a steady history.
  EXPECT_EQ(f.frame({110, 100, 50, 50}), 1);
  EXPECT_EQ(f.face.predictedMotion[0], 10);
  EXPECT_EQ(f.face.motionX, 204);
  expectBox(f.face.predictedRect, 120, 100, 50, 50, "predicted");
  // The next motion is averaged with the last one.
  f.frame({114, 100, 50, 50});
  EXPECT_EQ(f.face.predictedMotion[0], 7);
  // Young faces and faces missed twice predict nothing.
  Followed young({100, 100, 50, 50}, 0);
  EXPECT_EQ(young.frame({110, 100, 50, 50}), 0);
  expectBox(young.face.predictedRect, 0, 0, 0, 0, "young");
  // A slow face (under 5 %) predicts nothing.
  Followed slow({100, 100, 50, 50}, 3);
  EXPECT_EQ(slow.frame({102, 100, 50, 50}), 0);
  expectBox(slow.face.predictedRect, 0, 0, 0, 0, "slow");
}

TEST(FaceSmoothing, TheReportedBoxStaysInThePicture) {
  Followed f({300, 220, 40, 40});
  f.frame({300, 220, 40, 40}, 1);
  expectBox(f.face.reportedRect, 300, 220, 19, 19, "clipped at the edges");
}

} // namespace
