/*
 * Tests the two skin operations of the engine's operations table: rating the tone and colour
 * levels of a face, and retouching the whole image. SkinPicture paints faces as ellipses into one
 * buffer in any of three 4:2:0 layouts, and Engine pairs a face engine with a counting allocator.
 * A test paints, keeps a copy of the bytes, calls an operation and compares status, pixels and
 * often the number of live blocks. Rating must leave the picture as it was, and so must a retouch
 * that is refused or fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "faceengine/engine/beautylibrary.h"
#include "faceengine/engine/faceengine.h"
#include "tests/faceengine/engine/enginetestkit.h"

namespace {

// A picture of any format the skin passes serve: a background with skin-toned ellipses.
struct SkinPicture {
  // The planes point into bytes, so bytes must not be resized afterwards, and a copied SkinPicture
  // would still point into the buffer of the first. Tests that need a reference copy take bytes
  // alone.
  SkinPicture(std::uint32_t w, std::uint32_t h, BeautyPixelFormat format) {
    image.format = format;
    image.width = w;
    image.height = h;
    // Rounded up, so an odd last column or row has a chroma sample of its own: 1001 x 601 gives
    // 501 x 301.
    const std::uint32_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    if (format == BeautyFormat_Planar420) {
      bytes.assign(std::size_t(w) * h + 2 * std::size_t(cw) * ch, 0);
      image.planes[0] = {std::int32_t(w), bytes.data()};
      image.planes[1] = {std::int32_t(cw), bytes.data() + std::size_t(w) * h};
      image.planes[2] = {std::int32_t(cw), bytes.data() + std::size_t(w) * h + std::size_t(cw) * ch};
    } else {
      bytes.assign(std::size_t(w) * h + 2 * std::size_t(cw) * ch, 0);
      image.planes[0] = {std::int32_t(w), bytes.data()};
      // A row of pairs takes 2 * cw bytes, one more than the luma row when the width is odd: 322
      // for 321.
      image.planes[1] = {std::int32_t(2 * cw), bytes.data() + std::size_t(w) * h};
    }
  }
  // Fills the ellipse of each face's rectangle with skin, the rest with a darker green background.
  void paint(const std::vector<VTL_FACE> &faces, std::uint8_t skinLuma) {
    for (std::uint32_t y = 0; y < image.height; ++y)
      for (std::uint32_t x = 0; x < image.width; ++x) {
        bool skin = false;
        for (const VTL_FACE &f : faces) {
          // The distance from the box centre in units of half the box, so the ellipse is where the
          // squares sum to at most 1. A face painted here must have a width and height above zero.
          const double dx = (x - (f.x + f.width / 2.0)) / (f.width / 2.0);
          const double dy = (y - (f.y + f.height / 2.0)) / (f.height / 2.0);
          skin = skin || dx * dx + dy * dy <= 1;
        }
        image.planes[0].data[y * image.planes[0].stride + x] = skin ? skinLuma : 70;
        const std::uint8_t cb = skin ? 110 : 120, cr = skin ? 150 : 110;
        // Chroma is written at even x and even y. With an odd size the last column is even, so its
        // sample is written too.
        if ((x | y) & 1)
          continue;
        if (image.format == BeautyFormat_Planar420) {
          image.planes[1].data[(y / 2) * image.planes[1].stride + x / 2] = cb;
          image.planes[2].data[(y / 2) * image.planes[2].stride + x / 2] = cr;
        } else {
          std::uint8_t *pair = image.planes[1].data + (y / 2) * image.planes[1].stride + x;
          const bool swapped = image.format == BeautyFormat_SemiPlanar420Swapped;
          pair[0] = swapped ? cr : cb;
          pair[1] = swapped ? cb : cr;
        }
      }
  }
  std::vector<std::uint8_t> bytes;
  BeautyImage image{};
};

// Sets the id and the box; the other fields stay as VTL_FACE's default initialisation leaves them.
VTL_FACE boxFace(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  VTL_FACE f;
  f.id = id;
  f.x = x;
  f.y = y;
  f.width = w;
  f.height = h;
  return f;
}

// Owns an engine built on its own allocator. The destructor body destroys the engine before the
// allocator member goes away, so the engine's blocks can still be returned.
struct Engine {
  Engine() {
    EXPECT_EQ(FaceEngine_CreateWithAllocator(allocator.get(), &engine), 0);
    // Taken after creation, so a test that finds live() back at this value knows the operation
    // kept no block.
    baseline = allocator.live();
  }
  ~Engine() { FaceEngine_Destroy(engine); }
  FaceEngineStatus levels(BeautyImage *image, const std::vector<VTL_FACE> &faces, std::int32_t *tone,
                          std::int32_t *colour) {
    return engine->operations->analyseSkinLevels(engine, image, faces.data(), std::int32_t(faces.size()),
                                                 tone, colour);
  }
  FaceEngineStatus retouch(BeautyImage *image, const std::vector<VTL_FACE> &faces, std::int32_t tone,
                           std::int32_t colour) {
    // The operation takes both strengths as one array, tone first.
    const std::int32_t strengths[2] = {tone, colour};
    return engine->operations->retouchSkinWholeImage(engine, image, faces.data(), std::int32_t(faces.size()),
                                                     strengths);
  }
  CountingAllocator allocator;
  FaceEngine *engine = nullptr;
  // Blocks of the engine and its library.
  std::int32_t baseline = 0;
};

TEST(SkinLevelsOperation, RatesTheLargestFaceInEveryFormat) {
  for (BeautyPixelFormat format :
       {BeautyFormat_Planar420, BeautyFormat_SemiPlanar420, BeautyFormat_SemiPlanar420Swapped}) {
    Engine e;
    SkinPicture picture(640, 480, format);
    // The larger face comes second, so the list order alone does not lead to it.
    const std::vector<VTL_FACE> faces = {boxFace(1, 20, 20, 60, 60), boxFace(2, 200, 100, 220, 260)};
    picture.paint(faces, 180);
    const std::vector<std::uint8_t> before = picture.bytes;
    std::int32_t tone = 0, colour = 0;
    ASSERT_EQ(e.levels(&picture.image, faces, &tone, &colour), 0) << std::hex << format;
    EXPECT_GE(tone, 1);
    EXPECT_LE(tone, 5);
    EXPECT_GE(colour, 1);
    EXPECT_LE(colour, 5);
    // Rating may only read: neither the bytes nor the format tag, which gives the chroma order,
    // may differ afterwards.
    EXPECT_EQ(picture.bytes, before);
    EXPECT_EQ(picture.image.format, format);
  }
}

TEST(SkinLevelsOperation, FaceListCases) {
  SkinPicture picture(320, 240, BeautyFormat_SemiPlanar420Swapped);
  picture.paint({boxFace(1, 100, 60, 120, 120)}, 180);
  const std::vector<std::uint8_t> before = picture.bytes;
  // A list whose one face has zero width gives 97, and two faces sharing the id 7 give -4. In the
  // last case the second box ends at 340 on a picture 320 wide.
  struct Case {
    std::vector<VTL_FACE> faces;
    FaceEngineStatus status;
  } cases[] = {
      {{boxFace(1, 100, 60, 0, 120)}, 97},
      {{boxFace(7, 100, 60, 120, 120), boxFace(7, 10, 10, 20, 20)}, -4},
      // Past the right edge: clamped, still rated.
      {{boxFace(1, 100, 60, 120, 120), boxFace(2, 300, 10, 40, 40)}, 0},
  };
  for (const Case &c : cases) {
    // A new engine for each case, so blocks or state of one cannot affect the next.
    Engine e;
    std::int32_t tone = -1, colour = -1;
    EXPECT_EQ(e.levels(&picture.image, c.faces, &tone, &colour), c.status);
    EXPECT_EQ(picture.bytes, before);
    EXPECT_EQ(e.allocator.live(), e.baseline);
  }
}

TEST(SkinLevelsOperation, FailingAllocationsFreeEverything) {
  SkinPicture picture(320, 240, BeautyFormat_Planar420);
  const std::vector<VTL_FACE> faces = {boxFace(1, 100, 60, 120, 120)};
  picture.paint(faces, 180);
  const std::vector<std::uint8_t> before = picture.bytes;
  for (std::uint32_t failAt = 3; failAt < 40; ++failAt) {
    Engine e;
    // Counted on from the allocations already made, so the failure falls inside the operation and
    // not in the creation of the engine.
    e.allocator.test.failAt = e.allocator.test.allocations.load() + failAt;
    std::int32_t tone = 0, colour = 0;
    const FaceEngineStatus status = e.levels(&picture.image, faces, &tone, &colour);
    EXPECT_TRUE(status == 0 || status == -3 || status == -4 || status == 253 || status == -1) << status;
    EXPECT_EQ(picture.bytes, before);
    EXPECT_EQ(e.allocator.live(), e.baseline);
    // A success means the failure point no longer stops the operation, so later ones are not
    // tried.
    if (status == 0)
      break;
  }
}

TEST(SkinLevelsOperation, BrightContrastyFaceWithNeutralSkinRatesFive) {
  // Full tone range inside the face and a face bright enough to need no lift.
  SkinPicture picture(320, 240, BeautyFormat_Planar420);
  const std::vector<VTL_FACE> faces = {boxFace(1, 60, 40, 160, 160)};
  picture.paint(faces, 180);
  // A checkerboard of 255 and 160 in the middle of the face. Its corners lie half a radius from
  // the centre each way, 0.25 + 0.25 = 0.5, so all of it is inside the ellipse.
  for (std::uint32_t y = 80; y < 160; ++y)
    for (std::uint32_t x = 100; x < 180; ++x)
      picture.image.planes[0].data[y * 320 + x] = (x + y) % 2 ? 255 : 160;
  // Must follow the checkerboard, whose first four rows it overwrites with black so that the face
  // spans 0 to 255.
  for (std::uint32_t y = 80; y < 84; ++y)
    for (std::uint32_t x = 100; x < 180; ++x)
      picture.image.planes[0].data[y * 320 + x] = 0;
  Engine e;
  std::int32_t tone = 0, colour = 0;
  ASSERT_EQ(e.levels(&picture.image, faces, &tone, &colour), 0);
  EXPECT_EQ(tone, 5);
}

std::uint8_t lumaAt(const SkinPicture &p, std::uint32_t x, std::uint32_t y) {
  return p.image.planes[0].data[y * p.image.planes[0].stride + x];
}

TEST(WholeImageSkinPass, BothStrengthsZeroChangeNothing) {
  Engine e;
  SkinPicture picture(320, 240, BeautyFormat_Planar420);
  const std::vector<VTL_FACE> faces = {boxFace(1, 100, 60, 120, 120)};
  picture.paint(faces, 120);
  const std::vector<std::uint8_t> before = picture.bytes;
  // With nothing to do the operation answers 97 instead of 0, and the usage bit checked below
  // stays clear.
  EXPECT_EQ(e.retouch(&picture.image, faces, 0, 0), 97);
  EXPECT_EQ(picture.bytes, before);
  EXPECT_EQ(e.engine->library->usageBits & 0x4, 0u);
  // One above 255, the highest strength these tests use, is refused and not clamped.
  EXPECT_EQ(e.retouch(&picture.image, faces, 256, 0), -4);
  EXPECT_EQ(e.retouch(&picture.image, {boxFace(1, 100, 60, 0, 120)}, 200, 200), 97);
  EXPECT_EQ(picture.bytes, before);
}

TEST(WholeImageSkinPass, SwappedChromaOrderGivesTheSameCorrection) {
  const std::vector<VTL_FACE> faces = {boxFace(1, 100, 60, 120, 120)};
  SkinPicture plain(320, 240, BeautyFormat_SemiPlanar420);
  SkinPicture swapped(320, 240, BeautyFormat_SemiPlanar420Swapped);
  plain.paint(faces, 90);
  swapped.paint(faces, 90);
  const std::vector<std::uint8_t> before = plain.bytes;
  // Two engines, so the second run cannot profit from anything the first left behind.
  Engine a, b;
  ASSERT_EQ(a.retouch(&plain.image, faces, 200, 200), 0);
  ASSERT_EQ(b.retouch(&swapped.image, faces, 200, 200), 0);
  // Without this, two pictures left untouched would pass the comparison below.
  EXPECT_NE(plain.bytes, before);
  EXPECT_EQ(swapped.image.format, BeautyFormat_SemiPlanar420Swapped);
  // The pairs start after the 76800 luma bytes; the loop compares them crosswise, and the luma
  // must match byte for byte.
  const std::size_t chroma = 320 * 240;
  for (std::size_t i = chroma; i < plain.bytes.size(); i += 2) {
    ASSERT_EQ(plain.bytes[i], swapped.bytes[i + 1]);
    ASSERT_EQ(plain.bytes[i + 1], swapped.bytes[i]);
  }
  EXPECT_TRUE(std::equal(plain.bytes.begin(), plain.bytes.begin() + chroma, swapped.bytes.begin()));
}

TEST(WholeImageSkinPass, OddSizesLeaveNoUntouchedBorder) {
  // A uniform dark background: the last column and row must come out as their neighbours do.
  const std::vector<VTL_FACE> faces = {boxFace(1, 300, 150, 300, 300)};
  for (BeautyPixelFormat format : {BeautyFormat_Planar420, BeautyFormat_SemiPlanar420}) {
    // Both sides are odd, giving a last luma column and row without a partner. The face covers 300
    // to 600 by 150 to 450 and so stays clear of the border.
    SkinPicture picture(1001, 601, format);
    picture.paint(faces, 90);
    const std::uint8_t background = lumaAt(picture, 1000, 600);
    Engine e;
    ASSERT_EQ(e.retouch(&picture.image, faces, 255, 0), 0);
    // Shows that the background was changed at all; on an untouched picture the border would equal
    // its neighbours anyway.
    EXPECT_NE(lumaAt(picture, 10, 10), background);
    for (std::uint32_t y = 0; y < 601; y += 50)
      EXPECT_EQ(lumaAt(picture, 1000, y), lumaAt(picture, 999, y)) << y;
    for (std::uint32_t x = 0; x < 1001; x += 50) {
      // Leaves out the columns of the face and 50 pixels on either side, where neighbouring rows
      // may differ.
      if (x < 250 || x > 650) {
        EXPECT_EQ(lumaAt(picture, x, 600), lumaAt(picture, x, 599)) << x;
      }
    }
    // The last chroma row and column, written by pixels without a partner.
    const BeautyPlane &c = picture.image.planes[1];
    // The distance between two Cb samples: 1 in a plane of its own, 2 in a plane of pairs.
    const std::uint32_t step = format == BeautyFormat_Planar420 ? 1 : 2;
    // Row 300 and column 500 are the last of the 301 x 501 chroma samples.
    EXPECT_EQ(c.data[300 * c.stride + 10 * step], c.data[299 * c.stride + 10 * step]);
    EXPECT_EQ(c.data[100 * c.stride + 500 * step], c.data[100 * c.stride + 499 * step]);
  }
}

TEST(WholeImageSkinPass, MaskFollowsTheFirstFaceAnalysisTheLargest) {
  const std::vector<VTL_FACE> faces = {boxFace(1, 40, 40, 60, 60), boxFace(2, 300, 100, 240, 260)};
  SkinPicture picture(640, 480, BeautyFormat_Planar420);
  picture.paint(faces, 90);
  Engine e;
  ASSERT_EQ(e.retouch(&picture.image, faces, 255, 0), 0);
  // Same background value, inside the first face's region and far from both faces.
  EXPECT_NE(lumaAt(picture, 44, 44), lumaAt(picture, 200, 440));
}

TEST(WholeImageSkinPass, EveryFormatItServes) {
  const std::vector<VTL_FACE> faces = {boxFace(1, 100, 60, 120, 120)};
  for (BeautyPixelFormat format : {BeautyFormat_Planar420, BeautyFormat_SemiPlanar420}) {
    // Odd sizes again, here with both strengths above zero, so tone and colour are corrected in
    // one call.
    SkinPicture picture(321, 241, format);
    picture.paint(faces, 90);
    const std::vector<std::uint8_t> before = picture.bytes;
    Engine e;
    EXPECT_EQ(e.retouch(&picture.image, faces, 128, 200), 0);
    EXPECT_NE(picture.bytes, before);
  }
}

TEST(WholeImageSkinPass, FailingAllocationsLeaveThePictureUnchanged) {
  const std::vector<VTL_FACE> faces = {boxFace(1, 100, 60, 120, 120)};
  SkinPicture picture(320, 240, BeautyFormat_Planar420);
  picture.paint(faces, 90);
  // The picture is painted once for all rounds, which works because a failed round must leave it
  // unchanged.
  const std::vector<std::uint8_t> before = picture.bytes;
  bool succeeded = false;
  // Moves the failing allocation on by one each round, from the first of the operation, until a
  // round succeeds.
  for (std::uint32_t failAt = 1; failAt < 200 && !succeeded; ++failAt) {
    Engine e;
    e.allocator.test.failAt = e.allocator.test.allocations.load() + failAt;
    const FaceEngineStatus status = e.retouch(&picture.image, faces, 200, 200);
    succeeded = status == 0;
    if (!succeeded) {
      EXPECT_TRUE(status == -3 || status == 253 || status == -4 || status == -6 || status == -1) << status;
      EXPECT_EQ(picture.bytes, before) << failAt;
    }
    // Holds after a success as well: the pass keeps no block beyond those of the engine.
    EXPECT_EQ(e.allocator.live(), e.baseline);
  }
  // Without a success before the limit of 200, the rounds would not have reached the end of the
  // pass.
  EXPECT_TRUE(succeeded);
}

} // namespace
