/*
 * Checks the warp that slims faces by running Beauty_SlimFace on painted portraits and comparing
 * the resulting bytes with a reference. The reference is either a slow per-pixel bilinear read of
 * an untouched copy, at positions asked from a second mesh built over the same library, or the
 * output of a run with nothing made to fail. FailingThreads replaces some thread primitives
 * through one installed table; its mode and call counter are shared state, set before each run.
 * The other tests cover strip heights, refused arguments and failing allocations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "faceengine/shape/faceslimming.h"
#include "faceengine/shape/warpmesh.h"
#include "faceengine/shape/warprender.h"
#include "tests/faceengine/shape/shapescene.h"

namespace {

// A wide face tilted by 30 degrees on a 3000 x 1400 portrait: its region is cut into two strips in every
// format and the strips overlap by the rows the tilt moves.
ShapeFaceSpec tiltedWideFace() {
  // The eyes lie 832 pixels apart across and 480 down, and 480 / 832 = 0.577 is the tangent of 30
  // degrees; moving one eye alone changes the tilt.
  return {1, {300, 150, 2400, 1000}, {1084, 453}, {1916, 933}, 120, 40};
}

ShapeImage widePortrait(BeautyPixelFormat format) {
  ShapeImage picture(format, 3000, 1400);
  picture.paint([](std::int32_t x, std::int32_t y) { return portraitColour(x, y, {1500, 650}, 1200, 500); });
  return picture;
}

// Reads luma at a position in 1/256 pixel: sx >> 8 is the column and sx & 255 the fraction, so 384
// is halfway between columns 1 and 2. It blends down both columns first, then across, truncating
// after each blend. Exact bytes are compared, so this order and the truncation matter: at fy 128,
// 100 above 103 gives 100 + (384 >> 8) = 101.
std::uint8_t bilinear(ShapeImage &image, std::int32_t sx, std::int32_t sy) {
  const std::int32_t w = std::int32_t(image.image.width), h = std::int32_t(image.image.height);
  // The two neighbours are clamped separately, so past the last column, or left of the first, c0
  // and c1 are the same pixel and the fraction has no effect.
  const std::int32_t c0 = std::clamp(sx >> 8, 0, w - 1), c1 = std::clamp((sx >> 8) + 1, 0, w - 1);
  const std::int32_t r0 = std::clamp(sy >> 8, 0, h - 1), r1 = std::clamp((sy >> 8) + 1, 0, h - 1);
  const std::int32_t fx = sx & 255, fy = sy & 255;
  const std::int32_t k0 = image.luma(c0, r0) + (((image.luma(c0, r1) - image.luma(c0, r0)) * fy) >> 8);
  const std::int32_t k1 = image.luma(c1, r0) + (((image.luma(c1, r1) - image.luma(c1, r0)) * fy) >> 8);
  return std::uint8_t(k0 + (((k1 - k0) * fx) >> 8));
}

// Inside the face regions every luma sample is the bilinear read of the untouched picture at its mesh
// position; outside them nothing changed.
void expectMatchesUntouchedRead(ShapeImage &before, ShapeImage &after, ShapeLibrary &shape) {
  // The mesh is built again from the library's work records, so they must still be the ones the
  // slimming used. This second warp takes its memory from the same test allocator and has to be
  // destroyed before the caller counts live blocks.
  std::uint32_t cols = 0, rows = 0;
  Beauty_SlimMeshSize(&shape.library, &cols, &rows);
  const std::int32_t W = std::int32_t(before.image.width), H = std::int32_t(before.image.height);
  BeautyWarp *warp = Beauty_WarpCreate(shape.allocator.get(), std::uint32_t(W), std::uint32_t(H), cols, rows);
  ASSERT_NE(warp, nullptr);
  Beauty_WarpEnsureMesh(&shape.library, warp, W, H);
  std::vector<BeautyRect> regions;
  for (const BeautyFaceWork &record : shape.work) {
    BeautyRect region;
    if (Beauty_WarpFaceRegion(&shape.library, warp, record, W, H, &region))
      regions.push_back(region);
  }
  ASSERT_FALSE(regions.empty());
  std::int64_t mismatches = 0, changed = 0;
  for (std::int32_t y = 0; y < H; ++y)
    for (std::int32_t x = 0; x < W; ++x) {
      // A pixel in two regions still expects one read of the untouched picture; warping the first
      // face's output again for the second would show up here.
      const bool inside = std::any_of(regions.begin(), regions.end(), [x, y](const BeautyRect &r) {
        return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
      });
      std::uint8_t expected = before.luma(x, y);
      if (inside) {
        std::int32_t sx, sy;
        Beauty_WarpMeshPoint(warp, x, y, &sx, &sy);
        expected = bilinear(before, sx, sy);
      }
      changed += after.luma(x, y) != before.luma(x, y);
      // Mismatches are all counted, but five at most are printed, as a wrong mesh could fail
      // millions of pixels.
      if (after.luma(x, y) != expected && ++mismatches <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << (inside ? " inside" : " outside") << ": "
                      << int(after.luma(x, y)) << " instead of " << int(expected);
    }
  EXPECT_EQ(mismatches, 0);
  // Guards against a mesh that moves nothing, which an unchanged picture would match just as well.
  EXPECT_GT(changed, 1000) << "the jaw was moved";
  Beauty_WarpDestroy(warp);
}

TEST(WarpRendering, StripsReadTheUntouchedPictureWhateverTheFormat) {
  for (BeautyPixelFormat format : kWarpFormats) {
    SCOPED_TRACE(format);
    ShapeImage before = widePortrait(format);
    // The copy is taken before slimming, which writes into the image the library is bound to.
    ShapeImage after(before);
    ShapeLibrary shape(after.image);
    shape.addFace(tiltedWideFace());
    ASSERT_EQ(Beauty_SlimFace(&shape.library), FaceStatus_Ok);
    EXPECT_GT(shape.library.verticalReach, 50) << "a tilted face needs overlapping strips";
    EXPECT_LT(Beauty_WarpStripRows(2800, format, shape.library.verticalReach), 1000) << "two strips at least";
    expectMatchesUntouchedRead(before, after, shape);
    EXPECT_EQ(shape.allocator.live(), 0);
  }
}

TEST(WarpRendering, OverlappingFaceRegionsAreWarpedOnceFromTheUntouchedPicture) {
  // The ellipses span columns 330 to 790 and 810 to 1270, so the painted faces stay apart. The
  // head boxes, centred on 560 and 1040, reach 276 pixels each way and share columns 764 to 836.
  ShapeImage before(BeautyFormat_Planar420, 1600, 1000);
  before.paint([](std::int32_t x, std::int32_t y) {
    return portraitColour(x, y, {x < 800 ? 560 : 1040, 520}, 230, 300);
  });
  ShapeImage after(before);
  ShapeLibrary shape(after.image);
  // Head boxes of 552 pixels 480 apart: the regions share a band of columns.
  shape.addFace({1, {330, 280, 460, 560}, {468, 445}, {652, 445}, 60, 20});
  shape.addFace({2, {810, 280, 460, 560}, {948, 445}, {1132, 445}, 60, 20});
  ASSERT_EQ(Beauty_SlimFace(&shape.library), FaceStatus_Ok);
  expectMatchesUntouchedRead(before, after, shape);
}

// Thread primitives that fail as a test asks, over the kit's.
struct FailingThreads {
  static std::atomic<int> calls;
  static int mode;
  static FaceEngineStatus workerCreate(BeautyWorker **w) {
    // Counts from 0, so in mode 1 calls 2, 6 and 10 fail. The counter advances here in every mode,
    // but in the post functions only in their own.
    const int n = calls++;
    if (mode == 0 || (mode == 1 && n % 4 == 2))
      return FaceStatus_Failed;
    return Beauty_WorkerCreate(w);
  }
  static FaceEngineStatus workerPost(BeautyWorker *w, BeautyJobFunction f, void *a) {
    // Refuses a post when the shared counter is odd. Worker creations advance it too: after four
    // of them the next post sees 4 and passes, and the one after sees 5 and is refused.
    return mode == 2 && calls++ % 2 == 1 ? FaceStatus_WorkerBusy : Beauty_WorkerPost(w, f, a);
  }
  static FaceEngineStatus poolCreate(FaceAllocator *allocator, BeautyWorkerPool **pool) {
    return mode == 0 || mode == 3 ? FaceStatus_Failed : Beauty_WorkerPoolCreate(allocator, pool);
  }
  static FaceEngineStatus poolPost(BeautyWorkerPool *p, BeautyJobFunction f, const void *a, std::uint32_t size) {
    return mode == 4 && calls++ % 2 == 0 ? FaceStatus_OutOfMemory : Beauty_WorkerPoolPost(p, f, a, size);
  }
};
std::atomic<int> FailingThreads::calls{0};
// Matches no case, so the wrappers pass straight through to the kit until a test picks a mode.
int FailingThreads::mode = -1;

// Filled by position, so the entries have to follow the member order of BeautyWarpThreading.
// Waiting, stopping and destroying go straight to the kit, because a wrapper that succeeds hands
// out a real worker or pool.
const BeautyWarpThreading kFailing = {
    &FailingThreads::workerCreate, &FailingThreads::workerPost, &Beauty_WorkerWait,     &Beauty_WorkerDestroy,
    &Beauty_WorkerKill,            &FailingThreads::poolCreate, &FailingThreads::poolPost, &Beauty_WorkerPoolStart,
    &Beauty_WorkerPoolWait,        &Beauty_WorkerPoolStop,      &Beauty_WorkerPoolDestroy,
};

TEST(WarpRendering, StripsWhoseThreadsCannotBeHadAreRenderedOnTheCallingThread) {
  struct Case {
    const char *name;
    int mode;
  };
  const Case cases[] = {{"no thread at all", 0}, {"the third worker does not start", 1},
                        {"every second post is refused", 2}, {"no pool", 3}, {"the pool drops every other band", 4}};
  for (BeautyPixelFormat format : kWarpFormats) {
    ShapeImage original = widePortrait(format);
    // The reference, rendered before this test installs its table. The cases have to match it in
    // all planes, chroma included, which the luma comparison above does not look at.
    ShapeImage threaded(original);
    {
      ShapeLibrary shape(threaded.image);
      shape.addFace(tiltedWideFace());
      ASSERT_EQ(Beauty_SlimFace(&shape.library), FaceStatus_Ok);
    }
    for (const Case &c : cases) {
      ShapeImage alone(original);
      ShapeLibrary shape(alone.image);
      shape.addFace(tiltedWideFace());
      // Mode and counter are set before the table is installed, so each case starts its failure
      // pattern from count 0.
      FailingThreads::mode = c.mode;
      FailingThreads::calls = 0;
      Beauty_InstallWarpThreading(&kFailing);
      const FaceEngineStatus status = Beauty_SlimFace(&shape.library);
      Beauty_InstallWarpThreading(nullptr);
      EXPECT_EQ(status, FaceStatus_Ok) << c.name;
      EXPECT_TRUE(alone == threaded) << c.name << ", format " << std::hex << format;
    }
  }
}

TEST(WarpRendering, StripHeightsKeepTheCopyNearFourMebibytes) {
  struct Case {
    std::uint32_t width;
    BeautyPixelFormat format;
    std::int32_t reach, rows;
  };
  // Four mebibytes are 4194304 bytes. At 2000 pixels a 4:2:0 row takes 3000 bytes, giving 1398
  // rows, and a packed row 4000, giving 1048. The reach comes off twice, above and below: 1398 -
  // 16 = 1382. A reach of 700 would leave -2, where 10 rows are expected instead.
  for (const Case &c : {Case{2000, BeautyFormat_Planar420, 0, 1398}, Case{2000, BeautyFormat_Planar420, 8, 1382},
                        Case{2000, BeautyFormat_Planar420, 700, 10}, Case{2000, BeautyFormat_YCbYCr, 0, 1048},
                        Case{1, BeautyFormat_SemiPlanar420, 0, 2796202}})
    EXPECT_EQ(Beauty_WarpStripRows(c.width, c.format, c.reach), c.rows) << c.width << " " << c.reach;
}

TEST(WarpRendering, BadArgumentsAndOtherFormatsAreRefusedUntouched) {
  ShapeImage picture(BeautyFormat_Planar444, 400, 300);
  picture.paint([](std::int32_t x, std::int32_t y) { return portraitColour(x, y, {200, 150}, 90, 120); });
  const ShapeImage before(picture);
  ShapeLibrary shape(picture.image);
  shape.addFace({1, {110, 30, 180, 240}, {164, 120}, {236, 120}, 30, 8});
  BeautyWarp *warp = Beauty_WarpCreate(shape.allocator.get(), 400, 300, 20, 15);
  BeautyImage &image = shape.library.bound.region.image;
  EXPECT_EQ(Beauty_WarpApplyThreaded(&shape.library, warp, &image, nullptr, nullptr, nullptr), FaceStatus_BadArgument);
  EXPECT_EQ(Beauty_WarpApplyThreaded(&shape.library, nullptr, &image, &image, nullptr, nullptr), FaceStatus_BadArgument);
  // Neither the warp nor an image is null this time, which leaves the format as the reason for the
  // refusal.
  EXPECT_EQ(Beauty_WarpApplyThreaded(&shape.library, warp, &image, &image, nullptr, nullptr), FaceStatus_BadArgument)
      << "planar 4:4:4 has no renderer";
  Beauty_WarpDestroy(warp);
  EXPECT_TRUE(picture == before);
}

TEST(WarpRendering, EveryAllocationFailureEitherRendersInFullOrReportsAndLeavesNothing) {
  ShapeImage original(BeautyFormat_SemiPlanar420, 640, 480);
  original.paint([](std::int32_t x, std::int32_t y) { return portraitColour(x, y, {320, 240}, 150, 200); });
  ShapeImage expected(original);
  {
    ShapeLibrary shape(expected.image);
    shape.addFace({1, {170, 40, 300, 400}, {260, 190}, {380, 190}, 40, 10});
    ASSERT_EQ(Beauty_SlimFace(&shape.library), FaceStatus_Ok);
  }
  // Moves the failure one allocation further each round and stops at the first run that makes
  // fewer than failAt. If a full run took 12, round 13 would meet no failure and be the last.
  for (std::uint32_t failAt = 1;; ++failAt) {
    ShapeImage picture(original);
    ShapeLibrary shape(picture.image, failAt);
    shape.addFace({1, {170, 40, 300, 400}, {260, 190}, {380, 190}, 40, 10});
    const FaceEngineStatus status = Beauty_SlimFace(&shape.library);
    // Holds for both outcomes and is read while the library still exists, so nothing may wait for
    // its destructor.
    EXPECT_EQ(shape.allocator.live(), 0) << failAt;
    if (status == FaceStatus_Ok) {
      EXPECT_TRUE(picture == expected) << "a dropped band is rendered here: " << failAt;
    } else {
      EXPECT_TRUE(status == FaceStatus_OutOfMemory || status == FaceStatus_Failed) << failAt << ": " << status;
    }
    if (shape.allocator.test.allocations.load() < failAt)
      break;
    ASSERT_LT(failAt, 500u);
  }
}

} // namespace
