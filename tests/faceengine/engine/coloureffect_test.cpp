/*
 * Runs the engine's colour effects on painted pictures and checks status, pixels, usage bits and
 * memory. Calls go through the engine's operation table to the library, which edits the picture in
 * place. A Cr-first picture must end up in its own byte order again, whether the effect succeeds
 * or an allocation fails. The pixel checks read chroma by component rather than by byte position,
 * so one loop serves the different formats.
 */
#include <gtest/gtest.h>

#include "faceengine/engine/beautylibrary.h"
#include "faceengine/engine/faceengine.h"
#include "tests/faceengine/engine/enginetestkit.h"
#include "tests/faceengine/skinpass/effectpicture.h"

namespace {

// Owns a counting allocator and the engine built on it, so the allocator outlives the engine's
// destruction. A failAt of 0 lets allocations succeed.
struct EffectEngine {
  explicit EffectEngine(std::uint32_t failAt = 0) : allocator(failAt) {
    EXPECT_EQ(FaceEngine_CreateWithAllocator(allocator.get(), &engine), 0);
    // Blocks the engine holds once created. A later live count equal to this shows that an effect
    // released what it allocated.
    baseline = allocator.live();
  }
  ~EffectEngine() { FaceEngine_Destroy(engine); }
  FaceEngineStatus apply(BeautyImage *image, std::uint32_t effect) {
    return engine->operations->applyColourEffect(engine, image, effect);
  }
  bool libraryBitSet() const { return (engine->library->usageBits & BeautyUsage_ColourEffect) != 0; }
  CountingAllocator allocator;
  FaceEngine *engine = nullptr;
  std::int32_t baseline = 0;
};

// Every format the effects serve, and the Cr-first 4:2:0 the library reorders for them.
std::vector<BeautyPixelFormat> formatsWithSwapped() {
  std::vector<BeautyPixelFormat> formats = EffectPicture_ServedFormats();
  formats.push_back(BeautyFormat_SemiPlanar420Swapped);
  return formats;
}

TEST(ColourEffectOperation, EffectNumbersThatChangeNothing) {
  EffectPicture picture(BeautyFormat_Planar420, 320, 240);
  picture.paintEllipses();
  const EffectPicture before(picture);
  struct Case {
    std::uint32_t effect;
    FaceEngineStatus status;
  } cases[] = {
      {1, FaceStatus_NothingFound}, {12, FaceStatus_BadArgument}, {0xFFFFFFFF, FaceStatus_BadArgument}};
  // Effect 1 is accepted but has nothing to do, whereas 12 and 0xFFFFFFFF are refused. In these
  // cases the engine still records the call in its own usage bits, while the library's bit stays
  // clear.
  for (const Case &c : cases) {
    EffectEngine e;
    EXPECT_EQ(e.apply(&picture.image, c.effect), c.status) << c.effect;
    EXPECT_TRUE(picture.samePixels(before)) << c.effect;
    EXPECT_FALSE(e.libraryBitSet()) << c.effect;
    EXPECT_NE(e.engine->usageBits & FaceEngineUsage_ColourEffect, 0u);
  }
  EffectEngine e;
  EXPECT_EQ(e.apply(nullptr, 4), FaceStatus_BadArgument);
  // Effect 4 is valid, as the grey test shows, so the refusal here comes from the picture's width
  // of 63.
  EffectPicture small(BeautyFormat_Planar420, 63, 240);
  EXPECT_EQ(e.apply(&small.image, 4), FaceStatus_BadArgument);
}

TEST(ColourEffectOperation, GreyEffectSetsChromaToNeutralAndKeepsLuma) {
  for (BeautyPixelFormat format : formatsWithSwapped()) {
    EffectPicture picture(format, 321, 241);
    picture.paintEllipses();
    EffectPicture before(picture);
    EffectEngine e;
    ASSERT_EQ(e.apply(&picture.image, 4), 0) << std::hex << format;
    EXPECT_TRUE(e.libraryBitSet());
    EXPECT_EQ(picture.image.format, format);
    // Results are gathered in flags so that a failure prints one message per format, not one for
    // each of 321 * 241 = 77361 pixels.
    bool lumaKept = true, chromaNeutral = true;
    for (std::uint32_t y = 0; y < 241; ++y)
      for (std::uint32_t x = 0; x < 321; ++x)
        lumaKept = lumaKept && picture.luma(x, y) == before.luma(x, y);
    for (std::uint32_t cy = 0; cy < picture.chromaHeight; ++cy)
      for (std::uint32_t cx = 0; cx < picture.chromaWidth; ++cx)
        chromaNeutral = chromaNeutral && picture.cb(cx, cy) == 128 && picture.cr(cx, cy) == 128;
    EXPECT_TRUE(lumaKept) << std::hex << format;
    EXPECT_TRUE(chromaNeutral) << std::hex << format;
  }
}

TEST(ColourEffectOperation, DuotoneKeepsLumaAndMovesNeutralToItsOwnNeutral) {
  for (BeautyPixelFormat format : formatsWithSwapped()) {
    EffectPicture picture(format, 160, 101);
    picture.fill(128, 128, 128);
    for (std::uint32_t y = 0; y < 101; ++y)
      for (std::uint32_t x = 0; x < 160; ++x)
        picture.luma(x, y) = std::uint8_t(x + y);
    // The luma ramp reaches 159 + 100 = 259 and wraps to 3 in a byte, so it covers all 256 values;
    // the check below applies the same cast.
    EffectEngine e;
    ASSERT_EQ(e.apply(&picture.image, 11), 0) << std::hex << format;
    bool ok = true;
    for (std::uint32_t y = 0; y < 101; ++y)
      for (std::uint32_t x = 0; x < 160; ++x)
        ok = ok && picture.luma(x, y) == std::uint8_t(x + y);
    for (std::uint32_t cy = 0; cy < picture.chromaHeight; ++cy)
      for (std::uint32_t cx = 0; cx < picture.chromaWidth; ++cx)
        ok = ok && picture.cb(cx, cy) == 127 && picture.cr(cx, cy) == 127;
    EXPECT_TRUE(ok) << std::hex << format;
  }
}

TEST(ColourEffectOperation, OddSizesLeaveNoUntouchedBorder) {
  // A uniform picture stays uniform, so a last column, row or chroma row left as it came shows.
  for (BeautyPixelFormat format : formatsWithSwapped())
    for (std::uint32_t effect : {2u, 6u, 11u}) {
      EffectPicture picture(format, 1001, 601);
      picture.fill(90, 110, 150);
      EffectEngine e;
      ASSERT_EQ(e.apply(&picture.image, effect), 0);
      // The top left pixel after the effect is the reference for the rest of the picture.
      const std::uint8_t y = picture.luma(0, 0), cb = picture.cb(0, 0), cr = picture.cr(0, 0);
      // Without a chroma change an untouched picture would also be uniform and the test would
      // prove nothing. Once chroma has moved, a leftover sample of (110, 150) differs from the
      // reference.
      EXPECT_TRUE(cb != 110 || cr != 150) << "effect " << effect;
      bool uniform = true;
      for (std::uint32_t row = 0; row < 601; ++row)
        for (std::uint32_t x = 0; x < 1001; ++x)
          uniform = uniform && picture.luma(x, row) == y;
      for (std::uint32_t cy = 0; cy < picture.chromaHeight; ++cy)
        for (std::uint32_t cx = 0; cx < picture.chromaWidth; ++cx)
          uniform = uniform && picture.cb(cx, cy) == cb && picture.cr(cx, cy) == cr;
      EXPECT_TRUE(uniform) << std::hex << format << std::dec << " effect " << effect;
    }
}

TEST(ColourEffectOperation, CrFirstPictureComesBackInItsOwnOrder) {
  // An odd height: the last chroma row is exchanged and restored with the others.
  EffectPicture plain(BeautyFormat_SemiPlanar420, 320, 241);
  plain.paintEllipses();
  EffectPicture swapped(BeautyFormat_SemiPlanar420Swapped, 320, 241);
  swapped.paintEllipses();
  // One engine serves the three pictures, so reorder state left over from the Cr-first one would
  // carry into the planar one.
  EffectEngine e;
  ASSERT_EQ(e.apply(&plain.image, 9), 0);
  ASSERT_EQ(e.apply(&swapped.image, 9), 0);
  EXPECT_EQ(swapped.image.format, BeautyFormat_SemiPlanar420Swapped);
  // Luma planes are compared as whole buffers, since the two formats differ only in chroma order.
  EXPECT_EQ(plain.planes[0], swapped.planes[0]);
  bool same = true;
  for (std::uint32_t cy = 0; cy < plain.chromaHeight; ++cy)
    for (std::uint32_t cx = 0; cx < plain.chromaWidth; ++cx)
      same = same && plain.cb(cx, cy) == swapped.cb(cx, cy) && plain.cr(cx, cy) == swapped.cr(cx, cy);
  EXPECT_TRUE(same);
  // The same library on a planar picture afterwards leaves its chroma planes in their order.
  EffectPicture planar(BeautyFormat_Planar420, 320, 240);
  planar.fill(100, 128, 128);
  ASSERT_EQ(e.apply(&planar.image, 4), 0);
  EXPECT_EQ(planar.image.format, BeautyFormat_Planar420);
  EXPECT_EQ(planar.cb(5, 5), 128);
}

TEST(ColourEffectOperation, FailingAllocationsLeaveThePictureUnchanged) {
  for (BeautyPixelFormat format : {BeautyFormat_Planar420, BeautyFormat_SemiPlanar420Swapped}) {
    EffectPicture original(format, 320, 450);
    original.paintEllipses();
    bool succeeded = false;
    // Each pass fails one allocation later than the pass before, until the effect gets through. If
    // it needs n allocations, passes 1 to n fail and pass n + 1 succeeds.
    for (std::uint32_t failAt = 1; failAt < 40 && !succeeded; ++failAt) {
      EffectPicture picture(original);
      EffectEngine e;
      // Allocations made while creating the engine are added in, so failAt = 1 hits the first one
      // made by the effect itself.
      e.allocator.test.failAt = e.allocator.test.allocations.load() + failAt;
      const FaceEngineStatus status = e.apply(&picture.image, 8);
      succeeded = status == FaceStatus_Ok;
      if (!succeeded) {
        EXPECT_TRUE(status == FaceStatus_OutOfMemory || status == FaceStatus_PassOutOfMemory) << status;
        // For the Cr-first format this also requires that the chroma exchange was undone on the
        // error path.
        EXPECT_TRUE(picture.samePixels(original)) << failAt;
        EXPECT_EQ(picture.image.format, format);
      }
      // Holds after failure and success alike: the effect keeps no memory beyond the call.
      EXPECT_EQ(e.allocator.live(), e.baseline);
    }
    // Shows that the loop ended because the effect succeeded, not because it ran out at 39 passes
    // with later allocations untested.
    EXPECT_TRUE(succeeded);
  }
}

} // namespace
