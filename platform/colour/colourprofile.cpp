/*
 * Settles which colour space an image's pixels are in and which profile goes out with a saved
 * file. On the way in, sourceColourForSrgb turns the frame's facts into contexts, lets
 * isSrgbColorContext judge them and names the source space when a transform is needed. That
 * judgement ends in a byte comparison with a reference sRGB profile, loaded on first use and
 * shared by the whole process. On the way out, the option number steers the destination space,
 * whether the source's profile stays and which bytes are embedded.
 */
#include "platform/colour/colourprofile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/base/imagebuffer.h"
#include "platform/colour/builtinprofiles.h"
#include "platform/colour/colourtransform.h"

namespace {

// An ICC profile starts with a 128-byte header and a 4-byte tag count; the tag table follows.
constexpr std::size_t kHeaderAndTagCount = 132;

const char kSystemColourDirectory[] = "/usr/share/color/icc";

} // namespace

ImageContainer detectImageContainer(const std::uint8_t *data, std::size_t size) {
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    return ImageContainer::Jpeg;
  // The number 42 is stored in the byte order the first two letters announce, so its zero byte
  // comes last after II and first after MM.
  if (size >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                    (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42)))
    return ImageContainer::Tiff;
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
    return ImageContainer::Png;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M')
    return ImageContainer::Bmp;
  if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
    return ImageContainer::Gif;
  return ImageContainer::Unknown;
}

ImageContainer detectImageContainer(const std::string &pathUtf8) {
  std::uint8_t head[8];
  std::ifstream in(pathUtf8, std::ios::binary);
  if (!in)
    return ImageContainer::Unknown;
  in.read(reinterpret_cast<char *>(head), sizeof head);
  // A file shorter than the buffer passes on its real length, so the unread tail of head is not
  // looked at: a two-byte file "BM" is still Bmp.
  return detectImageContainer(head, static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
}

std::string profileFilePath(const std::string &pluginFolder, int id) {
  const char *name = nullptr;
  if (id == ProPhotoProfileId)
    name = "/supportfiles/Profiles/ProPhotoRGB.icm";
  else if (id == AdobeRgbProfileId)
    name = "/supportfiles/Profiles/Adobe.icm";
  else
    return {};
  return pluginFolder + name;
}

// Opening at the end makes tellg give the size. The bytes go into a local vector first and are
// moved out only after a complete read, which keeps a partial file from reaching the caller.
bool readWholeFile(const std::string &pathUtf8, ProfileBytes &bytes) {
  bytes.clear();
  std::ifstream in(pathUtf8, std::ios::binary | std::ios::ate);
  if (!in)
    return false;
  const std::streamoff size = in.tellg();
  // Profiles are small; anything beyond this is not one.
  if (size <= 0 || size > (64 << 20))
    return false;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char *>(data.data()), size) || in.gcount() != size)
    return false;
  bytes.data = std::move(data);
  return true;
}

// The profile context, when there is one, is at index 0, and the EXIF context follows it or takes
// index 0 itself. sourceColourForSrgb finds them again by type.
std::vector<ColorContext> frameColorContexts(const ColourFacts &facts) {
  std::vector<ColorContext> contexts;
  if (!facts.iccProfile.empty()) {
    ColorContext context;
    context.type = ColorContext::Type::Profile;
    context.profile = facts.iccProfile;
    contexts.push_back(std::move(context));
  }
  int space = 0;
  if (facts.exifColorSpace == 1)
    space = 1;
  else if (facts.exifColorSpace == 2)
    space = 2;
  else if (facts.exifColorSpace == 0xFFFF && facts.hasInteropIndex && facts.interopIndex == "R03")
    space = 2;
  if (space != 0) {
    ColorContext context;
    context.type = ColorContext::Type::ExifColorSpace;
    context.exifColorSpace = space;
    contexts.push_back(std::move(context));
  }
  return contexts;
}

// An embedded profile outranks the EXIF tag: with a profile at 0 and EXIF sRGB at 1 the indexes
// differ, so the first test fails and the profile's bytes decide. Equal indexes on an EXIF context
// mean that no profile was found.
bool isSrgbColorContext(const std::vector<ColorContext> &contexts, int exifIndex, int profileIndex) {
  if (contexts.empty())
    return true;
  const auto at = [&](int index) -> const ColorContext * {
    return index >= 0 && static_cast<std::size_t>(index) < contexts.size()
               ? &contexts[static_cast<std::size_t>(index)]
               : nullptr;
  };
  const ColorContext *exif = at(exifIndex);
  if (exifIndex == profileIndex && exif && exif->type == ColorContext::Type::ExifColorSpace &&
      exif->exifColorSpace == 1)
    return true;
  const ColorContext *candidate = at(profileIndex);
  if (!candidate)
    return true;
  if (candidate->type != ColorContext::Type::Profile)
    // A frame tagged only as Adobe RGB is not sRGB: its colours would look washed out untransformed.
    return !(candidate->type == ColorContext::Type::ExifColorSpace && candidate->exifColorSpace == 2);
  if (candidate->profile.empty())
    return false;
  return matchesSystemSrgbProfile(candidate->profile);
}

// Leaves `from` untouched when it returns false. Both indexes start at 0, so a lone EXIF context
// is found under either index.
bool sourceColourForSrgb(const ColourFacts &facts, ColourProfileRef &from) {
  const std::vector<ColorContext> contexts = frameColorContexts(facts);
  int exifIndex = 0;
  int profileIndex = 0;
  for (std::size_t i = 0; i < contexts.size(); ++i) {
    if (contexts[i].type == ColorContext::Type::Profile)
      profileIndex = static_cast<int>(i);
    else
      exifIndex = static_cast<int>(i);
  }
  if (isSrgbColorContext(contexts, exifIndex, profileIndex))
    return false;
  // The list is not empty here, since an empty one counts as sRGB above. A source without a
  // profile can only be Adobe RGB, as EXIF sRGB has returned too.
  const ColorContext &source = contexts[static_cast<std::size_t>(profileIndex)];
  if (source.type == ColorContext::Type::Profile)
    from = ColourProfileRef::fromBytes(source.profile);
  else
    from = ColourProfileRef::adobeRgb();
  return true;
}

// call_once makes concurrent first callers wait for one load. A failed read leaves the record
// empty, so the next candidate starts afresh, and nothing changes the record afterwards.
const ProfileBytes &systemSrgbProfile() {
  static ProfileBytes reference;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string directory = kSystemColourDirectory;
    if (readWholeFile(directory + "/sRGB Color Space Profile.icm", reference))
      return;
    if (readWholeFile(directory + "/colord/sRGB.icc", reference))
      return;
    reference = makeSrgbProfile();
  });
  return reference;
}

// The length test must come first: std::equal gets no end for the reference and would run past a
// shorter one.
bool profilesMatchAfterHeader(const ProfileBytes &profile, const ProfileBytes &reference) {
  if (profile.empty() || profile.length() != reference.length())
    return false;
  const std::size_t from = profile.data.size() < kHeaderAndTagCount ? 0 : kHeaderAndTagCount;
  return std::equal(profile.data.begin() + static_cast<std::ptrdiff_t>(from), profile.data.end(),
                    reference.data.begin() + static_cast<std::ptrdiff_t>(from));
}

bool matchesSystemSrgbProfile(const ProfileBytes &profile) {
  return profilesMatchAfterHeader(profile, systemSrgbProfile());
}

bool attachColorProfile(int option, const std::string &pluginFolder, ColourProfileRef &destination) {
  destination = ColourProfileRef::srgb();
  if (option == 1 || option == 4) {
    ProfileBytes proPhoto;
    if (!readWholeFile(profileFilePath(pluginFolder, ProPhotoProfileId), proPhoto))
      return false;
    destination = ColourProfileRef::fromBytes(std::move(proPhoto));
    return true;
  }
  if (option == 2 || option == 5)
    destination = ColourProfileRef::adobeRgb();
  return true;
}

bool keepsSourceProfile(ImageContainer source, const ProfileBytes &sourceProfile, int option) {
  if (source != ImageContainer::Jpeg && source != ImageContainer::Tiff)
    return false;
  // Option 0 writes sRGB pixels, so the source's profile still describes them only if it is sRGB
  // itself. Options 1 and 2 fall through to false.
  if (option == 0)
    return !sourceProfile.empty() && matchesSystemSrgbProfile(sourceProfile);
  return option >= 3;
}

int normalizeColorSpaceOption(int option) {
  return option >= 3 && option <= 5 ? option - 3 : option;
}

// Options below 3 drop the source's bytes before choosing. With option 4 a non-empty source stays
// and an empty one becomes proPhoto; with option 3 an empty source stays empty and gives false.
bool pickEmbeddedProfile(ProfileBytes &source, const ProfileBytes &proPhoto, const ProfileBytes &adobeRgb,
                         int option) {
  if (option < 3)
    source.clear();
  if (option == 1 || (option == 4 && source.empty()))
    source = proPhoto;
  else if (option == 2 || (option == 5 && source.empty()))
    source = adobeRgb;
  return !source.empty();
}

// Tries the profile by really creating the transform, so a depth other than 8 or 16 gives false as
// well.
bool isUsableProfile(const ProfileBytes &profile, int bitsPerChannel) {
  if (profile.empty())
    return false;
  ColourTransform transform;
  return transform.create(ColourProfileRef::srgb(), ColourProfileRef::fromBytes(profile), bitsPerChannel, 3);
}
