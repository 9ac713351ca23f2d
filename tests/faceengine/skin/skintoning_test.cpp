/*
 * Checks skin toning from its curve tables up to whole runs on painted photos. A type, a level and
 * the measured skin give three 256-entry curves, for luma, Cb and Cr; these are then applied to a
 * photo under a grey mask holding one sample per 8 by 8 pixels; the last group runs
 * Beauty_ToneSkin, which changes the photo in place. Expected curves and samples come from small
 * helpers that repeat the integer rounding, so those comparisons are exact. Whole runs are judged
 * by mean luma against an untouched second painting, by status, and by the settings and memory
 * blocks left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>

#include "faceengine/skin/skincolourmodel.h"
#include "faceengine/skin/skintoneluts.h"
#include "faceengine/skin/skintoning.h"
#include "faceengine/skin/tonecurves.h"
#include "tests/faceengine/skin/skinfixture.h"

namespace {

using Curve = std::array<std::uint8_t, 256>;

// Curve is a std::array, which compares by value, so a test can hold a whole table against
// blended() in one EXPECT_EQ.
struct Curves {
  Curve y, cb, cr;
};

// Luma and distance are given as whole numbers and scaled by 4096 here, because the builder takes
// them with 12 fraction bits; Cb and Cr go in unscaled. The default distance of 1000 lies above
// 600, the last value at which the tan still measures it. The check is an EXPECT because an ASSERT
// cannot leave a function that returns a value.
Curves curves(std::int32_t type, std::int32_t level, std::int32_t luma = 150, std::int32_t dc = 1000,
              std::int32_t cb = 110, std::int32_t cr = 155) {
  Curves c{};
  EXPECT_TRUE(Beauty_BuildToneCurves(type, level, std::int64_t(luma) * 4096, std::int64_t(dc) * 4096, cb, cr,
                                     c.y.data(), c.cb.data(), c.cr.data()));
  return c;
}

bool identity(const Curve &c) {
  for (int i = 0; i < 256; ++i)
    if (c[i] != i)
      return false;
  return true;
}

// A sample through a curve under the full mask weight of 255.
std::uint8_t full(const Curve &c, std::uint8_t v) {
  // 255/256 is not quite one, and the shift rounds down, so the two directions differ. With v =
  // 100 and a curve value of 120, 20 * 255 >> 8 is 19 and the result 119, one short. With a curve
  // value of 80, -20 * 255 >> 8 is -20 and the result is exactly 80.
  return static_cast<std::uint8_t>(v + (((c[v] - v) * 255) >> 8));
}

// Mixes fixed curve k with the identity, s being the curve's share in 4096ths: 0 gives the
// identity and 4096 the curve itself. With s = 2048, an entry of 200 at i = 100 becomes (2048 *
// 200 + 2048 * 100) / 4096 = 150.
Curve blended(int k, std::int32_t s) {
  Curve c{};
  for (int i = 0; i < 256; ++i)
    c[i] = static_cast<std::uint8_t>((s * Beauty_ToneCurves[k][i] + (4096 - s) * i) / 4096);
  return c;
}

TEST(ToneCurves, FixedCurvesKeepTheirSamplesAndShapes) {
  EXPECT_EQ(Beauty_ToneCurves[11][16], 25);
  EXPECT_EQ(Beauty_ToneCurves[4][240], 221);
  EXPECT_EQ(Beauty_ToneCurves[1][129], 112);
  EXPECT_EQ(Beauty_ToneCurves[1][137], 102);
  for (int k = 0; k < 12; ++k) {
    // Curve 1 is the exception twice: it ends at 254, and it dips from 112 at 129 to 102 at 137,
    // so it has to skip the check below that a curve never falls.
    EXPECT_EQ(Beauty_ToneCurves[k][255], k == 1 ? 254 : 255);
    if (k == 1)
      continue;
    for (int i = 1; i < 256; ++i)
      ASSERT_GE(Beauty_ToneCurves[k][i], Beauty_ToneCurves[k][i - 1]) << k << " " << i;
  }
  // 128 is neutral chroma. A curve that fixes it keeps grey grey at any strength, since blending
  // 128 with 128 gives 128 again; curves 2, 5 and 9 are the ones expected for Cb or Cr further
  // down.
  for (int k : {2, 5, 6, 8, 9})
    EXPECT_EQ(Beauty_ToneCurves[k][128], 128);
  // Cos 60 degrees is exactly a half.
  EXPECT_EQ(Beauty_CosPercent[12], 50);
  // 60 degrees at index 12 means 5 degrees a step, so index 18 is 90 degrees, whose sine of 1 is
  // stored as 100.
  EXPECT_EQ(Beauty_SinPercent[18], 100);
}

// How each type moves the skin: luma up or down, chroma towards or away from neutral.
TEST(ToneCurves, TypesMoveTheSkinTheirWay) {
  const Curves strong = curves(1, 200), gentle = curves(2, 200), rich = curves(3, 200), tan = curves(4, 200);
  EXPECT_GT(strong.y[150], gentle.y[150]);
  EXPECT_GT(gentle.y[150], 150);
  EXPECT_GT(strong.cb[110], 110);
  EXPECT_LT(strong.cr[155], 155);
  EXPECT_LT(rich.y[150], 150);
  EXPECT_LT(rich.cb[110], 110);
  EXPECT_GT(rich.cr[155], 155);
  EXPECT_LT(tan.y[150], 140);
  // A saturated skin (distance above 600) keeps its Cb under the tan.
  EXPECT_TRUE(identity(tan.cb));
  // Level 255 of type 1 is capped at 4080, not 4096.
  EXPECT_EQ(curves(1, 255).cb, blended(9, 4080));
}

TEST(ToneCurves, TanChromaFollowsTheSkinsDistance) {
  // The strength of level 100 in 4096ths: 1600, about 39 percent. At distance 600 it is scaled by
  // 200/1000: 200 * 4096 / 1000 is 819, and 819 * 1600 >> 12 leaves 319.
  const std::int32_t s = 100 * 16;
  // 600 is still measured: the distance-dependent Cr.
  EXPECT_EQ(curves(4, 100, 150, 600).cr, blended(5, ((200 * 4096) / 1000 * s) >> 12));
  // One step past 600 the distance drops out: Cr moves to curve 2 at the plain strength of 1600.
  EXPECT_EQ(curves(4, 100, 150, 601).cr, blended(2, s));
  // 400 and 399 stand on the two sides of a second limit. At 400 Cb still uses curve 2, at 1600 *
  // 2703 >> 12 = 1055.
  EXPECT_EQ(curves(4, 100, 150, 400).cb, blended(2, (s * 2703) >> 12));
  // Below 400 Cb changes to curve 5 and its strength depends on the distance. The divisions
  // truncate one after the other, so their order matters: 5 * 399 / 2 is 997 and t is 703; nine
  // tenths of it is 632; 632 * 4096 / 1000 is 2588; 2588 * 1600 >> 12 is 1010.
  const std::int32_t t = 1700 - (5 * 399) / 2;
  EXPECT_EQ(curves(4, 100, 150, 399).cb, blended(5, ((((t * 9 / 10) * 4096) / 1000) * s) >> 12));
}

TEST(ToneCurves, ChosenColourPullsTowardsItAndGreyChangesNothing) {
  // The chosen colour is itself neutral here, so even the highest level has nowhere to pull the
  // chroma.
  const Curves grey = curves(5, 255, 150, 1000, 128, 128);
  EXPECT_TRUE(identity(grey.y));
  EXPECT_TRUE(identity(grey.cb));
  EXPECT_TRUE(identity(grey.cr));
  const Curves red = curves(5, 255, 150, 1000, 90, 200);
  // Type 5 works on chroma alone: luma stays the identity for a strong colour too.
  EXPECT_TRUE(identity(red.y));
  EXPECT_LT(red.cb[128], 128);
  EXPECT_GT(red.cr[128], 128);
  // One table can stand in for all three outputs because type 6 must be refused, and only the
  // return value is checked.
  Curve none{};
  EXPECT_FALSE(Beauty_BuildToneCurves(6, 100, 0, 0, 128, 128, none.data(), none.data(), none.data()));
}

// One full-strength mask: every format gives the same samples as the full-chroma layout.
TEST(ToneLuts, EveryFormatTonesTheSameSamples) {
  // Cb changes only with x and Cr only with y, so a chroma sample taken from the wrong column
  // shows in Cb and one from the wrong row in Cr. The ranges, 40 to 209, 100 to 139 and 120 to
  // 169, all fit a byte without wrapping.
  const auto paint = [](std::int32_t x, std::int32_t y) {
    return Colour{static_cast<std::uint8_t>(40 + (x * 7 + y * 3) % 170),
                  static_cast<std::uint8_t>(100 + x % 40), static_cast<std::uint8_t>(120 + y % 50)};
  };
  const Curves c = curves(3, 255);
  std::vector<std::uint8_t> maskBytes(8 * 6, 255);
  const BeautyImage mask = {BeautyFormat_Gray, 8, 6, {{8, maskBytes.data()}, {}, {}, {}}};
  TestPhoto expected(BeautyFormat_Planar444, 64, 48, paint);
  for (BeautyPixelFormat f : {BeautyFormat_Planar444, BeautyFormat_Planar422, BeautyFormat_Planar420,
                              BeautyFormat_SemiPlanar420, BeautyFormat_YCbYCr, BeautyFormat_CbYCrY}) {
    SCOPED_TRACE(f);
    TestPhoto photo(f, 64, 48, paint);
    // Each format works on its own copy of the tables, so the expected values below come from c
    // whatever the call does with the ones it is given.
    Curves k = c;
    const BeautyRect all = {0, 0, 64, 48};
    ASSERT_EQ(Beauty_ApplySkinToneLuts(&photo.image, &all, k.y.data(), k.cb.data(), k.cr.data(), &mask),
              FaceStatus_Ok);
    // Luma of every pixel, chroma of the samples each layout keeps.
    for (std::int32_t y = 0; y < 48; ++y)
      for (std::int32_t x = 0; x < 64; ++x) {
        const Colour src = paint(x, y);
        // Finds the pixel whose chroma the layout keeps. Clearing the lowest bit picks the even
        // column, and in 4:2:0 the even row as well: pixel (5, 3) is checked against (4, 2) in
        // 4:2:0, against (4, 3) in 4:2:2 and against itself in 4:4:4.
        const Colour chromaSrc =
            paint(x & ~(f == BeautyFormat_Planar444 ? 0 : 1),
                  (f == BeautyFormat_Planar420 || f == BeautyFormat_SemiPlanar420) ? y & ~1 : y);
        const Colour got = photo.at(x, y);
        ASSERT_EQ(got.y, full(c.y, src.y)) << x << "," << y;
        ASSERT_EQ(got.cb, full(c.cb, chromaSrc.cb)) << x << "," << y;
        ASSERT_EQ(got.cr, full(c.cr, chromaSrc.cr)) << x << "," << y;
      }
  }
}

TEST(ToneLuts, WeightFollowsTheMaskAndSmallRegionsAreRefused) {
  TestPhoto photo(BeautyFormat_Planar420, 64, 32, [](std::int32_t, std::int32_t) {
    return Colour{100, 110, 150};
  });
  std::vector<std::uint8_t> maskBytes(8 * 4, 0);
  // Left half of the mask full, right half empty.
  for (int y = 0; y < 4; ++y)
    std::fill_n(maskBytes.data() + y * 8, 4, 255);
  const BeautyImage mask = {BeautyFormat_Gray, 8, 4, {{8, maskBytes.data()}, {}, {}, {}}};
  Curves c = curves(1, 255);
  const std::uint8_t toned = full(c.y, 100);
  // Only 3 columns wide, which is too narrow to be toned.
  const BeautyRect narrow = {3, 0, 3, 32};
  // A refusal has to come before the first write, so the whole buffer is compared and not just the
  // region.
  const std::vector<std::uint8_t> before = photo.bytes;
  EXPECT_EQ(Beauty_ApplySkinToneLuts(&photo.image, &narrow, c.y.data(), c.cb.data(), c.cr.data(), &mask),
            FaceStatus_BadArgument);
  EXPECT_EQ(photo.bytes, before);
  // Starts at 8 and is 64 wide, so it ends at 72, past the photo's 64 columns.
  const BeautyRect past = {8, 0, 64, 32};
  EXPECT_EQ(Beauty_ApplySkinToneLuts(&photo.image, &past, c.y.data(), c.cb.data(), c.cr.data(), &mask),
            FaceStatus_BadArgument);
  // Built again so that the successful call does not depend on what the two refused ones left in
  // the tables.
  c = curves(1, 255);
  const BeautyRect all = {0, 0, 64, 32};
  ASSERT_EQ(Beauty_ApplySkinToneLuts(&photo.image, &all, c.y.data(), c.cb.data(), c.cr.data(), &mask),
            FaceStatus_Ok);
  // Pixel 8 lies in mask column 1, with full samples on both sides, and pixel 40 in column 5, with
  // empty ones. Pixel 28, checked below, lies in column 3, the last full one before the fall.
  EXPECT_EQ(photo.at(8, 10).y, toned);
  EXPECT_EQ(photo.at(40, 10).y, 100);
  // Between the last full and the first empty mask sample the weight falls linearly.
  EXPECT_GT(photo.at(28, 10).y, 100);
  EXPECT_LT(photo.at(28, 10).y, toned);
}

// A photo whose size is not a multiple of 8: the last columns and rows are toned like the rest.
TEST(ToneLuts, RightAndBottomEdgesAreToned) {
  TestPhoto photo(BeautyFormat_Planar420, 71, 45, [](std::int32_t, std::int32_t) {
    return Colour{100, 110, 150};
  });
  // 71 by 45 holds 8 whole blocks across and 5 down, so columns 64 to 70 and rows 40 to 44 have no
  // mask sample of their own and are where an edge would be missed.
  std::vector<std::uint8_t> maskBytes(8 * 5, 255);
  const BeautyImage mask = {BeautyFormat_Gray, 8, 5, {{8, maskBytes.data()}, {}, {}, {}}};
  Curves c = curves(1, 255);
  const std::uint8_t toned = full(c.y, 100), cb = full(c.cb, 110);
  const BeautyRect all = {0, 0, 71, 45};
  ASSERT_EQ(Beauty_ApplySkinToneLuts(&photo.image, &all, c.y.data(), c.cb.data(), c.cr.data(), &mask),
            FaceStatus_Ok);
  EXPECT_EQ(photo.at(70, 20).y, toned);
  EXPECT_EQ(photo.at(30, 44).y, toned);
  EXPECT_EQ(photo.at(70, 44).y, toned);
  // The corner's chroma is sample 35 of chroma row 22, which exists only because odd sizes round
  // up in 4:2:0.
  EXPECT_EQ(photo.at(70, 44).cb, cb);
}

// The face rectangle the tests pair with this scene, {64, 26, 72, 88}, is the first entry read as
// a centre and half sizes: 100 - 36 = 64, 70 - 44 = 26, and twice 36 by 44. Change one and the
// other has to follow.
struct ToneScene {
  SkinScene scene;
  ToneScene() { scene.skin = {{100, 70, 36, 44}, {230, 150, 20, 20}}; }
};

void configure(SkinRig &rig, std::int32_t type, std::int32_t scope) {
  rig.library.config.toningLevel = 200;
  rig.library.config.toningType = type;
  rig.library.config.toningMode = scope;
  rig.library.config.toningCb = 90;
  rig.library.config.toningCr = 190;
}

// Face only tones the face; full body also the distant skin patch; the background stays in both.
TEST(SkinToning, ScopeDecidesWhichSkinIsToned) {
  ToneScene t;
  const BeautyRect face = {64, 26, 72, 88}, patch = {222, 142, 16, 16}, background = {8, 150, 16, 16};
  for (std::int32_t scope : {1, 2}) {
    SCOPED_TRACE(scope);
    TestPhoto photo(BeautyFormat_Planar420, 280, 200, t.scene);
    const TestPhoto original(BeautyFormat_Planar420, 280, 200, t.scene);
    SkinRig rig(&photo.image, {face});
    configure(rig, 1, scope);
    ASSERT_EQ(Beauty_ToneSkin(&rig.library), FaceStatus_Ok);
    const BeautyRect inner = {86, 50, 28, 40};
    EXPECT_GT(meanLuma(photo, inner), meanLuma(original, inner) + 5);
    // Face only must leave the patch exactly as it was, so this mean is compared without a
    // tolerance.
    if (scope == 1)
      EXPECT_EQ(meanLuma(photo, patch), meanLuma(original, patch));
    else
      EXPECT_GT(meanLuma(photo, patch), meanLuma(original, patch) + 3);
    EXPECT_NEAR(meanLuma(photo, background), meanLuma(original, background), 0.5);
    // The configured scope stays for the next call.
    EXPECT_EQ(rig.library.config.toningMode, scope);
    EXPECT_EQ(rig.liveBlocks(), 0);
  }
}

TEST(SkinToning, LibrarysScopeAndWorkingSizeAreLeftAsConfigured) {
  ToneScene t;
  // An odd photo height: the binding's working height is the even 200.
  TestPhoto photo(BeautyFormat_Planar420, 280, 201, t.scene);
  SkinRig rig(&photo.image, {{64, 26, 72, 88}});
  // Set apart from the photo's own 201 rows, so a run that wrote the photo's height here and did
  // not put the old value back would be caught.
  rig.library.bound.smallHeight = 200;
  configure(rig, 5, 2);
  ASSERT_EQ(Beauty_ToneSkin(&rig.library), FaceStatus_Ok);
  EXPECT_EQ(rig.library.config.toningMode, 2);
  EXPECT_EQ(rig.library.bound.smallWidth, 280u);
  EXPECT_EQ(rig.library.bound.smallHeight, 200u);
  // A large face switches this call to full body; the next call with a small face is face only again.
  TestPhoto big(BeautyFormat_Planar420, 280, 200, t.scene);
  // This face covers 160 * 180 of 280 * 200 pixels, about half the photo; the usual one covers
  // about 11 percent.
  SkinRig large(&big.image, {{20, 10, 160, 180}});
  configure(large, 1, 1);
  ASSERT_EQ(Beauty_ToneSkin(&large.library), FaceStatus_Ok);
  // The switch to full body must not be stored: a run that wrote it to the config would leave 2
  // here.
  EXPECT_EQ(large.library.config.toningMode, 1);
}

TEST(SkinToning, WithoutFacesOnlyWhenAskedAndWithTheDefaultModel) {
  SkinScene scene;
  scene.tone = {130, 114, 147};
  scene.skin = {{100, 70, 40, 40}};
  TestPhoto photo(BeautyFormat_Planar420, 200, 140, scene);
  const std::vector<std::uint8_t> before = photo.bytes;
  SkinRig rig(&photo.image, {});
  configure(rig, 2, 2);
  EXPECT_EQ(Beauty_ToneSkin(&rig.library), FaceStatus_NothingFound);
  EXPECT_EQ(photo.bytes, before);
  // Setting options to 1 is all that changes between the two calls, so the refused one must leave
  // the rig and the photo fit for use.
  rig.library.config.options = 1;
  ASSERT_EQ(Beauty_ToneSkin(&rig.library), FaceStatus_Ok);
  const TestPhoto original(BeautyFormat_Planar420, 200, 140, scene);
  const BeautyRect inner = {90, 60, 20, 20};
  EXPECT_GT(meanLuma(photo, inner), meanLuma(original, inner) + 2);
  EXPECT_EQ(rig.liveBlocks(), 0);
}

// A face hanging over the photo's corner in full-body mode: its rectangle is cut to the mask first.
TEST(SkinToning, FullBodyFaceOverTheEdgeIsCutToThePhoto) {
  SkinScene scene;
  scene.skin = {{10, 10, 60, 70}, {230, 150, 20, 20}};
  TestPhoto photo(BeautyFormat_Planar420, 280, 200, scene);
  const TestPhoto original(BeautyFormat_Planar420, 280, 200, scene);
  // The ellipse around (10, 10) reaches past the corner, so only 70 by 80 of the rectangle's 120
  // by 140 pixels lie on the photo.
  SkinRig rig(&photo.image, {{-50, -60, 120, 140}});
  configure(rig, 1, 2);
  ASSERT_EQ(Beauty_ToneSkin(&rig.library), FaceStatus_Ok);
  const BeautyRect inner = {4, 4, 16, 16}, patch = {222, 142, 16, 16};
  EXPECT_GT(meanLuma(photo, inner), meanLuma(original, inner) + 3);
  EXPECT_GT(meanLuma(photo, patch), meanLuma(original, patch) + 3);
}

TEST(SkinToning, OutOfMemoryAnywhereLeavesThePhotoAndNoBlocks) {
  ToneScene t;
  for (std::uint32_t failAt = 1; failAt <= 8; ++failAt) {
    SCOPED_TRACE(failAt);
    TestPhoto photo(BeautyFormat_Planar420, 280, 200, t.scene);
    const std::vector<std::uint8_t> before = photo.bytes;
    SkinRig rig(&photo.image, {{64, 26, 72, 88}});
    FaceTestAllocator_Init(&rig.allocator, failAt);
    configure(rig, 3, 2);
    const FaceEngineStatus status = Beauty_ToneSkin(&rig.library);
    // A run that needs fewer blocks than failAt succeeds, so success is allowed. After a failure
    // the photo must be byte for byte the old one, which means no pixel may be written while an
    // allocation can still fail.
    if (status != FaceStatus_Ok) {
      EXPECT_EQ(status, FaceStatus_OutOfMemory);
      EXPECT_EQ(photo.bytes, before);
    }
    EXPECT_EQ(rig.liveBlocks(), 0);
  }
}

// Two libraries toning on two threads give the bytes of one after the other.
TEST(SkinToning, TwoLibrariesOnTwoThreadsMatchSequentialRuns) {
  ToneScene t;
  // The pairs differ in format, type and scope, so curves or masks kept in shared static memory
  // would mix and change the bytes.
  TestPhoto a(BeautyFormat_YCbYCr, 280, 200, t.scene), b(BeautyFormat_Planar420, 280, 200, t.scene);
  TestPhoto sa(BeautyFormat_YCbYCr, 280, 200, t.scene), sb(BeautyFormat_Planar420, 280, 200, t.scene);
  SkinRig ra(&a.image, {{64, 26, 72, 88}}), rb(&b.image, {{64, 26, 72, 88}});
  SkinRig rsa(&sa.image, {{64, 26, 72, 88}}), rsb(&sb.image, {{64, 26, 72, 88}});
  for (SkinRig *r : {&ra, &rsa})
    configure(*r, 4, 1);
  for (SkinRig *r : {&rb, &rsb})
    configure(*r, 3, 2);
  ASSERT_EQ(Beauty_ToneSkin(&rsa.library), FaceStatus_Ok);
  ASSERT_EQ(Beauty_ToneSkin(&rsb.library), FaceStatus_Ok);
  // Starts from a value other than Ok, so a thread that stored no status fails the test.
  FaceEngineStatus first = -1, second = -1;
  std::thread one([&] { first = Beauty_ToneSkin(&ra.library); });
  std::thread two([&] { second = Beauty_ToneSkin(&rb.library); });
  one.join();
  two.join();
  EXPECT_EQ(first, FaceStatus_Ok);
  EXPECT_EQ(second, FaceStatus_Ok);
  EXPECT_EQ(a.bytes, sa.bytes);
  EXPECT_EQ(b.bytes, sb.bytes);
}

} // namespace
