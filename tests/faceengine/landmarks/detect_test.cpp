#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "faceengine/kit/facetestallocator.h"
#include "faceengine/landmarks/landmarkdetect.h"
#include "faceengine/landmarks/landmarklocator.h"
#include "tests/faceengine/landmarks/landmarktestkit.h"

namespace {

struct Point {
  double x, y;
};

// Coordinates are interleaved, so point 12 is at indices 24 and 25. Both ends of the range count,
// and equal ends give that single point.
Point meanOf(const std::int32_t *points, int first, int last) {
  Point m{0, 0};
  for (int i = first; i <= last; ++i) {
    m.x += points[2 * i];
    m.y += points[2 * i + 1];
  }
  return {m.x / (last - first + 1), m.y / (last - first + 1)};
}

double distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// A face crop with the package's own fit of it: eye centres, mouth centre, nose tip, chin and its
// detector box.
struct RealFace {
  const char *file;
  Point eye1, eye2, mouth, nose, chin;
  // Left, top, width and height, in pixels of the crop.
  double box[4];
};

const RealFace kFaces[] = {
    {"sample3-face.jpg", {81.9, 88.6}, {123.1, 85.9}, {104.5, 134.6}, {108.0, 116.0}, {103.6, 161.2},
     {62.2, 37.3, 75.7, 124.8}},
    {"sample6-face.jpg", {79.1, 92.3}, {122.4, 92.0}, {99.2, 140.2}, {101.1, 124.0}, {98.6, 157.1},
     {57.8, 37.3, 84.1, 125.0}},
};

struct DetectFixture : ::testing::Test {
  DetectFixture() { FaceTestAllocator_Init(&allocator, 0); }
  ~DetectFixture() override {
    // Has to come before the block count. Tests that destroy their locators themselves set the
    // pointer to nullptr, so this call also runs on nullptr.
    LandmarkLocator_Destroy(locator);
    EXPECT_EQ(allocator.liveBlocks.load(), 0);
  }
  // Overwrites the locator pointer without freeing the old one, so a test that needs several must
  // destroy each before the next create.
  void create(std::int32_t flags = 0, std::int32_t levels = 0) {
    const LandmarkLocatorParams params = {12, flags, levels};
    ASSERT_EQ(LandmarkLocator_Create(FaceTestAllocator_Base(&allocator), &params, &locator), FaceStatus_Ok);
  }
  // The count of 62 is expected with a failing status too: a lost face still reports its full set
  // of points.
  const std::int32_t *points(std::int32_t i, FaceEngineStatus expect = FaceStatus_Ok) {
    const std::int32_t *p = nullptr;
    std::int32_t n = 0;
    EXPECT_EQ(LandmarkLocator_GetLandmarks(locator, i, &p, &n), expect);
    EXPECT_EQ(n, 62);
    return p;
  }
  FaceTestAllocator allocator;
  LandmarkLocator *locator = nullptr;
};

// The checks the face analysis makes before it trusts a face's points.
bool eyeOrder(const std::int32_t *p, const int (&l)[6]) {
  // The six numbers go once around an eye. From l[0] to l[3] x falls, and through l[4] to l[5] it
  // rises again. As y grows downwards, l[1] and l[2] must lie above l[4] and l[5].
  auto x = [p](int i) { return p[2 * i]; };
  auto y = [p](int i) { return p[2 * i + 1]; };
  return x(l[0]) > x(l[1]) && x(l[1]) > x(l[2]) && x(l[2]) > x(l[3]) && x(l[3]) < x(l[4]) && x(l[4]) < x(l[5]) &&
         y(l[2]) < y(l[4]) && y(l[2]) < y(l[5]) && y(l[1]) < y(l[4]) && y(l[1]) < y(l[5]);
}

void expectOnTheFace(const std::int32_t *p, const RealFace &f, const std::string &what) {
  const double eyes = distance(f.eye1, f.eye2);
  // Tied to the size of the face: the eyes of the first sample are about 41.3 pixels apart, which
  // allows 5 pixels, and twice that for the chin.
  const double tolerance = 0.12 * eyes;
  EXPECT_LT(distance(meanOf(p, 12, 17), f.eye1), tolerance) << what;
  EXPECT_LT(distance(meanOf(p, 18, 23), f.eye2), tolerance) << what;
  EXPECT_LT(distance(meanOf(p, 32, 43), f.mouth), tolerance) << what;
  EXPECT_LT(distance(meanOf(p, 26, 26), f.nose), tolerance) << what;
  EXPECT_LT(distance(meanOf(p, 54, 54), f.chin), 2 * tolerance) << what;
  EXPECT_TRUE(eyeOrder(p, {12, 17, 16, 15, 14, 13})) << what;
  EXPECT_TRUE(eyeOrder(p, {21, 20, 19, 18, 23, 22})) << what;
  // The largest y is the lowest eye point, and each mouth point has to lie below it.
  std::int32_t lowestEye = 0;
  for (int i = 12; i <= 23; ++i)
    lowestEye = std::max(lowestEye, p[2 * i + 1]);
  for (int i = 32; i <= 43; ++i)
    EXPECT_GT(p[2 * i + 1], lowestEye) << what << " mouth point " << i;
  std::printf("%s: eye1 %.1f eye2 %.1f mouth %.1f nose %.1f chin %.1f (px off the package's fit)\n", what.c_str(),
              distance(meanOf(p, 12, 17), f.eye1), distance(meanOf(p, 18, 23), f.eye2),
              distance(meanOf(p, 32, 43), f.mouth), distance(meanOf(p, 26, 26), f.nose),
              distance(meanOf(p, 54, 54), f.chin));
}

TEST_F(DetectFixture, RealFacesGetTheirPointsWithAndWithoutEyes) {
  if (!LandmarkNetworkBuiltIn())
    GTEST_SKIP() << "no landmark network built in";
  for (const RealFace &f : kFaces) {
    GrayPicture picture = GrayPicture::fromJpeg(std::string(VTL_TEST_DATA_DIR) + "/" + f.file);
    ASSERT_EQ(picture.image.width, 200u) << f.file;
    create();
    const auto r = [](double v) { return static_cast<std::int32_t>(std::lround(v)); };
    // The face record is a temporary that ends with this statement, so the locator must have taken
    // what it needs when the call returns.
    ASSERT_EQ(LandmarkLocator_SetFace(locator, &(const LandmarkLocatorFace &)landmarkFace(
                                                   1, r(f.box[0]), r(f.box[1]), r(f.box[2]), r(f.box[3]),
                                                   r(f.eye1.x), r(f.eye1.y), r(f.eye2.x), r(f.eye2.y))),
              FaceStatus_Ok);
    // The same face without eye positions, so the network has to be framed from the box alone.
    const LandmarkLocatorFace noEyes = landmarkFace(2, r(f.box[0]), r(f.box[1]), r(f.box[2]), r(f.box[3]));
    ASSERT_EQ(LandmarkLocator_SetFace(locator, &noEyes), FaceStatus_Ok);
    ASSERT_EQ(LandmarkLocator_Detect(locator, &picture.image), FaceStatus_Ok);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(LandmarkLocator_ResultAt(locator, i)->status, LandmarkResult_Fitted);
      expectOnTheFace(points(i), f, std::string(f.file) + (i == 0 ? " with eyes" : " from its box"));
      // The crop around the fit is the square the package's detector gave the network.
      LandmarkCrop crop;
      const std::int32_t *fit = LandmarkLocator_ResultAt(locator, i)->work->points;
      LandmarkLocator_CropAroundPoints(fit, LandmarkLocator_EyeLineAngle(fit), &crop);
      // The crop is in Q10, and dividing by 1024 gives pixels. The side is compared with the
      // longer box edge: for the first sample that is 124.8, with about 10 pixels of slack.
      EXPECT_NEAR(crop.side / 1024.0, std::max(f.box[2], f.box[3]), 0.08 * std::max(f.box[2], f.box[3])) << f.file;
      EXPECT_NEAR(crop.centreX / 1024.0, f.box[0] + f.box[2] / 2, 0.08 * f.box[3]) << f.file;
    }
    // The face without eyes had its eyes and mouth measured from the fit.
    const LandmarkLocatorFace *measured = LandmarkLocator_GetResult(locator, 1);
    EXPECT_LT(distance({double(measured->eye1X), double(measured->eye1Y)}, f.eye1), 0.12 * distance(f.eye1, f.eye2));
    EXPECT_LT(distance({double(measured->eye2X), double(measured->eye2Y)}, f.eye2), 0.12 * distance(f.eye1, f.eye2));
    EXPECT_LT(distance({double(measured->mouthX), double(measured->mouthY)}, f.mouth), 0.12 * distance(f.eye1, f.eye2));
    // The next picture creates its own locator, so this one has to go first.
    LandmarkLocator_Destroy(locator);
    locator = nullptr;
  }
}


// Takes the face by reference, so that a test can pass the result of landmarkFace directly.
FaceEngineStatus setFace(LandmarkLocator *locator, const LandmarkLocatorFace &f) {
  return LandmarkLocator_SetFace(locator, &f);
}

// 124 values are the x and y of 62 points.
bool allZero(const std::int32_t *p) {
  for (int i = 0; i < 124; ++i)
    if (p[i] != 0)
      return false;
  return true;
}

TEST_F(DetectFixture, NullsFormatsAndAnEmptyListAreAnsweredAtOnce) {
  StandInNetwork network;
  create();
  GrayPicture picture(300, 300);
  EXPECT_EQ(LandmarkLocator_Detect(nullptr, &picture.image), FaceStatus_BadArgument);
  EXPECT_EQ(LandmarkLocator_Detect(locator, nullptr), FaceStatus_BadArgument);
  // With no face set, a valid image is a success and not an error.
  EXPECT_EQ(LandmarkLocator_Detect(locator, &picture.image), FaceStatus_Ok);
  EXPECT_EQ(locator->resultsPending, 0) << "nothing to detect sets nothing pending";
  ASSERT_EQ(setFace(locator, landmarkFace(1, 100, 80, 100, 130)), FaceStatus_Ok);
  EXPECT_EQ(locator->history->count, 0);
  // The formats are refused before any work: the face set above stays waiting, the network does
  // not run and nothing becomes pending.
  for (BeautyPixelFormat format : {BeautyFormat_Rgb24, BeautyFormat_Packed3, BeautyFormat_YCbYCr,
                                   BeautyFormat_SemiPlanar422, BeautyFormat_None}) {
    GrayPicture tiny(1, 1);
    tiny.image.format = format;
    EXPECT_EQ(LandmarkLocator_Detect(locator, &tiny.image), FaceStatus_UnsupportedFormat) << format;
  }
  EXPECT_EQ(network.runs.load(), 0);
  EXPECT_EQ(locator->resultsPending, 0);
  // Just the format field changes here. The test supplies no colour planes for these formats, yet
  // detection has to succeed with each.
  for (BeautyPixelFormat format : {BeautyFormat_Planar420, BeautyFormat_Planar422, BeautyFormat_SemiPlanar420,
                                   BeautyFormat_SemiPlanar420Swapped, BeautyFormat_Planar444, BeautyFormat_Gray}) {
    picture.image.format = format;
    EXPECT_EQ(LandmarkLocator_Detect(locator, &picture.image), FaceStatus_Ok) << format;
  }
  EXPECT_EQ(locator->resultsPending, 1);
}

TEST_F(DetectFixture, AFitThatFramesItsOwnCropTakesAPlainAndAMirroredPassAndEyesAndMouthAreMeasured) {
  GrayPicture picture(300, 300);
  // Covers faces with and without eyes, each with levels 0 and 1. One level means a single pass,
  // while 0 adds the mirrored one.
  for (bool eyes : {true, false})
    for (std::int32_t levels : {0, 1}) {
      StandInNetwork network;
      create(0, levels);
      const LandmarkLocatorFace f = eyes ? landmarkFace(1, 100, 80, 100, 130, 130, 140, 170, 140)
                                         : landmarkFace(1, 100, 80, 100, 130);
      ASSERT_EQ(setFace(locator, f), FaceStatus_Ok);
      EXPECT_EQ(LandmarkLocator_Detect(locator, &picture.image), FaceStatus_Ok);
      EXPECT_EQ(network.runs.load(), levels == 1 ? 1 : 2) << eyes << " " << levels;
      EXPECT_EQ(LandmarkLocator_ResultAt(locator, 0)->status, LandmarkResult_Fitted);
      // landmarkFace is given no mouth here, so a mouth other than zero must come from the fit. A
      // face that brought its own eyes keeps its mouth at zero.
      const LandmarkLocatorFace *stored = LandmarkLocator_GetResult(locator, 0);
      // The fit measured the eyes and mouth of a face that came without them.
      EXPECT_EQ(stored->mouthY != 0, !eyes);
      EXPECT_LT(stored->eye1X, stored->eye2X);
      if (!eyes) {
        EXPECT_LT(stored->eye1Y, stored->mouthY);
      }
      LandmarkLocator_Destroy(locator);
      locator = nullptr;
    }
}

// A network that leans to one side and asks for another crop each time. A first fit well off its crop
// gets one more plain pass, kept only when it agrees better with its own crop; the mirrored pass leans
// the other way, so a steady lean is halved (the mirrored crop sits on the leaning fit); one level makes
// one pass.
TEST_F(DetectFixture, AnOffFitIsReframedOnceAndTheMirroredPassHalvesALean) {
  struct Case {
    // With a steady lean, the plain fit has moved by 1. The mirrored pass starts from a crop that
    // has already moved by 1 and leans back to 0, so the mean is 0.5. When the lean fades to a
    // tenth, the second plain pass agrees better with its crop and is kept, so the move stays near
    // 1.1.
    std::int32_t shiftPermille, decayPercent, runs;
    // The final fit's move against the unshifted network's, as a share of the one-pass fit's move.
    double share;
  } cases[] = {{60, 100, 2, 0.5}, {250, 100, 3, 0.5}, {250, 10, 3, 1.09}};
  GrayPicture picture(300, 300);
  const LandmarkLocatorFace face = landmarkFace(1, 100, 80, 100, 130, 130, 140, 170, 140);
  // Eye x of the fit with levels 0 and 1 for the given lean.
  const auto fitX = [&](std::int32_t shift, std::int32_t decay, std::int32_t levels, std::int32_t *runs) {
    StandInNetwork network;
    network.shiftPermille = shift;
    network.decayPercent = decay;
    create(0, levels);
    EXPECT_EQ(setFace(locator, face), FaceStatus_Ok);
    EXPECT_EQ(LandmarkLocator_Detect(locator, &picture.image), FaceStatus_Ok);
    *runs = network.runs.load();
    // The mean x of both eyes follows a sideways lean and evens out errors of single points.
    const double x = meanOf(points(0), 12, 23).x;
    LandmarkLocator_Destroy(locator);
    locator = nullptr;
    return x;
  };
  std::int32_t runs = 0;
  // The fits without lean are the zero points. Each is taken with the same levels as the fit it is
  // subtracted from, so a constant difference between one pass and several does not count as a
  // move.
  const double straight = fitX(0, 100, 0, &runs), straightOnePass = fitX(0, 100, 1, &runs);
  for (const Case &c : cases) {
    const double onePass = fitX(c.shiftPermille, c.decayPercent, 1, &runs);
    EXPECT_EQ(runs, 1);
    const double x = fitX(c.shiftPermille, c.decayPercent, 0, &runs);
    EXPECT_EQ(runs, c.runs) << c.shiftPermille << " " << c.decayPercent;
    // For a steady lean that moves the one-pass fit by 20 pixels, the full detection has to end
    // within 1.5 pixels of 10.
    EXPECT_NEAR(x - straight, c.share * (onePass - straightOnePass), 1.5) << c.shiftPermille << " " << c.decayPercent;
  }
}

// The network counts its answers from the centre of the crop's first pixel: read from the pixel's edge,
// every fit sat half a crop pixel up and left, which shows as a plain and a mirrored pass of one crop
// disagreeing by a pixel across.
TEST_F(DetectFixture, APlainAndAMirroredPassOfOneCropAgreeAcross) {
  if (!LandmarkNetworkBuiltIn())
    GTEST_SKIP() << "no landmark network built in";
  double sum = 0;
  int crops = 0;
  for (const RealFace &f : kFaces) {
    GrayPicture picture = GrayPicture::fromJpeg(std::string(VTL_TEST_DATA_DIR) + "/" + f.file);
    ASSERT_EQ(picture.image.width, 200u) << f.file;
    create();
    const auto r = [](double v) { return static_cast<std::int32_t>(std::lround(v)); };
    ASSERT_EQ(setFace(locator, landmarkFace(1, r(f.box[0]), r(f.box[1]), r(f.box[2]), r(f.box[3]))), FaceStatus_Ok);
    ASSERT_EQ(LandmarkLocator_Detect(locator, &picture.image), FaceStatus_Ok);
    LandmarkResult *result = LandmarkLocator_ResultAt(locator, 0);
    // Worked out once before the loop, because each FitNetwork call below writes new points into
    // the same result.
    LandmarkCrop fitted;
    LandmarkLocator_CropAroundPoints(result->work->points, LandmarkLocator_EyeLineAngle(result->work->points), &fitted);
    // The crop around the fit, moved across and down and grown by a twentieth of its side.
    for (const auto &move : {std::array<int, 3>{0, 0, 0}, {1, 0, 0}, {-1, 1, 0}, {0, -1, 1}, {1, 1, -1}}) {
      // Starts from the fitted crop each time, so the moves do not add up. A side of 20480, which
      // is 20 pixels in Q10, gives steps of 1024, or one pixel.
      LandmarkCrop crop = fitted;
      crop.centreX += move[0] * fitted.side / 20;
      crop.centreY += move[1] * fitted.side / 20;
      crop.side += move[2] * fitted.side / 20;
      std::int32_t shape[124];
      // Mean positions in Q10, the same unit as crop.side, so dividing one by the other leaves a
      // share of the crop.
      double x[2] = {};
      for (int mirrored = 0; mirrored < 2; ++mirrored) {
        ASSERT_EQ(LandmarkLocator_FitNetwork(&picture.image, result, shape, crop, mirrored == 1), FaceStatus_Ok);
        // Averaging over the whole set makes the comparison independent of which point is which
        // after mirroring.
        x[mirrored] = meanOf(result->work->points, 0, 61).x;
      }
      // In crop pixels.
      sum += (x[0] - x[1]) * LandmarkCropSide / crop.side;
      ++crops;
    }
    LandmarkLocator_Destroy(locator);
    locator = nullptr;
  }
  std::printf("plain pass %.2f crop pixels right of the mirrored one\n", sum / crops);
  // The mean keeps its sign, so chance differences between crops cancel and a steady one remains.
  // Reading from the pixel's edge would shift the two passes half a pixel in opposite ways, a
  // difference of about 1, which is over this bound.
  EXPECT_LT(std::fabs(sum / crops), 0.7);
}

// A face photographed three times smaller is fitted where its full-size fit lies.
TEST_F(DetectFixture, ASmallFaceIsFittedLikeItsLargeCopy) {
  if (!LandmarkNetworkBuiltIn())
    GTEST_SKIP() << "no landmark network built in";
  const RealFace &f = kFaces[0];
  GrayPicture large = GrayPicture::fromJpeg(std::string(VTL_TEST_DATA_DIR) + "/" + f.file);
  ASSERT_EQ(large.image.width, 200u);
  const std::int32_t n = 3;
  GrayPicture small = large.shrunk(n);
  std::int32_t fits[2][124] = {};
  for (int s = 0; s < 2; ++s) {
    // The box is divided by the same factor as the picture: a height of 124.8 becomes 41.6 and is
    // rounded to 42.
    const std::int32_t k = s == 0 ? 1 : n;
    const auto r = [k](double v) { return static_cast<std::int32_t>(std::lround(v / k)); };
    create();
    ASSERT_EQ(setFace(locator, landmarkFace(1, r(f.box[0]), r(f.box[1]), r(f.box[2]), r(f.box[3]))), FaceStatus_Ok);
    ASSERT_EQ(LandmarkLocator_Detect(locator, s == 0 ? &large.image : &small.image), FaceStatus_Ok);
    ASSERT_EQ(LandmarkLocator_ResultAt(locator, 0)->status, LandmarkResult_Fitted) << k;
    // The locator's own Q10 points, for sub-pixel places on the small face.
    const std::int32_t *q = LandmarkLocator_ResultAt(locator, 0)->work->points;
    // Goes from Q10 on the small picture back to pixels of the large one: 10240 is 10 pixels there
    // and 30 here.
    for (int i = 0; i < 124; ++i)
      fits[s][i] = static_cast<std::int32_t>(std::lround(q[i] * k / 1024.0));
    LandmarkLocator_Destroy(locator);
    locator = nullptr;
  }
  const double eyes = distance(f.eye1, f.eye2);
  // Compares the two eyes, the mouth and the nose tip. Each may be off by a tenth of the eye
  // distance, about 4 pixels on the large picture.
  for (const auto &part : {std::pair<int, int>{12, 17}, {18, 23}, {32, 43}, {26, 26}}) {
    const double off = distance(meanOf(fits[0], part.first, part.second), meanOf(fits[1], part.first, part.second));
    EXPECT_LT(off, 0.1 * eyes) << part.first;
    std::printf("points %d..%d: %.1f px off the large face's fit\n", part.first, part.second, off);
  }
}

TEST_F(DetectFixture, FacesOutsideTheImageOrTooSmallAreLost) {
  StandInNetwork network;
  create();
  GrayPicture picture(300, 300);
  // The image is 300 pixels wide. The first box runs from 260 to 360, so 60 of its 100 columns lie
  // outside, and the second face has an eye at x = 330. The last face is good and stands at the
  // end to show that lost ones do not stop the detection.
  const LandmarkLocatorFace faces[] = {
      landmarkFace(1, 260, 100, 100, 130),                 // mostly beyond the right edge
      landmarkFace(2, 100, 100, 100, 100, 290, 140, 330, 140), // eyes at the edge
      landmarkFace(3, 100, 100, 20, 20),                   // too small to crop
      landmarkFace(4, 100, 80, 100, 130, 130, 140, 170, 140),
  };
  for (const LandmarkLocatorFace &f : faces)
    ASSERT_EQ(setFace(locator, f), FaceStatus_Ok);
  EXPECT_EQ(LandmarkLocator_Detect(locator, &picture.image), FaceStatus_Ok) << "a lost face is no error";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(LandmarkLocator_ResultAt(locator, i)->status, LandmarkResult_Lost) << i;
    // Called for its checks alone: the status must be Lost and the count still 62.
    points(i, LandmarkStatus_Lost);
    EXPECT_EQ(LandmarkLocator_GetResultAttributes(locator, i, nullptr, nullptr, nullptr), LandmarkStatus_Lost);
  }
  EXPECT_EQ(LandmarkLocator_ResultAt(locator, 3)->status, LandmarkResult_Fitted);
}

TEST_F(DetectFixture, OutOfMemoryStopsAndLeavesNoStalePoints) {
  StandInNetwork network;
  create();
  GrayPicture picture(300, 300);
  const LandmarkLocatorFace faces[] = {landmarkFace(1, 100, 80, 100, 130, 130, 140, 170, 140),
                                       landmarkFace(2, 20, 20, 100, 130, 50, 80, 90, 80)};
  for (const LandmarkLocatorFace &f : faces)
    ASSERT_EQ(setFace(locator, f), FaceStatus_Ok);
  ASSERT_EQ(LandmarkLocator_Detect(locator, &picture.image), FaceStatus_Ok);
  // Without an earlier fit in the second record, the check for stale points below would prove
  // nothing.
  ASSERT_FALSE(allZero(points(1)));
  // The second cycle takes both records back with their old fits. A face with eyes that the network
  // frames at once takes one shape buffer and one network pass.
  for (std::uint32_t failure : {1u, 3u}) {
    for (const LandmarkLocatorFace &f : faces)
      ASSERT_EQ(setFace(locator, f), FaceStatus_Ok);
    // Allocations are counted over the allocator's whole life, so the failure is set relative to
    // the number made so far.
    allocator.failAt = allocator.allocations.load() + failure;
    EXPECT_EQ(LandmarkLocator_Detect(locator, &picture.image), FaceStatus_OutOfMemory) << failure;
    // Zero turns the failure off again, so the next round can set its faces.
    allocator.failAt = 0;
    EXPECT_EQ(allZero(points(0)), failure == 1) << failure;
    EXPECT_TRUE(allZero(points(1))) << "an unfitted face hands out no earlier face's points";
    EXPECT_EQ(LandmarkLocator_ResultAt(locator, 1)->status, LandmarkResult_NotFitted);
  }
}

TEST_F(DetectFixture, PinnedEyesSitOnTheGivenEyesAndTheBrowsFollow) {
  GrayPicture picture(300, 300);
  // The given eyes are slightly uneven, with y at 141 and 139, so mixing up the two would show in
  // the pinned means.
  const LandmarkLocatorFace face = landmarkFace(1, 100, 80, 100, 130, 131, 141, 172, 139);
  std::int32_t free[124], pinned[124];
  // Flag 0 leaves the eyes where the network puts them, and flag 1 pins them to the given
  // positions. The rest of the setup is the same, so the flag is the only difference between the
  // two fits.
  for (std::int32_t flags : {0, 1}) {
    StandInNetwork network;
    create(flags);
    ASSERT_EQ(setFace(locator, face), FaceStatus_Ok);
    ASSERT_EQ(LandmarkLocator_Detect(locator, &picture.image), FaceStatus_Ok);
    // Copied out because the points are read from the locator, which is destroyed next.
    std::memcpy(flags ? pinned : free, points(0), sizeof free);
    LandmarkLocator_Destroy(locator);
    locator = nullptr;
  }
  EXPECT_NEAR(meanOf(pinned, 12, 17).x, 131, 1);
  EXPECT_NEAR(meanOf(pinned, 12, 17).y, 141, 1);
  EXPECT_NEAR(meanOf(pinned, 18, 23).x, 172, 1);
  EXPECT_NEAR(meanOf(pinned, 18, 23).y, 139, 1);
  // Each brow keeps its place over its eye.
  for (int i = 0; i < 6; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      // The place of a brow point relative to the mean of its eye, in x for axis 0 and in y for
      // axis 1. Points 0 to 5 belong to the eye at 12 to 17, and points 6 to 11 to the eye at 18
      // to 23.
      const auto offset = [axis](const std::int32_t *p, int brow, int eye) {
        return p[2 * brow + axis] - (axis ? meanOf(p, eye, eye + 5).y : meanOf(p, eye, eye + 5).x);
      };
      // Pinning has to move brow and eye together, so the offset stays the same apart from two
      // pixels for rounding.
      EXPECT_NEAR(offset(pinned, i, 12), offset(free, i, 12), 2) << i;
      EXPECT_NEAR(offset(pinned, 6 + i, 18), offset(free, 6 + i, 18), 2) << i;
    }
  }
}

TEST_F(DetectFixture, TheFirstAttributeIsTheRollOfTheEyeLine) {
  StandInNetwork network;
  create();
  GrayPicture picture(300, 300);
  // Both eyes have x = 150. The first face has its second eye 50 pixels below the first, and as y
  // grows downwards that is a roll of 90 degrees. The other face has them swapped and gets -90.
  ASSERT_EQ(setFace(locator, landmarkFace(1, 100, 100, 100, 100, 150, 100, 150, 150)), FaceStatus_Ok);
  ASSERT_EQ(setFace(locator, landmarkFace(2, 100, 100, 100, 100, 150, 150, 150, 100)), FaceStatus_Ok);
  ASSERT_EQ(LandmarkLocator_Detect(locator, &picture.image), FaceStatus_Ok);
  const std::int32_t expected[2] = {90, -90};
  for (int i = 0; i < 2; ++i) {
    // The start values differ from the expected ones, so an output that is not written fails the
    // test.
    std::int32_t a1 = 0, a2 = 1, a3 = 1;
    EXPECT_EQ(LandmarkLocator_GetResultAttributes(locator, i, &a1, &a2, &a3), FaceStatus_Ok);
    EXPECT_EQ(a1, expected[i]);
    EXPECT_EQ(a2, 0) << "the shape measures are not made";
    EXPECT_EQ(a3, 0);
    // The turned face's first eye still lies at the given first eye.
    const std::int32_t *p = points(i);
    // The eyes are 50 pixels apart, so a slack of 8 still tells a fit with exchanged eyes from a
    // right one.
    EXPECT_NEAR(meanOf(p, 12, 17).y, i == 0 ? 100 : 150, 8) << i;
  }
}

// Together with noScratch this acts as a network that needs no scratch memory and fails each run.
bool noRun(const float *, float *, void *) {
  return false;
}
std::size_t noScratch() {
  return 0;
}

TEST_F(DetectFixture, WithoutANetworkTheDetectionIsUnsupported) {
  const LandmarkNetworkBinding none = {&noScratch, &noRun};
  LandmarkLocator_InstallNetwork(&none);
  create();
  GrayPicture picture(300, 300);
  ASSERT_EQ(setFace(locator, landmarkFace(1, 100, 80, 100, 130, 130, 140, 170, 140)), FaceStatus_Ok);
  EXPECT_EQ(LandmarkLocator_Detect(locator, &picture.image), FaceStatus_Unsupported);
  // Takes the failing network out again, so that it does not stay in place for later tests.
  LandmarkLocator_InstallNetwork(nullptr);
  // The face counts as not fitted instead of lost: the failure lies with the network and not with
  // the face.
  EXPECT_EQ(LandmarkLocator_ResultAt(locator, 0)->status, LandmarkResult_NotFitted);
}

} // namespace
