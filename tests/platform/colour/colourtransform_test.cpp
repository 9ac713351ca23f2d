// An 8-bit transform gives every colour exactly what LittleCMS gives it, whether the profiles keep each
// channel nearly to itself (an sRGB profile that is not byte for byte ours, read through lookups) or mix
// the channels (Adobe RGB), with three channels and with a fourth that is copied.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <lcms2.h>

#include "platform/base/imagebuffer.h"
#include "platform/colour/channellookups.h"
#include "platform/colour/colourtransform.h"

namespace {

// Profile bytes of an RGB space of these primaries with sRGB's tone curve, tabulated as cameras and
// editors embed it.
ColourProfileRef rgbProfile(const cmsCIExyYTRIPLE &primaries) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  std::vector<cmsUInt16Number> table(1024);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const double v = static_cast<double>(i) / (table.size() - 1);
    const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    table[i] = static_cast<cmsUInt16Number>(linear * 65535.0 + 0.5);
  }
  cmsToneCurve *curve = cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(table.size()),
                                                     table.data());
  cmsToneCurve *curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  ProfileBytes bytes;
  bytes.data.resize(size);
  cmsSaveProfileToMem(profile, bytes.data.data(), &size);
  cmsCloseProfile(profile);
  return ColourProfileRef::fromBytes(std::move(bytes));
}

// An sRGB profile of its own, primaries a hair off sRGB's: against ours it moves a few colours by a level.
ColourProfileRef nearSrgbProfile() {
  return rgbProfile({{0.6401, 0.3300, 1.0}, {0.2999, 0.6002, 1.0}, {0.1500, 0.0601, 1.0}});
}

// A wide space (Adobe RGB's primaries): into sRGB its channels mix.
ColourProfileRef wideProfile() {
  return rgbProfile({{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}});
}

cmsHPROFILE open(const ColourProfileRef &ref) {
  if (ref.kind == ColourProfileRef::Kind::Srgb)
    return cmsCreate_sRGBProfile();
  return cmsOpenProfileFromMem(ref.bytes.data.data(), static_cast<cmsUInt32Number>(ref.bytes.data.size()));
}

// Every 8-bit colour once, in rows of 4096 pixels, the fourth channel (if any) a pattern of its own.
ImageBuffer everyColour(int channels) {
  ImageBuffer image;
  EXPECT_TRUE(image.allocateImage(4096, 4096, 8, channels));
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t *row = image.row(y);
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t colour = static_cast<std::uint32_t>(y) * 4096u + static_cast<std::uint32_t>(x);
      std::uint8_t *p = row + x * channels;
      p[0] = static_cast<std::uint8_t>(colour);
      p[1] = static_cast<std::uint8_t>(colour >> 8);
      p[2] = static_cast<std::uint8_t>(colour >> 16);
      if (channels == 4)
        p[3] = static_cast<std::uint8_t>(x * 7 + y);
    }
  }
  return image;
}

} // namespace

TEST(ColourTransform, EveryEightBitColourGetsLittleCmsOwnResult) {
  struct Case {
    const char *name;
    ColourProfileRef from, to;
  };
  const Case cases[] = {{"own sRGB into ours", nearSrgbProfile(), ColourProfileRef::srgb()},
                        {"ours into own sRGB", ColourProfileRef::srgb(), nearSrgbProfile()},
                        {"wide space into ours", wideProfile(), ColourProfileRef::srgb()}};
  for (const Case &c : cases) {
    for (int channels : {3, 4}) {
      ImageBuffer image = everyColour(channels);
      ImageBuffer expected = everyColour(channels);
      {
        cmsHPROFILE in = open(c.from);
        cmsHPROFILE out = open(c.to);
        const cmsUInt32Number format = channels == 3 ? TYPE_BGR_8 : TYPE_BGRA_8;
        const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_HIGHRESPRECALC |
                                      (channels == 4 ? cmsFLAGS_COPY_ALPHA : 0);
        cmsHTRANSFORM reference = cmsCreateTransform(in, format, out, format, INTENT_PERCEPTUAL, flags);
        ASSERT_NE(reference, nullptr) << c.name;
        for (int y = 0; y < expected.height; ++y)
          cmsDoTransform(reference, expected.row(y), expected.row(y), static_cast<cmsUInt32Number>(expected.width));
        cmsDeleteTransform(reference);
        cmsCloseProfile(in);
        cmsCloseProfile(out);
      }
      ColourTransform transform;
      ASSERT_TRUE(transform.create(c.from, c.to, 8, channels)) << c.name;
      // Rows in place, as the reader converts them while it decodes; and from one buffer into another, as
      // the writers convert each row on its way out.
      transform.applyRows(image, 0, image.height / 2);
      std::vector<std::uint8_t> out(static_cast<std::size_t>(image.width) * channels);
      for (int y = image.height / 2; y < image.height; ++y) {
        transform.applyPixels(image.row(y), out.data(), image.width);
        std::memcpy(image.row(y), out.data(), out.size());
      }
      int differing = 0;
      for (int y = 0; y < image.height; ++y)
        differing += std::memcmp(image.row(y), expected.row(y), static_cast<std::size_t>(image.width) * channels) != 0;
      EXPECT_EQ(differing, 0) << c.name << ", " << channels << " channels";
    }
  }
}

// Each path of the lookups, on this processor, against LittleCMS over pixels of random colours (cubes
// exact and not side by side in one group of 16) in pieces of many lengths: the tails after the last
// whole group and the pieces the wide path works in. The first pass finds the cubes unknown, the second
// finds them checked.
TEST(ColourTransform, EveryLookupPathGivesLittleCmsOwnResult) {
  // Primaries a hair off sRGB's and a tone curve of its own per channel: the channels' lookups differ.
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.6401, 0.3300, 1.0}, {0.2999, 0.6002, 1.0}, {0.1500, 0.0601, 1.0}};
  cmsToneCurve *curves[3] = {cmsBuildGamma(nullptr, 1.8), cmsBuildGamma(nullptr, 2.2),
                             cmsBuildGamma(nullptr, 2.6)};
  cmsHPROFILE in = cmsCreateRGBProfile(&white, &primaries, curves);
  for (cmsToneCurve *curve : curves)
    cmsFreeToneCurve(curve);
  cmsHPROFILE out = cmsCreate_sRGBProfile();
  const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_HIGHRESPRECALC;
  cmsHTRANSFORM three = cmsCreateTransform(in, TYPE_BGR_8, out, TYPE_BGR_8, INTENT_PERCEPTUAL, flags);
  cmsCloseProfile(in);
  cmsCloseProfile(out);
  ASSERT_NE(three, nullptr);
  const int lengths[] = {1, 15, 16, 17, 47, 1023, 1024, 1040, 2077};
  for (LookupPath path : {LookupPath::Scalar, LookupPath::Avx512}) {
    if (static_cast<int>(path) > static_cast<int>(bestLookupPath()))
      continue;
    for (int channels : {3, 4}) {
      std::unique_ptr<ChannelLookups> lookups = ChannelLookups::tryFor(three);
      ASSERT_NE(lookups, nullptr);
      for (int pass = 0; pass < 2; ++pass) {
        // The same colours in both passes.
        std::uint32_t state = 12345u + static_cast<std::uint32_t>(channels);
        for (int length : lengths) {
          std::vector<std::uint8_t> pixels(static_cast<std::size_t>(length) * channels);
          for (std::uint8_t &byte : pixels) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<std::uint8_t>(state >> 24);
          }
          std::vector<std::uint8_t> colours(static_cast<std::size_t>(length) * 3), expected = pixels;
          for (int i = 0; i < length; ++i)
            std::memcpy(&colours[i * 3], &pixels[i * channels], 3);
          cmsDoTransform(three, colours.data(), colours.data(), static_cast<cmsUInt32Number>(length));
          for (int i = 0; i < length; ++i)
            std::memcpy(&expected[i * channels], &colours[i * 3], 3);
          lookups->apply(three, pixels.data(), length, channels, path);
          EXPECT_TRUE(pixels == expected) << "path " << static_cast<int>(path) << ", " << channels
                                          << " channels, pass " << pass << ", " << length << " pixels";
        }
      }
    }
  }
  cmsDeleteTransform(three);
}

// Transforms are kept for later photos of the same profiles: each pair and layout in turn, in one
// process, still gets exactly LittleCMS's own result, never a transform kept for another.
TEST(ColourTransform, AKeptTransformServesOnlyItsOwnProfilesAndLayout) {
  struct Case {
    const char *name;
    ColourProfileRef from, to;
    int bits;
  };
  const Case cases[] = {{"wide space into ours, 8 bits", wideProfile(), ColourProfileRef::srgb(), 8},
                        {"the same at 16 bits", wideProfile(), ColourProfileRef::srgb(), 16},
                        {"the other way", ColourProfileRef::srgb(), wideProfile(), 16},
                        {"another profile", nearSrgbProfile(), ColourProfileRef::srgb(), 16},
                        {"the first again", wideProfile(), ColourProfileRef::srgb(), 16}};
  for (const Case &c : cases) {
    ImageBuffer image;
    ASSERT_TRUE(image.allocateImage(257, 3, c.bits, 3));
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        for (int k = 0; k < 3; ++k) {
          const int level = (x * (k + 1) * 37 + y * 91) % 256;
          if (c.bits == 8)
            image.row(y)[x * 3 + k] = static_cast<std::uint8_t>(level);
          else
            reinterpret_cast<std::uint16_t *>(image.row(y))[x * 3 + k] =
                static_cast<std::uint16_t>(level * 257 + x);
        }
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3 * (c.bits / 8);
    std::vector<std::uint8_t> expected(rowBytes * image.height);
    {
      cmsHPROFILE in = open(c.from);
      cmsHPROFILE out = open(c.to);
      const cmsUInt32Number format = c.bits == 8 ? TYPE_BGR_8 : TYPE_RGB_16;
      cmsHTRANSFORM reference = cmsCreateTransform(in, format, out, format, INTENT_PERCEPTUAL,
                                                   cmsFLAGS_NOCACHE | cmsFLAGS_HIGHRESPRECALC);
      ASSERT_NE(reference, nullptr) << c.name;
      for (int y = 0; y < image.height; ++y)
        cmsDoTransform(reference, image.row(y), expected.data() + y * rowBytes,
                       static_cast<cmsUInt32Number>(image.width));
      cmsDeleteTransform(reference);
      cmsCloseProfile(in);
      cmsCloseProfile(out);
    }
    ColourTransform transform;
    ASSERT_TRUE(transform.create(c.from, c.to, c.bits, 3)) << c.name;
    transform.applyRows(image, 0, image.height);
    for (int y = 0; y < image.height; ++y)
      EXPECT_EQ(std::memcmp(image.row(y), expected.data() + y * rowBytes, rowBytes), 0)
          << c.name << ", row " << y;
  }
}
