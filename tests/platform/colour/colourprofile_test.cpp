/*
 * Checks how a photo's colour space is found, compared and converted. Many tests run tables of
 * hand-made facts, segments and profiles through the functions that choose a colour context, a
 * source space or a profile to embed. Others write small JPEG, TIFF and PNG files and read the
 * profile back, or open the plugin's profile files with Little CMS and measure their colours. The
 * last ones convert pixels in memory and compare them with the starting values or with a
 * conversion done pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <lcms2.h>

#include "platform/base/imagebuffer.h"
#include "platform/colour/builtinprofiles.h"
#include "platform/colour/colourprofile.h"
#include "platform/colour/colourtransform.h"
#include "platform/io/embeddedprofile.h"
#include "tests/platform/fixtures/reader_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

ProfileBytes bytesOf(std::initializer_list<int> values) {
  ProfileBytes profile;
  for (const int v : values)
    profile.data.push_back(static_cast<std::uint8_t>(v));
  return profile;
}

// Builds the payload of a JPEG APP2 segment: the 12-byte signature, its closing zero included,
// then the sequence number, the segment count and a piece of the profile. The numbers are not
// checked, so that broken sets can be built too.
std::vector<std::uint8_t> iccSegment(int sequence, int count, std::initializer_list<int> payload) {
  std::vector<std::uint8_t> segment(12);
  std::memcpy(segment.data(), "ICC_PROFILE", 12);
  segment.push_back(static_cast<std::uint8_t>(sequence));
  segment.push_back(static_cast<std::uint8_t>(count));
  for (const int v : payload)
    segment.push_back(static_cast<std::uint8_t>(v));
  return segment;
}

} // namespace

TEST(FrameColorContexts, FollowTheEmbeddedProfileAndExifColourSpace) {
  struct Case {
    bool profile;
    int colorSpace;
    const char *interop;
    std::vector<ColorContext::Type> types;
    int exifValue; // of the EXIF context, when there is one
  };
  using T = ColorContext::Type;
  // A profile gives a context of its own, listed before the EXIF one. EXIF values 1 and 2 are
  // taken as they are, while 0xFFFF, uncalibrated, becomes 2 only with the interoperability index
  // R03. R98, a missing index or an unknown value such as 7 adds no EXIF context.
  const Case cases[] = {
      {false, -1, nullptr, {}, 0},
      {true, -1, nullptr, {T::Profile}, 0},
      {false, 1, nullptr, {T::ExifColorSpace}, 1},
      {false, 2, nullptr, {T::ExifColorSpace}, 2},
      {false, 0xFFFF, "R03", {T::ExifColorSpace}, 2},
      {false, 0xFFFF, "R98", {}, 0},
      {false, 0xFFFF, nullptr, {}, 0},
      {false, 7, nullptr, {}, 0},
      {true, 1, nullptr, {T::Profile, T::ExifColorSpace}, 1},
      {true, 0xFFFF, "R03", {T::Profile, T::ExifColorSpace}, 2},
  };
  for (const Case &c : cases) {
    ColourFacts facts;
    if (c.profile)
      facts.iccProfile = bytesOf({1, 2, 3});
    facts.exifColorSpace = c.colorSpace;
    facts.hasInteropIndex = c.interop != nullptr;
    facts.interopIndex = c.interop ? c.interop : "";
    const std::vector<ColorContext> contexts = frameColorContexts(facts);
    // Must stop here on a mismatch, because the loop indexes c.types by the position in contexts.
    ASSERT_EQ(contexts.size(), c.types.size()) << c.colorSpace;
    for (std::size_t i = 0; i < contexts.size(); ++i) {
      EXPECT_EQ(contexts[i].type, c.types[i]);
      if (contexts[i].type == T::ExifColorSpace)
        EXPECT_EQ(contexts[i].exifColorSpace, c.exifValue) << c.colorSpace;
      else
        EXPECT_EQ(contexts[i].profile.data, facts.iccProfile.data);
    }
  }
}

TEST(IsSrgbColorContext, DecidesWhetherAFrameNeedsConverting) {
  ColorContext srgbExif;
  srgbExif.type = ColorContext::Type::ExifColorSpace;
  srgbExif.exifColorSpace = 1;
  ColorContext adobeExif = srgbExif;
  adobeExif.exifColorSpace = 2;
  ColorContext srgbProfile;
  srgbProfile.profile = systemSrgbProfile();
  // Byte 30 lies in the 128-byte header, which the comparison skips, so this still counts as the
  // sRGB profile.
  srgbProfile.profile.data[30] ^= 0x5A; // header only
  ColorContext adobeProfile;
  adobeProfile.profile = makeAdobeRgbProfile();
  // Keeps its default type and has no bytes. It must not pass for sRGB, unlike a list with no
  // contexts at all.
  ColorContext emptyProfile;

  struct Case {
    const char *name;
    std::vector<ColorContext> contexts;
    // Positions within contexts; where there is a single context both are 0, and its type decides
    // how it is read.
    int exifIndex, profileIndex;
    bool srgb;
  };
  // Where both kinds are present the profile decides: an Adobe profile needs converting even
  // though EXIF says sRGB, and an sRGB profile does not even though EXIF says Adobe RGB.
  const Case cases[] = {
      {"none", {}, 0, 0, true},
      {"EXIF sRGB only", {srgbExif}, 0, 0, true},
      {"EXIF Adobe RGB only", {adobeExif}, 0, 0, false},
      {"sRGB profile", {srgbProfile}, 0, 0, true},
      {"Adobe profile", {adobeProfile}, 0, 0, false},
      {"Adobe profile and EXIF sRGB", {adobeProfile, srgbExif}, 1, 0, false},
      {"sRGB profile and EXIF Adobe RGB", {srgbProfile, adobeExif}, 1, 0, true},
      {"profile without bytes", {emptyProfile}, 0, 0, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(isSrgbColorContext(c.contexts, c.exifIndex, c.profileIndex), c.srgb) << c.name;
}

TEST(SourceColourForSrgb, NamesTheSpaceToConvertFrom) {
  // With no profile embedded, EXIF value 2 alone selects the built-in Adobe RGB space.
  ColourFacts adobeTag;
  adobeTag.exifColorSpace = 2;
  ColourProfileRef from;
  ASSERT_TRUE(sourceColourForSrgb(adobeTag, from));
  EXPECT_EQ(from.kind, ColourProfileRef::Kind::AdobeRgb);

  ColourFacts profiled;
  profiled.iccProfile = makeProPhotoProfile();
  // The tag contradicts the profile on purpose: the profile's bytes must win and be passed on
  // unchanged.
  profiled.exifColorSpace = 2;
  ASSERT_TRUE(sourceColourForSrgb(profiled, from));
  EXPECT_EQ(from.kind, ColourProfileRef::Kind::Bytes);
  EXPECT_EQ(from.bytes.data, profiled.iccProfile.data);

  ColourFacts plain;
  plain.exifColorSpace = 1;
  // False means that there is nothing to convert, as the picture is already sRGB.
  EXPECT_FALSE(sourceColourForSrgb(plain, from));
}

TEST(JoinIccSegments, JoinsBySequenceAndRefusesBrokenSets) {
  struct Case {
    const char *name;
    std::vector<std::vector<std::uint8_t>> segments;
    std::vector<std::uint8_t> joined; // empty: no profile
  };
  // A segment without the ICC signature, and shorter than the 14 bytes that come before the
  // profile data. It is skipped when it stands between ICC segments.
  const std::vector<std::uint8_t> other = {'E', 'x', 'i', 'f', 0, 0, 9};
  // Sequence numbers start at 1 and each must occur once, up to a count that all segments agree
  // on. The third case arrives as 2, 3, 1 and is joined as {1, 2}, {3}, {4}. A set that breaks a
  // rule gives no profile at all, not the part that could be read.
  const Case cases[] = {
      {"one", {iccSegment(1, 1, {5, 6})}, {5, 6}},
      {"in order", {iccSegment(1, 2, {1, 2}), iccSegment(2, 2, {3})}, {1, 2, 3}},
      {"out of order",
       {iccSegment(2, 3, {3}), other, iccSegment(3, 3, {4}), iccSegment(1, 3, {1, 2})},
       {1, 2, 3, 4}},
      {"missing one", {iccSegment(1, 3, {1}), iccSegment(3, 3, {3})}, {}},
      {"duplicate", {iccSegment(1, 2, {1}), iccSegment(1, 2, {1})}, {}},
      {"counts disagree", {iccSegment(1, 2, {1}), iccSegment(2, 3, {2})}, {}},
      {"sequence zero", {iccSegment(0, 1, {1})}, {}},
      {"beyond count", {iccSegment(2, 1, {1})}, {}},
      {"no data", {iccSegment(1, 1, {})}, {}},
      {"not a profile", {other}, {}},
  };
  for (const Case &c : cases) {
    ProfileBytes profile;
    EXPECT_EQ(joinIccSegments(c.segments, profile), !c.joined.empty()) << c.name;
    EXPECT_EQ(profile.data, c.joined) << c.name;
  }
}

TEST(ExtractIccProfile, ReadsJoinedJpegSegmentsAndTheTiffTag) {
  TempDir dir;
  const ProfileBytes adobe = makeAdobeRgbProfile();
  JpegOptions split;
  split.profile = adobe;
  // Two segments make the reader join pieces, which a small profile in one segment would not
  // require.
  split.profileSegments = 2;
  const std::string jpeg = dir.file("split.jpg");
  ASSERT_TRUE(writeJpeg(jpeg, RgbImage::filled(8, 8, 1, 2, 3), split));
  ProfileBytes found;
  bool isJpeg = false, isTiff = false;
  EXPECT_GE(extractIccProfile(jpeg, found, isJpeg, isTiff), 0);
  EXPECT_TRUE(isJpeg);
  EXPECT_FALSE(isTiff);
  EXPECT_EQ(found.data, adobe.data);

  // The segment left out makes the set incomplete. found still holds the profile from the call
  // above, so the failing call has to empty it.
  split.dropLastSegment = true;
  ASSERT_TRUE(writeJpeg(jpeg, RgbImage::filled(8, 8, 1, 2, 3), split));
  EXPECT_EQ(extractIccProfile(jpeg, found, isJpeg, isTiff), -1);
  EXPECT_TRUE(found.empty());

  const std::string tiff = dir.file("profile.tif");
  ASSERT_TRUE(writeTiff(tiff, RgbImage::filled(2, 2, 1, 2, 3), 8, adobe));
  EXPECT_EQ(extractIccProfile(tiff, found, isJpeg, isTiff), 0);
  EXPECT_TRUE(isTiff);
  EXPECT_EQ(found.data, adobe.data);

  const std::string png = dir.file("profile.png");
  // The PNG does carry a profile, but this function handles only JPEG and TIFF. isTiff is still
  // true from the call before, so the check below also shows that the flags are reset.
  ASSERT_TRUE(writePng(png, RgbImage::filled(2, 2, 1, 2, 3), 8, adobe));
  EXPECT_EQ(extractIccProfile(png, found, isJpeg, isTiff), -1);
  EXPECT_FALSE(isJpeg || isTiff);
}

TEST(MatchesSystemSrgbProfile, ComparesAfterTheHeader) {
  const ProfileBytes &system = systemSrgbProfile();
  ASSERT_GT(system.length(), 132u);
  ProfileBytes dated = system;
  // Bytes 0 to 127 are the ICC header and 128 to 131 the tag count; the comparison starts at byte
  // 132. Changes at 24 and 131 go unnoticed, while one at 132 makes the profiles differ.
  dated.data[24] ^= 1;  // creation date
  dated.data[131] ^= 1; // last byte before the tags (tag count's low byte)
  EXPECT_TRUE(matchesSystemSrgbProfile(dated));
  ProfileBytes changed = system;
  changed.data[132] ^= 1;
  EXPECT_FALSE(matchesSystemSrgbProfile(changed));
  ProfileBytes shorter = system;
  // A different length is enough to refuse the match, even though all the bytes left are equal.
  shorter.data.pop_back();
  EXPECT_FALSE(matchesSystemSrgbProfile(shorter));
  EXPECT_FALSE(matchesSystemSrgbProfile(ProfileBytes()));
  EXPECT_FALSE(matchesSystemSrgbProfile(makeAdobeRgbProfile()));

  // A profile shorter than the header is compared whole.
  ProfileBytes small;
  // 100 bytes do not reach byte 132, so skipping the header would leave nothing to compare and any
  // two short profiles would match.
  small.data.assign(100, 7);
  ProfileBytes smallOther = small;
  EXPECT_TRUE(profilesMatchAfterHeader(small, smallOther));
  smallOther.data[3] = 8;
  EXPECT_FALSE(profilesMatchAfterHeader(small, smallOther));
}

TEST(OutputColourSpace, OptionsChooseDestinationKeptAndEmbeddedProfile) {
  const std::string plugin = VTL_PLUGIN_DIR;
  ProfileBytes proPhoto, adobe;
  ASSERT_TRUE(readWholeFile(profileFilePath(plugin, ProPhotoProfileId), proPhoto));
  ASSERT_TRUE(readWholeFile(profileFilePath(plugin, AdobeRgbProfileId), adobe));
  // Not a valid profile, which does not matter here: the bytes are only passed along and compared.
  const ProfileBytes source = bytesOf({9, 9, 9});

  struct Case {
    int option;
    ColourProfileRef::Kind destination;
    int normalized;
    bool keepsJpegProfile;
    // The profile expected in the output when the photo has one of its own, and below when it has
    // none; null means that nothing is embedded.
    const ProfileBytes *embeddedWithSource;
    const ProfileBytes *embeddedWithout;
  };
  using K = ColourProfileRef::Kind;
  // Options 0 to 2 convert to sRGB, ProPhoto and Adobe RGB. Options 3 to 5 have the same three
  // destinations, and normalize to 0 to 2, but keep the photo's own profile if it has one. Option
  // 6 behaves like 3 in this table except that it normalizes to itself.
  const Case cases[] = {
      {0, K::Srgb, 0, false, nullptr, nullptr},   {1, K::Bytes, 1, false, &proPhoto, &proPhoto},
      {2, K::AdobeRgb, 2, false, &adobe, &adobe}, {3, K::Srgb, 0, true, &source, nullptr},
      {4, K::Bytes, 1, true, &source, &proPhoto}, {5, K::AdobeRgb, 2, true, &source, &adobe},
      {6, K::Srgb, 6, true, &source, nullptr},
  };
  for (const Case &c : cases) {
    ColourProfileRef destination;
    EXPECT_TRUE(attachColorProfile(c.option, plugin, destination));
    EXPECT_EQ(destination.kind, c.destination) << c.option;
    // Only ProPhoto is handed over as bytes read from its file; sRGB and Adobe RGB are named by
    // their kind alone.
    if (c.destination == K::Bytes) {
      EXPECT_EQ(destination.bytes.data, proPhoto.data);
    }
    EXPECT_EQ(normalizeColorSpaceOption(c.option), c.normalized);
    EXPECT_EQ(keepsSourceProfile(ImageContainer::Jpeg, source, c.option), c.keepsJpegProfile) << c.option;
    // The same source profile is refused for PNG under every option in the table, so the container
    // matters as well as the option.
    EXPECT_FALSE(keepsSourceProfile(ImageContainer::Png, source, c.option));
    for (const bool withSource : {true, false}) {
      // Goes in as the photo's profile and comes out as the one to embed. When the call returns
      // false it must be empty, even if it held the source before.
      ProfileBytes picked = withSource ? source : ProfileBytes();
      const ProfileBytes *expected = withSource ? c.embeddedWithSource : c.embeddedWithout;
      EXPECT_EQ(pickEmbeddedProfile(picked, proPhoto, adobe, c.option), expected != nullptr) << c.option;
      EXPECT_EQ(picked.data, expected ? expected->data : std::vector<std::uint8_t>()) << c.option;
    }
  }
  // Option 0 keeps a source profile only when it is the system sRGB profile.
  EXPECT_TRUE(keepsSourceProfile(ImageContainer::Tiff, systemSrgbProfile(), 0));
  EXPECT_FALSE(keepsSourceProfile(ImageContainer::Tiff, ProfileBytes(), 0));
  // Without the ProPhoto file its options cannot set up their destination.
  ColourProfileRef destination;
  // The failed call must leave a usable destination, which is sRGB.
  EXPECT_FALSE(attachColorProfile(1, "/nonexistent", destination));
  EXPECT_EQ(destination.kind, K::Srgb);
}

TEST(ReadWholeFile, LeavesMissingAndEmptyFilesEmpty) {
  TempDir dir;
  // Starts with a byte in it, so that the failed read has something to clear.
  ProfileBytes bytes = bytesOf({1});
  EXPECT_FALSE(readWholeFile(dir.file("missing.icm"), bytes));
  EXPECT_TRUE(bytes.empty());
  ASSERT_TRUE(writeFileBytes(dir.file("empty.icm"), {}));
  // An empty file counts as a failure, just like a missing one, so success means there is at least
  // one byte.
  EXPECT_FALSE(readWholeFile(dir.file("empty.icm"), bytes));
  ASSERT_TRUE(writeFileBytes(dir.file("p.icm"), {4, 5}));
  EXPECT_TRUE(readWholeFile(dir.file("p.icm"), bytes));
  EXPECT_EQ(bytes.data, (std::vector<std::uint8_t>{4, 5}));
  EXPECT_EQ(profileFilePath("/plug", AdobeRgbProfileId), "/plug/supportfiles/Profiles/Adobe.icm");
  EXPECT_EQ(profileFilePath("/plug", 3), "");
}

TEST(GeneratedProfiles, HaveTheirPrimariesAndGamma) {
  // Each primary and white seen through the profile in the D50 connection space, against the published
  // Bradford-adapted matrices of the two colour spaces.
  struct Case {
    const char *file;
    double gamma;
    // Rows follow the order of the colours array below, so measured[i] can be compared with
    // columns[i] directly.
    double columns[4][3]; // XYZ of red, green, blue and white
  };
  const Case cases[] = {
      {"ProPhotoRGB.icm",
       1.8,
       {{0.7976749, 0.2880402, 0.0},
        {0.1351917, 0.7118741, 0.0},
        {0.0313534, 0.0000857, 0.8252100},
        {0.9642, 1.0, 0.8249}}},
      {"Adobe.icm",
       563.0 / 256.0,
       {{0.6097559, 0.3111242, 0.0194811},
        {0.2052401, 0.6256560, 0.0608902},
        {0.1492240, 0.0632197, 0.7448387},
        {0.9642, 1.0, 0.8249}}},
  };
  for (const Case &c : cases) {
    ProfileBytes bytes;
    ASSERT_TRUE(readWholeFile(std::string(VTL_PLUGIN_DIR) + "/supportfiles/Profiles/" + c.file, bytes))
        << c.file;
    ASSERT_TRUE(isUsableProfile(bytes, 8));
    ASSERT_TRUE(isUsableProfile(bytes, 16));
    cmsHPROFILE rgb = cmsOpenProfileFromMem(bytes.data.data(), bytes.length());
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(cmsGetColorSpace(rgb), cmsSigRgbData);
    // The curve belongs to the profile: it must not be freed here, nor used after rgb is closed.
    const auto *curve = static_cast<const cmsToneCurve *>(cmsReadTag(rgb, cmsSigGreenTRCTag));
    ASSERT_NE(curve, nullptr);
    // The estimate is -1 when the curve strays from a pure power law by more than the given
    // precision, so this checks the shape as well as the exponent. 563/256 is about 2.199.
    EXPECT_NEAR(cmsEstimateGamma(curve, 0.001), c.gamma, 0.01) << c.file;
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    // Relative colorimetric intent maps the profile's white to the D50 white, which is why both
    // tables end with 0.9642, 1.0, 0.8249. Without optimization the library evaluates the
    // profile's own steps rather than a shortened form of them.
    cmsHTRANSFORM toXyz = cmsCreateTransform(rgb, TYPE_RGB_8, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                             cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(toXyz, nullptr);
    const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    cmsCIEXYZ measured[4];
    // cmsCIEXYZ is three doubles in the order X, Y, Z, the layout that TYPE_XYZ_DBL writes.
    cmsDoTransform(toXyz, colours, measured, 4);
    cmsDeleteTransform(toXyz);
    cmsCloseProfile(xyz);
    cmsCloseProfile(rgb);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(measured[i].X, c.columns[i][0], 0.002) << c.file << " colour " << i;
      EXPECT_NEAR(measured[i].Y, c.columns[i][1], 0.002) << c.file << " colour " << i;
      EXPECT_NEAR(measured[i].Z, c.columns[i][2], 0.002) << c.file << " colour " << i;
    }
  }
  EXPECT_FALSE(isUsableProfile(bytesOf({1, 2, 3, 4})));
  EXPECT_FALSE(isUsableProfile(ProfileBytes()));
}

TEST(ColourTransform, ConvertsBothWorkingLayoutsAndRoundTrips) {
  // sRGB to ProPhoto and back leaves colours within rounding, at 8 bits (blue first) and 16 (red first).
  ImageBuffer eight;
  ASSERT_TRUE(eight.allocateImage(3, 2, 8, 3));
  // Blue 40, green 180, red 220.
  const std::uint8_t bgr[3] = {40, 180, 220};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      std::memcpy(eight.row(y) + 3 * x, bgr, 3);
  const ColourProfileRef proPhoto = ColourProfileRef::fromBytes(makeProPhotoProfile());
  ASSERT_TRUE(transformImageColour(eight, ColourProfileRef::srgb(), proPhoto));
  // Byte 2 of the third pixel is its red. Without this check, a transform that did nothing would
  // pass the round trip below.
  EXPECT_GT(std::abs(eight.row(1)[2 * 3 + 2] - 220), 10); // ProPhoto numbers differ clearly
  ASSERT_TRUE(transformImageColour(eight, proPhoto, ColourProfileRef::srgb()));
  // Each of the two conversions rounds to 8 bits, hence the allowance of 2 levels.
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(eight.row(1)[2 * 3 + c], bgr[c], 2);

  ImageBuffer sixteen;
  ASSERT_TRUE(sixteen.allocateImage(2, 2, 16, 3));
  // The pointer is read again after each conversion, so the test relies on the pixels being
  // changed in place.
  auto *p = reinterpret_cast<std::uint16_t *>(sixteen.row(1));
  // The second pixel of the row, with red 60000, green 20000 and blue 1000.
  p[3] = 60000, p[4] = 20000, p[5] = 1000;
  // Red-first order: a strong red in sRGB has a smaller red number in the wider Adobe RGB space.
  ASSERT_TRUE(transformImageColour(sixteen, ColourProfileRef::srgb(), ColourProfileRef::adobeRgb()));
  EXPECT_LT(p[3], 60000);
  EXPECT_GT(p[3], 50000);
  ASSERT_TRUE(transformImageColour(sixteen, ColourProfileRef::adobeRgb(), ColourProfileRef::srgb()));
  EXPECT_NEAR(p[3], 60000, 40);
  EXPECT_NEAR(p[4], 20000, 40);
  EXPECT_NEAR(p[5], 1000, 40);

  ColourTransform transform;
  EXPECT_FALSE(transform.create(ColourProfileRef::srgb(), ColourProfileRef::fromBytes(bytesOf({1, 2})), 8));
  EXPECT_FALSE(transform.create(ColourProfileRef::srgb(), ColourProfileRef::adobeRgb(), 12));
  // The two failed calls before must not stop the same object from being set up now. It then
  // expects 16-bit pixels, so the 8-bit image is refused.
  ASSERT_TRUE(transform.create(ColourProfileRef::srgb(), ColourProfileRef::adobeRgb(), 16));
  EXPECT_FALSE(transform.apply(eight)); // layout differs
}

TEST(ColourTransform, APictureConvertedInBandsEqualsItsPixelsConvertedOneByOne) {
  // Tall enough to be cut into bands on any machine; every pixel different.
  ImageBuffer picture;
  ASSERT_TRUE(picture.allocateImage(37, 1500, 8, 3));
  // A fixed seed gives the same picture on every run. The byte is taken from bits 16 to 23, as the
  // low bits of such a generator repeat after short periods.
  unsigned state = 12345;
  for (int y = 0; y < picture.height; ++y)
    for (int i = 0; i < 37 * 3; ++i) {
      state = state * 1103515245u + 12345u;
      picture.row(y)[i] = static_cast<std::uint8_t>(state >> 16);
    }
  // Has to be copied before either conversion, so that both start from the same pixels.
  ImageBuffer expected = picture.clone();
  ASSERT_TRUE(expected.hasPixels());
  const ColourProfileRef adobe = ColourProfileRef::adobeRgb();
  ColourTransform transform;
  ASSERT_TRUE(transform.create(adobe, ColourProfileRef::srgb(), 8, 3));
  // Source and destination are the same pixel, so this also relies on applyPixels working in
  // place.
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      transform.applyPixels(expected.row(y) + 3 * x, expected.row(y) + 3 * x, 1);
  // Must match the loop above exactly, with no tolerance: where the picture is cut must not show
  // in any pixel. The comparison below covers 111 bytes a row and leaves out the one byte of
  // padding.
  ASSERT_TRUE(transform.apply(picture));
  for (int y = 0; y < picture.height; ++y)
    ASSERT_EQ(std::memcmp(picture.row(y), expected.row(y), 37 * 3), 0) << "row " << y;
}
