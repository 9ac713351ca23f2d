/*
 * Reads ICC profiles out of JPEG and TIFF files and applies the rules for moving images into and
 * out of sRGB. extractIccProfile picks the route by the file's first bytes: a JPEG has its APP2
 * segments collected by a marker walk and then joined in sequence order, while a TIFF gives its
 * profile through libtiff. Separately, sourceColourForSrgb weighs a decoded frame's profile and
 * EXIF tag, comparing profile bytes with an sRGB reference that is loaded once and shared. The
 * save functions choose the destination space and the bytes to embed from one option number.
 */
#include "colourprofile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>

#include <tiffio.h>

#include "builtinprofiles.h"
#include "colourtransform.h"
#include "imagebuffer.h"
#include "tiffsilence.h"

namespace {

const char kIccSignature[] = "ICC_PROFILE"; // followed by a terminating zero in the segment
constexpr std::size_t kIccHeader = 14;      // signature, zero, sequence number, segment count
constexpr std::size_t kHeaderAndTagCount = 132;

const char kSystemColourDirectory[] = "/usr/share/color/icc";

// Walks the markers of a JPEG up to the start of scan, collecting APP2 payloads and the marker index
// of the first "ICC_PROFILE" one.
bool readJpegApp2(const std::string &path, std::vector<std::vector<std::uint8_t>> &payloads,
                  int &firstIndex) {
  // False means only that the file could not be opened or lacks the JPEG start marker. A walk that
  // breaks off later returns true with the payloads gathered so far, and joinIccSegments decides
  // whether they suffice.
  std::ifstream in(path, std::ios::binary);
  std::uint8_t soi[2];
  if (!in.read(reinterpret_cast<char *>(soi), 2) || soi[0] != 0xFF || soi[1] != 0xD8)
    return false;
  firstIndex = -1;
  // The index counts markers after the start-of-image marker, including those without a payload.
  // In a file with APP0, APP1 and then an ICC APP2, firstIndex becomes 2.
  for (int index = 0;; ++index) {
    int byte = in.get();
    // The end of the file also lands here, because EOF is not 0xFF.
    if (byte != 0xFF)
      return true;
    int marker = in.get();
    // A marker may be preceded by extra 0xFF fill bytes; the first other byte is its code.
    while (marker == 0xFF)
      marker = in.get();
    // 0xD9 ends the image and 0xDA starts the scan, after which entropy-coded data follows instead
    // of a plain run of segments.
    if (marker == EOF || marker == 0xD9 || marker == 0xDA)
      return true;
    // These markers stand alone. Reading a length after one would take the next marker's bytes for
    // it and lose the place in the file.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
      continue;
    std::uint8_t lengthBytes[2];
    if (!in.read(reinterpret_cast<char *>(lengthBytes), 2))
      return true;
    // The length is big-endian and counts its own two bytes: 0x00 0x10 is 16, which leaves 14
    // bytes of payload. A value below 2 would make the payload size negative.
    const int length = (lengthBytes[0] << 8) | lengthBytes[1];
    if (length < 2)
      return true;
    if (marker == 0xE2) {
      std::vector<std::uint8_t> payload(static_cast<std::size_t>(length - 2));
      if (!in.read(reinterpret_cast<char *>(payload.data()), static_cast<std::streamsize>(payload.size())))
        return true;
      // Twelve bytes are compared so that the zero after the eleven letters has to match too.
      if (firstIndex < 0 && payload.size() >= kIccHeader &&
          std::memcmp(payload.data(), kIccSignature, 12) == 0)
        firstIndex = index;
      // APP2 payloads of other kinds are kept as well; joinIccSegments skips them by the same size
      // and signature test.
      payloads.push_back(std::move(payload));
    } else {
      // A seek beyond the end of the file may succeed; the next get then yields EOF and ends the
      // walk.
      in.seekg(length - 2, std::ios::cur);
      if (!in)
        return true;
    }
  }
}

} // namespace

ImageContainer detectImageContainer(const std::uint8_t *data, std::size_t size) {
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    return ImageContainer::Jpeg;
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

// gcount passes on how many bytes were really read, so a short file is tested against the
// signatures that fit in it.
ImageContainer detectImageContainer(const std::string &pathUtf8) {
  std::uint8_t head[8];
  std::ifstream in(pathUtf8, std::ios::binary);
  if (!in)
    return ImageContainer::Unknown;
  in.read(reinterpret_cast<char *>(head), sizeof head);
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

bool readWholeFile(const std::string &pathUtf8, ProfileBytes &bytes) {
  bytes.clear();
  std::ifstream in(pathUtf8, std::ios::binary | std::ios::ate);
  if (!in)
    return false;
  // tellg gives -1 on failure, which the lower bound catches along with an empty file. A size of
  // exactly 64 MB is still accepted.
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

// Rebuilds a profile that was split because one JPEG segment holds less than 64 KB. Segments may
// come in any order, but the set must be complete: one missing, repeated or out-of-range number
// rejects the whole profile and leaves it empty.
bool joinIccSegments(const std::vector<std::vector<std::uint8_t>> &app2Payloads, ProfileBytes &profile) {
  profile.clear();
  int count = -1;
  // Holds pointers into app2Payloads, so nothing is copied until the set is known to fit together.
  std::vector<const std::vector<std::uint8_t> *> bySequence;
  for (const std::vector<std::uint8_t> &payload : app2Payloads) {
    if (payload.size() < kIccHeader || std::memcmp(payload.data(), kIccSignature, 12) != 0)
      continue;
    const int sequence = payload[12];
    const int total = payload[13];
    // The first ICC segment fixes the count, and later ones must repeat it.
    if (total == 0 || (count >= 0 && total != count))
      return false;
    if (count < 0) {
      count = total;
      bySequence.assign(static_cast<std::size_t>(count), nullptr);
    }
    // Sequence numbers start at 1. With a count of 2, segments arriving as 2 then 1 fill slots 1
    // and 0 and are joined as 1, 2.
    if (sequence < 1 || sequence > count || bySequence[static_cast<std::size_t>(sequence - 1)])
      return false;
    bySequence[static_cast<std::size_t>(sequence - 1)] = &payload;
  }
  if (count < 0)
    return false;
  std::vector<std::uint8_t> joined;
  for (const std::vector<std::uint8_t> *segment : bySequence) {
    if (!segment)
      return false;
    // Drops the 14 header bytes, leaving the segment's share of the profile.
    joined.insert(joined.end(), segment->begin() + kIccHeader, segment->end());
  }
  if (joined.empty())
    return false;
  profile.data = std::move(joined);
  return true;
}

// Returns the marker index of the first ICC segment for a JPEG, 0 for a TIFF with a profile, and
// -1 when no profile was obtained. The two flags tell the container even when the result is -1.
int extractIccProfile(const std::string &pathUtf8, ProfileBytes &profile, bool &isJpeg, bool &isTiff) {
  profile.clear();
  const ImageContainer container = detectImageContainer(pathUtf8);
  isJpeg = container == ImageContainer::Jpeg;
  isTiff = container == ImageContainer::Tiff;
  if (isJpeg) {
    std::vector<std::vector<std::uint8_t>> payloads;
    int firstIndex = -1;
    if (!readJpegApp2(pathUtf8, payloads, firstIndex) || !joinIccSegments(payloads, profile))
      return -1;
    // Cannot be -1 here: a successful join needs a segment that passes the same test by which the
    // walk sets firstIndex.
    return firstIndex;
  }
  if (isTiff) {
    // Comes before TIFFOpen because opening already reads the first directory and can raise
    // warnings.
    silenceTiffWarnings();
    TIFF *tiff = TIFFOpen(pathUtf8.c_str(), "r");
    if (!tiff)
      return -1;
    std::uint32_t count = 0;
    void *data = nullptr;
    int index = -1;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &count, &data) == 1 && data && count > 0) {
      const auto *bytes = static_cast<const std::uint8_t *>(data);
      // The data belongs to libtiff and goes away with the handle, so it is copied before
      // TIFFClose.
      profile.data.assign(bytes, bytes + count);
      index = 0;
    }
    TIFFClose(tiff);
    return index;
  }
  return -1;
}

std::vector<ColorContext> frameColorContexts(const ColourFacts &facts) {
  std::vector<ColorContext> contexts;
  if (!facts.iccProfile.empty()) {
    ColorContext context;
    context.type = ColorContext::Type::Profile;
    context.profile = facts.iccProfile;
    contexts.push_back(std::move(context));
  }
  int space = 0;
  // EXIF uses 0xFFFF for an uncalibrated space, so that value counts as Adobe RGB only with the
  // interoperability index "R03" beside it.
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

bool isSrgbColorContext(const std::vector<ColorContext> &contexts, int exifIndex, int profileIndex) {
  if (contexts.empty())
    return true;
  const auto at = [&](int index) -> const ColorContext * {
    return index >= 0 && static_cast<std::size_t>(index) < contexts.size()
               ? &contexts[static_cast<std::size_t>(index)]
               : nullptr;
  };
  const ColorContext *exif = at(exifIndex);
  // Holds when a lone EXIF context says sRGB. If a profile is present too, the indexes differ and
  // the profile decides, whatever the tag says.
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
  // The index is valid because an empty list has already returned as sRGB.
  const ColorContext &source = contexts[static_cast<std::size_t>(profileIndex)];
  if (source.type == ColorContext::Type::Profile)
    from = ColourProfileRef::fromBytes(source.profile);
  else
    from = ColourProfileRef::adobeRgb();
  return true;
}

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

bool profilesMatchAfterHeader(const ProfileBytes &profile, const ProfileBytes &reference) {
  if (profile.empty() || profile.length() != reference.length())
    return false;
  // Profiles that differ only in header fields, such as the creation date, count as equal. Data
  // too short to hold the header and tag count is compared from its first byte.
  const std::size_t from = profile.data.size() < kHeaderAndTagCount ? 0 : kHeaderAndTagCount;
  return std::equal(profile.data.begin() + static_cast<std::ptrdiff_t>(from), profile.data.end(),
                    reference.data.begin() + static_cast<std::ptrdiff_t>(from));
}

bool matchesSystemSrgbProfile(const ProfileBytes &profile) {
  return profilesMatchAfterHeader(profile, systemSrgbProfile());
}

bool attachColorProfile(int option, const std::string &pluginFolder, ColourProfileRef &destination) {
  // Set first so that a ProPhoto file that cannot be read still leaves a usable destination.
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
  if (option == 0)
    return !sourceProfile.empty() && matchesSystemSrgbProfile(sourceProfile);
  return option >= 3;
}

int normalizeColorSpaceOption(int option) {
  return option >= 3 && option <= 5 ? option - 3 : option;
}

bool pickEmbeddedProfile(ProfileBytes &source, const ProfileBytes &proPhoto, const ProfileBytes &adobeRgb,
                         int option) {
  if (option < 3)
    source.clear();
  // After the clearing above, options 1 and 2 replace the source outright, while 4 and 5 only fill
  // in for a missing one.
  if (option == 1 || (option == 4 && source.empty()))
    source = proPhoto;
  else if (option == 2 || (option == 5 && source.empty()))
    source = adobeRgb;
  return !source.empty();
}

bool isUsableProfile(const ProfileBytes &profile, int bitsPerChannel) {
  if (profile.empty())
    return false;
  // The transform is made only to see whether it can be. colourtransform.cpp keeps recent ones, so
  // a later create with the same profiles and layout can reuse it.
  ColourTransform transform;
  return transform.create(ColourProfileRef::srgb(), ColourProfileRef::fromBytes(profile), bitsPerChannel, 3);
}
