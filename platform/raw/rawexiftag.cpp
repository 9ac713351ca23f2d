/*
 * Turns one named item of the RAW library into an EXIF record. The name is looked up in a fixed
 * table that gives the tag number and the kind of value, and the kind decides which field of the
 * item is read. Rationals use the item's own fraction when it has one; otherwise the real value
 * goes through a continued fraction, with a 1/n fallback for very small sizes. Nothing is kept
 * between calls.
 */
#include "platform/raw/rawexiftag.h"

#include <cmath>
#include <cstring>

#include "engines/api/ravliskrecords.h"

namespace {

struct TagName {
  const char *name;
  int tag;
  int kind;
};

// Names are compared exactly, so odd spellings must stay as they are. Several names may lead to
// one tag, as TIFFTAG_CONT and TIFFTAG_OCONTRAST do with 41992; duplicates are not merged here.
const TagName kTags[] = {
    {"TIFFTAG_MAKE", 271, kExifTagText},
    {"TIFFTAG_MODEL", 272, kExifTagText},
    {"TIFFTAG_IMAGEWIDTH", 256, kExifTagShort},
    {"TIFFTAG_IMAGELENGTH", 257, kExifTagShort},
    {"TIFFTAG_DATETIME", 306, kExifTagText},
    {"TIFFTAG_ORIGINALDATETIME", 36867, kExifTagText},
    {"TIFFTAG_DIGITZEDDATETIME", 36868, kExifTagText},
    {"TIFFTAG_COPYRIGHT", 33432, kExifTagText},
    {"TIFFTAG_IMAGEDESCRIPTION", 270, kExifTagText},
    {"TIFFTAG_SOFTWARE", 305, kExifTagText},
    {"TIFFTAG_FLASH", 37385, kExifTagShort},
    {"TIFFTAG_FLASHMODE", 37385, kExifTagShort},
    {"TIFFTAG_RESOLUTIONUNIT", 296, kExifTagShort},
    {"TIFFTAG_ORIENTATION", 274, kExifTagShort},
    {"TIFFTAG_XRESOLUTION", 282, kExifTagRational},
    {"TIFFTAG_YRESOLUTION", 283, kExifTagRational},
    {"TIFFTAG_EXPOSEURETIME", 33434, kExifTagRational},
    {"TIFFTAG_SHUTTER", 37377, kExifTagSignedRational},
    {"TIFFTAG_FNUMBER", 33437, kExifTagRational},
    {"TIFFTAG_APERTURE", 37378, kExifTagRational},
    {"TIFFTAG_MAXAPERTURE", 37381, kExifTagRational},
    {"TIFFTAG_EXPOSUREBIAS", 37380, kExifTagSignedRational},
    {"TIFFTAG_FOCALLENGTH", 37386, kExifTagRational},
    {"TIFFTAG_EXPOSUREINDEX", 41493, kExifTagRational},
    {"TIFFTAG_LIGHT", 37384, kExifTagShort},
    {"TIFFTAG_BRIGHTNESS", 37379, kExifTagSignedRational},
    {"TIFFTAG_SCENETYPE", 41729, kExifTagByte},
    {"TIFFTAG_SCENECAPTURETYPE", 41990, kExifTagShort},
    {"TIFFTAG_EXPMODE", 41986, kExifTagShort},
    {"TIFFTAG_WBMODE", 41987, kExifTagShort},
    {"TIFFTAG_FL35", 41989, kExifTagShort},
    {"TIFFTAG_CONT", 41992, kExifTagShort},
    {"TIFFTAG_OCONTRAST", 41992, kExifTagShort},
    {"TIFFTAG_SAT", 41993, kExifTagShort},
    {"TIFFTAG_SATURATION", 41993, kExifTagShort},
    {"TIFFTAG_DIST", 41996, kExifTagShort},
    {"TIFFTAG_EXPOSUREPROGRAM", 34850, kExifTagShort},
    {"TIFFTAG_METERINGMODE", 37383, kExifTagShort},
    {"TIFFTAG_ISO", 34855, kExifTagShort},
    {"TIFFTAG_SUBSECTIME", 37520, kExifTagText},
    {"TIFFTAG_SUBSECTIMEORIGINAL", 37521, kExifTagText},
    {"TIFFTAG_SUBSECTIMEDIGITIZED", 37522, kExifTagText},
    {"TIFFTAG_LENSMODEL", 42036, kExifTagText},
};

// A value too small for a denominator of 1000 still keeps its size as 1/n.
ExifRational smallRational(double value) {
  // For 0.0001 this gives 1/10000, where the approximation limited to 1000 had rounded to 0/1.
  const double reciprocal = std::round(1.0 / std::fabs(value));
  // Written as a negated comparison so that NaN also ends up as 0/1, along with reciprocals beyond
  // 32 bits.
  if (!(reciprocal <= 2147483647.0))
    return ExifRational{0, 1};
  return ExifRational{value < 0 ? -1 : 1, static_cast<std::int64_t>(reciprocal)};
}

} // namespace

// Each round takes the whole part of the remainder as the next term and inverts the fraction. For
// 2.8 the terms 2, 1, 4 give 2/1, 3/1 and 14/5.
ExifRational rationalFromFloat(double value) {
  if (value == 0.0 || value < -2147483648.0 || !std::isfinite(value))
    return ExifRational{0, 1};
  const bool negative = value < 0;
  const double x = std::fabs(value);
  // Large positive values are held at 2147483647/1; -2147483648 passes the test above and becomes
  // -2147483647/1.
  if (x >= 2147483647.0)
    return ExifRational{negative ? -2147483647 : 2147483647, 1};
  // h/k: the last two convergents (h2/k2 the newest).
  std::int64_t h1 = 0, k1 = 1, h2 = 1, k2 = 0;
  double remainder = x;
  bool first = true;
  ExifRational semi{0, 0};
  while (true) {
    const double a = std::floor(remainder);
    const std::int64_t ai = static_cast<std::int64_t>(a);
    const std::int64_t h = ai * h2 + h1;
    const std::int64_t k = ai * k2 + k1;
    if (!first && k > 1000) {
      // The full term would pass 1000, so the largest smaller term that fits is tried. For pi,
      // 355/113 would be followed by a denominator of 33102; t is 7 and gives 2818/897. The first
      // round sets k2 to 1, so this never divides by zero.
      const std::int64_t t = (1000 - k1) / k2;
      if (t >= 1)
        semi = ExifRational{t * h2 + h1, t * k2 + k1};
      break;
    }
    first = false;
    h1 = h2;
    k1 = k2;
    h2 = h;
    k2 = k;
    const double fraction = remainder - a;
    // An exact value ends here before the division by zero, and a tiny rest before the next term
    // outgrows 32 bits.
    if (fraction <= 0.0 || 1.0 / fraction > 2147483647.0)
      break;
    remainder = 1.0 / fraction;
  }
  ExifRational best{h2, k2};
  if (semi.denominator > 0) {
    // The semiconvergent is not always the closer one: for pi, 355/113 beats 2818/897 and is kept.
    const double bestError = std::pow(x - static_cast<double>(h2) / k2, 2);
    const double semiError = std::pow(x - static_cast<double>(semi.numerator) / semi.denominator, 2);
    if (semiError < bestError)
      best = semi;
  }
  if (negative)
    best.numerator = -best.numerator;
  return best;
}

// The skip mark is cleared only after a value has been stored, so an early return leaves it as a
// new record has it, even though kind and tag may already be set. Callers must look at skip before
// anything else.
void exifTagFromRawItem(const rawExifItem &item, exifTagRecord &out) {
  out = exifTagRecord();
  if (item.name == nullptr)
    return;
  for (const TagName &entry : kTags) {
    if (std::strcmp(entry.name, item.name) != 0)
      continue;
    out.kind = entry.kind;
    out.tag = entry.tag;
    switch (entry.kind) {
    case kExifTagText:
      if (item.text == nullptr)
        return;
      out.text = item.text;
      break;
    case kExifTagShort:
      // Only the low 16 bits are kept, so 70000 would become 4464.
      out.shortValue = static_cast<std::uint16_t>(item.intValue & 0xFFFF);
      break;
    case kExifTagByte:
      out.byteValue = static_cast<std::uint8_t>(item.intValue & 0xFF);
      break;
    default:
      if (item.denominator != 0) {
        out.rational = ExifRational{item.numerator, static_cast<std::int64_t>(item.denominator)};
      } else {
        const double value = item.realValue;
        out.rational = rationalFromFloat(value);
        // A zero numerator from a value that is not zero means the size was lost in rounding,
        // which happens below about 0.0005.
        if (out.rational.numerator == 0 && value != 0.0)
          out.rational = smallRational(value);
      }
      // An unsigned rational cannot hold a negative value.
      if (entry.kind == kExifTagRational && out.rational.numerator < 0)
        return;
      break;
    }
    out.skip = false;
    return;
  }
}
