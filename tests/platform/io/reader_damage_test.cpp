// Files whose picture data is damaged are refused even where the decoding library only warns; files with
// warnings that leave the pixels intact are still read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include "platform/io/imagereader.h"
#include "tests/platform/fixtures/plainjpeg.h"
#include "tests/platform/fixtures/reader_fixtures.h"
#include "tests/platform/fixtures/writer_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Offset of the first byte of entropy-coded data after the start-of-scan segment.
std::size_t scanStart(const Bytes &jpeg) {
  for (std::size_t i = 2; i + 3 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
      return i + 2 + (static_cast<std::size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3]);
  return 0;
}

Bytes texturedJpeg(const TempDir &dir) {
  const std::string path = dir.file("textured.jpg");
  EXPECT_TRUE(writeJpeg(path, RgbImage::blocks(32, 24)));
  return readFileBytes(path);
}

bool readsBack(const std::string &path, std::string *error = nullptr) {
  ImageReadResult result;
  const bool read = readImageFile(path, ImageReadRequest{}, result);
  if (error)
    *error = result.error;
  EXPECT_EQ(read, result.full8.hasPixels()) << path;
  return read;
}

// A PNG's chunks as (type, data) pairs are rewritten with fresh CRCs after a change.
void fixChunkCrc(Bytes &png, std::size_t chunk) {
  const std::size_t length = static_cast<std::size_t>(png[chunk]) << 24 | png[chunk + 1] << 16 |
                             png[chunk + 2] << 8 | png[chunk + 3];
  const uLong crc = crc32(0, png.data() + chunk + 4, static_cast<uInt>(length + 4));
  for (int i = 0; i < 4; ++i)
    png[chunk + 8 + length + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
}

std::size_t findChunk(const Bytes &png, const char *type) {
  for (std::size_t i = 8; i + 8 <= png.size();) {
    const std::size_t length =
        static_cast<std::size_t>(png[i]) << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3];
    if (std::memcmp(png.data() + i + 4, type, 4) == 0)
      return i;
    i += 12 + length;
  }
  return 0;
}

} // namespace

TEST(ReadDamagedFiles, RefusesJpegsWhoseScanIsCorrupt) {
  TempDir dir;
  const Bytes good = texturedJpeg(dir);
  const std::size_t scan = scanStart(good);
  ASSERT_GT(scan, 0u);
  ASSERT_GT(good.size(), scan + 200);

  // A run of one-bits is no Huffman code of any standard table.
  Bytes badCode = good;
  std::size_t at = scan + (good.size() - scan) / 2;
  while (badCode[at - 1] == 0xFF)
    ++at;
  for (int i = 0; i < 16; i += 2) {
    badCode[at + i] = 0xFF;
    badCode[at + i + 1] = 0x00;
  }
  // Stray bytes between the scan and the end-of-image marker.
  Bytes extraneous = good;
  ASSERT_EQ(extraneous[extraneous.size() - 2], 0xFF);
  extraneous.insert(extraneous.end() - 2, {0x11, 0x22, 0x33});

  struct Case {
    const char *name;
    const Bytes &bytes;
  } cases[] = {{"bad-huffman-code.jpg", badCode}, {"extraneous-bytes.jpg", extraneous}};
  for (const Case &c : cases) {
    const std::string path = dir.file(c.name);
    ASSERT_TRUE(writeFileBytes(path, c.bytes));
    std::string error;
    EXPECT_FALSE(readsBack(path, &error)) << c.name;
    // The reason says what is wrong once, whatever words libjpeg's message begins with.
    EXPECT_EQ(error.rfind("corrupt JPEG data: ", 0), 0u) << c.name << ": " << error;
    EXPECT_EQ(error.find("Corrupt JPEG data"), std::string::npos) << c.name << ": " << error;
    EXPECT_GT(error.size(), std::string("corrupt JPEG data: ").size() + 4) << c.name << ": " << error;
  }
}

TEST(ReadDamagedFiles, ReadsJpegsWithWarningsThatLeaveThePixelsIntact) {
  TempDir dir;
  Bytes jpeg = texturedJpeg(dir);
  // APP0 "JFIF" with major revision 2: libjpeg warns about the revision and decodes as usual.
  ASSERT_EQ(std::memcmp(jpeg.data() + 6, "JFIF", 4), 0);
  jpeg[11] = 2;
  const std::string path = dir.file("jfif-revision-2.jpg");
  ASSERT_TRUE(writeFileBytes(path, jpeg));
  ImageReadResult result;
  ASSERT_TRUE(readImageFile(path, ImageReadRequest{}, result)) << result.error;
  EXPECT_EQ(result.full8.width, 256);
  const std::uint8_t *pixel = result.full8.row(4) + 4 * 3;
  EXPECT_NEAR(pixel[2], RgbImage::blockColour(0, 0, 0), 8);
  EXPECT_NEAR(pixel[0], RgbImage::blockColour(0, 0, 2), 8);
}

TEST(ReadDamagedFiles, RefusesPngsWhoseImageStreamFailsItsChecksum) {
  TempDir dir;
  const std::string good = dir.file("good.png");
  ASSERT_TRUE(writePng(good, RgbImage::blocks(8, 6), 8));
  Bytes png = readFileBytes(good);
  const std::size_t idat = findChunk(png, "IDAT");
  ASSERT_GT(idat, 0u);
  const std::size_t length =
      static_cast<std::size_t>(png[idat]) << 24 | png[idat + 1] << 16 | png[idat + 2] << 8 | png[idat + 3];
  // The zlib stream's last four bytes are its Adler-32 checksum; the chunk CRC is made to match again.
  png[idat + 8 + length - 1] ^= 0x5A;
  fixChunkCrc(png, idat);
  const std::string path = dir.file("bad-adler.png");
  ASSERT_TRUE(writeFileBytes(path, png));
  EXPECT_FALSE(readsBack(path));
  EXPECT_TRUE(readsBack(good));
}

TEST(ReadDamagedFiles, RefusesTiffsWhoseCodecWarnsWhileDecoding) {
  TempDir dir;
  const std::string path = dir.file("packbits.tif");
  const int width = 64, height = 4;
  {
    TIFF *tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    std::vector<std::uint8_t> row(width * 3, 9);
    for (int y = 0; y < height; ++y)
      ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0), 1);
    TIFFClose(tiff);
  }
  ASSERT_TRUE(readsBack(path));
  std::uint64_t offset = 0;
  {
    TIFF *tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint64_t *offsets = nullptr;
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets));
    offset = offsets[1];
    TIFFClose(tiff);
  }
  // Row 1 is 192 equal bytes: a run of 128 (0x81) and one of 64 (0xC1). A second run of 128 overruns
  // the row; libtiff cuts it with a warning.
  Bytes bytes = readFileBytes(path);
  ASSERT_EQ(bytes[offset], 0x81);
  ASSERT_EQ(bytes[offset + 2], 0xC1);
  bytes[offset + 2] = 0x81;
  const std::string damaged = dir.file("packbits-overrun.tif");
  ASSERT_TRUE(writeFileBytes(damaged, bytes));
  std::string error;
  EXPECT_FALSE(readsBack(damaged, &error));
  EXPECT_NE(error.find("corrupt"), std::string::npos) << error;
}

// Some cameras and tools leave out the end-of-image marker. A Huffman-coded scan shows whether its data is
// whole, and a progressive file whether it has all its scans, so such a file is read; a file cut between
// its scans, or whose decoder fills missing data without a warning, is still refused.
TEST(ReadDamagedFiles, ReadsAWholeJpegThatLacksOnlyItsEndMarker) {
  TempDir dir;
  const auto withoutEnd = [](Bytes bytes) {
    EXPECT_TRUE(bytes.size() > 2 && bytes[bytes.size() - 2] == 0xFF && bytes.back() == 0xD9);
    bytes.resize(bytes.size() - 2);
    return bytes;
  };
  // Small enough for one pass, large enough to be decoded in bands, and progressive.
  const Bytes small = texturedJpeg(dir);
  const Bytes large = writertest::plainJpeg(writertest::texturedImage(2400, 1801, 8), 92);
  const std::string progressivePath = dir.file("progressive.jpg");
  JpegOptions progressive;
  progressive.progressive = true;
  ASSERT_TRUE(writeJpeg(progressivePath, RgbImage::blocks(32, 24), progressive));
  const Bytes allScans = readFileBytes(progressivePath);
  for (const Bytes *whole : {&small, &large, &allScans}) {
    const std::string complete = dir.file("complete.jpg");
    const std::string cut = dir.file("no-end-marker.jpg");
    ASSERT_TRUE(writeFileBytes(complete, *whole));
    ASSERT_TRUE(writeFileBytes(cut, withoutEnd(*whole)));
    ImageReadResult expected;
    ImageReadResult result;
    ASSERT_TRUE(readImageFile(complete, ImageReadRequest{}, expected)) << expected.error;
    ASSERT_TRUE(readImageFile(cut, ImageReadRequest{}, result)) << result.error;
    ASSERT_EQ(result.full8.width, expected.full8.width);
    ASSERT_EQ(result.full8.height, expected.full8.height);
    EXPECT_EQ(std::memcmp(result.full8.pixels, expected.full8.pixels,
                          static_cast<std::size_t>(expected.full8.stride) * expected.full8.height),
              0);
  }

  // A progressive file cut just before its last scan ends on a whole scan.
  Bytes lastScanMissing = allScans;
  std::size_t lastScan = 0;
  for (std::size_t i = 2; i + 1 < lastScanMissing.size(); ++i)
    if (lastScanMissing[i] == 0xFF && lastScanMissing[i + 1] == 0xDA)
      lastScan = i;
  ASSERT_GT(lastScan, 0u);
  lastScanMissing.resize(lastScan);
  // An arithmetic-coded scan cut half way.
  Bytes arithmetic = writertest::plainJpeg(writertest::texturedImage(256, 192, 8), 92, 2, 2, 0, true);
  ASSERT_GT(arithmetic.size(), scanStart(arithmetic) + 200);
  arithmetic.resize(scanStart(arithmetic) + (arithmetic.size() - scanStart(arithmetic)) / 2);
  const Bytes baselineCut(small.begin(), small.begin() + static_cast<long>(small.size() * 3 / 4));
  const struct {
    const char *name;
    const Bytes &bytes;
  } refused[] = {{"progressive-without-last-scan.jpg", lastScanMissing},
                 {"arithmetic-cut.jpg", arithmetic},
                 {"baseline-cut.jpg", baselineCut}};
  for (const auto &c : refused) {
    const std::string path = dir.file(c.name);
    ASSERT_TRUE(writeFileBytes(path, c.bytes));
    std::string error;
    EXPECT_FALSE(readsBack(path, &error)) << c.name;
    EXPECT_NE(error.find("corrupt JPEG data"), std::string::npos) << c.name << ": " << error;
  }
}
