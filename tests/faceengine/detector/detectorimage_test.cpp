/*
 * Checks that the converters turn each tested pixel layout into one working format, a luma plane
 * followed by interleaved chroma pairs, and that the entry check refuses records they could not
 * read. Each conversion test builds a source picture, wraps it in an image record, runs the
 * converter chosen by the format code and compares the bytes of a Working buffer with expected
 * values or with the result of an equivalent layout. The entry check is tested apart from the
 * converters, through a table of records and expected codes.
 */
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/detectorimage.h"

namespace {

// A working image with its own buffer, pre-filled so untouched bytes show.
struct Working {
  // Luma takes w x h bytes and the chroma pairs half as many again. The plane points into this
  // vector, so a copied Working would still refer to the original's bytes.
  std::vector<std::uint8_t> bytes;
  DetectorPlane plane{};
  Working(int w, int h, std::uint8_t fill = 0xEE) : bytes(std::size_t(w) * h * 3 / 2, fill) {
    plane.width = w;
    plane.height = h;
    plane.data = plane.buffer = bytes.data();
  }
  std::uint8_t luma(int x, int y) const { return bytes[std::size_t(y) * plane.width + x]; }
  std::uint8_t c1(int j, int k) const {
    // Chroma rows are as wide as luma rows. In an 8 x 6 image c1(1, 2) is byte 48 + 2 * 8 + 2 =
    // 66, and c2(1, 2) is the byte after it.
    return bytes[std::size_t(plane.width) * plane.height + k * plane.width + 2 * j];
  }
  std::uint8_t c2(int j, int k) const {
    return bytes[std::size_t(plane.width) * plane.height + k * plane.width + 2 * j + 1];
  }
};

FaceDetectorImage image(int code, int w, int h, int stride, const void *data) {
  FaceDetectorImage img{};
  img.size = sizeof img;
  img.width = w;
  img.height = h;
  img.stride = stride;
  img.format = std::uint8_t(code);
  img.data = data;
  return img;
}

// Picks the converter by the format code without calling the entry check, so the record must
// already be valid.
void convert(const FaceDetectorImage &img, Working &out, DetectorRegion region, int place = 0) {
  FaceDetector_Converters[img.format](&img, &region, &out.plane, place);
}

std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
  // The fixed seed gives the same bytes in each run.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto &b : v)
    b = std::uint8_t(rng());
  return v;
}

TEST(DetectorInput, GreyFiveByFiveGivesFourByFourWithNeutralChroma) {
  std::vector<std::uint8_t> grey(25);
  for (int i = 0; i < 25; ++i)
    grey[i] = std::uint8_t(i * 10);
  Working out(4, 4);
  // The last column and row are dropped, but the source stride stays 5: luma (0, 1) is grey[5] =
  // 50, where a stride of 4 would give 40.
  convert(image(1, 5, 5, 5, grey.data()), out, {0, 0, 4, 4});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(out.luma(x, y), grey[y * 5 + x]);
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j) {
      EXPECT_EQ(out.c1(j, k), 128);
      EXPECT_EQ(out.c2(j, k), 128);
    }
}

TEST(DetectorInput, JfifColoursOfWhiteRedAndBlack) {
  // For red, luma is 0.299 * 255 = 76.2, Cb is 128 - 0.1687 * 255 = 85, and Cr is 128 + 127.5,
  // which is held at 255.
  struct Case {
    std::uint8_t r, g, b, y, cb, cr;
  } cases[] = {{255, 255, 255, 255, 128, 128}, {255, 0, 0, 76, 85, 255}, {0, 0, 0, 0, 128, 128}};
  for (const Case &c : cases) {
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 4; ++i)
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    Working out(2, 2);
    convert(image(6, 2, 2, 6, rgb.data()), out, {0, 0, 2, 2});
    EXPECT_EQ(out.luma(1, 1), c.y);
    EXPECT_EQ(out.c1(0, 0), c.cb);
    EXPECT_EQ(out.c2(0, 0), c.cr);
  }
}

TEST(DetectorInput, BgrAndRgbGiveIdenticalWorkingImagesAndChromaComesFromTheBottomRightPixel) {
  const int w = 6, h = 4;
  const std::vector<std::uint8_t> rgb = randomBytes(w * h * 3, 3);
  std::vector<std::uint8_t> bgr(rgb.size()), bgrx(std::size_t(w) * h * 4);
  for (int i = 0; i < w * h; ++i) {
    bgr[3 * i] = rgb[3 * i + 2];
    bgr[3 * i + 1] = rgb[3 * i + 1];
    bgr[3 * i + 2] = rgb[3 * i];
    bgrx[4 * i] = rgb[3 * i + 2];
    bgrx[4 * i + 1] = rgb[3 * i + 1];
    bgrx[4 * i + 2] = rgb[3 * i];
    // Filler that must not reach the output, or the image would differ from the other two.
    bgrx[4 * i + 3] = 99;
  }
  Working a(w, h), b(w, h), c(w, h);
  convert(image(6, w, h, w * 3, rgb.data()), a, {0, 0, w, h});
  convert(image(3, w, h, w * 3, bgr.data()), b, {0, 0, w, h});
  convert(image(5, w, h, w * 4, bgrx.data()), c, {0, 0, w, h});
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_EQ(a.bytes, c.bytes);
  // A block of a single colour in its bottom-right pixel decides the chroma.
  std::vector<std::uint8_t> rgb2(std::size_t(2) * 2 * 3, 0);
  // Byte 9 is the red of pixel (1, 1). The result equals that of an all-red block; averaging the
  // four pixels would give about 117 and 160.
  rgb2[9] = 255;
  Working d(2, 2);
  convert(image(6, 2, 2, 6, rgb2.data()), d, {0, 0, 2, 2});
  EXPECT_EQ(d.c1(0, 0), 85);
  EXPECT_EQ(d.c2(0, 0), 255);
}

TEST(DetectorInput, Nv21GivesTheNv12ImageWithPairsExchanged) {
  const int w = 8, h = 6;
  std::vector<std::uint8_t> nv12 = randomBytes(std::size_t(w) * h * 3 / 2, 5), nv21 = nv12;
  for (std::size_t i = std::size_t(w) * h; i < nv21.size(); i += 2)
    std::swap(nv21[i], nv21[i + 1]);
  Working a(w, h), b(w, h);
  // The rows are packed without padding, and the record carries a stride of 0 for them.
  convert(image(14, w, h, 0, nv12.data()), a, {0, 0, w, h});
  convert(image(16, w, h, 0, nv21.data()), b, {0, 0, w, h});
  EXPECT_EQ(a.bytes, b.bytes);
  // Code 14 is the working layout itself.
  EXPECT_EQ(a.bytes, nv12);
}

TEST(DetectorInput, PlaneLayoutsAgreeWithTheSingleBufferLayouts) {
  // Each luma row ends in two padding bytes, so a converter that steps by the width instead of the
  // stride reads wrong pixels.
  const int w = 8, h = 6, stride = 10;
  const std::vector<std::uint8_t> luma = randomBytes(std::size_t(stride) * h, 7);
  const std::vector<std::uint8_t> cb = randomBytes(std::size_t(stride / 2) * h / 2, 8);
  const std::vector<std::uint8_t> cr = randomBytes(std::size_t(stride / 2) * h / 2, 9);
  // I420 in one buffer: Cb at stride x height, Cr at stride x height x 5 / 4.
  std::vector<std::uint8_t> i420(std::size_t(stride) * h * 3 / 2);
  std::copy(luma.begin(), luma.end(), i420.begin());
  std::copy(cb.begin(), cb.end(), i420.begin() + stride * h);
  // With a stride of 10 and 6 rows, Cb starts at byte 60 and Cr at byte 75, each with 3 rows of 5
  // bytes.
  std::copy(cr.begin(), cr.end(), i420.begin() + stride * h * 5 / 4);
  const std::uint8_t *planes[3] = {luma.data(), cb.data(), cr.data()};
  // NV12 with planes through the plane fields.
  std::vector<std::uint8_t> pairs(std::size_t(stride) * h / 2);
  for (int k = 0; k < h / 2; ++k)
    for (int j = 0; j < stride / 2; ++j) {
      pairs[k * stride + 2 * j] = cb[k * (stride / 2) + j];
      pairs[k * stride + 2 * j + 1] = cr[k * (stride / 2) + j];
    }
  FaceDetectorImage nv12 = image(15, w, h, stride, nullptr);
  nv12.stride0 = stride;
  nv12.plane0 = luma.data();
  nv12.stride1 = stride;
  nv12.plane1 = pairs.data();

  Working a(w, h), b(w, h), c(w, h);
  convert(image(11, w, h, stride, i420.data()), a, {0, 0, w, h});
  // Code 9 finds its planes through data, as an array of three pointers. The code 15 record leaves
  // data null and gives each plane its own field and stride.
  convert(image(9, w, h, stride, planes), b, {0, 0, w, h});
  convert(nv12, c, {0, 0, w, h});
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_EQ(a.bytes, c.bytes);
  // Three equal images could still be equally wrong, so two samples are compared with the source
  // planes.
  EXPECT_EQ(a.luma(3, 2), luma[2 * stride + 3]);
  EXPECT_EQ(a.c2(1, 2), cr[2 * (stride / 2) + 1]);
}

TEST(DetectorInput, PackedLayoutsTakeLumaAlikeAndChromaFromTheirOwnRow) {
  const int w = 4, h = 2;
  // Pixels as Y, U, V per 2 x 1 pair with the rows' chroma different.
  const std::uint8_t Y[2][4] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
  const std::uint8_t U[2][2] = {{100, 110}, {120, 130}};
  const std::uint8_t V[2][2] = {{140, 150}, {160, 170}};
  std::vector<std::uint8_t> yuyv, uyvy, reversed;
  for (int r = 0; r < h; ++r)
    for (int g = 0; g < 2; ++g) {
      yuyv.insert(yuyv.end(), {Y[r][2 * g], U[r][g], Y[r][2 * g + 1], V[r][g]});
      uyvy.insert(uyvy.end(), {U[r][g], Y[r][2 * g], V[r][g], Y[r][2 * g + 1]});
      // This is the group of the line above with its four bytes in reverse order.
      reversed.insert(reversed.end(), {Y[r][2 * g + 1], V[r][g], Y[r][2 * g], U[r][g]});
    }
  Working a(w, h), b(w, h), c(w, h);
  convert(image(2, w, h, w * 2, yuyv.data()), a, {0, 0, w, h});
  convert(image(4, w, h, w * 2, uyvy.data()), b, {0, 0, w, h});
  convert(image(13, w, h, w * 2, reversed.data()), c, {0, 0, w, h});
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(a.luma(x, r), Y[r][x]);
      EXPECT_EQ(b.luma(x, r), Y[r][x]);
      EXPECT_EQ(c.luma(x, r), Y[r][x]);
    }
  for (int j = 0; j < 2; ++j) {
    // Code 2 takes the chroma of the lower row, codes 4 and 13 that of the upper one: for the
    // first pair c1 is 120 in a, but 100 in b and c.
    EXPECT_EQ(a.c1(j, 0), U[1][j]);
    EXPECT_EQ(a.c2(j, 0), V[1][j]);
    EXPECT_EQ(b.c1(j, 0), U[0][j]);
    EXPECT_EQ(b.c2(j, 0), V[0][j]);
    EXPECT_EQ(c.c1(j, 0), U[0][j]);
    EXPECT_EQ(c.c2(j, 0), V[0][j]);
  }
}

TEST(DetectorInput, PlacedRegionStartsAtTheEvenPixelAndLeavesTheRestAlone) {
  const int w = 8, h = 8;
  const std::vector<std::uint8_t> grey = randomBytes(std::size_t(w) * h, 11);
  Working out(w, h, 0xEE);
  // The start (3, 3) goes down to (2, 2), since a chroma pair serves a 2 x 2 block. The region is
  // written at its own position, covering 2 to 5 on both axes, which is 1 to 2 in chroma pairs.
  convert(image(1, w, h, w, grey.data()), out, {3, 3, 4, 4}, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
      EXPECT_EQ(out.luma(x, y), inside ? grey[y * w + x] : 0xEE) << x << "," << y;
    }
  for (int k = 0; k < h / 2; ++k)
    for (int j = 0; j < w / 2; ++j)
      EXPECT_EQ(out.c1(j, k), (k == 1 || k == 2) && (j == 1 || j == 2) ? 128 : 0xEE) << j << "," << k;
}

TEST(DetectorInput, EntryChecksRefuseWhatTheConvertersCannotRead) {
  static const std::uint8_t pixels[64 * 64 * 4] = {};
  const std::uint8_t *complete[3] = {pixels, pixels, pixels};
  const std::uint8_t *missing[3] = {pixels, nullptr, nullptr};
  struct Case {
    const char *name;
    FaceDetectorImage img;
    std::int32_t expected;
  };
  // Takes the record by value, so each case alters its own copy and grey stays as it is.
  auto with = [](FaceDetectorImage img, auto change) {
    change(img);
    return img;
  };
  const FaceDetectorImage grey = image(1, 16, 16, 16, pixels);
  // A row of 16 three-byte pixels needs 48 bytes, so a stride of 47 is refused. A stride of -48
  // passes with data at row 15, the way a picture stored bottom row first is described.
  const Case cases[] = {
      {"grey", grey, 0},
      {"size 31", with(grey, [](FaceDetectorImage &i) { i.size = 31; }), -4},
      {"width 0", with(grey, [](FaceDetectorImage &i) { i.width = 0; }), -4},
      {"height 0", with(grey, [](FaceDetectorImage &i) { i.height = 0; }), -4},
      {"format 0", with(grey, [](FaceDetectorImage &i) { i.format = 0; }), -4},
      {"format 18", with(grey, [](FaceDetectorImage &i) { i.format = 18; }), -4},
      {"short stride", image(6, 16, 16, 47, pixels), -4},
      {"negative stride", image(6, 16, 16, -48, pixels + 48 * 15), 0},
      {"no data", image(1, 16, 16, 16, nullptr), -4},
      {"semi-planar with null chroma", image(7, 16, 16, 16, missing), -4},
      {"semi-planar complete", image(7, 16, 16, 16, complete), 0},
      {"I420 with null planes", image(9, 16, 16, 16, missing), -4},
      {"I420 through plane fields only",
       with(image(9, 16, 16, 16, nullptr),
            [](FaceDetectorImage &i) {
              // Filling the plane fields does not satisfy code 9, which wants the pointer array in
              // data.
              i.plane0 = i.plane1 = i.plane2 = pixels;
              i.stride0 = 16;
              i.stride1 = i.stride2 = 8;
            }),
       -4},
      {"NV21 planes without plane1",
       with(image(17, 16, 16, 16, nullptr),
            [](FaceDetectorImage &i) {
              i.plane0 = pixels;
              i.stride0 = 16;
              i.stride1 = 16;
            }),
       -4},
      {"NV21 planes",
       with(image(17, 16, 16, 16, nullptr),
            [](FaceDetectorImage &i) {
              // Code 17 does accept the plane fields in place of an array, provided that plane1 is
              // set too.
              i.plane0 = i.plane1 = pixels;
              i.stride0 = i.stride1 = 16;
            }),
       0},
      {"NV21 array with null chroma", image(17, 16, 16, 16, missing), -4},
      {"wrong extension", with(grey, [](FaceDetectorImage &i) { i.extra = pixels; }), 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FaceDetector_CheckInput(&c.img), c.expected) << c.name;
}

} // namespace
