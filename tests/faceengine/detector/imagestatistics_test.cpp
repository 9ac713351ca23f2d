/*
 * Feeds small synthetic pictures to FaceDetector_Detect and reads back the statistics, tolerance
 * and skin map it leaves in the detector. The skin and scan region tests then call the helper
 * functions on that same state, so Detect has to come first even where its result is ignored. Some
 * of them overwrite single fields afterwards to steer one decision. The integral builder and the
 * lighting curves are also tested alone, against plain sums and fixed values.
 */
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/integralimages.h"
#include "faceengine/detector/lightingcurves.h"
#include "faceengine/detector/skinmap.h"
#include "tests/faceengine/detector/detectortestkit.h"

namespace {

// Equal colour channels leave no chroma spread, so the skin guidance asked for by option 0x2 ends
// up switched off.
TEST(ImageColour, GreyPictureTurnsSkinGuidanceOff) {
  TestDetector det(0x2);
  GreyPicture grey(64, 48, 128);
  const FaceDetectorImage in = grey.input();
  EXPECT_EQ(FaceDetector_Detect(det.d, &in, nullptr, nullptr), -5);
  const FaceDetectorSkinStats &s = det.d->imageStats;
  EXPECT_EQ(s.skinMode, 0);
  EXPECT_EQ(s.skinEnabled, 0);
  EXPECT_EQ(s.colourfulness, 0);
  EXPECT_EQ(s.lightingMode, 0);
  // For a flat picture the reported level is one below its luma, so 128 gives 127. Black stays at
  // 0, as a later test shows.
  EXPECT_EQ(s.lumaMedian, 127);
  EXPECT_EQ(s.cbHigh - s.cbLow, 0);
  EXPECT_EQ(det.d->skinStrictness, 0);
}

TEST(ImageColour, VeryDarkAndDarkPicturesGetTheirClassAndTolerance) {
  struct Case {
    std::uint8_t luma;
    std::int32_t lightingMode;
    std::int32_t tolerance;
  } cases[] = {{15, 1, 70}, {30, 2, 70}, {100, 0, 0}};
  for (const Case &c : cases) {
    // A new detector for each case, so that a tolerance raised by one picture cannot carry over to
    // the next.
    TestDetector det(0x2);
    GreyPicture dark(64, 48, c.luma);
    const FaceDetectorImage in = dark.input();
    EXPECT_EQ(FaceDetector_Detect(det.d, &in, nullptr, nullptr), -5);
    EXPECT_EQ(det.d->imageStats.lightingMode, c.lightingMode) << int(c.luma);
    EXPECT_EQ(det.d->tolerance, c.tolerance) << int(c.luma);
    EXPECT_EQ(det.d->imageStats.skinMode, 0);
    EXPECT_EQ(det.d->imageStats.skinEnabled, 0);
  }
}

// Half the picture is skin coloured, which is enough to keep guidance on. The active threshold is
// then the first of the two, and the second is twice as large.
TEST(ImageColour, SkinTonedPictureKeepsGuidanceWithItsThresholds) {
  TestDetector det(0x2);
  // Left half skin (Y 184, Cb 103, Cr 157), right half light grey of luma 201.
  RgbPicture picture(320, 240, 201, 201, 201);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 160; ++x)
      picture.set(x, y, 224, 172, 140);
  const FaceDetectorImage in = picture.input();
  EXPECT_EQ(FaceDetector_Detect(det.d, &in, nullptr, nullptr), -5);
  const FaceDetectorSkinStats &s = det.d->imageStats;
  EXPECT_EQ(s.lumaHigh, 200);
  EXPECT_EQ(s.lumaMedian, 183);
  EXPECT_EQ(s.threshold1, 45875);
  EXPECT_EQ(s.threshold2, 91750);
  EXPECT_EQ(s.skinEnabled, 1);
  EXPECT_EQ(s.skinMode, 1);
  EXPECT_EQ(s.activeThreshold, 45875);
  EXPECT_EQ(s.contrastShift, 14);
  EXPECT_EQ(s.colourfulness, 27);
  EXPECT_EQ(det.d->skinStrictness, 17);
  EXPECT_EQ(det.d->tolerance, 0);
  // The skin half of the map is skin, the grey half is not.
  EXPECT_GE(det.d->skinMap.data[10 * det.d->skinMap.width + 10], 1);
  // The map has one entry for 2 x 2 pixels: column 10 is picture column 20, in the skin half, and
  // column 150 is picture column 300, in the grey half.
  EXPECT_EQ(det.d->skinMap.data[10 * det.d->skinMap.width + 150], 0);
}

// The darker the brightest part of the picture, the larger the shift: lumas 61, 41 and 25 give 16,
// 18 and 19, while the skin picture with its high level of 200 gives 14.
TEST(ImageColour, ContrastShiftAndThresholdsFollowTheHighPercentile) {
  struct Case {
    std::uint8_t luma;
    std::int32_t shift;
    std::int32_t threshold;
  } cases[] = {{61, 16, 32768}, {41, 18, 32768}, {25, 19, 32768}};
  for (const Case &c : cases) {
    TestDetector det(0);
    GreyPicture picture(32, 32, c.luma);
    const FaceDetectorImage in = picture.input();
    FaceDetector_Detect(det.d, &in, nullptr, nullptr);
    EXPECT_EQ(det.d->imageStats.contrastShift, c.shift) << int(c.luma);
    EXPECT_EQ(det.d->imageStats.threshold1, c.threshold) << int(c.luma);
  }
  TestDetector det(0);
  GreyPicture black(15, 15, 0);
  const FaceDetectorImage in = black.input();
  FaceDetector_Detect(det.d, &in, nullptr, nullptr);
  EXPECT_EQ(det.d->imageStats.lumaMedian, 0);
  // Shares are counted in 1/1024, so 1024 means that the whole picture is dark.
  EXPECT_EQ(det.d->imageStats.darkFraction, 1024);
}

// Luma 240 and 241 sit on either side of the limit: neutral grey gets level 0 up to 240 and level
// 2 from 241.
TEST(SkinMap, GreyIsBelowTheSkinLineAndVeryBrightIsStrongSkin) {
  TestDetector det(0);
  GreyPicture grey(8, 4, 240);
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x)
      grey.at(x, y) = 241;
  const FaceDetectorImage in = grey.input();
  FaceDetector_Detect(det.d, &in, nullptr, nullptr);
  // Set by hand after Detect, because the map is built for this region. Its 8 x 4 pixels give a
  // map of 4 x 2.
  det.d->skinRegion = DetectorRegion{0, 0, 8, 4};
  FaceDetector_BuildSkinMap(det.d);
  const std::uint8_t expected[2][4] = {{0, 0, 2, 2}, {0, 0, 2, 2}};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(det.d->skinMap.data[j * 4 + i], expected[j][i]);
}

// A square keeps the centre of its rectangle and shrinks when it would cross the border. The one
// at x -6 has its centre at (4, 50), so only 4 pixels remain to the left and the result is 8 wide
// from (0, 46). For 22 x 20 the side is the mean, 21, and the centre 51 gives x = 51 - 10 = 41.
TEST(SkinMap, SquareAroundRectStaysInsideTheImage) {
  struct Case {
    DetectorRegion rect;
    DetectorRegion square;
  } cases[] = {
      {{40, 40, 20, 20}, {40, 40, 20, 20}}, {{0, 40, 20, 20}, {0, 40, 20, 20}},
      {{-6, 40, 20, 20}, {0, 46, 8, 8}},    {{90, 90, 20, 20}, {97, 97, 2, 2}},
      {{40, 40, 22, 20}, {41, 40, 21, 21}},
  };
  for (const Case &c : cases) {
    DetectorRegion out{};
    FaceDetector_SquareAroundRect(100, 100, &c.rect, &out);
    EXPECT_EQ(out.x, c.square.x) << c.rect.x;
    EXPECT_EQ(out.y, c.square.y) << c.rect.x;
    EXPECT_EQ(out.width, c.square.width) << c.rect.x;
    EXPECT_EQ(out.height, c.square.height) << c.rect.x;
  }
}

TEST(SkinMap, SkinCountNeedsTheFacesLevelAndShare) {
  TestDetector det(0x2);
  RgbPicture picture(320, 240, 201, 201, 201);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 160; ++x)
      picture.set(x, y, 224, 172, 140);
  const FaceDetectorImage in = picture.input();
  FaceDetector_Detect(det.d, &in, nullptr, nullptr);
  FaceNode node{};
  // All earlier skin of this face was level 1, so either skin level may count for it.
  node.skinLevelCounts[1] = 100;
  node.lumaLow = 0;
  node.lumaHigh = 255;
  node.lumaMean = 180;
  // Half skin, half grey: a 50 % share passes, a 60 % share does not.
  EXPECT_EQ(FaceDetector_CountSkinPixels(det.d, &node, 140, 20, 40, 40, 512), 1);
  EXPECT_EQ(FaceDetector_CountSkinPixels(det.d, &node, 140, 20, 40, 40, 615), 0);
  // An empty window passes even when the full share is required.
  EXPECT_EQ(FaceDetector_CountSkinPixels(det.d, &node, 140, 20, 0, 40, 1024), 1);
  // A face that was more than 85 % strong skin counts only strong skin: the skin tone here is level 2.
  node.skinLevelCounts[1] = 10;
  // 90 of 100 pixels were strong skin, which is above the 85 % limit.
  node.skinLevelCounts[2] = 90;
  EXPECT_EQ(FaceDetector_CountSkinPixels(det.d, &node, 140, 20, 40, 40, 512), 1);
  // Without the map the luma bounds decide.
  det.d->imageStats.skinEnabled = 0;
  // A lower bound of 190 drops the skin half, whose luma is 184, and keeps the grey half at 201,
  // so the share is still 50 %.
  node.lumaLow = 190;
  EXPECT_EQ(FaceDetector_CountSkinPixels(det.d, &node, 140, 20, 40, 40, 512), 1);
  // Above both lumas, so no pixel counts and even the smallest share fails.
  node.lumaLow = 202;
  EXPECT_EQ(FaceDetector_CountSkinPixels(det.d, &node, 140, 20, 40, 40, 1), 0);
}

TEST(SkinMap, TrackedFaceChecksShapeSizeAndSkin) {
  TestDetector det(0);
  GreyPicture grey(200, 200, 120);
  const FaceDetectorImage in = grey.input();
  FaceDetector_Detect(det.d, &in, nullptr, nullptr);
  // The size limits are put in by hand so that the cases below can be read against 20 and 100.
  det.d->minFaceSize = 20;
  det.d->maxFaceSize = 100;
  FaceNode node{};
  // Wide bounds let every pixel count as the face's colour, so that only the geometry and the
  // missed frames can reject a case.
  node.lumaLow = 0;
  node.lumaHigh = 255;
  node.lumaMean = 120;
  struct Case {
    const char *name;
    DetectorRegion rect;
    std::int32_t startArea, missed, expected;
  } cases[] = {
      {"plausible", {50, 50, 40, 40}, 1600, 0, 1},      {"aspect 2.4", {50, 50, 24, 10}, 240, 0, 1},
      {"aspect 2.5", {50, 50, 25, 10}, 250, 0, 0},      {"too small", {50, 50, 9, 9}, 81, 0, 0},
      {"too large", {10, 10, 151, 151}, 22801, 0, 0},   {"grew fourfold", {50, 50, 40, 40}, 400, 0, 0},
      {"lost too long", {50, 50, 40, 40}, 1600, 21, 0},
  };
  for (const Case &c : cases) {
    node.trackRect = node.lastRawRect = c.rect;
    // Equals the area of the rectangle except in the growth case, where 1600 is four times the 400
    // at the start. Each rejected case therefore breaks just the rule in its name.
    node.startArea = c.startArea;
    node.missedFrames = c.missed;
    EXPECT_EQ(FaceDetector_CheckTrackedFace(det.d, &node), c.expected) << c.name;
  }
  // No skin of the face's colour: the skin count rejects it.
  node.trackRect = node.lastRawRect = DetectorRegion{50, 50, 40, 40};
  node.startArea = 1600;
  node.missedFrames = 0;
  // Lies above the grey of 120, so not one pixel matches the face.
  node.lumaLow = 200;
  EXPECT_EQ(FaceDetector_CheckTrackedFace(det.d, &node), 0);
}

// Rebuilds each entry by brute force. An entry includes its own pixel and counts from the corner
// of the region, with no zero border in front.
TEST(Integrals, MatchADirectSumForEveryShiftAndCurve) {
  std::mt19937 rng(17);
  const int stride = 23, w = 23, h = 19;
  std::vector<std::uint8_t> plane(std::size_t(stride) * h);
  for (auto &b : plane)
    b = std::uint8_t(rng());
  const std::uint8_t *curves[] = {nullptr, FaceDetector_LightingCurve(2), FaceDetector_LightingCurve(4)};
  for (const std::uint8_t *curve : curves) {
    for (int shift = 0; shift <= 11; ++shift) {
      const int rx = 3, ry = 2, rw = 17, rh = 15;
      // The fill value 7 reveals any write outside the region.
      std::vector<std::uint32_t> sums(std::size_t(w) * h, 7), squares(std::size_t(w) * h, 7);
      FaceDetector_BuildIntegralImages(stride, plane.data(), w, sums.data(), squares.data(), shift, curve, rx,
                                       ry, rw, rh);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const bool inside = x >= rx && x < rx + rw && y >= ry && y < ry + rh;
          if (!inside) {
            ASSERT_EQ(sums[y * w + x], 7u);
            continue;
          }
          std::uint32_t sum = 0, sq = 0;
          for (int yy = ry; yy <= y; ++yy) {
            std::uint32_t rowSquares = 0;
            for (int xx = rx; xx <= x; ++xx) {
              const std::uint32_t v = curve ? curve[plane[yy * stride + xx]] : plane[yy * stride + xx];
              sum += v;
              rowSquares += v * v;
            }
            // The shift is applied to each row's sum before the rows are added, not to the total.
            // With shift 3, two rows of 7 give 0 + 0, while 14 >> 3 would give 1.
            sq += rowSquares >> shift;
          }
          ASSERT_EQ(sums[y * w + x], sum) << x << "," << y;
          ASSERT_EQ(squares[y * w + x], sq) << x << "," << y << " shift " << shift;
        }
    }
  }
}

TEST(Integrals, CurvesAndShiftsHaveTheirFixedPoints) {
  // Mode 0 means no curve, and the integral builder takes the null pointer as plain pixels.
  EXPECT_EQ(FaceDetector_LightingCurve(0), nullptr);
  EXPECT_EQ(FaceDetector_LightingCurve(1)[128], 223);
  EXPECT_EQ(FaceDetector_LightingCurve(2)[128], 193);
  EXPECT_EQ(FaceDetector_LightingCurve(3)[128], 180);
  EXPECT_EQ(FaceDetector_LightingCurve(4)[128], 111);
  EXPECT_EQ(FaceDetector_LightingCurve(4)[254], 234);
  EXPECT_EQ(FaceDetector_LightingCurve(4)[255], 255);
  EXPECT_EQ(FaceDetector_LightingCurve(1)[255], 254);
  // A curve may flatten tones but must not reverse them, or a darker pixel could come out brighter
  // than its neighbour.
  for (int mode = 1; mode <= 4; ++mode)
    for (int v = 1; v < 256; ++v)
      ASSERT_GE(FaceDetector_LightingCurve(mode)[v], FaceDetector_LightingCurve(mode)[v - 1])
          << mode << " " << v;
  // The shift keeps the sum of squares within 32 bits. 66051 pixels of 255 * 255 = 65025 add up to
  // 4294966275, which just fits; one more pixel overflows and needs shift 1.
  EXPECT_EQ(FaceDetector_SquareShift(66051), 0);
  EXPECT_EQ(FaceDetector_SquareShift(66052), 1);
  EXPECT_EQ(FaceDetector_SquareShift(320 * 240), 1);
  // The shift stops at 11, even for the largest pixel count.
  EXPECT_EQ(FaceDetector_SquareShift(0xFFFFFFFFu), 11);
}

TEST(Integrals, ScanRegionMustLieInsideTheWorkingImage) {
  TestDetector det(0);
  GreyPicture grey(40, 30, 90);
  const FaceDetectorImage in = grey.input();
  FaceDetector_Detect(det.d, &in, nullptr, nullptr);
  // Touching the border is allowed: 10 + 30 is the full width of 40 and 10 + 20 the full height of
  // 30. One pixel more in either direction is refused.
  EXPECT_EQ(FaceDetector_PrepareScanRegion(det.d, 10, 10, 30, 20, 0), 1);
  EXPECT_EQ(FaceDetector_PrepareScanRegion(det.d, 10, 10, 31, 20, 0), 0);
  EXPECT_EQ(FaceDetector_PrepareScanRegion(det.d, 10, 10, 30, 21, 0), 0);
  EXPECT_EQ(FaceDetector_PrepareScanRegion(det.d, -1, 0, 4, 4, 0), 0);
  EXPECT_EQ(det.d->imageStats.skinRatio, 1024u);
  // A single-pixel region holds the pixel through the curve.
  det.d->imageStats.lightingMode = 2;
  // Set by hand together with the lighting mode, to show that the region is built with the curve
  // and shift held in the detector.
  det.d->squareShift = 3;
  ASSERT_EQ(FaceDetector_PrepareScanRegion(det.d, 5, 5, 1, 1, 0), 1);
  const auto *sums = reinterpret_cast<const std::uint32_t *>(det.d->integral.data);
  const auto *squares = reinterpret_cast<const std::uint32_t *>(det.d->squaredIntegral.data);
  const std::uint32_t v = FaceDetector_LightingCurve(2)[90];
  // The sums sit at picture coordinates with the picture width 40 as stride, not packed from the
  // start of the buffer.
  EXPECT_EQ(sums[5 * 40 + 5], v);
  EXPECT_EQ(squares[5 * 40 + 5], (v * v) >> 3);
}

} // namespace
