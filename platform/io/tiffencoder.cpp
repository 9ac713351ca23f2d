/*
 * Turns a working image in memory into an uncompressed RGB TIFF, converting colours and carrying
 * metadata over on request. Order matters: the EXIF and GPS directories are written first, then
 * the main directory's tags are set, then the rows go out top to bottom, and the main directory is
 * written last. Each metadata record passes through setRecord, which looks its field up with
 * fieldFor and hands libtiff the values in exactly the C type that field expects. A refused record
 * is skipped, while a failure in the image's own tags, rows or directory ends the write through
 * the shared ok flag.
 */
#include "platform/io/tiffencoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include <tiffio.h>

#include "platform/colour/colourtransform.h"

namespace {

// Keeps only the first error, cut to 511 characters, so later errors don't replace it. Returning 1
// tells libtiff the message is dealt with, so its global handler is not called as well.
int keepMessage(TIFF *, void *userData, const char *, const char *format, va_list arguments) {
  std::string *message = static_cast<std::string *>(userData);
  char buffer[512];
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  if (message != nullptr && message->empty())
    *message = buffer;
  return 1;
}

int dropMessage(TIFF *, void *, const char *, const char *, va_list) {
  return 1;
}

// Tags of the first directory that libtiff knows and that describe the photo rather than its
// storage; the others it knows are the encoder's to write.
bool isPhotoTag(std::uint16_t tag) {
  // Orientation is the one tag here that the encoder sets too; a record for it comes later and
  // replaces the top-left default.
  switch (tag) {
  case TIFFTAG_IMAGEDESCRIPTION:
  case TIFFTAG_MAKE:
  case TIFFTAG_MODEL:
  case TIFFTAG_ORIENTATION:
  case TIFFTAG_SOFTWARE:
  case TIFFTAG_DATETIME:
  case TIFFTAG_ARTIST:
  case TIFFTAG_HOSTCOMPUTER:
  case TIFFTAG_COPYRIGHT:
    return true;
  default:
    return false;
  }
}

// The record's values in the field's storage type; signed values reach unsigned storage through their
// two's complement, as the signed TIFF types are stored.
template <typename T> std::vector<T> converted(const TiffTagRecord &record) {
  // Raw bytes win over numbers when a record has both, and each byte becomes one value.
  std::vector<T> values;
  if (!record.bytes.empty()) {
    values.assign(record.bytes.begin(), record.bytes.end());
    return values;
  }
  for (double v : record.numbers) {
    // Clamping to the combined range of signed and unsigned 32-bit values keeps the cast from
    // double defined. Going through 64 bits preserves the sign pattern: -1 becomes 65535 in 16-bit
    // storage. Fractions are cut off, so 2.9 becomes 2.
    if constexpr (std::is_integral_v<T>)
      values.push_back(static_cast<T>(static_cast<std::int64_t>(std::clamp(v, -2147483648.0, 4294967295.0))));
    else
      values.push_back(static_cast<T>(v));
  }
  return values;
}

// Sets an array field. Fields of a fixed count take the array alone, others the count first, in the
// width the field declares.
template <typename T>
bool setArray(TIFF *tiff, const TIFFField *field, std::uint16_t tag, const std::vector<T> &values) {
  // libtiff receives the array as an untyped pointer, so an element size other than the field's
  // would make it read the wrong amount of memory.
  if (values.empty() || static_cast<std::size_t>(TIFFFieldSetGetSize(field)) != sizeof(T))
    return false;
  // The width of the count argument selects the call. With 0 no count is passed and libtiff reads
  // the field's fixed number of values, so a field of two refuses a record of three. A 16-bit
  // count travels as int and cannot exceed 65535.
  switch (TIFFFieldSetGetCountSize(field)) {
  case 0:
    return static_cast<int>(values.size()) == TIFFFieldWriteCount(field) &&
           TIFFSetField(tiff, tag, values.data()) == 1;
  case 2:
    return values.size() <= 0xFFFF &&
           TIFFSetField(tiff, tag, static_cast<int>(values.size()), values.data()) == 1;
  case 4:
    return TIFFSetField(tiff, tag, static_cast<std::uint32_t>(values.size()), values.data()) == 1;
  default:
    return false;
  }
}

// A tag libtiff does not know is declared as a free-standing field of the record's type first.
const TIFFField *fieldFor(TIFF *tiff, const TiffTagRecord &record, bool firstDirectory) {
  const TIFFField *field = TIFFFindField(tiff, record.tag, TIFF_ANY);
  if (field != nullptr)
    return firstDirectory && !isPhotoTag(record.tag) ? nullptr : field;
  static char name[] = "carried";
  // The variable count makes setArray take its 4-byte count branch. The name is static because
  // libtiff keeps the pointer for as long as the file is open.
  const TIFFFieldInfo info = {
      record.tag, TIFF_VARIABLE2, TIFF_VARIABLE2, static_cast<TIFFDataType>(record.type), FIELD_CUSTOM, 1, 1,
      name};
  if (TIFFMergeFieldInfo(tiff, &info, 1) != 0)
    return nullptr;
  return TIFFFindField(tiff, record.tag, TIFF_ANY);
}

bool setRecord(TIFF *tiff, const TiffTagRecord &record, bool firstDirectory) {
  const TIFFField *field = fieldFor(tiff, record, firstDirectory);
  if (field == nullptr)
    return false;
  const TIFFDataType type = TIFFFieldDataType(field);
  const std::uint16_t tag = record.tag;
  if (type == TIFF_ASCII)
    return record.type == TIFF_ASCII && TIFFSetField(tiff, tag, record.text.c_str()) == 1;
  if (record.type == TIFF_ASCII)
    return false;
  // A field of exactly one value takes it directly as an argument; the others take a pointer to an
  // array.
  const bool single = !TIFFFieldPassCount(field) && TIFFFieldWriteCount(field) == 1;
  if (single) {
    // Converted to double first to check that there is exactly one value, so that taking element 0
    // below is valid.
    const std::vector<double> values = converted<double>(record);
    if (values.size() != 1)
      return false;
    // Variadic arguments carry no type, so each case must pass what libtiff reads back: int for
    // the 8- and 16-bit types, 32 bits for the long ones, double for fractions.
    switch (type) {
    case TIFF_BYTE:
    case TIFF_SBYTE:
    case TIFF_UNDEFINED:
    case TIFF_SHORT:
    case TIFF_SSHORT:
      return TIFFSetField(tiff, tag, static_cast<int>(converted<std::int32_t>(record)[0])) == 1;
    case TIFF_LONG:
    case TIFF_SLONG:
      return TIFFSetField(tiff, tag, converted<std::uint32_t>(record)[0]) == 1;
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
    case TIFF_FLOAT:
    case TIFF_DOUBLE:
      return TIFFSetField(tiff, tag, values[0]) == 1;
    default:
      return false;
    }
  }
  // The field's type decides the storage, not the record's: a SHORT record for a LONG field is
  // widened to 32 bits.
  switch (type) {
  case TIFF_BYTE:
  case TIFF_SBYTE:
  case TIFF_UNDEFINED:
    return setArray(tiff, field, tag, converted<std::uint8_t>(record));
  case TIFF_SHORT:
  case TIFF_SSHORT:
    return setArray(tiff, field, tag, converted<std::uint16_t>(record));
  case TIFF_LONG:
  case TIFF_SLONG:
    return setArray(tiff, field, tag, converted<std::uint32_t>(record));
  case TIFF_RATIONAL:
  case TIFF_SRATIONAL:
  case TIFF_FLOAT:
    // Kept as floats by some fields and as doubles by others.
    if (TIFFFieldSetGetSize(field) == 8)
      return setArray(tiff, field, tag, converted<double>(record));
    return setArray(tiff, field, tag, converted<float>(record));
  case TIFF_DOUBLE:
    return setArray(tiff, field, tag, converted<double>(record));
  default:
    return false;
  }
}

// Writes the EXIF or GPS directory of the metadata ahead of the image; 0 when it has no tags.
std::uint64_t writeSubDirectory(TIFF *tiff, const TiffMetadata &metadata,
                                TiffTagRecord::Directory directory) {
  // Checked beforehand so that no empty directory is created.
  bool any = false;
  for (const TiffTagRecord &record : metadata.tags)
    any = any || record.directory == directory;
  if (!any)
    return 0;
  // Both report success with 0.
  if (directory == TiffTagRecord::Directory::Exif)
    TIFFCreateEXIFDirectory(tiff);
  else
    TIFFCreateGPSDirectory(tiff);
  for (const TiffTagRecord &record : metadata.tags)
    if (record.directory == directory)
      setRecord(tiff, record, false);
  std::uint64_t offset = 0;
  const bool written = TIFFWriteCustomDirectory(tiff, &offset) == 1;
  // Creating the next directory does not free this one's values.
  TIFFFreeDirectory(tiff);
  // An offset of 0 also stands for a failed write; the caller then leaves out the link and still
  // stores the image.
  return written ? offset : 0;
}

} // namespace

bool writeTiffFile(const std::string &path, const PixelView &image, int resolutionDpi,
                   const ProfileBytes *iccProfile, const ColourTransform *transform, std::string *error,
                   const TiffMetadata *metadata) {
  if (image.isEmpty() || (image.bitsPerChannel != 8 && image.bitsPerChannel != 16)) {
    if (error)
      *error = "image cannot be stored as TIFF";
    return false;
  }
  // Declared before the file is opened because the error handler writes to it until TIFFClose
  // returns.
  std::string message;
  TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, keepMessage, &message);
  TIFFOpenOptionsSetWarningHandlerExtR(options, dropMessage, nullptr);
  TIFF *tiff = TIFFOpenExt(path.c_str(), "w", options);
  TIFFOpenOptionsFree(options);
  if (tiff == nullptr) {
    if (error)
      *error = "cannot open " + path + " for writing: " + message;
    return false;
  }
  // The EXIF and GPS directories go first: the first directory then points back at them.
  std::uint64_t exifOffset = 0;
  std::uint64_t gpsOffset = 0;
  if (metadata != nullptr) {
    exifOffset = writeSubDirectory(tiff, *metadata, TiffTagRecord::Directory::Exif);
    gpsOffset = writeSubDirectory(tiff, *metadata, TiffTagRecord::Directory::Gps);
    // Starts a fresh main directory after the custom ones. It resets the tags, so it must come
    // before any of them is set.
    TIFFCreateDirectory(tiff);
  }
  const bool eightBit = image.bitsPerChannel == 8;
  // Rows per strip comes last because the default strip size is worked out from the width, depth
  // and sample count set before it.
  bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width)) &&
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height)) &&
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(image.bitsPerChannel)) &&
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(3)) &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  if (ok && resolutionDpi > 0)
    ok = TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
         TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(resolutionDpi)) &&
         TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(resolutionDpi));
  if (ok && iccProfile != nullptr && !iccProfile->empty())
    ok = TIFFSetField(tiff, TIFFTAG_ICCPROFILE, iccProfile->length(), iccProfile->data.data());
  if (ok && metadata != nullptr) {
    for (const TiffTagRecord &record : metadata->tags)
      if (record.directory == TiffTagRecord::Directory::Image)
        setRecord(tiff, record, true);
    if (exifOffset != 0)
      ok = TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset);
    if (ok && gpsOffset != 0)
      ok = TIFFSetField(tiff, TIFFTAG_GPSIFD, gpsOffset);
    if (ok && !metadata->xmpPacket.empty())
      ok = TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(metadata->xmpPacket.size()),
                        metadata->xmpPacket.data());
    // The IPTC block: bytes, or 32-bit words padded with zeros where libtiff keeps it as LONG.
    if (ok && !metadata->iptc.empty()) {
      const TIFFField *field = TIFFFindField(tiff, TIFFTAG_RICHTIFFIPTC, TIFF_ANY);
      if (field != nullptr && TIFFFieldSetGetSize(field) == 4) {
        // Rounds up to whole words: 10 bytes need (10 + 3) / 4 = 3 words, the last two bytes
        // staying zero. The count passed is then in words, not bytes.
        std::vector<std::uint32_t> words((metadata->iptc.size() + 3) / 4, 0);
        std::memcpy(words.data(), metadata->iptc.data(), metadata->iptc.size());
        ok = TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, static_cast<std::uint32_t>(words.size()), words.data());
      } else {
        ok = TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, static_cast<std::uint32_t>(metadata->iptc.size()),
                          metadata->iptc.data());
      }
    }
  }

  // A row 100 pixels wide takes 300 bytes at 8 bits and 600 at 16.
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3 * (eightBit ? 1 : 2);
  std::vector<std::uint8_t> rowBuffer(rowBytes);
  std::vector<std::uint8_t> convertBuffer(transform != nullptr ? rowBytes : 0);
  for (int y = 0; ok && y < image.height; ++y) {
    const std::uint8_t *in = image.row(y);
    if (transform != nullptr) {
      // Converts into a separate buffer, leaving the caller's pixels unchanged, and before the
      // channel swap, so the transform's 8-bit output must still be blue-green-red.
      transform->applyPixels(in, convertBuffer.data(), image.width);
      in = convertBuffer.data();
    }
    if (eightBit) {
      std::uint8_t *out = rowBuffer.data();
      for (int x = 0; x < image.width; ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    } else {
      // 16-bit rows are already red-green-blue and need no swap.
      std::memcpy(rowBuffer.data(), in, rowBytes);
    }
    ok = TIFFWriteScanline(tiff, rowBuffer.data(), static_cast<std::uint32_t>(y), 0) == 1;
  }
  // Written explicitly because TIFFClose returns nothing, so a failure there would go unnoticed.
  if (ok)
    ok = TIFFWriteDirectory(tiff) == 1;
  TIFFClose(tiff);
  // Built after closing, so that an error reported during the close can still be included.
  if (!ok && error)
    *error = "TIFF encoder cannot write " + path + (message.empty() ? "" : ": " + message);
  return ok;
}
