/*
 * Reads a RAW file's EXIF through Exiv2 into a list of named items, plus the make, model and lens
 * as text. A fixed table pairs each reported name with a key and a kind, and the reader walks it
 * from the top, so items come out in table order and absent ones are left out. Reals keep their
 * exact fraction beside the float where it fits. An integer can be added to the list afterwards
 * without doubling a name.
 */
#include "engines/raw/exifitems.h"

#include <exiv2/exiv2.hpp>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// How an item is converted and reported, whatever type the file stores it as.
enum class Kind { Text, Integer, Real };

struct ItemKey {
  // Handed out by pointer in ExifEntry, so it must outlive the results, as a literal does.
  const char *name;
  const char *key;
  Kind kind;
};

// The items the library reports, with the Exiv2 keys they come from.
const ItemKey kItems[] = {
    {"TIFFTAG_MAKE", "Exif.Image.Make", Kind::Text},
    {"TIFFTAG_MODEL", "Exif.Image.Model", Kind::Text},
    {"TIFFTAG_DATETIME", "Exif.Image.DateTime", Kind::Text},
    {"TIFFTAG_ORIGINALDATETIME", "Exif.Photo.DateTimeOriginal", Kind::Text},
    {"TIFFTAG_DIGITZEDDATETIME", "Exif.Photo.DateTimeDigitized", Kind::Text},
    {"TIFFTAG_COPYRIGHT", "Exif.Image.Copyright", Kind::Text},
    {"TIFFTAG_IMAGEDESCRIPTION", "Exif.Image.ImageDescription", Kind::Text},
    {"TIFFTAG_SOFTWARE", "Exif.Image.Software", Kind::Text},
    {"TIFFTAG_FLASH", "Exif.Photo.Flash", Kind::Integer},
    {"TIFFTAG_RESOLUTIONUNIT", "Exif.Image.ResolutionUnit", Kind::Integer},
    {"TIFFTAG_ORIENTATION", "Exif.Image.Orientation", Kind::Integer},
    {"TIFFTAG_XRESOLUTION", "Exif.Image.XResolution", Kind::Real},
    {"TIFFTAG_YRESOLUTION", "Exif.Image.YResolution", Kind::Real},
    {"TIFFTAG_EXPOSEURETIME", "Exif.Photo.ExposureTime", Kind::Real},
    {"TIFFTAG_SHUTTER", "Exif.Photo.ShutterSpeedValue", Kind::Real},
    {"TIFFTAG_FNUMBER", "Exif.Photo.FNumber", Kind::Real},
    {"TIFFTAG_APERTURE", "Exif.Photo.ApertureValue", Kind::Real},
    {"TIFFTAG_MAXAPERTURE", "Exif.Photo.MaxApertureValue", Kind::Real},
    {"TIFFTAG_EXPOSUREBIAS", "Exif.Photo.ExposureBiasValue", Kind::Real},
    {"TIFFTAG_FOCALLENGTH", "Exif.Photo.FocalLength", Kind::Real},
    {"TIFFTAG_EXPOSUREINDEX", "Exif.Photo.ExposureIndex", Kind::Real},
    {"TIFFTAG_LIGHT", "Exif.Photo.LightSource", Kind::Integer},
    {"TIFFTAG_BRIGHTNESS", "Exif.Photo.BrightnessValue", Kind::Real},
    {"TIFFTAG_SCENETYPE", "Exif.Photo.SceneType", Kind::Integer},
    {"TIFFTAG_SCENECAPTURETYPE", "Exif.Photo.SceneCaptureType", Kind::Integer},
    {"TIFFTAG_EXPMODE", "Exif.Photo.ExposureMode", Kind::Integer},
    {"TIFFTAG_WBMODE", "Exif.Photo.WhiteBalance", Kind::Integer},
    {"TIFFTAG_FL35", "Exif.Photo.FocalLengthIn35mmFilm", Kind::Integer},
    {"TIFFTAG_CONT", "Exif.Photo.Contrast", Kind::Integer},
    {"TIFFTAG_SAT", "Exif.Photo.Saturation", Kind::Integer},
    {"TIFFTAG_DIST", "Exif.Photo.SubjectDistanceRange", Kind::Integer},
    {"TIFFTAG_EXPOSUREPROGRAM", "Exif.Photo.ExposureProgram", Kind::Integer},
    {"TIFFTAG_METERINGMODE", "Exif.Photo.MeteringMode", Kind::Integer},
    {"TIFFTAG_ISO", "Exif.Photo.ISOSpeedRatings", Kind::Integer},
    {"TIFFTAG_SUBSECTIME", "Exif.Photo.SubSecTime", Kind::Text},
    {"TIFFTAG_SUBSECTIMEORIGINAL", "Exif.Photo.SubSecTimeOriginal", Kind::Text},
    {"TIFFTAG_SUBSECTIMEDIGITIZED", "Exif.Photo.SubSecTimeDigitized", Kind::Text},
    {"TIFFTAG_LENSMODEL", "Exif.Photo.LensModel", Kind::Text},
};

// Strips spaces and zero bytes from the end, but only spaces from the start. A text of nothing but
// padding comes out empty.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
    text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ')
    ++start;
  return text.substr(start);
}

// Exiv2's XMP parser must be set up before several threads use the library; call_once makes
// simultaneous first readers wait until that is done.
void initialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

} // namespace

RawFileExif readRawFileExif(const char *path) {
  RawFileExif result;
  try {
    initialiseOnce();
    // Held by unique_ptr: the library's own holder type is deprecated.
    std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(path).release());
    if (!image)
      return result;
    image->readMetadata();
    const Exiv2::ExifData &exif = image->exifData();
    for (const ItemKey &item : kItems) {
      const auto it = exif.findKey(Exiv2::ExifKey(item.key));
      // A key without values counts as missing, so the reads of element 0 below have something to
      // read.
      if (it == exif.end() || it->count() < 1)
        continue;
      ExifEntry entry;
      entry.name = item.name;
      switch (item.kind) {
      case Kind::Text:
        entry.type = 2;
        entry.text = trimmed(it->toString());
        // This continue belongs to the for loop, not the switch: a text that was only padding is
        // not reported.
        if (entry.text.empty())
          continue;
        break;
      case Kind::Integer:
        entry.type = 1;
        // Only the first value is taken where a key holds several.
        entry.intValue = static_cast<std::int32_t>(it->toLong(0));
        break;
      case Kind::Real: {
        entry.type = 3;
        entry.realValue = it->toFloat(0);
        const Exiv2::TypeId type = it->typeId();
        // Exiv2's Rational is a pair of signed numbers, so unsigned parts are read from the value
        // itself. A numerator above 0x7fffffff does not fit the entry, which then keeps
        // denominator 0 and only the float.
        if (type == Exiv2::unsignedRational) {
          const auto *value = dynamic_cast<const Exiv2::URationalValue *>(&it->value());
          if (value != nullptr && !value->value_.empty() && value->value_[0].first <= 0x7fffffffu) {
            entry.numerator = static_cast<std::int32_t>(value->value_[0].first);
            entry.denominator = value->value_[0].second;
          }
        } else if (type == Exiv2::signedRational) {
          const Exiv2::Rational exact = it->toRational(0);
          // The entry's denominator is unsigned, so the sign moves to the numerator: 1/-3 becomes
          // -1/3 and -2/-6 becomes 2/6.
          const std::int64_t sign = exact.second < 0 ? -1 : 1;
          // INT32_MIN is left out because its negation does not fit 32 bits.
          if (exact.second != 0 && exact.first != INT32_MIN) {
            entry.numerator = static_cast<std::int32_t>(sign * exact.first);
            entry.denominator = static_cast<std::uint32_t>(sign * static_cast<std::int64_t>(exact.second));
          }
        }
        break;
      }
      }
      result.entries.push_back(entry);
    }
    auto text = [&](const char *key) {
      const auto it = exif.findKey(Exiv2::ExifKey(key));
      return it == exif.end() ? std::string() : trimmed(it->toString());
    };
    result.make = text("Exif.Image.Make");
    result.model = text("Exif.Image.Model");
    // lensName finds the tag that identifies the lens, maker notes included. print turns a stored
    // number into a name, and takes the whole EXIF data because some numbers need other tags to
    // settle them.
    const auto lens = Exiv2::lensName(exif);
    if (lens != exif.end())
      result.lens = trimmed(lens->print(&exif));
  } catch (const Exiv2::AnyError &) {
    // Items read before the exception go too, so the caller gets a full reading or an empty one.
    result = RawFileExif();
  } catch (const std::exception &) {
    result = RawFileExif();
  }
  return result;
}

// Names are compared by content, but the new entry keeps the pointer, so name must be static text.
void addIntegerIfMissing(RawFileExif &exif, const char *name, std::int32_t value) {
  for (const ExifEntry &entry : exif.entries)
    if (std::strcmp(entry.name, name) == 0)
      return;
  ExifEntry entry;
  entry.name = name;
  entry.type = 1;
  entry.intValue = value;
  exif.entries.push_back(entry);
}
