// Files whose data does not match the size their header declares, and images too large for the
// machine's memory, are refused before any pixel is delivered.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <tiffio.h>

#include "platform/io/decodedimage.h"
#include "platform/io/imagereader.h"
#include "tests/platform/fixtures/reader_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes repeat with a period of 256, since 131 is odd: 7, 138, 13 and so on. The content is
// the same on every run, and only its length matters to the uncompressed cases below.
Bytes noise(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return bytes;
}

// One chunk per size, in order. Each chunk starts the noise sequence again, so chunks of equal
// size hold equal bytes.
std::vector<Bytes> strips(std::initializer_list<std::size_t> sizes) {
  std::vector<Bytes> chunks;
  for (std::size_t size : sizes)
    chunks.push_back(noise(size));
  return chunks;
}

// write creates the file at the path it is given and returns whether that worked; read is the
// verdict expected of the reader.
struct TiffCase {
  const char *name;
  std::function<bool(const std::string &)> write;
  bool read;
};

// The side of a square image just above the machine's pixel limit.
std::uint32_t sideAboveLimit() {
  // The root is cut to a whole number and raised by one, so the square exceeds the limit by
  // little: a limit of 100000000 would give 10001 and 100020001 pixels. The second check keeps the
  // side within kMaxImageSide, so that the pixel count is what the readers must refuse.
  const auto side = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(imagePixelLimit()))) + 1;
  EXPECT_GT(static_cast<std::size_t>(side) * side, imagePixelLimit());
  EXPECT_LE(side, static_cast<std::uint32_t>(kMaxImageSide));
  return side;
}

// Keeps the low 16 bits, high byte first: 16000 is stored as 0x3E 0x80. The caller makes sure that
// at + 1 lies inside the buffer.
void putBig16(Bytes &bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<std::uint8_t>(value);
}

// Low byte first, the order BMP headers use: 16000 becomes 0x80 0x3E 0x00 0x00.
void putLittle32(Bytes &bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Returns void because the ASSERT macros leave a function with a plain return. A failure here ends
// this helper only; the calling test records it and carries on.
void writeBytes(const std::string &path, const Bytes &bytes) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

} // namespace

// Chunk sizes follow from three bytes a pixel. Two rows of 8 pixels take 48 bytes, so a strip of
// 96 holds twice its rows; a 16 x 16 tile takes 768. An image of 7 rows in strips of 2 ends with a
// single row of 24 bytes, which is valid, whereas tiles at the edge of a 20 x 20 image are still
// stored whole.
TEST(ReadDeclaredSize, TiffStripsAndTilesMustHoldTheDeclaredPixels) {
  const Bytes photoStrip = lzwStrip(600, 600);
  // Makes sure that the compressed strip is far larger than the 3 bytes a 1 x 1 image needs.
  ASSERT_GT(photoStrip.size(), 100000u);
  const std::size_t row1024 = 1024 * 3;
  const std::vector<TiffCase> cases = {
      {"1 x 1 over a 1.4 MB strip",
       [](const std::string &p) { return writeRawTiff(p, 1, 1, 1, COMPRESSION_NONE, strips({1400000})); },
       false},
      {"1 x 1 over a whole photo's LZW strip",
       [&](const std::string &p) { return writeRawTiff(p, 1, 1, 1, COMPRESSION_LZW, {photoStrip}); }, false},
      {"one strip of four twice its rows",
       [](const std::string &p) {
         return writeRawTiff(p, 8, 8, 2, COMPRESSION_NONE, strips({48, 48, 96, 48}));
       },
       false},
      {"a single large strip with rows past the image",
       [&](const std::string &p) {
         // 576 rows make 1769472 bytes where the 512 declared rows need 1572864.
         return writeRawTiff(p, 1024, 512, 512, COMPRESSION_NONE, strips({row1024 * (512 + 64)}));
       },
       false},
      {"a strip shorter than its rows",
       [](const std::string &p) { return writeRawTiff(p, 8, 8, 8, COMPRESSION_NONE, strips({100})); }, false},
      {"a tile longer than a tile",
       [](const std::string &p) {
         return writeRawTiff(p, 32, 32, 0, COMPRESSION_NONE, strips({768, 768, 1536, 768}), 16);
       },
       false},
      {"a short last strip",
       [](const std::string &p) {
         return writeRawTiff(p, 8, 7, 2, COMPRESSION_NONE, strips({48, 48, 48, 24}));
       },
       true},
      {"a single large strip of the image's rows",
       [&](const std::string &p) {
         return writeRawTiff(p, 1024, 512, 512, COMPRESSION_NONE, strips({row1024 * 512}));
       },
       true},
      {"edge tiles of a full tile each",
       [](const std::string &p) {
         return writeRawTiff(p, 20, 20, 0, COMPRESSION_NONE, strips({768, 768, 768, 768}), 16);
       },
       true},
      {"a photo with its own LZW strip",
       [&](const std::string &p) { return writeRawTiff(p, 600, 600, 600, COMPRESSION_LZW, {photoStrip}); },
       true},
  };
  TempDir dir;
  for (const TiffCase &c : cases) {
    // Every case overwrites the same file, so it must be written and read within one turn of the
    // loop.
    const std::string path = dir.file("case.tif");
    ASSERT_TRUE(c.write(path)) << c.name;
    ImageReadResult result;
    EXPECT_EQ(readImageFile(path, ImageReadRequest{}, result), c.read) << c.name << ": " << result.error;
    if (!c.read) {
      EXPECT_NE(result.error.find("TIFF strips or tiles do not match the image size"), std::string::npos)
          << c.name << ": " << result.error;
      EXPECT_FALSE(result.full8.hasPixels() || result.preview.hasPixels()) << c.name;
    }
    // The same bytes held in memory take the other way in.
    const Bytes bytes = readFileBytes(path);
    EXPECT_EQ(readImageData(bytes.data(), bytes.size(), ImageReadRequest{}, result), c.read) << c.name;
  }
}

// Between the extremes the limit is the memory divided by kMemoryBytesPerPixel. Zero stands for
// memory that could not be determined and gives the fixed limit, not a limit of zero pixels.
TEST(ReadPixelLimit, FollowsTheMemoryUpToTheFixedLimit) {
  const std::uint64_t gib = std::uint64_t(1) << 30;
  EXPECT_EQ(pixelLimitForMemory(0), kMaxImagePixels) << "unknown memory";
  EXPECT_EQ(pixelLimitForMemory(gib), gib / kMemoryBytesPerPixel);
  EXPECT_EQ(pixelLimitForMemory(8 * gib), 8 * gib / kMemoryBytesPerPixel);
  EXPECT_EQ(pixelLimitForMemory(1024 * gib), kMaxImagePixels);
  EXPECT_GT(imagePixelLimit(), 0u);
  EXPECT_LE(imagePixelLimit(), kMaxImagePixels);
}

// Ordinary large photos stay readable on ordinary machines; what no camera makes is refused on any.
TEST(ReadPixelLimit, AdmitsLargeCameraPhotosButNo16000By16000Picture) {
  const std::uint64_t gib = std::uint64_t(1) << 30;
  // These rows bound both constants. 101756928 pixels must pass on 8 GiB and fail on 2 GiB, so a
  // whole-number kMemoryBytesPerPixel has to lie between 22 and 84. kMaxImagePixels must admit
  // 151301008 pixels but not 256000000. Check this table before changing either.
  const struct {
    const char *name;
    std::uint64_t memory;
    std::size_t pixels;
    bool admitted;
  } cases[] = {
      {"48 MP on 4 GiB", 4 * gib, 8000u * 6000u, true},
      {"100 MP on 8 GiB", 8 * gib, 11648u * 8736u, true},
      {"150 MP on 16 GiB", 16 * gib, 14204u * 10652u, true},
      {"16000 x 16000 on 16 GiB", 16 * gib, 16000u * 16000u, false},
      {"16000 x 16000 on 1 TiB", 1024 * gib, 16000u * 16000u, false},
      {"16000 x 16000, memory unknown", 0, 16000u * 16000u, false},
      {"100 MP on 2 GiB", 2 * gib, 11648u * 8736u, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.pixels <= pixelLimitForMemory(c.memory), c.admitted) << c.name;

  // The picture itself: refused from its header, before its rows are inflated.
  TempDir dir;
  const std::string png = dir.file("16000x16000.png");
  ASSERT_TRUE(writePngHeader(png, 16000, 16000));
  ImageReadRequest request;
  // The request itself sets no bound, so the refusal has to come from the reader's own limit.
  request.maxPixels = std::numeric_limits<std::size_t>::max();
  ImageReadResult result;
  EXPECT_FALSE(readImageFile(png, request, result));
  EXPECT_EQ(result.error, "PNG image too large");
  EXPECT_FALSE(result.full8.hasPixels() || result.full16.hasPixels());
}

// Headers declaring just more pixels than the limit allows are refused before their pixels are
// allocated, even when the caller would allow more.
TEST(ReadPixelLimit, EveryReaderRefusesAHeaderAboveTheLimit) {
  TempDir dir;
  const std::uint32_t side = sideAboveLimit();

  const std::string png = dir.file("big.png");
  ASSERT_TRUE(writePngHeader(png, side, side));

  const std::string small = dir.file("small.jpg");
  ASSERT_TRUE(writeJpeg(small, RgbImage::blocks(2, 2)));
  Bytes jpegBytes = readFileBytes(small);
  std::size_t frame = 0;
  // Finds the first baseline (0xC0) or progressive (0xC2) frame header. The search starts after
  // the two-byte start-of-image marker, so 0 can mean not found, and i + 9 keeps the size fields
  // patched below inside the buffer.
  for (std::size_t i = 2; i + 9 < jpegBytes.size() && frame == 0; ++i)
    if (jpegBytes[i] == 0xFF && (jpegBytes[i + 1] == 0xC0 || jpegBytes[i + 1] == 0xC2))
      frame = i;
  ASSERT_GT(frame, 0u);
  // The marker, the segment length and the sample precision take the first five bytes of the frame
  // header.
  putBig16(jpegBytes, frame + 5, side); // height, then width
  putBig16(jpegBytes, frame + 7, side);
  const std::string jpeg = dir.file("big.jpg");
  writeBytes(jpeg, jpegBytes);

  const std::string smallBmp = dir.file("small.bmp");
  ASSERT_TRUE(writeBmp(smallBmp, RgbImage::blocks(1, 1), 24, false));
  Bytes bmpBytes = readFileBytes(smallBmp);
  // Width is at offset 18 and height at 22, after the 14-byte file header and the 4-byte size of
  // the info header. The pixel data stays that of the small picture.
  putLittle32(bmpBytes, 18, side);
  putLittle32(bmpBytes, 22, side);
  const std::string bmp = dir.file("big.bmp");
  writeBytes(bmp, bmpBytes);

  const struct {
    std::string path;
    const char *error;
  } cases[] = {{png, "PNG image too large"}, {jpeg, "JPEG image too large"}, {bmp, "BMP image too large"}};
  ImageReadRequest request;
  request.maxPixels = std::numeric_limits<std::size_t>::max();
  for (const auto &c : cases) {
    // A fresh result for each file, so that no error or pixels from the previous format can
    // satisfy the checks.
    ImageReadResult result;
    EXPECT_FALSE(readImageFile(c.path, request, result)) << c.path;
    EXPECT_EQ(result.error, c.error) << c.path;
    EXPECT_FALSE(result.full8.hasPixels()) << c.path;
  }
}
