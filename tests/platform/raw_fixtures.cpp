/*
 * Writes small 16-bit DNG files whose every pixel and tag is chosen by the test. writeDng stores
 * the main directory and the mosaic rows, adds an EXIF directory, goes back to link it, and after
 * closing lets setExactExposure patch the exposure bytes. neutralForLight computes the neutral of
 * the same imaginary camera under another light. Both rest on kXyzToSrgb, so the stored colour
 * matrix and the computed neutrals agree only while they share it.
 */
#include "raw_fixtures.h"

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace rawtest {

namespace {

// XYZ (D65) to linear sRGB.
const double kXyzToSrgb[3][3] = {{3.2404542, -1.5371385, -0.4985314},
                                 {-0.9692660, 1.8760108, 0.0415560},
                                 {0.0556434, -0.2040259, 1.0572252}};

// Runs from 0.05 in the first column to 0.65 in the last, whatever the width, which must be at
// least 2 for the division.
double greyRamp(int x, int, int width, int, int) {
  return 0.05 + 0.6 * x / (width - 1);
}

// Assembles the value low byte first. The top byte is widened to unsigned before the shift, since
// as an int it could run into the sign bit. Callers check beforehand that four bytes are there.
std::uint32_t read32(const std::vector<std::uint8_t> &b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void write32(std::vector<std::uint8_t> &b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The offset of a tag's entry in the directory at `ifd` of a little-endian TIFF; 0 when absent.
std::size_t findEntry(const std::vector<std::uint8_t> &b, std::size_t ifd, int tag) {
  if (ifd + 2 > b.size())
    return 0;
  const int count = b[ifd] | b[ifd + 1] << 8;
  for (int i = 0; i < count; ++i) {
    // A directory is a two-byte count followed by entries of 12 bytes each. 0 can stand for absent
    // because the file header occupies that offset.
    const std::size_t entry = ifd + 2 + static_cast<std::size_t>(i) * 12;
    if (entry + 12 <= b.size() && (b[entry] | b[entry + 1] << 8) == tag)
      return entry;
  }
  return 0;
}

// libtiff stores rationals from doubles with large terms; the exposure time is put back as 1/n, the
// way cameras write it.
bool setExactExposure(const std::string &path, std::uint32_t denominator) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return false;
  std::vector<std::uint8_t> b;
  std::uint8_t chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    b.insert(b.end(), chunk, chunk + got);
  std::fclose(file);
  // The byte helpers read little-endian only, so a file in the other byte order is refused here.
  if (b.size() < 8 || b[0] != 'I')
    return false;
  // Bytes 4 to 7 of the header hold the offset of the first directory, and an entry keeps its
  // value or offset 8 bytes in.
  const std::size_t exifEntry = findEntry(b, read32(b, 4), 34665);
  if (exifEntry == 0)
    return false;
  const std::size_t exposureEntry = findEntry(b, read32(b, exifEntry + 8), 33434);
  if (exposureEntry == 0)
    return false;
  // A rational takes 8 bytes and does not fit into the 4-byte value field, so the field holds an
  // offset to it.
  const std::size_t value = read32(b, exposureEntry + 8);
  if (value + 8 > b.size())
    return false;
  // Overwriting in place keeps the file length, so no other offset has to change.
  write32(b, value, 1);
  write32(b, value + 4, denominator);
  file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), file) == b.size();
  // The file is closed first, even after a short write, and a failed close counts because buffered
  // data may only be written then.
  return std::fclose(file) == 0 && ok;
}

} // namespace

void neutralForLight(double x, double y, const double daylightNeutral[3], double out[3]) {
  // The fixture's camera is sRGB scaled by the as-shot neutral (so D65 gives that neutral).
  const double xyz[3] = {x / y, 1.0, (1.0 - x - y) / y};
  for (int c = 0; c < 3; ++c) {
    out[c] = 0;
    for (int k = 0; k < 3; ++k)
      out[c] += kXyzToSrgb[c][k] * xyz[k];
    out[c] *= daylightNeutral[c];
  }
  // Kept apart because the loop sets out[1] to 1 on its way, after which blue would be divided by
  // the wrong number.
  const double green = out[1];
  for (int c = 0; c < 3; ++c)
    out[c] /= green;
}

bool writeDng(const std::string &path, const DngSpec &spec) {
  TIFF *tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr)
    return false;
  const auto scene = spec.scene != nullptr ? spec.scene : greyRamp;
  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, spec.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, spec.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, spec.height);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, spec.orientation);
  TIFFSetField(tif, TIFFTAG_MAKE, spec.make);
  TIFFSetField(tif, TIFFTAG_MODEL, spec.model);
  const std::uint16_t repeat[2] = {2, 2};
  TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
  // Red and green in even rows, green and blue in odd ones; the channel choice in the pixel loop
  // must follow the same layout.
  const std::uint8_t pattern[4] = {0, 1, 1, 2};
  TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
  const std::uint8_t version[4] = {1, 4, 0, 0};
  TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
  const std::string unique = std::string(spec.make) + " " + spec.model;
  TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, unique.c_str());
  float matrix[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      matrix[r * 3 + c] = static_cast<float>(kXyzToSrgb[r][c] * spec.daylightNeutral[r]);
  TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
  TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21); // D65
  const float neutral[3] = {static_cast<float>(spec.neutral[0]), static_cast<float>(spec.neutral[1]),
                            static_cast<float>(spec.neutral[2])};
  TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
  const std::uint32_t white = 65535;
  TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, &white);
  // The EXIF offset is not known yet, so 0 holds the entry's place until the directory is
  // rewritten.
  std::uint64_t exifPlaceholder = 0;
  TIFFSetField(tif, TIFFTAG_EXIFIFD, exifPlaceholder);

  std::vector<std::uint16_t> row(static_cast<std::size_t>(spec.width));
  bool ok = true;
  for (int y = 0; y < spec.height && ok; ++y) {
    for (int x = 0; x < spec.width; ++x) {
      const int channel = (y % 2 == 0) ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
      // Scaling by the neutral makes a grey scene record as the camera would see it under that
      // light. The factor 60000 stays below the white level: 0.65 with a neutral of 1 gives 39000.
      const double value = scene(x, y, spec.width, spec.height, channel) * spec.neutral[channel] * 60000.0;
      // Clamped before the cast, because converting a double outside the 16-bit range is
      // undefined.
      row[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(value < 0       ? 0
                                                                    : value > 65535 ? 65535
                                                                                    : value);
    }
    ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
  }
  ok = ok && TIFFWriteDirectory(tif) == 1;

  // The EXIF directory, then the first directory rewritten with its offset.
  ok = ok && TIFFCreateEXIFDirectory(tif) == 0;
  if (ok) {
    TIFFSetField(tif, EXIFTAG_EXPOSURETIME, 1.0 / spec.exposureDenominator);
    TIFFSetField(tif, EXIFTAG_FNUMBER, 2.8);
    const std::uint16_t iso = static_cast<std::uint16_t>(spec.iso);
    TIFFSetField(tif, EXIFTAG_ISOSPEEDRATINGS, 1, &iso);
    TIFFSetField(tif, EXIFTAG_DATETIMEORIGINAL, "2024:05:06 07:08:09");
    TIFFSetField(tif, EXIFTAG_FOCALLENGTH, spec.focalLength);
    TIFFSetField(tif, EXIFTAG_LENSMODEL, spec.lens);
  }
  std::uint64_t exifOffset = 0;
  ok = ok && TIFFWriteCustomDirectory(tif, &exifOffset) == 1;
  // Returns to the main directory, as the link belongs there and not in the EXIF directory just
  // written.
  ok = ok && TIFFSetDirectory(tif, 0) == 1;
  ok = ok && TIFFSetField(tif, TIFFTAG_EXIFIFD, exifOffset) == 1;
  ok = ok && TIFFRewriteDirectory(tif) == 1;
  TIFFClose(tif);
  // Has to come after TIFFClose, since the patch opens the finished file again by its path.
  return ok && setExactExposure(path, static_cast<std::uint32_t>(spec.exposureDenominator));
}

} // namespace rawtest
