#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Colour-profile rules shared by the image reader and the image writer. Working images are sRGB.

// An ICC profile held as bytes; empty means no profile.
struct ProfileBytes {
  std::vector<std::uint8_t> data;

  std::uint32_t length() const { return static_cast<std::uint32_t>(data.size()); }
  bool empty() const { return data.empty(); }
  void clear() { data.clear(); }
};

// A colour space named either by a built-in profile or by profile bytes.
struct ColourProfileRef {
  enum class Kind { Srgb, AdobeRgb, Bytes };
  Kind kind = Kind::Srgb;
  ProfileBytes bytes; // only for Kind::Bytes

  static ColourProfileRef srgb() { return {}; }
  static ColourProfileRef adobeRgb() { return {Kind::AdobeRgb, {}}; }
  static ColourProfileRef fromBytes(ProfileBytes profile) { return {Kind::Bytes, std::move(profile)}; }
};

// The container format of an image file, told by its first bytes.
enum class ImageContainer { Unknown, Jpeg, Tiff, Png, Bmp, Gif };
ImageContainer detectImageContainer(const std::uint8_t *data, std::size_t size);
ImageContainer detectImageContainer(const std::string &pathUtf8);

// Ids of the two output profile files under the plug-in folder.
enum OutputProfileId { ProPhotoProfileId = 1, AdobeRgbProfileId = 2 };

// The plug-in folder followed by the relative name of the profile file of the id; empty for other ids.
std::string profileFilePath(const std::string &pluginFolder, int id);
// Reads a file whole; a missing or empty file or a short read leaves the record empty (false).
bool readWholeFile(const std::string &pathUtf8, ProfileBytes &bytes);

// The colour facts a decoded frame gives.
struct ColourFacts {
  ProfileBytes iccProfile;      // embedded profile, empty when none
  int exifColorSpace = -1;      // EXIF ColorSpace (40961), -1 when absent
  bool hasInteropIndex = false; // interoperability index (interop tag 1) present
  std::string interopIndex;     // e.g. "R98", "R03"
};

// A colour context of a frame.
struct ColorContext {
  enum class Type { Profile, ExifColorSpace };
  Type type = Type::Profile;
  ProfileBytes profile;   // for Type::Profile
  int exifColorSpace = 0; // for Type::ExifColorSpace: 1 sRGB, 2 Adobe RGB
};

// The contexts a frame yields, in this order:
//   embedded ICC profile present            -> a profile context;
//   EXIF ColorSpace 1                        -> an EXIF colour-space context 1 (sRGB);
//   EXIF ColorSpace 2                        -> an EXIF colour-space context 2 (Adobe RGB);
//   EXIF ColorSpace 0xFFFF and index "R03"   -> an EXIF colour-space context 2 (Adobe RGB);
//   any other ColorSpace, or none            -> no EXIF context.
std::vector<ColorContext> frameColorContexts(const ColourFacts &facts);

// True when the frame already is sRGB. exifIndex and profileIndex are the indexes of the last context of
// each type (0 when there is none of a type). An EXIF Adobe RGB context is not sRGB.
bool isSrgbColorContext(const std::vector<ColorContext> &contexts, int exifIndex, int profileIndex);

// Decides how a frame reaches sRGB: false when it already is sRGB (nothing to do); true with the
// source colour space in `from` when its pixels must be transformed.
bool sourceColourForSrgb(const ColourFacts &facts, ColourProfileRef &from);

// The system sRGB profile that sources are compared with: "sRGB Color Space Profile.icm" in the system
// colour directory (/usr/share/color/icc), else the sRGB profile of colord there, else one built by
// LittleCMS. Read once per process.
const ProfileBytes &systemSrgbProfile();
// True when both sizes are equal and non-zero and the bytes agree from offset 132 on (all bytes when
// shorter than 132), so that header-only differences still match.
bool matchesSystemSrgbProfile(const ProfileBytes &profile);
// As above against a given reference profile.
bool profilesMatchAfterHeader(const ProfileBytes &profile, const ProfileBytes &reference);

// Output colour-space options of a save: 0 sRGB, 1 ProPhoto, 2 Adobe RGB, 3..5 the source's own
// profile, else sRGB / ProPhoto / Adobe RGB.
// The destination colour space of an option: 1 and 4 the ProPhoto profile file, 2 and 5 Adobe RGB,
// others sRGB. False when the ProPhoto file cannot be read (destination left sRGB).
bool attachColorProfile(int option, const std::string &pluginFolder, ColourProfileRef &destination);
// Only a JPEG or TIFF source keeps its profile: option 0 when it matches the system sRGB profile,
// other options when the option is 3 or more.
bool keepsSourceProfile(ImageContainer source, const ProfileBytes &sourceProfile, int option);
// 3, 4, 5 become 0, 1, 2; others unchanged.
int normalizeColorSpaceOption(int option);
// Leaves the bytes to embed in `source`; true when at least one byte is left.
bool pickEmbeddedProfile(ProfileBytes &source, const ProfileBytes &proPhoto, const ProfileBytes &adobeRgb,
                         int option);
// True when a transform from sRGB into the profile can be set up for images of the given depth
// (8: blue-green-red, 16: red-green-blue).
bool isUsableProfile(const ProfileBytes &profile, int bitsPerChannel = 8);
