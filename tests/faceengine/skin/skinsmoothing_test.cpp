/*
 * Runs skin smoothing on generated portraits and compares luma, chroma and live allocations before
 * and after. The painted grain gives skin a known variance, so smoothing shows as a drop in it,
 * while chroma and background must stay as they were. Further tests cover the pixel formats,
 * threads, the row spans, failed allocations, cancelling and a photo without skin. As smoothing
 * changes the photo in place, reference values are taken before the run and repeated runs build
 * fresh scenes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "faceengine/skin/skinsmoothing.h"
#include "tests/faceengine/skin/skinscene.h"

namespace {

const SceneFace Face{200, 150, 60, 80};

TEST(SkinSmoothing, LowersSkinLumaVarianceAndKeepsChromaAndBackground) {
  SkinScene scene(480, 360, BeautyFormat_Planar420, {Face});
  const double before = scene.lumaVariance(Face);
  const auto chroma = scene.chromaBytes();
  const std::int32_t corner = scene.luma(470, 350);
  // The scene already holds blocks for its image, so the count after smoothing must return to this
  // number rather than to zero.
  const std::int32_t blocks = scene.allocator.liveBlocks.load();
  ASSERT_EQ(scene.smooth(255, 3, 1), FaceStatus_Ok);
  EXPECT_LT(scene.lumaVariance(Face), before / 2);
  EXPECT_EQ(scene.chromaBytes(), chroma);
  EXPECT_EQ(scene.luma(470, 350), corner);
  EXPECT_EQ(scene.allocator.liveBlocks.load(), blocks);
}

// The patch has the skin's colour but no face record, and it starts at x = 355 while the face ends
// at 170. Mode 1 must leave it alone and mode 2 must smooth it.
TEST(SkinSmoothing, DistantSkinPatchIsSmoothedOnlyInBodyMode) {
  const SceneFace patch{400, 290, 45, 45};
  for (std::int32_t mode : {1, 2}) {
    SkinScene scene(480, 360, BeautyFormat_Planar420, {{120, 120, 50, 70}}, {patch});
    const double before = scene.lumaVariance(patch);
    ASSERT_EQ(scene.smooth(255, 2, mode), FaceStatus_Ok) << mode;
    // Exact equality of doubles holds here because unchanged pixels are summed in the same order.
    if (mode == 1)
      EXPECT_EQ(scene.lumaVariance(patch), before);
    else
      EXPECT_LT(scene.lumaVariance(patch), before / 2);
  }
}

struct FormatCase {
  const char *name;
  BeautyPixelFormat format;
  std::int32_t type;
  // Goes into smoothingScale; rows that give no value run with 3.
  std::int32_t precision = 3;
};

class SkinSmoothingFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(SkinSmoothingFormats, SmoothLumaOnly) {
  SkinScene scene(480, 360, GetParam().format, {Face});
  const double before = scene.lumaVariance(Face);
  const auto chroma = scene.chromaBytes();
  scene.library->config.smoothingScale = GetParam().precision;
  ASSERT_EQ(scene.smooth(230, GetParam().type, 1), FaceStatus_Ok);
  // The limit is looser than the half asked for at level 255, since this one has to hold for all
  // three types at level 230.
  EXPECT_LT(scene.lumaVariance(Face), before * 0.8);
  EXPECT_EQ(scene.chromaBytes(), chroma);
}

// The empty first argument leaves the suite without a prefix. The row names become test names, so
// they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(, SkinSmoothingFormats,
                         testing::Values(FormatCase{"planar420", BeautyFormat_Planar420, 3},
                                         FormatCase{"planar420Subtle", BeautyFormat_Planar420, 1},
                                         FormatCase{"planar422", BeautyFormat_Planar422, 2},
                                         FormatCase{"planar444", BeautyFormat_Planar444, 3},
                                         FormatCase{"semiPlanar420", BeautyFormat_SemiPlanar420, 2},
                                         FormatCase{"packedYCbYCr", BeautyFormat_YCbYCr, 3},
                                         FormatCase{"packedCbYCrY", BeautyFormat_CbYCrY, 1},
                                         FormatCase{"subtlePrecision2", BeautyFormat_Planar420, 1, 2},
                                         FormatCase{"packedPrecision1", BeautyFormat_YCbYCr, 2, 1}),
                         [](const testing::TestParamInfo<FormatCase> &row) { return row.param.name; });

TEST(SkinSmoothing, FormatOutsideThePassesChangesNothing) {
  SkinScene scene(480, 360, BeautyFormat_Packed3, {Face});
  // For Packed3 chromaBytes returns the whole plane, luma included, so the comparison covers every
  // pixel.
  const auto bytes = scene.chromaBytes();
  const FaceEngineStatus status = scene.smooth(255, 3, 1);
  EXPECT_LT(status, 0);
  EXPECT_EQ(scene.chromaBytes(), bytes);
}

TEST(SkinSmoothing, TwoLibrariesOnTwoThreadsGiveTheSequentialBytes) {
  const std::vector<SceneFace> faces{{150, 140, 55, 75}, {340, 200, 50, 70}};
  SkinScene sequential(480, 360, BeautyFormat_Planar420, faces);
  ASSERT_EQ(sequential.smooth(200, 3, 1), FaceStatus_Ok);
  // Each scene has its own library, allocator and photo, so the two threads share no scene data.
  SkinScene a(480, 360, BeautyFormat_Planar420, faces), b(480, 360, BeautyFormat_Planar420, faces);
  FaceEngineStatus sa = 1, sb = 1;
  std::thread ta([&] { sa = a.smooth(200, 3, 1); }), tb([&] { sb = b.smooth(200, 3, 1); });
  ta.join();
  tb.join();
  EXPECT_EQ(sa, FaceStatus_Ok);
  EXPECT_EQ(sb, FaceStatus_Ok);
  EXPECT_EQ(a.lumaBytes(), sequential.lumaBytes());
  EXPECT_EQ(b.lumaBytes(), sequential.lumaBytes());
}

TEST(SkinSmoothing, RowSpansTileTallImagesWithoutOverflow) {
  // 40000 rows at a processing height of 1000: the centre positions pass 2^31 long before the end.
  const std::int64_t rows = 40000, processing = 1000, ratio = rows * 1024 / processing;
  // The ratio is 40000 * 1024 / 1000 = 40960, or 40 photo rows per processing row with ten
  // fraction bits. Each span must start where the one before ended, so that no row is skipped or
  // smoothed twice.
  std::int64_t expected = 0;
  for (std::int64_t r = 0; r < processing; ++r) {
    std::int64_t start, count;
    Beauty_SmoothRowSpan(r, ratio, &start, &count);
    if (r > 0) {
      ASSERT_EQ(start, expected) << r;
    }
    ASSERT_GE(count, 39);
    expected = start + count;
  }
  // The last span may stop short of or run past the final row, by about one span at most.
  EXPECT_NEAR(double(expected), double(rows), 41.0);
}

} // namespace

namespace {

TEST(SkinSmoothing, EveryFailedAllocationIsReportedAndLeavesNothingBehind) {
  std::uint32_t needed = 0;
  {
    SkinScene scene(240, 180, BeautyFormat_Planar420, {{100, 80, 30, 40}});
    // Allocations made while building the scene are subtracted, leaving those of the smoothing run
    // alone.
    const std::uint32_t start = scene.allocator.allocations.load();
    ASSERT_EQ(scene.smooth(255, 3, 1), FaceStatus_Ok);
    needed = scene.allocator.allocations.load() - start;
  }
  // With a count near zero the loop below would prove little or nothing.
  ASSERT_GT(needed, 3u);
  for (std::uint32_t n = 1; n <= needed; ++n) {
    SkinScene scene(240, 180, BeautyFormat_Planar420, {{100, 80, 30, 40}});
    const std::int32_t blocks = scene.allocator.liveBlocks.load();
    const auto luma = scene.lumaBytes();
    // The allocator counts from its start, so the scene's own allocations are added to make the
    // nth one within smoothing fail. Equal scenes repeat the same sequence, which is why the count
    // from the first run fits here.
    scene.allocator.failAt = scene.allocator.allocations.load() + n;
    const FaceEngineStatus status = scene.smooth(255, 3, 1);
    // Only the feather may fail quietly.
    if (status == FaceStatus_Ok)
      EXPECT_NE(scene.lumaBytes(), luma) << n;
    else
      EXPECT_EQ(status, FaceStatus_OutOfMemory) << n;
    // Blocks taken before the failure must be given back on the error path too.
    EXPECT_EQ(scene.allocator.liveBlocks.load(), blocks) << n;
  }
}

TEST(SkinSmoothing, ProgressCallbackStopsTheFeature) {
  SkinScene scene(480, 360, BeautyFormat_Planar420, {Face});
  // A result other than zero asks the feature to stop, here once the reported value reaches 10.
  // The luma check below therefore requires that nothing is written to the photo up to that point.
  scene.library->progress = [](void *, std::int32_t, std::int32_t value) { return value >= 10 ? 1 : 0; };
  const auto luma = scene.lumaBytes();
  EXPECT_EQ(scene.smooth(255, 3, 1), FaceStatus_Cancelled);
  EXPECT_EQ(scene.lumaBytes(), luma);
}

TEST(SkinSmoothing, GreyPhotoHasNoSkinToSmooth) {
  SkinScene scene(320, 240, BeautyFormat_Planar420, {});
  // Chroma of 128 is neutral grey. The planes of a 320 x 240 photo in 4:2:0 are 160 x 120, and the
  // luma grain stays, so colour alone rules out skin.
  std::memset(scene.image.planes[1].data, 128, 160 * 120);
  std::memset(scene.image.planes[2].data, 128, 160 * 120);
  scene.library->config.options = 1;
  const auto luma = scene.lumaBytes();
  EXPECT_EQ(scene.smooth(255, 2, 2), FaceStatus_NothingFound);
  EXPECT_EQ(scene.lumaBytes(), luma);
}

} // namespace
