#include "bench/support/bayerdng.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// TIFF field types.
enum FieldType { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSignedRational = 10 };

// The TIFF and DNG tags of a Bayer mosaic in one strip, in the ascending order of a directory.
enum Tag : std::uint16_t {
  kNewSubfileType = 254,
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometricInterpretation = 262,
  kMake = 271,
  kModel = 272,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kPlanarConfiguration = 284,
  kCfaRepeatPatternDim = 33421,
  kCfaPattern = 33422,
  kDngVersion = 50706,
  kUniqueCameraModel = 50708,
  kWhiteLevel = 50717,
  kColorMatrix1 = 50721,
  kAsShotNeutral = 50728,
  kCalibrationIlluminant1 = 50778,
};

// Rationals are written over this denominator.
constexpr double kRationalScale = 1000000.0;
// The mosaic value of a white scene, below the white level so that highlights keep some room.
constexpr double kSceneWhite = 60000.0;

// XYZ (D65) to linear sRGB.
const double kXyzToSrgb[3][3] = {{3.2404542, -1.5371385, -0.4985314},
                                 {-0.9692660, 1.8760108, 0.0415560},
                                 {0.0556434, -0.2040259, 1.0572252}};

void append(Bytes &out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One directory entry; its value in little-endian order.
struct Field {
  Tag tag;
  FieldType type;
  std::uint32_t count;
  Bytes value;
};

Field integers(Tag tag, FieldType type, std::initializer_list<std::uint32_t> values) {
  const int size = type == kByte ? 1 : type == kShort ? 2 : 4;
  Field field{tag, type, static_cast<std::uint32_t>(values.size()), {}};
  for (std::uint32_t value : values)
    append(field.value, value, size);
  return field;
}

Field text(Tag tag, const std::string &value) {
  Field field{tag, kAscii, static_cast<std::uint32_t>(value.size() + 1), Bytes(value.begin(), value.end())};
  field.value.push_back(0);
  return field;
}

Field rationals(Tag tag, FieldType type, const std::vector<double> &values) {
  Field field{tag, type, static_cast<std::uint32_t>(values.size()), {}};
  for (double value : values) {
    const auto numerator = static_cast<std::int32_t>(std::lround(value * kRationalScale));
    append(field.value, static_cast<std::uint32_t>(numerator), 4);
    append(field.value, static_cast<std::uint32_t>(kRationalScale), 4);
  }
  return field;
}

std::vector<Field> fields(const BayerDng &dng, std::uint32_t pixelBytes) {
  const auto width = static_cast<std::uint32_t>(dng.width);
  const auto height = static_cast<std::uint32_t>(dng.height);
  // The camera sees sRGB scaled by its neutral, so XYZ maps to camera values through both.
  std::vector<double> colourMatrix;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      colourMatrix.push_back(kXyzToSrgb[row][column] * dng.neutral[row]);
  const std::vector<double> neutral(dng.neutral, dng.neutral + 3);
  // The main image (subfile type 0), uncompressed (1), a colour filter array (32803) of red, green,
  // green, blue; the strip offset is filled in once the directory's size is known; D65 (21).
  return {integers(kNewSubfileType, kLong, {0}),
          integers(kImageWidth, kLong, {width}),
          integers(kImageLength, kLong, {height}),
          integers(kBitsPerSample, kShort, {16}),
          integers(kCompression, kShort, {1}),
          integers(kPhotometricInterpretation, kShort, {32803}),
          text(kMake, "Benchmaker"),
          text(kModel, "Bayer 16"),
          integers(kStripOffsets, kLong, {0}),
          integers(kSamplesPerPixel, kShort, {1}),
          integers(kRowsPerStrip, kLong, {height}),
          integers(kStripByteCounts, kLong, {pixelBytes}),
          integers(kPlanarConfiguration, kShort, {1}),
          integers(kCfaRepeatPatternDim, kShort, {2, 2}),
          integers(kCfaPattern, kByte, {0, 1, 1, 2}),
          integers(kDngVersion, kByte, {1, 4, 0, 0}),
          text(kUniqueCameraModel, "Benchmaker Bayer 16"),
          integers(kWhiteLevel, kLong, {65535}),
          rationals(kColorMatrix1, kSignedRational, colourMatrix),
          rationals(kAsShotNeutral, kRational, neutral),
          integers(kCalibrationIlluminant1, kShort, {21})};
}

// The header, the one directory and the values too long for it; the strip follows.
Bytes head(std::vector<Field> entries) {
  const std::uint32_t directoryEnd = 8 + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
  Bytes values;
  std::vector<std::uint32_t> valueOffsets;
  for (const Field &field : entries) {
    valueOffsets.push_back(directoryEnd + static_cast<std::uint32_t>(values.size()));
    if (field.value.size() > 4) {
      values.insert(values.end(), field.value.begin(), field.value.end());
      if (values.size() % 2 != 0)
        values.push_back(0);
    }
  }
  for (Field &field : entries)
    if (field.tag == kStripOffsets)
      field = integers(kStripOffsets, kLong, {directoryEnd + static_cast<std::uint32_t>(values.size())});

  Bytes out = {'I', 'I', 42, 0};
  append(out, 8, 4);
  append(out, static_cast<std::uint32_t>(entries.size()), 2);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Field &field = entries[i];
    append(out, field.tag, 2);
    append(out, field.type, 2);
    append(out, field.count, 4);
    if (field.value.size() > 4) {
      append(out, valueOffsets[i], 4);
    } else {
      Bytes inlined = field.value;
      inlined.resize(4, 0);
      out.insert(out.end(), inlined.begin(), inlined.end());
    }
  }
  append(out, 0, 4);
  out.insert(out.end(), values.begin(), values.end());
  return out;
}

// One row of the RGGB mosaic.
void mosaicRow(const BayerDng &dng, int y, Bytes &row) {
  row.clear();
  for (int x = 0; x < dng.width; ++x) {
    const int channel = y % 2 == 0 ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
    const double value = dng.scene(x, y, channel) * dng.neutral[channel] * kSceneWhite;
    append(row, static_cast<std::uint32_t>(std::lround(std::fmin(65535.0, std::fmax(0.0, value)))), 2);
  }
}

bool writeFile(const std::string &path, const BayerDng &dng, std::uint32_t pixelBytes) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  const Bytes start = head(fields(dng, pixelBytes));
  bool ok = std::fwrite(start.data(), 1, start.size(), file) == start.size();
  Bytes row;
  for (int y = 0; y < dng.height && ok; ++y) {
    mosaicRow(dng, y, row);
    ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
  }
  return std::fclose(file) == 0 && ok;
}

} // namespace

bool writeBayerDng(const std::string &path, const BayerDng &dng) {
  const double pixelBytes = 2.0 * dng.width * dng.height;
  if (dng.width <= 0 || dng.height <= 0 || !dng.scene || pixelBytes > 4.0e9)
    return false;
  const std::string partial = path + ".partial";
  if (writeFile(partial, dng, static_cast<std::uint32_t>(pixelBytes)) &&
      std::rename(partial.c_str(), path.c_str()) == 0)
    return true;
  std::remove(partial.c_str());
  return false;
}
