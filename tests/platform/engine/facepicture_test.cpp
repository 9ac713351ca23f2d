#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/imagecopy.h"
#include "platform/engine/facepicture.h"

namespace {

std::uint8_t noise(std::uint32_t i, std::uint32_t seed) {
  std::uint32_t h = i * 0x9E3779B1u ^ seed * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return std::uint8_t(h >> 8);
}

struct Layout {
  int depth;
  int samples;
  bool blueFirst;
};

std::string nameOf(const Layout &layout, int width, int height) {
  return std::to_string(layout.depth == 1 ? 16 : 8) + " bits, " + std::to_string(layout.samples) +
         " samples, " + (layout.blueFirst ? "blue" : "red") + " first, " + std::to_string(width) + "x" +
         std::to_string(height);
}

// An interleaved picture of noise over its own bytes, rows padded to 4 bytes.
struct Picture {
  Picture(const Layout &layout, int width, int height, std::uint32_t seed) {
    sampleBytes = layout.depth == 1 ? 2 : 1;
    pixelBytes = layout.samples * sampleBytes;
    stride = (width * pixelBytes + 3) / 4 * 4;
    bytes.resize(std::size_t(stride) * height);
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = noise(std::uint32_t(i), seed);
    descriptor.depth = layout.depth;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.stride = stride;
    descriptor.pixelStep = pixelBytes;
    descriptor.hasAlpha = layout.samples == 4;
    descriptor.swapRB = layout.blueFirst;
    for (int c = 0; c < 3; ++c)
      descriptor.channels[c] = bytes.data() + c * sampleBytes;
  }
  // The byte at which the high byte of red (0), green (1) or blue (2) of a pixel lies.
  std::size_t at(int x, int y, int colour, bool blueFirst) const {
    const int sample = colour == 1 ? 1 : ((colour == 0) == blueFirst ? 2 : 0);
    return std::size_t(y) * stride + std::size_t(x) * pixelBytes + sample * sampleBytes + sampleBytes - 1;
  }
  int sampleBytes = 1, pixelBytes = 3, stride = 0;
  std::vector<std::uint8_t> bytes;
  ImageDescriptor descriptor;
};

const Layout kLayouts[] = {{0, 3, true}, {0, 3, false}, {0, 4, true}, {0, 4, false},
                           {1, 3, true}, {1, 3, false}, {1, 4, true}, {1, 4, false}};

// Odd sizes, a single column, a width of whole runs, and pictures tall enough to be split over several
// threads.
struct Size {
  int width, height;
};
const Size kSizes[] = {{1, 5}, {7, 3}, {67, 257}, {128, 130}};

TEST(FacePicture, EveryLayoutGivesTheRuleLumaAndEvenPixelChroma) {
  for (const Layout &layout : kLayouts)
    for (const Size &size : kSizes) {
      if (layout.samples == 4 && size.width < 4)
        continue; // a narrow picture's padding cannot tell a fourth sample
      SCOPED_TRACE(nameOf(layout, size.width, size.height));
      const Picture source(layout, size.width, size.height, 11);
      FacePictureBytes pixels;
      BeautyImage picture;
      ASSERT_TRUE(makeFacePicture(source.descriptor, layout.blueFirst, pixels, picture));
      const int w = size.width, h = size.height, cw = (w + 1) / 2, ch = (h + 1) / 2;
      ASSERT_EQ(pixels.size(), std::size_t(w) * h + 2 * std::size_t(cw) * ch);
      ASSERT_EQ(picture.planes[0].data, pixels.data());
      ASSERT_EQ(picture.planes[1].data, pixels.data() + w * h);
      ASSERT_EQ(picture.planes[2].data, pixels.data() + w * h + cw * ch);
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int r = source.bytes[source.at(x, y, 0, layout.blueFirst)];
          const int g = source.bytes[source.at(x, y, 1, layout.blueFirst)];
          const int b = source.bytes[source.at(x, y, 2, layout.blueFirst)];
          const int luma = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
          if (pixels[std::size_t(y) * w + x] != luma && ++wrong < 5)
            ADD_FAILURE() << "luma at " << x << "," << y;
          if (x % 2 || y % 2)
            continue;
          const int cb = ((112 * b - 74 * g - 38 * r + 128) >> 8) + 128;
          const int cr = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
          const std::size_t c = std::size_t(y / 2) * cw + x / 2;
          if ((picture.planes[1].data[c] != cb || picture.planes[2].data[c] != cr) && ++wrong < 5)
            ADD_FAILURE() << "chroma at " << x << "," << y;
        }
      EXPECT_EQ(wrong, 0);
    }
}

std::uint8_t clampByte(int v) {
  return std::uint8_t(std::clamp(v, 0, 255));
}

TEST(FacePicture, EveryLayoutTakesBackTheRuleColoursBelowTheFirstRowAndNothingElse) {
  for (const Layout &layout : kLayouts)
    for (const Size &size : kSizes)
      for (const int firstRow : {0, 3}) {
        if (layout.samples == 4 && size.width < 4)
          continue;
        SCOPED_TRACE(nameOf(layout, size.width, size.height) + ", from row " + std::to_string(firstRow));
        Picture target(layout, size.width, size.height, 5);
        FacePictureBytes pixels;
        BeautyImage picture;
        ASSERT_TRUE(makeFacePicture(target.descriptor, layout.blueFirst, pixels, picture));
        // Planes of noise: colours clamp at both ends, and some high bytes come back unchanged.
        for (std::size_t i = 0; i < pixels.size(); ++i)
          pixels[i] = noise(std::uint32_t(i), 23);
        const int w = size.width, cw = (w + 1) / 2;
        const std::vector<std::uint8_t> before = target.bytes;
        ASSERT_TRUE(writeFacePictureBack(picture, target.descriptor, layout.blueFirst, firstRow));
        std::vector<std::uint8_t> expected = before;
        for (int y = firstRow; y < size.height; ++y)
          for (int x = 0; x < w; ++x) {
            const int c = pixels[std::size_t(y) * w + x] - 16;
            const std::size_t chroma = std::size_t(y / 2) * cw + x / 2;
            const int d = picture.planes[1].data[chroma] - 128, e = picture.planes[2].data[chroma] - 128;
            const std::uint8_t colours[3] = {clampByte((298 * c + 409 * e + 128) >> 8),
                                             clampByte((298 * c - 100 * d - 208 * e + 128) >> 8),
                                             clampByte((298 * c + 516 * d + 128) >> 8)};
            for (int colour = 0; colour < 3; ++colour) {
              const std::size_t high = target.at(x, y, colour, layout.blueFirst);
              if (expected[high] == colours[colour])
                continue;
              expected[high] = colours[colour];
              if (layout.depth == 1)
                expected[high - 1] = 0;
            }
          }
        int wrong = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
          if (target.bytes[i] != expected[i] && ++wrong < 5)
            ADD_FAILURE() << "byte " << i << " (row " << i / target.stride << ")";
        EXPECT_EQ(wrong, 0);
      }
}

} // namespace

namespace {

// Features that lighten only luma must not blur a pixel's chroma into its 2 x 2 block: each changed pixel
// keeps its own colour differences and gains the same light on all three channels; unchanged pixels
// keep every byte.
TEST(FacePicture, ChangedPixelsGainTheFeaturesChangeOverTheirOwnColour) {
  for (const Layout &layout : kLayouts) {
    SCOPED_TRACE(nameOf(layout, 6, 4));
    Picture target(layout, 6, 4, 9);
    // Red and green pixels side by side in every block: the 4:2:0 round trip would turn both brownish.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x)
        for (int colour = 0; colour < 3; ++colour) {
          const std::uint8_t value = colour == (x % 2) ? 180 : 40;
          target.bytes[target.at(x, y, colour, layout.blueFirst)] = value;
          if (target.sampleBytes == 2)
            target.bytes[target.at(x, y, colour, layout.blueFirst) - 1] = 0;
        }
    FacePictureBytes pixels;
    BeautyImage picture;
    ASSERT_TRUE(makeFacePicture(target.descriptor, layout.blueFirst, pixels, picture));
    const FacePictureBytes madePixels = pixels;
    BeautyImage made = picture;
    for (int plane = 0; plane < 3; ++plane)
      made.planes[plane].data =
          const_cast<std::uint8_t *>(madePixels.data()) + (picture.planes[plane].data - pixels.data());
    // Luma up by 10 in the left four columns of the top two rows.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        picture.planes[0].data[std::size_t(y) * picture.planes[0].stride + x] += 10;
    const std::vector<std::uint8_t> before = target.bytes;
    ASSERT_TRUE(writeChangedFacePixelsBack(picture, made, target.descriptor, layout.blueFirst, 0));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x)
        for (int colour = 0; colour < 3; ++colour) {
          const std::size_t at = target.at(x, y, colour, layout.blueFirst);
          const bool lit = y < 2 && x < 4;
          // 10 steps of luma are 298 * 10 / 256 steps of colour: 12 at 8 bits, 2992 at 16.
          if (target.sampleBytes == 1) {
            EXPECT_EQ(int(target.bytes[at]), int(before[at]) + (lit ? 12 : 0))
                << x << "," << y << " " << colour;
          } else {
            const int now = target.bytes[at] << 8 | target.bytes[at - 1],
                      was = before[at] << 8 | before[at - 1];
            EXPECT_EQ(now, was + (lit ? 2992 : 0)) << x << "," << y << " " << colour;
          }
        }
  }
}

} // namespace

namespace {

// A face picture over bytes of its own, as makeFacePicture made it of a platform picture.
struct MadeCopy {
  MadeCopy(const FacePictureBytes &pixels, const BeautyImage &picture) : bytes(pixels), image(picture) {
    for (int plane = 0; plane < 3; ++plane)
      image.planes[plane].data = bytes.data() + (picture.planes[plane].data - pixels.data());
  }
  FacePictureBytes bytes;
  BeautyImage image;
};

// Moves every seventh sample of every plane by an amount of its own, as features do in patches.
void retouch(BeautyImage &picture, std::uint32_t seed) {
  const std::size_t widths[3] = {picture.width, (picture.width + 1) / 2, (picture.width + 1) / 2};
  const std::size_t heights[3] = {picture.height, (picture.height + 1) / 2, (picture.height + 1) / 2};
  for (int plane = 0; plane < 3; ++plane)
    for (std::size_t y = 0; y < heights[plane]; ++y)
      for (std::size_t x = 0; x < widths[plane]; ++x) {
        std::uint8_t &v = picture.planes[plane].data[y * std::size_t(picture.planes[plane].stride) + x];
        const std::uint32_t i = std::uint32_t((plane * 7919 + y * 131 + x) * 2654435761u + seed);
        if (i % 7 == 0)
          v = std::uint8_t(std::clamp(int(v) + int(noise(i, seed) % 61) - 30, 0, 255));
      }
}

// The picture as made is made again from the platform picture, a pair of rows at a time, instead of being
// kept as a copy: every layout, size and first row gives the bytes that the kept copy gives. An odd row's
// chroma is its even row's, so a pair's rows must both be made before either is written.
TEST(FacePicture, ChangesAgainstThePictureMadeAgainEqualThoseAgainstAKeptCopy) {
  for (const Layout &layout : kLayouts)
    for (const Size &size : kSizes)
      for (int firstRow : {0, 1, 6}) {
        SCOPED_TRACE(nameOf(layout, size.width, size.height) + ", from row " + std::to_string(firstRow));
        Picture kept(layout, size.width, size.height, 21), again(layout, size.width, size.height, 21);
        FacePictureBytes pixels;
        BeautyImage picture;
        ASSERT_TRUE(makeFacePicture(kept.descriptor, layout.blueFirst, pixels, picture));
        const MadeCopy made(pixels, picture);
        retouch(picture, 5);
        ASSERT_TRUE(
            writeChangedFacePixelsBack(picture, made.image, kept.descriptor, layout.blueFirst, firstRow));
        ASSERT_TRUE(writeChangedFacePixelsBack(picture, again.descriptor, layout.blueFirst, firstRow));
        EXPECT_TRUE(kept.bytes == again.bytes);
      }
}

// The regional features' changes are added to the retouched skin against the picture as made of the
// platform picture: the same as against a kept copy, and refused for a picture of another size.
TEST(FacePicture, ChangesAddedAgainstThePictureMadeAgainEqualThoseAgainstAKeptCopy) {
  for (const Layout &layout : kLayouts)
    for (const Size &size : kSizes) {
      SCOPED_TRACE(nameOf(layout, size.width, size.height));
      const Picture source(layout, size.width, size.height, 31);
      FacePictureBytes pixels;
      BeautyImage skin;
      ASSERT_TRUE(makeFacePicture(source.descriptor, layout.blueFirst, pixels, skin));
      const MadeCopy made(pixels, skin);
      MadeCopy regional(pixels, skin);
      retouch(skin, 7);
      retouch(regional.image, 8);
      MadeCopy kept(pixels, skin);
      ASSERT_TRUE(addFacePictureChanges(kept.image, made.image, regional.image));
      ASSERT_TRUE(addFacePictureChanges(skin, source.descriptor, layout.blueFirst, regional.image));
      EXPECT_TRUE(kept.bytes == pixels);
    }
  const Picture small({0, 3, true}, 6, 4, 1), other({0, 3, true}, 8, 4, 1);
  FacePictureBytes a, b;
  BeautyImage picture, changed;
  ASSERT_TRUE(makeFacePicture(small.descriptor, true, a, picture));
  ASSERT_TRUE(makeFacePicture(small.descriptor, true, b, changed));
  EXPECT_FALSE(addFacePictureChanges(picture, other.descriptor, true, changed));
  EXPECT_FALSE(writeChangedFacePixelsBack(picture, other.descriptor, true, 0));
}

std::vector<std::uint8_t> planeBytes(const BeautyImage &picture, int plane, std::uint32_t width,
                                     std::uint32_t height) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t *row = picture.planes[plane].data + std::size_t(y) * picture.planes[plane].stride;
    bytes.insert(bytes.end(), row, row + width);
  }
  return bytes;
}

// The face search's parts of a photo, made from the photo itself, are those of its whole face picture:
// the working copy as the kit's scaler makes it of the whole picture (wide, tall, thin, already small),
// every chroma row, and the luma of any region; a row or region outside the photo is refused.
TEST(FacePicture, SearchPartsEqualThoseOfTheWholePicture) {
  const Size sizes[] = {{1000, 333}, {333, 1001}, {641, 7}, {5, 700}, {320, 200}, {67, 257}};
  for (const Layout &layout : kLayouts)
    for (const Size &size : sizes)
      for (std::uint32_t maxSide : {320u, 64u}) {
        SCOPED_TRACE(nameOf(layout, size.width, size.height) + " to " + std::to_string(maxSide));
        const Picture source(layout, size.width, size.height, 41);
        FacePictureBytes pixels;
        BeautyImage whole;
        ASSERT_TRUE(makeFacePicture(source.descriptor, layout.blueFirst, pixels, whole));
        BeautyImage expected{};
        ASSERT_EQ(Beauty_ImageScaleToMaxSide(FaceAllocator_Builtin(), &whole, maxSide, &expected),
                  FaceStatus_Ok);
        FacePictureBytes scaledBytes;
        BeautyImage scaled;
        ASSERT_TRUE(makeScaledFacePicture(source.descriptor, layout.blueFirst, maxSide, scaledBytes, scaled));
        EXPECT_EQ(scaled.format, expected.format);
        ASSERT_EQ(scaled.width, expected.width);
        ASSERT_EQ(scaled.height, expected.height);
        const std::uint32_t cw = (scaled.width + 1) / 2, ch = (scaled.height + 1) / 2;
        const std::uint32_t widths[3] = {scaled.width, cw, cw}, heights[3] = {scaled.height, ch, ch};
        for (int plane = 0; plane < 3; ++plane) {
          EXPECT_EQ(scaled.planes[plane].stride, expected.planes[plane].stride) << "plane " << plane;
          EXPECT_TRUE(planeBytes(scaled, plane, widths[plane], heights[plane]) ==
                      planeBytes(expected, plane, widths[plane], heights[plane]))
              << "plane " << plane;
        }
        Beauty_ImageFree(FaceAllocator_Builtin(), &expected);
        if (maxSide != 320u)
          continue;

        const int chromaWidth = (size.width + 1) / 2, chromaRows = (size.height + 1) / 2;
        std::vector<std::uint8_t> cb(static_cast<std::size_t>(chromaWidth)), cr(cb.size());
        bool sameChroma = true;
        for (int row = 0; row < chromaRows; ++row) {
          ASSERT_TRUE(readFaceChromaRow(source.descriptor, layout.blueFirst, row, cb.data(), cr.data()));
          const std::size_t at = std::size_t(row) * std::size_t(chromaWidth);
          sameChroma = sameChroma && std::equal(cb.begin(), cb.end(), whole.planes[1].data + at) &&
                       std::equal(cr.begin(), cr.end(), whole.planes[2].data + at);
        }
        EXPECT_TRUE(sameChroma);
        EXPECT_FALSE(
            readFaceChromaRow(source.descriptor, layout.blueFirst, chromaRows, cb.data(), cr.data()));

        const int x = size.width / 3, y = size.height / 4, w = size.width - x, h = (size.height + 1) / 2;
        std::vector<std::uint8_t> region(std::size_t(w) * h, 0);
        ASSERT_TRUE(readFaceLuma(source.descriptor, layout.blueFirst, x, y, w, h, region.data()));
        bool same = true;
        for (int v = 0; v < h; ++v)
          same = same && std::equal(region.begin() + std::ptrdiff_t(v) * w,
                                    region.begin() + std::ptrdiff_t(v + 1) * w,
                                    whole.planes[0].data + std::size_t(y + v) * whole.planes[0].stride + x);
        EXPECT_TRUE(same);
        EXPECT_FALSE(readFaceLuma(source.descriptor, layout.blueFirst, x, y, w + 1, h, region.data()));
        EXPECT_FALSE(readFaceLuma(source.descriptor, layout.blueFirst, -1, y, 1, 1, region.data()));
      }
}

} // namespace
