#include "platform/io/sourcemetadata.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <exiv2/exiv2.hpp>

#include "platform/io/jpegsegments.h"

namespace {

void initialiseExiv2() {
  // The XMP toolkit must be set up once before threads use it.
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

// Held by unique_ptr: the library's own holder type is deprecated.
std::unique_ptr<Exiv2::Image> openImage(const std::string &pathUtf8) {
  initialiseExiv2();
  return std::unique_ptr<Exiv2::Image>(Exiv2::ImageFactory::open(pathUtf8).release());
}

// The bytes are read where they are; a write goes into a block of the library's own.
std::unique_ptr<Exiv2::Image> openImage(const std::vector<std::uint8_t> &file) {
  initialiseExiv2();
  return std::unique_ptr<Exiv2::Image>(
      Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size())).release());
}

int readJfifXDensity(const std::string &path) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return 0;
  unsigned char head[18];
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  // SOI, APP0 marker, length, "JFIF\0", version, units (1 per inch, 2 per centimetre), X density.
  if (got < sizeof head || head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF || head[3] != 0xE0 ||
      std::string(reinterpret_cast<const char *>(head + 6), 5) != std::string("JFIF\0", 5))
    return 0;
  const int density = head[14] << 8 | head[15];
  // Units 0 give an aspect ratio only, no density.
  if (head[13] == 1)
    return density;
  if (head[13] == 2)
    return static_cast<int>(density * 2.54 + 0.5);
  return 0;
}

// Only these EXIF groups describe the photo itself; the rest (maker notes, the old thumbnail, further
// image directories of the source) no longer applies to the written pixels.
bool isCarriedGroup(const std::string &group) {
  return group == "Image" || group == "Photo" || group == "Iop" || group == "GPSInfo";
}

// Tags of the source's own image structure and profile; the encoder writes the output's.
bool isStructureTag(const std::string &key) {
  static const char *const keys[] = {"Exif.Image.NewSubfileType",
                                     "Exif.Image.SubfileType",
                                     "Exif.Image.BitsPerSample",
                                     "Exif.Image.Compression",
                                     "Exif.Image.PhotometricInterpretation",
                                     "Exif.Image.FillOrder",
                                     "Exif.Image.StripOffsets",
                                     "Exif.Image.SamplesPerPixel",
                                     "Exif.Image.RowsPerStrip",
                                     "Exif.Image.StripByteCounts",
                                     "Exif.Image.PlanarConfiguration",
                                     "Exif.Image.Predictor",
                                     "Exif.Image.TileWidth",
                                     "Exif.Image.TileLength",
                                     "Exif.Image.TileOffsets",
                                     "Exif.Image.TileByteCounts",
                                     "Exif.Image.SubIFDs",
                                     "Exif.Image.ExtraSamples",
                                     "Exif.Image.SampleFormat",
                                     "Exif.Image.JPEGInterchangeFormat",
                                     "Exif.Image.JPEGInterchangeFormatLength",
                                     "Exif.Image.YCbCrSubSampling",
                                     "Exif.Image.InterColorProfile",
                                     "Exif.Photo.MakerNote"};
  for (const char *k : keys)
    if (key == k)
      return true;
  return false;
}

// A TIFF source keeps its XMP, IPTC, image-editor resources (with a thumbnail of their own) and layers
// in image-directory tags. They describe the source document: the XMP and IPTC are carried in their own
// blocks, the resources and layers not at all.
bool isSourceDocumentTag(const Exiv2::Exifdatum &datum) {
  static const std::uint16_t tags[] = {0x02BC, 0x83BB, 0x8649, 0x935C};
  if (datum.groupName() != "Image")
    return false;
  for (std::uint16_t tag : tags)
    if (datum.tag() == tag)
      return true;
  return false;
}

void setColourTags(Exiv2::ExifData &exif, OutputColourSpace space) {
  const Exiv2::ExifKey interopKey("Exif.Iop.InteroperabilityIndex");
  auto interop = exif.findKey(interopKey);
  switch (space) {
  case OutputColourSpace::Srgb:
    exif["Exif.Photo.ColorSpace"] = static_cast<std::uint16_t>(1);
    if (interop != exif.end())
      interop->setValue("R98");
    break;
  case OutputColourSpace::AdobeRgb:
    exif["Exif.Photo.ColorSpace"] = static_cast<std::uint16_t>(0xFFFF);
    if (interop != exif.end())
      interop->setValue("R03");
    break;
  case OutputColourSpace::Other:
    // Uncalibrated, and no index that would name sRGB or Adobe RGB: the embedded profile rules.
    exif["Exif.Photo.ColorSpace"] = static_cast<std::uint16_t>(0xFFFF);
    if (interop != exif.end())
      exif.erase(interop);
    break;
  }
}

// Where the entropy-coded data of a JPEG's first scan starts (after its scan header); 0 when the segments
// before it cannot be walked.
std::size_t scanDataStart(const std::vector<std::uint8_t> &jpeg) {
  const std::vector<JpegSegment> segments = jpegHeaderSegments(jpeg.data(), jpeg.size());
  return segments.empty() ? 0 : segments.back().at + 2 + segments.back().length;
}

} // namespace

struct SourceMetadata::Impl {
  bool read = false;
  Exiv2::ExifData exif;
  Exiv2::IptcData iptc;
  Exiv2::XmpData xmp;
  int jfifDensity = 0;
};

SourceMetadata::SourceMetadata() : m_impl(std::make_unique<Impl>()) {}
SourceMetadata::~SourceMetadata() = default;

bool SourceMetadata::read(const std::string &pathUtf8, std::string *error) {
  *m_impl = Impl();
  try {
    const std::unique_ptr<Exiv2::Image> image = openImage(pathUtf8);
    if (!image)
      return false;
    image->readMetadata();
    m_impl->exif = image->exifData();
    m_impl->iptc = image->iptcData();
    m_impl->xmp = image->xmpData();
    if (image->imageType() == Exiv2::ImageType::jpeg)
      m_impl->jfifDensity = readJfifXDensity(pathUtf8);
    m_impl->read = true;
    return true;
  } catch (const std::exception &e) { // Exiv2's errors derive from it
    if (error)
      *error = std::string("cannot read the metadata of ") + pathUtf8 + ": " + e.what();
  }
  *m_impl = Impl();
  return false;
}

bool SourceMetadata::isRead() const {
  return m_impl->read;
}

int SourceMetadata::exifResolutionDpi() const {
  const auto it = m_impl->exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
  if (it == m_impl->exif.end() || it->count() < 1)
    return 0;
  const Exiv2::Rational value = it->toRational(0);
  if (value.second <= 0 || value.first < 0)
    return 0;
  // A resolution given per centimetre is turned into dots per inch, as every output states it so.
  const auto unit = m_impl->exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
  if (unit != m_impl->exif.end() && unit->count() >= 1 && unit->toLong(0) == 3)
    return static_cast<int>(std::min(static_cast<double>(value.first) * 2.54 / value.second + 0.5,
                                     static_cast<double>(std::numeric_limits<int>::max())));
  return value.first / value.second;
}

int SourceMetadata::jfifDensity() const {
  return m_impl->jfifDensity;
}

int SourceMetadata::outputResolutionDpi() const {
  int dpi = exifResolutionDpi();
  if (dpi < 1)
    dpi = jfifDensity();
  return dpi < 1 ? 72 : dpi;
}

void SourceMetadata::adoptExifTags(const std::vector<exifTagRecord> &tags) {
  *m_impl = Impl();
  try {
    for (const exifTagRecord &tag : tags) {
      if (tag.skip || tag.tag <= 0 || tag.tag > 0xFFFF)
        continue;
      // Tags of the first image directory; the others belong to the EXIF directory.
      static const int imageTags[] = {256, 257, 270, 271, 272, 274, 282, 283, 296, 305, 306, 33432};
      bool image = false;
      for (int t : imageTags)
        image = image || t == tag.tag;
      const Exiv2::ExifKey key(static_cast<std::uint16_t>(tag.tag), image ? "Image" : "Photo");
      switch (tag.kind) {
      case kExifTagText:
        if (tag.text != nullptr)
          m_impl->exif[key.key()] = std::string(tag.text);
        break;
      case kExifTagShort:
        m_impl->exif[key.key()] = tag.shortValue;
        break;
      case kExifTagRational:
        if (tag.rational.numerator >= 0 && tag.rational.denominator > 0)
          m_impl->exif[key.key()] = Exiv2::URational(static_cast<std::uint32_t>(tag.rational.numerator),
                                                     static_cast<std::uint32_t>(tag.rational.denominator));
        break;
      case kExifTagSignedRational:
        if (tag.rational.denominator > 0)
          m_impl->exif[key.key()] = Exiv2::Rational(static_cast<std::int32_t>(tag.rational.numerator),
                                                    static_cast<std::int32_t>(tag.rational.denominator));
        break;
      default: {
        Exiv2::DataValue value(Exiv2::undefined);
        value.read(&tag.byteValue, 1);
        m_impl->exif.add(key, &value);
        break;
      }
      }
    }
  } catch (const std::exception &) {
    // A tag Exiv2 refuses is left out; the rest stays.
  }
  m_impl->read = true;
}

namespace {

// The source's metadata as a written file carries it: without what no longer applies, with the tags
// of the written image.
void carriedMetadata(const Exiv2::ExifData &sourceExif, const Exiv2::XmpData &sourceXmp,
                     const OutputTags &tags, Exiv2::ExifData &exif, Exiv2::XmpData &xmp) {
  for (const Exiv2::Exifdatum &datum : sourceExif)
    if (isCarriedGroup(datum.groupName()) && !isStructureTag(datum.key()) && !isSourceDocumentTag(datum))
      exif.add(datum);
  exif["Exif.Image.Orientation"] = static_cast<std::uint16_t>(tags.orientation);
  exif["Exif.Image.ImageWidth"] = static_cast<std::uint32_t>(tags.width);
  exif["Exif.Image.ImageLength"] = static_cast<std::uint32_t>(tags.height);
  exif["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(tags.width);
  exif["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(tags.height);
  exif["Exif.Image.XResolution"] = Exiv2::URational(static_cast<std::uint32_t>(tags.resolutionDpi), 1);
  exif["Exif.Image.YResolution"] = Exiv2::URational(static_cast<std::uint32_t>(tags.resolutionDpi), 1);
  // The resolution written is per inch; the source's centimetre would turn it into another size.
  const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
  if (unit != exif.end() && unit->count() >= 1 && unit->toLong(0) == 3)
    exif["Exif.Image.ResolutionUnit"] = static_cast<std::uint16_t>(2);
  exif["Exif.Image.Software"] = tags.software;
  setColourTags(exif, tags.colourSpace);

  // Paint-based corrections no longer apply, and an XMP thumbnail shows the uncorrected photo.
  for (const Exiv2::Xmpdatum &datum : sourceXmp)
    if (datum.key().rfind("Xmp.crs.PaintBasedCorrections", 0) != 0 &&
        datum.key().rfind("Xmp.xmp.Thumbnails", 0) != 0)
      xmp.add(datum);
  // XMP copies of EXIF tags left from the source would contradict the written ones.
  const std::pair<const char *, const char *> copies[] = {
      {"Xmp.tiff.Orientation", "Exif.Image.Orientation"},
      {"Xmp.tiff.ImageWidth", "Exif.Image.ImageWidth"},
      {"Xmp.tiff.ImageLength", "Exif.Image.ImageLength"},
      {"Xmp.exif.PixelXDimension", "Exif.Photo.PixelXDimension"},
      {"Xmp.exif.PixelYDimension", "Exif.Photo.PixelYDimension"},
      {"Xmp.exif.ColorSpace", "Exif.Photo.ColorSpace"}};
  for (const auto &[xmpKey, exifKey] : copies) {
    const auto copy = xmp.findKey(Exiv2::XmpKey(xmpKey));
    const auto written = exif.findKey(Exiv2::ExifKey(exifKey));
    // Looked up, not indexed: indexing would add an empty tag where none is written.
    if (copy == xmp.end())
      continue;
    if (written != exif.end())
      copy->setValue(written->toString());
    else
      xmp.erase(copy);
  }
}

// The most EXIF that a JPEG's APP1 segment holds: its 16-bit length, less the length field and the
// "Exif" header.
constexpr std::size_t kMaxJpegExif = 0xFFFF - 2 - 6;
// What the thumbnail's directory adds beside the thumbnail itself: its entries and their values.
constexpr std::size_t kThumbnailDirectoryBytes = 256;

// Whether the thumbnail fits beside the tags in a JPEG's EXIF segment. Exiv2 makes room in a block that
// is too large by leaving out the photo's largest tags, which matter more than the thumbnail.
bool thumbnailFits(const Exiv2::ExifData &exif, std::size_t thumbnailBytes) {
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
  return blob.size() + thumbnailBytes + kThumbnailDirectoryBytes <= kMaxJpegExif;
}

// The most XMP that one JPEG segment holds: its 16-bit length, less the length field and the namespace.
constexpr std::size_t kMaxJpegXmpPacket = 0xFFFF - 2 - 29;

// The XMP packet of a JPEG. Properties too large to fit together are left out, largest first, so that
// the photo's short ones (rating, caption, keywords, rights) are kept. A property is taken whole with
// its items and fields: a long editing history is thousands of small ones.
std::string jpegXmpPacket(Exiv2::XmpData xmp) {
  auto property = [](const Exiv2::Xmpdatum &datum) {
    const std::string key = datum.key();
    return key.substr(0, key.find_first_of("[/"));
  };
  std::string packet;
  while (!xmp.empty()) {
    const int formatting = Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitAllFormatting;
    if (Exiv2::XmpParser::encode(packet, xmp, static_cast<std::uint16_t>(formatting)) != 0)
      throw Exiv2::Error(Exiv2::kerInvalidXMP);
    if (packet.size() <= kMaxJpegXmpPacket)
      return packet;
    std::map<std::string, std::size_t> sizes;
    for (const Exiv2::Xmpdatum &datum : xmp)
      sizes[property(datum)] += datum.key().size() + datum.size();
    const std::string largest =
        std::max_element(sizes.begin(), sizes.end(), [](const auto &a, const auto &b) {
          return a.second < b.second;
        })->first;
    for (auto datum = xmp.begin(); datum != xmp.end();)
      datum = property(*datum) == largest ? xmp.erase(datum) : std::next(datum);
  }
  return {};
}

// Tags the TIFF encoder writes itself, and the pointers to directories it lays out itself (the
// interoperability directory cannot be written through libtiff and is left out).
bool isEncoderTag(const Exiv2::Exifdatum &datum) {
  static const std::uint16_t imageTags[] = {0x0100, 0x0101, 0x011A, 0x011B, 0x0128, 0x8769,
                                            0x8825, 0x02BC, 0x83BB, 0x8773, 0x014A};
  if (datum.groupName() == "Image") {
    for (std::uint16_t tag : imageTags)
      if (datum.tag() == tag)
        return true;
  }
  return datum.groupName() == "Photo" && datum.tag() == 0xA005;
}

bool toTiffRecord(const Exiv2::Exifdatum &datum, TiffTagRecord &record) {
  const std::string group = datum.groupName();
  if (group == "Image")
    record.directory = TiffTagRecord::Directory::Image;
  else if (group == "Photo")
    record.directory = TiffTagRecord::Directory::Exif;
  else if (group == "GPSInfo")
    record.directory = TiffTagRecord::Directory::Gps;
  else
    return false;
  record.tag = datum.tag();
  record.type = static_cast<int>(datum.typeId());
  const long count = datum.count();
  if (count < 1 || count > 65535)
    return false;
  switch (datum.typeId()) {
  case Exiv2::asciiString:
    record.text = datum.toString();
    record.text = record.text.substr(0, record.text.find('\0'));
    return true;
  case Exiv2::unsignedByte:
  case Exiv2::signedByte:
  case Exiv2::undefined:
    record.bytes.resize(static_cast<std::size_t>(datum.size()));
    datum.copy(record.bytes.data(), Exiv2::littleEndian);
    return !record.bytes.empty();
  case Exiv2::unsignedShort:
  case Exiv2::signedShort:
  case Exiv2::unsignedLong:
  case Exiv2::signedLong:
    for (long i = 0; i < count; ++i)
      record.numbers.push_back(static_cast<double>(datum.toLong(i)));
    return true;
  case Exiv2::tiffFloat:
  case Exiv2::tiffDouble:
    for (long i = 0; i < count; ++i)
      record.numbers.push_back(datum.toFloat(i));
    return true;
  case Exiv2::unsignedRational:
  case Exiv2::signedRational:
    for (long i = 0; i < count; ++i) {
      const Exiv2::Rational value = datum.toRational(i);
      if (value.second == 0)
        return false;
      record.numbers.push_back(static_cast<double>(value.first) / value.second);
    }
    return true;
  default:
    return false;
  }
}

} // namespace

void SourceMetadata::writeInto(Exiv2::Image &image, const OutputTags &tags) const {
  // Reading first keeps what the encoder wrote (the embedded profile, the TIFF structure).
  image.readMetadata();

  Exiv2::ExifData exif;
  Exiv2::XmpData xmp;
  carriedMetadata(m_impl->exif, m_impl->xmp, tags, exif, xmp);
  if (!tags.thumbnailJpeg.empty() &&
      (image.imageType() != Exiv2::ImageType::jpeg || thumbnailFits(exif, tags.thumbnailJpeg.size())))
    Exiv2::ExifThumb(exif).setJpegThumbnail(tags.thumbnailJpeg.data(),
                                            static_cast<long>(tags.thumbnailJpeg.size()));
  image.setExifData(exif);
  image.setIptcData(m_impl->iptc);
  if (image.imageType() == Exiv2::ImageType::jpeg) {
    image.setXmpPacket(jpegXmpPacket(xmp));
    image.writeXmpFromPacket(true);
  } else {
    image.setXmpData(xmp);
  }
  image.writeMetadata();
}

bool SourceMetadata::writeToJpeg(std::vector<std::uint8_t> &jpeg, const OutputTags &tags,
                                 std::string *error) const {
  try {
    // The library reads the encoded bytes in place and writes the result into a block of its own.
    const std::unique_ptr<Exiv2::Image> image = openImage(jpeg);
    if (!image || image->imageType() != Exiv2::ImageType::jpeg) {
      if (error)
        *error = "cannot write the metadata: the encoded photo is no JPEG";
      return false;
    }
    writeInto(*image, tags);
    // The library's block holds the file now; the encoded bytes go before it is copied out.
    std::vector<std::uint8_t>().swap(jpeg);
    Exiv2::BasicIo &io = image->io();
    if (io.open() != 0)
      throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, io.path(), Exiv2::strError());
    Exiv2::IoCloser closer(io);
    std::vector<std::uint8_t> written(static_cast<std::size_t>(io.size()));
    if (io.read(written.data(), static_cast<long>(written.size())) != static_cast<long>(written.size()))
      throw Exiv2::Error(Exiv2::kerInputDataReadFailed);
    jpeg.swap(written);
    return true;
  } catch (const std::exception &e) { // Exiv2's errors derive from it
    if (error)
      *error = std::string("cannot write the metadata: ") + e.what();
  }
  return false;
}

bool SourceMetadata::jpegHeaders(const std::vector<std::uint8_t> &jpeg, const OutputTags &tags,
                                 std::vector<std::uint8_t> &headers, std::size_t &scanStart,
                                 std::string *error) const {
  static const std::uint8_t endOfImage[] = {0xFF, 0xD9};
  scanStart = scanDataStart(jpeg);
  if (scanStart > 0) {
    // The library rewrites the segments before the scan and copies the scan on as it is, so the headers
    // alone, closed by an end marker, come out as the file's headers and that marker.
    headers.assign(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(scanStart));
    headers.insert(headers.end(), std::begin(endOfImage), std::end(endOfImage));
    if (!writeToJpeg(headers, tags, error))
      return false;
    if (headers.size() >= 2 + sizeof endOfImage &&
        std::equal(std::begin(endOfImage), std::end(endOfImage), headers.end() - 2)) {
      headers.resize(headers.size() - 2);
      return true;
    }
  }
  // Markers it cannot walk: the whole file goes through the library.
  headers = jpeg;
  scanStart = jpeg.size();
  return writeToJpeg(headers, tags, error);
}

bool SourceMetadata::tiffMetadata(const OutputTags &tags, TiffMetadata &out, std::string *error) const {
  out = TiffMetadata();
  try {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    carriedMetadata(m_impl->exif, m_impl->xmp, tags, exif, xmp);
    for (const Exiv2::Exifdatum &datum : exif) {
      TiffTagRecord record;
      if (!isEncoderTag(datum) && toTiffRecord(datum, record))
        out.tags.push_back(std::move(record));
    }
    if (!xmp.empty() && Exiv2::XmpParser::encode(out.xmpPacket, xmp) != 0)
      out.xmpPacket.clear();
    if (!m_impl->iptc.empty()) {
      const Exiv2::DataBuf iptc = Exiv2::IptcParser::encode(m_impl->iptc);
      out.iptc.assign(iptc.pData_, iptc.pData_ + iptc.size_);
    }
    return true;
  } catch (const std::exception &e) { // Exiv2's errors derive from it
    if (error)
      *error = std::string("cannot prepare the metadata: ") + e.what();
  }
  out = TiffMetadata();
  return false;
}

namespace {

int orientationOf(const std::unique_ptr<Exiv2::Image> &image) {
  if (!image)
    return 0;
  image->readMetadata();
  const Exiv2::ExifData &exif = image->exifData();
  const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
  if (it == exif.end() || it->count() < 1)
    return 0;
  return static_cast<int>(it->toLong(0));
}

} // namespace

int storedOrientation(const std::string &pathUtf8) {
  try {
    return orientationOf(openImage(pathUtf8));
  } catch (const std::exception &) { // Exiv2's errors derive from it
  }
  return 0;
}

int storedOrientation(const std::vector<std::uint8_t> &file) {
  try {
    return orientationOf(openImage(file));
  } catch (const std::exception &) { // Exiv2's errors derive from it
  }
  return 0;
}
