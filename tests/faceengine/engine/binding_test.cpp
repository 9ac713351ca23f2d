/*
 * Tests how a photo is bound to the beauty library and how the pixel helpers read, compare and
 * brighten it. Binding derives the work and small sizes with their scale factors, picks a pixel
 * reader, and presents a Cr-first photo as Cb-first until the chroma is restored. The binding
 * tests look directly at the library's bound state, while the helper tests call their functions on
 * small hand-made pictures without an engine. The photo types keep their pixels in vectors and
 * point an image descriptor at them, so a picture has to outlive the calls that use its
 * descriptor.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "faceengine/engine/beautybinding.h"
#include "faceengine/engine/faceengine.h"
#include "tests/faceengine/engine/enginetestkit.h"

namespace {

// Ties the engine's lifetime to a scope. The constructor uses EXPECT because a fatal gtest
// assertion cannot be used in a constructor.
struct Engine {
  Engine() { EXPECT_EQ(FaceEngine_Create(&engine), FaceStatus_Ok); }
  ~Engine() { FaceEngine_Destroy(engine); }
  BeautyLibrary *library() const { return engine->library; }
  FaceEngine *engine = nullptr;
};

// Value initialisation leaves the plane pointers null and the strides zero. That is enough for the
// size tests; tests that read pixels fill in the planes afterwards.
BeautyImage descriptor(BeautyPixelFormat format, std::uint32_t width, std::uint32_t height) {
  BeautyImage image{};
  image.format = format;
  image.width = width;
  image.height = height;
  return image;
}

struct SizeCase {
  const char *name;
  std::uint32_t width, height;
  std::uint32_t workWidth, workHeight, smallWidth, smallHeight;
};

// The longer side is limited to 1024 for the work image and 320 for the small one, and the other
// side follows in proportion: 3000 * 1024 / 4000 = 768. Smaller photos are not enlarged, only cut
// to even sizes, so 101x77 becomes 100x76.
TEST(BeautyBinding, WorkAndSmallSizesFollowTheLongerSide) {
  const SizeCase cases[] = {
      {"landscape 4000x3000", 4000, 3000, 1024, 768, 320, 240},
      {"portrait 3000x4000", 3000, 4000, 768, 1024, 240, 320},
      {"small photo", 200, 150, 200, 150, 200, 150},
      {"odd sizes made even", 101, 77, 100, 76, 100, 76},
  };
  for (const SizeCase &c : cases) {
    Engine e;
    BeautyImage image = descriptor(BeautyFormat_Planar420, c.width, c.height);
    ASSERT_EQ(Beauty_BindImage(e.library(), 0, nullptr, &image, nullptr, nullptr), FaceStatus_Ok) << c.name;
    const BeautyBoundState &b = e.library()->bound;
    EXPECT_EQ(b.workWidth, c.workWidth) << c.name;
    EXPECT_EQ(b.workHeight, c.workHeight) << c.name;
    EXPECT_EQ(b.smallWidth, c.smallWidth) << c.name;
    EXPECT_EQ(b.smallHeight, c.smallHeight) << c.name;
    // The scale is fixed point with 1024 as one, rounded down: 101 pixels over a work width of 100
    // give 101 * 1024 / 100 = 1034.
    EXPECT_EQ(b.workToImageX, c.width * 1024 / c.workWidth) << c.name;
    EXPECT_EQ(b.ownsWorkImage, 1);
    EXPECT_EQ(b.imageBound, 1);
    EXPECT_EQ(e.library()->progress, &Beauty_NoProgress);
  }
  Engine e;
  BeautyImage image = descriptor(BeautyFormat_Planar420, 4000, 3000);
  ASSERT_EQ(Beauty_BindImage(e.library(), 0, nullptr, &image, nullptr, nullptr), FaceStatus_Ok);
  EXPECT_EQ(e.library()->bound.workToImageX, 4000u);
  // The inverse scale is rounded down too: 1024 * 1024 / 4000 = 262.144 gives 262.
  EXPECT_EQ(e.library()->bound.imageToWorkX, 262u);
  // The small image is 320x240, and 76800 / 1024 = 75.
  EXPECT_EQ(e.library()->bound.smallAreaUnits, 75u);
}

TEST(BeautyBinding, RefusesMissingImagesOversizedWorkImagesAndUnknownFormats) {
  Engine e;
  EXPECT_EQ(Beauty_BindImage(e.library(), 0, nullptr, nullptr, nullptr, nullptr), FaceStatus_BadArgument);
  BeautyImage image = descriptor(BeautyFormat_Planar420, 200, 150);
  // Only the width exceeds the photo's 200; the equal height does not save the work image from
  // refusal.
  BeautyImage work = descriptor(BeautyFormat_Planar420, 300, 150);
  EXPECT_EQ(Beauty_BindImage(e.library(), 0, &work, &image, nullptr, nullptr), FaceStatus_BadArgument);
  BeautyImage gray = descriptor(BeautyFormat_Gray, 200, 150);
  EXPECT_EQ(Beauty_BindImage(e.library(), 0, nullptr, &gray, nullptr, nullptr), FaceStatus_Unsupported);
  // A refused format must not leave a reader behind in the bound state.
  EXPECT_EQ(e.library()->bound.readPixel, nullptr);
}

// A semi-planar 4:2:0 photo with Cr-first pairs (200, 50) and a chroma stride that need not be even.
struct SwappedPhoto {
  SwappedPhoto(std::uint32_t width, std::uint32_t height, std::int32_t chromaStride)
      : luma(std::size_t(width) * height, 90), chroma(std::size_t(chromaStride) * (height / 2), 0) {
    for (std::uint32_t row = 0; row < height / 2; ++row) {
      std::uint8_t *p = chroma.data() + std::size_t(row) * chromaStride;
      // The bound i + 1 < chromaStride keeps the pair inside the row: with stride 65 the last pair
      // starts at 62 and byte 64 is left for the padding.
      for (std::int32_t i = 0; i + 1 < chromaStride; i += 2) {
        p[i] = 200;
        p[i + 1] = 50;
      }
      // The padding byte of an odd stride.
      if (chromaStride % 2 != 0)
        p[chromaStride - 1] = 7;
    }
    image = descriptor(BeautyFormat_SemiPlanar420Swapped, width, height);
    // The descriptor points into this object's own vectors, so a plain copy of the photo would
    // still refer to the source's bytes.
    image.planes[0] = {std::int32_t(width), luma.data()};
    image.planes[1] = {chromaStride, chroma.data()};
  }
  std::vector<std::uint8_t> luma, chroma;
  BeautyImage image;
};

TEST(BeautyBinding, ACrFirstPhotoReadsCbFirstAndComesBackByteForByte) {
  for (std::int32_t stride : {64, 65}) {
    Engine e;
    SwappedPhoto photo(64, 64, stride);
    const std::vector<std::uint8_t> before = photo.chroma;
    ASSERT_EQ(Beauty_BindImage(e.library(), 0, nullptr, &photo.image, nullptr, nullptr), FaceStatus_Ok);
    EXPECT_EQ(e.library()->bound.region.image.format, std::uint32_t(BeautyFormat_SemiPlanar420));
    std::uint8_t pixel[3];
    // Pixel (5, 7) uses chroma row 3, which starts at byte 195 when the stride is 65, so its pairs
    // begin at odd offsets.
    e.library()->bound.readPixel(&e.library()->bound.region.image, 5, 7, pixel);
    EXPECT_EQ(pixel[0], 90);
    EXPECT_EQ(pixel[1], 50) << "stride " << stride;
    EXPECT_EQ(pixel[2], 200) << "stride " << stride;
    Beauty_ReleaseWorkState(e.library());
    Beauty_RestoreChroma(e.library());
    EXPECT_EQ(photo.chroma, before) << "stride " << stride;
  }
}

// A nonzero return asks the run to stop. Stopping in phase 0 makes Beauty_Process end with
// FaceStatus_Cancelled.
std::int32_t stopAtStart(void *, std::int32_t phase, std::int32_t) {
  return phase == 0 ? 1 : 0;
}

TEST(BeautyBinding, ProcessRestoresACrFirstPhotoOnSuccessStopAndError) {
  for (std::int32_t stride : {64, 65}) {
    // One photo serves the three runs below, so each run starts from the bytes the previous one
    // left.
    SwappedPhoto photo(64, 64, stride);
    const std::vector<std::uint8_t> before = photo.chroma;
    {
      Engine e;
      EXPECT_EQ(Beauty_Process(e.library(), 0, nullptr, &photo.image, nullptr, 0, nullptr, nullptr, nullptr),
                FaceStatus_Ok);
      EXPECT_EQ(photo.chroma, before) << "success, stride " << stride;
      // The caller's descriptor must still name the Cr-first order, matching the restored bytes.
      EXPECT_EQ(photo.image.format, std::uint32_t(BeautyFormat_SemiPlanar420Swapped));
      EXPECT_EQ(e.library()->bound.chromaSwapped, 0);
    }
    {
      Engine e;
      EXPECT_EQ(
          Beauty_Process(e.library(), 0, nullptr, &photo.image, nullptr, 0, nullptr, &stopAtStart, nullptr),
          FaceStatus_Cancelled);
      EXPECT_EQ(photo.chroma, before) << "stop, stride " << stride;
    }
    {
      // The row buffer is the first allocation after binding.
      CountingAllocator allocator(4);
      // The failing allocation is counted from the allocator's start, so the 4 includes those made
      // by engine creation and binding and must change if either makes more or fewer.
      FaceEngine *engine = nullptr;
      ASSERT_EQ(FaceEngine_CreateWithAllocator(allocator.get(), &engine), FaceStatus_Ok);
      EXPECT_EQ(
          Beauty_Process(engine->library, 0, nullptr, &photo.image, nullptr, 0, nullptr, nullptr, nullptr),
          FaceStatus_OutOfMemory);
      EXPECT_EQ(photo.chroma, before) << "error, stride " << stride;
      FaceEngine_Destroy(engine);
      EXPECT_EQ(allocator.live(), 0);
    }
  }
}

// A luma-only planar picture of one value.
struct LumaPicture {
  LumaPicture(std::uint32_t width, std::uint32_t height, std::uint8_t value)
      : pixels(std::size_t(width) * height, value) {
    image = descriptor(BeautyFormat_Planar420, width, height);
    image.planes[0] = {std::int32_t(width), pixels.data()};
  }
  std::vector<std::uint8_t> pixels;
  BeautyImage image;
};

TEST(BeautyBinding, BrightnessSumsDoNotOverflowOnLargePhotos) {
  // 12.3 M bright pixels sum past 2^31.
  LumaPicture picture(4096, 3000, 255);
  // The whole sums to 12288000 * 255 = 3133440000, beyond a signed 32-bit value, while the half's
  // 1566720000 still fits. A wrapped sum would therefore reverse the order. The answer is 2 when
  // the first block is brighter and 1 otherwise, ties included.
  const BeautyRect whole = {0, 0, 4096, 3000}, half = {0, 0, 2048, 3000};
  EXPECT_EQ(Beauty_CompareBrightnessPlanar(nullptr, &picture.image, &whole, &half), 2);
  EXPECT_EQ(Beauty_CompareBrightnessPlanar(nullptr, &picture.image, &half, &whole), 1);
  EXPECT_EQ(Beauty_CompareBrightnessPlanar(nullptr, &picture.image, &half, &half), 1);
}

// Columns mirrored about the block's middle, rows striped: high contrast, left-right symmetric.
LumaPicture symmetricStripes(std::uint32_t side) {
  LumaPicture picture(side, side, 0);
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x) {
      // Distance from the nearer side edge, so mirrored columns agree: with side 16, x = 3 and x =
      // 12 both give m = 3.
      const std::uint32_t m = x < side / 2 ? x : side - 1 - x;
      picture.pixels[std::size_t(y) * side + x] = ((m / 3 + y / 5) % 2) ? 255 : 0;
    }
  // Returning by value keeps the descriptor valid, because moving the vector hands over the same
  // heap buffer.
  return picture;
}

TEST(BeautyBinding, MirroredSimilarityOfASymmetricBlockIsOneAlsoForLargeBlocks) {
  for (std::uint32_t side : {16u, 2000u}) {
    LumaPicture picture = symmetricStripes(side);
    const BeautyRect block = {0, 0, std::int32_t(side), std::int32_t(side)};
    // 1024 stands for a similarity of one, with 1 allowed for rounding. Side 2000 has four million
    // pixels, enough for squared luma values to add up past 32 bits.
    EXPECT_NEAR(Beauty_MirroredSimilarityPlanar(nullptr, &picture.image, &block, &block), 1024, 1)
        << "side " << side;
  }
  LumaPicture picture = symmetricStripes(16);
  const BeautyRect empty = {0, 0, 0, 16}, block = {0, 0, 16, 16};
  // A block of zero width and a null image both yield 0.
  EXPECT_EQ(Beauty_MirroredSimilarityPlanar(nullptr, &picture.image, &empty, &block), 0);
  EXPECT_EQ(Beauty_MirroredSimilarityPlanar(nullptr, nullptr, &block, &block), 0);
}

TEST(BeautyBinding, PackedReadersTakeTheChromaOfThePixelPair) {
  std::uint8_t bytes[8] = {10, 20, 11, 30, 12, 21, 13, 31};
  BeautyImage image = descriptor(BeautyFormat_YCbYCr, 4, 1);
  image.planes[0] = {8, bytes};
  std::uint8_t out[3];
  Beauty_ReadPixelYCbYCr(&image, 1, 0, out);
  EXPECT_EQ(out[0], 11);
  EXPECT_EQ(out[1], 20);
  EXPECT_EQ(out[2], 30);
  // The same bytes are now read as Cb, Y, Cr, Y although the descriptor still says YCbYCr: the
  // function called decides the layout. Pixel 2 opens the second group, 12, 21, 13, 31.
  Beauty_ReadPixelCbYCrY(&image, 2, 0, out);
  EXPECT_EQ(out[0], 21);
  EXPECT_EQ(out[1], 12);
  EXPECT_EQ(out[2], 13);
}

TEST(BeautyBinding, LightStampBrightensOnlyUnderTheMask) {
  LumaPicture picture(8, 8, 100);
  // The mask's left column is set and its right column clear, so of two neighbours in a stamped
  // row only the first may brighten.
  std::vector<std::uint8_t> light(4, 255), maskBytes = {255, 0, 255, 0};
  BeautyImage lightImage = descriptor(BeautyFormat_Gray, 2, 2), mask = descriptor(BeautyFormat_Gray, 2, 2);
  lightImage.planes[0] = {2, light.data()};
  mask.planes[0] = {2, maskBytes.data()};
  const BeautyRect rect = {2, 2, 4, 4};
  EXPECT_EQ(Beauty_StampLightPlanar(nullptr, &picture.image, &lightImage, &mask, &rect, 256 | 0x7000000), 0);
  // Origin (3, 3): c = 355, target = 100 + ((255 - 100) * 255 * 255 >> 16) = 253; Y += 153 * 255 * 256 >> 16.
  EXPECT_EQ(picture.pixels[3 * 8 + 3], 100 + (153 * 255 * 256 >> 16));
  EXPECT_EQ(picture.pixels[3 * 8 + 4], 100);
  // The rectangle's own corner lies outside the stamp, which starts at (3, 3).
  EXPECT_EQ(picture.pixels[2 * 8 + 2], 100);
}

} // namespace
