/*
 * Checks the colour effects in two stages: the tables each effect selects, then the pass that runs
 * them over a picture in strips of rows. The tables are compared with known samples and tested for
 * smoothness. The pass is compared with a plain reference that uses the same selected tables but
 * converts one sample at a time, so a mismatch there points to pixel arithmetic, chroma placement
 * or strip borders rather than to a table. The last tests cover refused pictures and failing
 * allocations, after which no block may stay and, when memory ran out, no pixel may have changed.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "faceengine/kit/facetestallocator.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/skinpass/coloureffectdata.h"
#include "faceengine/skinpass/coloureffects.h"
#include "tests/faceengine/skinpass/effectpicture.h"

namespace {

// One knot per 16 levels; the last is 255 and not 256, because the tables end there.
const int kKnotX[17] = {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 255};

TEST(ColourEffectData, SampledCurvesMeetTheirSamplesAndRiseByZeroToFive) {
  const struct {
    SampledCurve curve;
    int samples[17];
  } cases[] = {
      {SampledCurve_R7, {0, 4, 8, 12, 16, 23, 47, 88, 130, 163, 193, 222, 239, 245, 248, 252, 254}},
      {SampledCurve_G7, {0, 10, 19, 29, 43, 65, 88, 111, 131, 151, 171, 191, 211, 230, 240, 248, 254}},
      {SampledCurve_B7, {0, 20, 41, 65, 90, 95, 97, 99, 102, 105, 107, 123, 142, 172, 212, 240, 254}},
      {SampledCurve_R8, {0, 50, 73, 92, 109, 125, 139, 152, 165, 178, 190, 201, 213, 224, 235, 245, 255}},
      {SampledCurve_B8, {0, 9, 19, 30, 42, 55, 69, 84, 99, 116, 133, 151, 171, 191, 212, 234, 255}},
      {SampledCurve_R9, {0, 0, 2, 15, 29, 44, 60, 76, 93, 111, 129, 149, 168, 190, 212, 233, 254}},
      {SampledCurve_G9, {0, 13, 27, 40, 55, 69, 84, 100, 116, 132, 148, 165, 183, 201, 219, 237, 254}},
      {SampledCurve_B9, {20, 46, 62, 78, 94, 108, 122, 136, 150, 164, 177, 190, 203, 216, 230, 243, 254}},
      {SampledCurve_R10, {0, 19, 38, 57, 73, 86, 100, 114, 128, 144, 160, 176, 192, 208, 224, 240, 255}},
      {SampledCurve_G10, {0, 10, 20, 30, 45, 66, 87, 108, 128, 144, 160, 176, 192, 208, 224, 240, 255}},
      {SampledCurve_B10, {0, 14, 28, 42, 55, 71, 89, 107, 124, 142, 160, 176, 192, 208, 224, 240, 255}},
  };
  for (const auto &c : cases) {
    const std::uint8_t *curve = Beauty_SampledEffectCurves[c.curve];
    for (int k = 0; k < 17; ++k)
      EXPECT_EQ(curve[kKnotX[k]], c.samples[k]) << "curve " << c.curve << " at " << kKnotX[k];
    // A curve can meet its knots and still wobble or jump between them, so each step is checked.
    // The steepest stretch listed is the start of R8, 0 to 50 in 16 levels or about 3.1 a level,
    // so a limit of 5 leaves room for a smooth curve but not for a jump.
    for (int x = 1; x < 256; ++x) {
      EXPECT_GE(curve[x], curve[x - 1]) << "curve " << c.curve << " at " << x;
      EXPECT_LE(curve[x] - curve[x - 1], 5) << "curve " << c.curve << " at " << x;
    }
  }
}

TEST(ColourEffectData, DuotoneTablesMeetTheKnownEntries) {
  const int axis[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
  const int rowCb[9] = {255, 236, 200, 164, 127, 91, 54, 19, 0},
            rowCr[9] = {25, 49, 75, 101, 127, 153, 179, 204, 228};
  const int columnCb[9] = {0, 0, 25, 76, 127, 179, 230, 255, 255},
            columnCr[9] = {255, 236, 200, 164, 127, 90, 54, 18, 0};
  for (int i = 0; i < 9; ++i) {
    // The tables are indexed by Cb * 256 + Cr. These two lines walk along Cr at neutral Cb, the
    // next two along Cb at neutral Cr; a table with its axes swapped would fail, as the two sets
    // of values differ.
    EXPECT_EQ(Beauty_DuotoneNewCb[128 * 256 + axis[i]], rowCb[i]) << axis[i];
    EXPECT_EQ(Beauty_DuotoneNewCr[128 * 256 + axis[i]], rowCr[i]) << axis[i];
    EXPECT_EQ(Beauty_DuotoneNewCb[axis[i] * 256 + 128], columnCb[i]) << axis[i];
    EXPECT_EQ(Beauty_DuotoneNewCr[axis[i] * 256 + 128], columnCr[i]) << axis[i];
  }
  EXPECT_EQ(Beauty_DuotoneNewCb[100 * 256 + 160], 46);
  EXPECT_EQ(Beauty_DuotoneNewCr[100 * 256 + 160], 185);
  EXPECT_EQ(Beauty_DuotoneNewCb[160 * 256 + 100], 211);
  EXPECT_EQ(Beauty_DuotoneNewCr[160 * 256 + 100], 67);
  // One axis: offsets perpendicular to it (Cb, Cr rising together at about 54 degrees) barely move
  // the result, and neighbouring entries differ by little, so no contour appears.
  for (const std::uint8_t *table : {Beauty_DuotoneNewCb, Beauty_DuotoneNewCr}) {
    // 148, 155 is 20 up in Cb and 27 up in Cr from neutral, and 108, 101 the same step down.
    EXPECT_LE(std::abs(table[148 * 256 + 155] - table[128 * 256 + 128]), 3);
    EXPECT_LE(std::abs(table[108 * 256 + 101] - table[128 * 256 + 128]), 3);
    for (int i = 0; i + 257 < 65536; ++i) {
      // The last entry of a row is followed in memory by the first of the next, which is no
      // neighbour in colour.
      if (i % 256 != 255) {
        ASSERT_LE(std::abs(table[i + 1] - table[i]), 3) << i;
      }
      ASSERT_LE(std::abs(table[i + 256] - table[i]), 3) << i;
    }
  }
}

TEST(ColourEffectTables, RuleCurves) {
  struct Case {
    std::int32_t effect;
    // A pointer to member lets each case name the table it reads; the job it is applied to is
    // filled only in the loop.
    const std::uint8_t *ColourEffectJob::*curve;
    int x, expected;
  } cases[] = {
      {2, &ColourEffectJob::curveR, 255, 235},  {2, &ColourEffectJob::curveG, 10, 0},
      {2, &ColourEffectJob::curveB, 0, 40},     {3, &ColourEffectJob::curveCb, 7, 105},
      {3, &ColourEffectJob::curveCr, 7, 141},   {5, &ColourEffectJob::curveR, 30, 0},
      {5, &ColourEffectJob::curveR, 235, 255},  {5, &ColourEffectJob::curveG, 255, 255},
      {5, &ColourEffectJob::curveB, 20, 49},    {5, &ColourEffectJob::curveB, 21, 50},
      {5, &ColourEffectJob::curveB, 224, 197},  {6, &ColourEffectJob::curveCb, 128, 114},
      {6, &ColourEffectJob::curveCr, 128, 134}, {8, &ColourEffectJob::curveCb, 255, 255},
      {8, &ColourEffectJob::curveCr, 123, 122}, {8, &ColourEffectJob::curveG, 41, 40},
      {8, &ColourEffectJob::curveG, 215, 215},  {9, &ColourEffectJob::curveCb, 0, 51},
      {9, &ColourEffectJob::curveCr, 255, 204}, {0, &ColourEffectJob::curveR, 77, 77},
      {12, &ColourEffectJob::curveCb, 77, 77},
  };
  for (const Case &c : cases) {
    // The job starts with null table pointers, so the curve read below has to be set by the
    // selection. Effects 0 and 12 leave 77 at 77.
    ColourEffectJob job = {};
    job.effect = c.effect;
    Beauty_SelectColourEffectTables(&job);
    EXPECT_EQ((job.*c.curve)[c.x], c.expected) << "effect " << c.effect << " at " << c.x;
  }
  ColourEffectJob duotone = {};
  duotone.effect = 11;
  Beauty_SelectColourEffectTables(&duotone);
  // A non-null newCb is what marks the two-dimensional tables; effect 4 must leave it null, or
  // convert() below would look chroma up there and keep the luma.
  EXPECT_EQ(duotone.newCb, Beauty_DuotoneNewCb);
  ColourEffectJob plain = {};
  plain.effect = 4;
  Beauty_SelectColourEffectTables(&plain);
  EXPECT_EQ(plain.newCb, nullptr);
}

// The effect computed sample by sample on the picture's grids, from the incoming values: every pixel's
// luma with its chroma sample, each chroma sample from the pixel that owns it.
class ReferenceEffect {
public:
  explicit ReferenceEffect(std::int32_t effect) {
    job_.effect = effect;
    Beauty_SelectColourEffectTables(&job_);
  }
  void apply(EffectPicture &p) const {
    // Luma is overwritten first, yet the chroma loop needs the incoming luma, so both loops read
    // from this copy.
    EffectPicture source(p);
    const std::uint32_t w = p.image.width, h = p.image.height;
    // A chroma plane as wide or as high as the picture is not subsampled in that direction;
    // otherwise one sample serves two pixels.
    const std::uint32_t sx = w == p.chromaWidth ? 1 : 2, sy = h == p.chromaHeight ? 1 : 2;
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        const int cb = source.cb(x / sx, y / sy), cr = source.cr(x / sx, y / sy);
        p.luma(x, y) = std::uint8_t(convert(source.luma(x, y), cb, cr, nullptr, nullptr));
      }
    const bool packed = p.image.format == BeautyFormat_YCbYCr || p.image.format == BeautyFormat_CbYCrY;
    for (std::uint32_t cy = 0; cy < p.chromaHeight; ++cy)
      for (std::uint32_t cx = 0; cx < p.chromaWidth; ++cx) {
        std::uint32_t x = cx * sx, y = cy * sy;
        // In 4:2:0 the lower row of a pair owns the chroma: sample (3, 2) is computed from pixel
        // (6, 5). With 203 rows, chroma row 101 starts at row 202, which has no partner, and is
        // computed from that row itself.
        if (sy == 2 && y + 1 < h)
          ++y;
        // In the packed layouts the right pixel of a pair owns it. At a width of 131, sample 65
        // falls on the lone pixel 130.
        if (packed && x + 1 < w)
          ++x;
        int newCb = 0, newCr = 0;
        convert(source.luma(x, y), source.cb(cx, cy), source.cr(cx, cy), &newCb, &newCr);
        p.cb(cx, cy) = std::uint8_t(newCb);
        p.cr(cx, cy) = std::uint8_t(newCr);
      }
  }

private:
  static int clamp(std::int64_t v) { return int(v < 0 ? 0 : v > 255 ? 255 : v); }
  // Null newCb and newCr ask for the luma alone. With two-dimensional tables the luma passes
  // through unchanged.
  int convert(int y, int cb, int cr, int *newCb, int *newCr) const {
    if (job_.newCb) {
      if (newCb) {
        *newCb = job_.newCb[cb * 256 + cr];
        *newCr = job_.newCr[cb * 256 + cr];
      }
      return y;
    }
    // Luma is scaled by 65536 to match the chroma factors, so 91881 stands for 1.402, and the
    // shift by 16 removes the scale.
    const std::int64_t l = 65536 * std::int64_t(job_.curveY[y]);
    const std::int64_t u = job_.curveCb[cb] - 128, v = job_.curveCr[cr] - 128;
    // Clamping comes before the lookup because the result is an index: luma 255 with Cr 255 gives
    // 255 + 1.402 * 127, about 433, far past the table's end.
    const std::int64_t r = job_.curveR[clamp(Beauty_RoundShift(l + 91881 * v, 16))];
    const std::int64_t g = job_.curveG[clamp(Beauty_RoundShift(l - 22554 * u - 46802 * v, 16))];
    const std::int64_t b = job_.curveB[clamp(Beauty_RoundShift(l + 116130 * u, 16))];
    // In each sum the two negative weights add up to 32768, so equal r, g and b cancel and grey
    // lands on 128. The clamp is for the far end: pure blue gives 127.5, which with rounding and
    // the added 128 can reach 256.
    if (newCb) {
      *newCb = clamp(Beauty_RoundShift(32768 * b - 11059 * r - 21709 * g, 16) + 128);
      *newCr = clamp(Beauty_RoundShift(32768 * r - 27439 * g - 5329 * b, 16) + 128);
    }
    // The weights add up to 65595, a little over 65536, but white still fits without a clamp: 255
    // * 65595 >> 15 is 510, and (510 + 1) >> 1 is 255.
    return int((((19654 * r + 38470 * g + 7471 * b) >> 15) + 1) >> 1);
  }
  ColourEffectJob job_ = {};
};

struct TestAllocator {
  FaceTestAllocator test;
  // A failAt of 0 is for runs in which no allocation should fail; other values count from 1.
  explicit TestAllocator(std::uint32_t failAt = 0) { FaceTestAllocator_Init(&test, failAt); }
  FaceAllocator *get() { return FaceTestAllocator_Base(&test); }
};

TEST(ColourEffectPass, EveryFormatAndEffectMatchesTheSampleBySampleReference) {
  // Odd sizes: a lone last pixel in every row, a last chroma row without a partner row in 4:2:0, and
  // a last strip of 3 rows.
  for (BeautyPixelFormat format : EffectPicture_ServedFormats())
    for (std::int32_t effect : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
      // 203 rows make two strips of 100 and one of 3. The odd width leaves the subsampled layouts
      // a last chroma sample with one pixel instead of two.
      EffectPicture picture(format, 131, 203);
      picture.paintEllipses();
      EffectPicture expected(picture);
      ReferenceEffect(effect).apply(expected);
      TestAllocator allocator;
      ASSERT_EQ(Beauty_RunColourEffectPass(allocator.get(), &picture.image, std::uint32_t(effect)), 0);
      EXPECT_TRUE(picture.samePixels(expected)) << std::hex << format << std::dec << " effect " << effect;
      EXPECT_EQ(allocator.test.liveBlocks.load(), 0);
    }
}

TEST(ColourEffectPass, StripHeights) {
  // One job below 100 rows, none left over at a multiple of 100, a one-row job after it otherwise.
  for (std::uint32_t height : {99u, 100u, 300u, 301u}) {
    // Strips of 100 rows are even, so no 4:2:0 chroma row is split between two jobs. At 301 rows
    // the last job holds row 300 alone, and chroma row 150 is computed from it.
    EffectPicture picture(BeautyFormat_Planar420, 64, height);
    picture.paintEllipses();
    EffectPicture expected(picture);
    ReferenceEffect(7).apply(expected);
    TestAllocator allocator;
    ASSERT_EQ(Beauty_RunColourEffectPass(allocator.get(), &picture.image, 7), 0);
    EXPECT_TRUE(picture.samePixels(expected)) << height;
  }
}

TEST(ColourEffectPass, RefusesWhatItCannotServe) {
  TestAllocator allocator;
  EffectPicture grey(BeautyFormat_Gray, 64, 64);
  EXPECT_EQ(Beauty_RunColourEffectPass(allocator.get(), &grey.image, 4), FaceStatus_UnsupportedFormat);
  EffectPicture missing(BeautyFormat_Planar420, 64, 64);
  // The format promises three planes, so a null third one must be noticed before any pixel is
  // read.
  missing.image.planes[2].data = nullptr;
  EXPECT_EQ(Beauty_RunColourEffectPass(allocator.get(), &missing.image, 4), FaceStatus_BadArgument);
  EXPECT_EQ(Beauty_RunColourEffectPass(allocator.get(), nullptr, 4), FaceStatus_BadArgument);
  // The refusals above have to come before the first allocation.
  EXPECT_EQ(allocator.test.allocations.load(), 0u);
}

TEST(ColourEffectPass, AFailingAllocationRunsNoStrip) {
  EffectPicture original(BeautyFormat_Planar420, 64, 350);
  original.paintEllipses();
  bool succeeded = false;
  // Moves the failure one allocation further each round until a run needs fewer than failAt and
  // succeeds. The bound of 40 ends the loop if none does, which the last check then reports.
  for (std::uint32_t failAt = 1; failAt < 40 && !succeeded; ++failAt) {
    EffectPicture picture(original);
    TestAllocator allocator(failAt);
    const FaceEngineStatus status = Beauty_RunColourEffectPass(allocator.get(), &picture.image, 2);
    succeeded = status == FaceStatus_Ok;
    if (!succeeded) {
      EXPECT_TRUE(status == FaceStatus_OutOfMemory || status == FaceStatus_PassOutOfMemory) << status;
      // At 350 rows there are several strips, so one that had already run when an allocation
      // failed would show up here.
      EXPECT_TRUE(picture.samePixels(original)) << failAt;
    }
    EXPECT_EQ(allocator.test.liveBlocks.load(), 0);
  }
  EXPECT_TRUE(succeeded);
}

} // namespace
