/*
 * Collects orientation, speed, flash, camera name and colour space hints from EXIF data through
 * Exiv2. The memory and the file entry points take the same path: reset the result, prepare the
 * library, open the image, read its metadata and let readExif copy the tags it finds. A tag that
 * is missing or of an unexpected type leaves its default in place. Exceptions derived from
 * std::exception end as a false return with the defaults restored.
 */
#include "platform/io/camerametadata.h"

#include <climits>
#include <exception>
#include <memory>
#include <mutex>

#include <exiv2/exiv2.hpp>

namespace {

// Both entry points call this before they touch a file; call_once makes threads that arrive
// together wait until the setup is done.
void prepareExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    // The XMP parser must be set up once before threads read files in parallel.
    Exiv2::XmpParser::initialize();
  });
}

// A tag without values counts as absent, so callers may read value 0 of what they get. The pointer
// leads into exif and lasts only as long as that container is unchanged.
const Exiv2::Exifdatum *find(const Exiv2::ExifData &exif, const char *key) {
  const auto it = exif.findKey(Exiv2::ExifKey(key));
  if (it == exif.end() || it->count() == 0)
    return nullptr;
  return &*it;
}

bool findAscii(const Exiv2::ExifData &exif, const char *key, std::string &text) {
  const Exiv2::Exifdatum *datum = find(exif, key);
  if (!datum || datum->typeId() != Exiv2::asciiString)
    return false;
  text = datum->toString();
  // EXIF strings carry their terminating zero; some writers pad with more.
  const std::size_t end = text.find('\0');
  if (end != std::string::npos)
    text.resize(end);
  return true;
}

bool isIntegerType(Exiv2::TypeId type) {
  return type == Exiv2::unsignedShort || type == Exiv2::unsignedLong || type == Exiv2::signedShort ||
         type == Exiv2::signedLong || type == Exiv2::unsignedByte || type == Exiv2::signedByte;
}

void readExif(const Exiv2::ExifData &exif, CameraMetadata &metadata) {
  if (const Exiv2::Exifdatum *datum = find(exif, "Exif.Image.Orientation")) {
    if (datum->typeId() == Exiv2::unsignedShort) {
      const long value = datum->toLong(0);
      // Values outside 1 to 8 fall back to 1, so later code can use the number without a check of
      // its own.
      metadata.orientation = value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
  }
  if (const Exiv2::Exifdatum *datum = find(exif, "Exif.Photo.ISOSpeedRatings")) {
    if (isIntegerType(datum->typeId())) {
      // Only the low 16 bits count, and the cap comes after the mask: 6400 gives 3200, while a
      // long value of 65636 gives 100.
      const unsigned value = static_cast<unsigned>(datum->toLong(0)) & 0xFFFFu;
      metadata.iso = static_cast<int>(value > 3200u ? 3200u : value);
    }
  }
  if (const Exiv2::Exifdatum *datum = find(exif, "Exif.Photo.Flash")) {
    // Bit 0 alone decides: 16 sets noFlash, 25 does not. A missing tag leaves it false, so false
    // does not prove that the flash fired.
    if (isIntegerType(datum->typeId()) && (datum->toLong(0) & 1) == 0)
      metadata.noFlash = true;
  }
  std::string make, model;
  const bool hasMake = findAscii(exif, "Exif.Image.Make", make);
  const bool hasModel = findAscii(exif, "Exif.Image.Model", model);
  // Null stands for a tag not found, which differs from an empty one: an empty make still adds the
  // blank.
  metadata.cameraText = cameraTextOf(hasMake ? &make : nullptr, hasModel ? &model : nullptr);
  if (const Exiv2::Exifdatum *datum = find(exif, "Exif.Photo.ColorSpace")) {
    if (datum->typeId() == Exiv2::unsignedShort)
      metadata.exifColorSpace = static_cast<int>(datum->toLong(0));
  }
  std::string interop;
  if (findAscii(exif, "Exif.Iop.InteroperabilityIndex", interop)) {
    metadata.hasInteropIndex = true;
    metadata.interopIndex = interop;
  }
}

} // namespace

std::string cameraTextOf(const std::string *make, const std::string *model) {
  std::string text;
  if (make)
    text = *make + " ";
  if (model)
    text += *model;
  return text;
}

bool readCameraMetadata(const std::uint8_t *data, std::size_t size, CameraMetadata &metadata) {
  metadata = CameraMetadata();
  // Exiv2 takes the length as a long, so a larger size is refused before the cast could change it.
  if (!data || size == 0 || size > static_cast<std::size_t>(LONG_MAX))
    return false;
  prepareExiv2();
  try {
    // Held by unique_ptr: the library's own holder type is deprecated.
    std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(data, static_cast<long>(size)).release());
    if (!image)
      return false;
    image->readMetadata();
    const Exiv2::ExifData &exif = image->exifData();
    // An image that opens but has no EXIF entries also counts as having no metadata.
    if (exif.empty())
      return false;
    readExif(exif, metadata);
    return true;
  } catch (const std::exception &) { // Exiv2's errors derive from it
  }
  // Unreadable metadata does not stop the pixels from being read.
  metadata = CameraMetadata();
  return false;
}

bool readCameraMetadataFile(const std::string &pathUtf8, CameraMetadata &metadata) {
  metadata = CameraMetadata();
  prepareExiv2();
  try {
    std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(pathUtf8).release());
    if (!image)
      return false;
    image->readMetadata();
    const Exiv2::ExifData &exif = image->exifData();
    if (exif.empty())
      return false;
    readExif(exif, metadata);
    return true;
  } catch (const std::exception &) { // Exiv2's errors derive from it
  }
  // The exception may have come after readExif filled some fields, so the defaults are put back.
  metadata = CameraMetadata();
  return false;
}
