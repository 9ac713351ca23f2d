#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/exiftagrecord.h"
#include "platform/io/tiffmetadata.h"

namespace Exiv2 {
class Image;
}

// The colour space that written pixels are in, for the EXIF colour tags of the output.
enum class OutputColourSpace { Srgb, AdobeRgb, Other };

// The tags that a written file gets on top of the source's metadata.
struct OutputTags {
  int orientation = 1;
  int width = 0;
  int height = 0;
  int resolutionDpi = 72;
  std::string software;
  OutputColourSpace colourSpace = OutputColourSpace::Srgb;
  // JPEG thumbnail to embed; empty for none. Any thumbnail copied from the source is dropped.
  std::vector<std::uint8_t> thumbnailJpeg;
};

// The Exif, IPTC and XMP metadata of a source photo, read once before anything is written and later
// carried into the written JPEG or TIFF file, cleaned of what no longer applies (MakerNote, XMP
// paint-based corrections, the old thumbnail, the source's profile and image-structure tags).
class SourceMetadata {
public:
  SourceMetadata();
  ~SourceMetadata();
  SourceMetadata(const SourceMetadata &) = delete;
  SourceMetadata &operator=(const SourceMetadata &) = delete;

  // False, leaving the metadata empty, when the file cannot be opened or parsed.
  bool read(const std::string &pathUtf8, std::string *error = nullptr);
  bool isRead() const;
  // Takes EXIF tags made elsewhere (a RAW file's items) in place of a file that cannot be read; tags
  // marked to be skipped are left out. The metadata then counts as read.
  void adoptExifTags(const std::vector<exifTagRecord> &tags);
  // The EXIF X resolution as whole dots per inch (from per centimetre where the unit says so); 0 when
  // absent or invalid.
  int exifResolutionDpi() const;
  // The JFIF X density of a JPEG source; 0 when there is none.
  int jfifDensity() const;
  // The resolution an output gets: the EXIF one, else the JFIF density, else 72.
  int outputResolutionDpi() const;

  // Writes the carried metadata with the tags into an encoded JPEG in memory, whose bytes become those of
  // the file with the metadata (the pixels and the embedded profile are left as they are). False, with a
  // reason, when the metadata cannot be written.
  bool writeToJpeg(std::vector<std::uint8_t> &jpeg, const OutputTags &tags,
                   std::string *error = nullptr) const;
  // The same, giving only what changes: `headers` become the file's bytes up to the first scan's data,
  // which follows from `jpeg` at `scanStart` unchanged. Together they are the bytes writeToJpeg gives.
  bool jpegHeaders(const std::vector<std::uint8_t> &jpeg, const OutputTags &tags,
                   std::vector<std::uint8_t> &headers, std::size_t &scanStart,
                   std::string *error = nullptr) const;

  // The same metadata for a TIFF file that the encoder writes with its pixels (no thumbnail; the
  // interoperability directory is left out). False, with a reason, when it cannot be prepared.
  bool tiffMetadata(const OutputTags &tags, TiffMetadata &out, std::string *error = nullptr) const;

private:
  // Throws the library's errors.
  void writeInto(Exiv2::Image &image, const OutputTags &tags) const;

  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// The EXIF orientation stored in a file; 0 when it has none or cannot be read.
int storedOrientation(const std::string &pathUtf8);
// The same of a file's bytes in memory.
int storedOrientation(const std::vector<std::uint8_t> &file);
