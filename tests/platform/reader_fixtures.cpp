/*
 * Writes small JPEG, PNG, TIFF, BMP and GIF images for tests, and can then add EXIF tags to a file
 * that is already on disk. The pixels come either from an RgbImage, whose samples are in
 * red-green-blue order with unpadded rows, or from a few fixed bytes inside the writer. Each
 * writer rearranges those samples into what its format stores, so channel order, byte order and
 * padding are dealt with here. The PNG writers all end in writePngRaw, while BMP and GIF are put
 * together byte by byte and handed to writeFileBytes. Success is reported as a bool, and setExif
 * has to come after the call that writes the image.
 */
#include "reader_fixtures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include <exiv2/exiv2.hpp>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "tempdir.h"

// Fills the 8-bit samples only. pixels16 stays empty, so a caller that wants a 16-bit file has to
// fill it before calling a writer with depth 16.
RgbImage RgbImage::filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    image.pixels[i] = r;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = b;
  }
  return image;
}

// The table is read row by row, four colours to a row: column 1, row 2 gives (2 * 4 + 1) % 12 = 9,
// the colour {20, 120, 60}. Larger grids wrap round, and column 4 of row 0 has the same colour as
// column 0 of row 1. A test can call this to get the expected value of a block.
std::uint8_t RgbImage::blockColour(int column, int row, int channel) {
  // Twelve well separated colours for a 4 x 3 grid of blocks.
  static const std::uint8_t colours[12][3] = {{220, 30, 30},  {30, 200, 40},  {40, 60, 220}, {230, 220, 40},
                                              {200, 40, 200}, {40, 210, 210}, {20, 20, 20},  {240, 240, 240},
                                              {120, 60, 20},  {20, 120, 60},  {60, 20, 120}, {128, 128, 128}};
  return colours[(row * 4 + column) % 12][channel];
}

// The blocks line up with the 8 x 8 blocks that JPEG transforms, so each coded block is uniform.
// Pixel (17, 9) belongs to column 2, row 1. This relies on writeJpeg keeping the chroma at full
// resolution.
RgbImage RgbImage::blocks(int columns, int rows) {
  RgbImage image;
  image.width = columns * 8;
  image.height = rows * 8;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c)
        image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3 + c] = blockColour(x / 8, y / 8, c);
  return image;
}

// Encodes the 8-bit samples as RGB, grey or CMYK. libjpeg fixes the order of the steps: parameters
// first, then the start of compression, then markers, then scanlines.
bool writeJpeg(const std::string &path, const RgbImage &image, const JpegOptions &options) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  // Grey wins when both grey and cmyk are set. The colour space has to be known before
  // jpeg_set_defaults, which derives the components of the file from it.
  cinfo.input_components = options.grey ? 1 : options.cmyk ? 4 : 3;
  cinfo.in_color_space = options.grey ? JCS_GRAYSCALE : options.cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  // The defaults halve the chroma resolution of a colour image, which would mix the colours of
  // neighbouring 8 x 8 blocks. Factors of 1 give every component a sample for each pixel.
  for (int c = 0; c < cinfo.num_components; ++c)
    cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  if (options.progressive)
    jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // Application markers can only be written between jpeg_start_compress and the first scanline.
  if (!options.profile.empty()) {
    const std::vector<std::uint8_t> &bytes = options.profile.data;
    const int count = options.profileSegments;
    // Rounds up so that the segments cover the whole profile: 10 bytes over 3 segments give a
    // chunk of 4, and the segments hold 4, 4 and 2 bytes.
    const std::size_t chunk = (bytes.size() + count - 1) / count;
    for (int s = 0; s < count; ++s) {
      // The segments already written still announce the full count, which is how a reader can tell
      // that one is absent.
      if (options.dropLastSegment && s == count - 1)
        break;
      // The header of an ICC segment takes 14 bytes: the 11 letters of the name with their
      // terminating zero, the segment's number counted from 1, and the total number of segments.
      std::vector<std::uint8_t> segment(14);
      std::memcpy(segment.data(), "ICC_PROFILE", 12);
      segment[12] = static_cast<std::uint8_t>(s + 1);
      segment[13] = static_cast<std::uint8_t>(count);
      const std::size_t from = s * chunk;
      const std::size_t to = std::min(bytes.size(), from + chunk);
      segment.insert(segment.end(), bytes.begin() + from, bytes.begin() + to);
      jpeg_write_marker(&cinfo, JPEG_APP0 + 2, segment.data(), static_cast<unsigned>(segment.size()));
    }
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * cinfo.input_components);
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint8_t *source =
        &image.pixels[static_cast<std::size_t>(cinfo.next_scanline) * image.width * 3];
    // Grey takes the green sample as it is, without weighting the channels. CMYK stores the
    // complement of each channel and no black, so {220, 30, 30} becomes {35, 225, 225, 0}.
    for (int x = 0; x < image.width; ++x) {
      if (options.grey)
        row[x] = source[3 * x + 1];
      else if (options.cmyk)
        for (int c = 0; c < 4; ++c)
          row[4 * x + c] = c < 3 ? static_cast<std::uint8_t>(255 - source[3 * x + c]) : 0;
      else
        std::memcpy(&row[3 * x], source + 3 * x, 3);
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&cinfo, &pointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The stream is buffered, so a failed write may only show when it is flushed on closing.
  return std::fclose(file) == 0;
}

namespace {

// Writes scanlines that are already in PNG byte order. The length of a row is worked out from the
// size of rows, so height must not be zero and rows must hold exactly height rows of equal length.
bool writePngRaw(const std::string &path, int width, int height, int depth, int colourType,
                 const std::vector<std::uint8_t> &rows, const ProfileBytes &profile, bool palette,
                 int interlace = PNG_INTERLACE_NONE) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, where the structures are released and
  // the file is closed before false is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
               colourType, interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette and the profile have to be set before png_write_info, which writes their chunks
  // ahead of the image data. Index 1 is red, the entry that writePalettePng uses.
  if (palette) {
    png_color colours[2] = {{0, 0, 0}, {255, 0, 0}};
    png_set_PLTE(png, info, colours, 2);
  }
  if (!profile.empty())
    png_set_iCCP(png, info, "icc", 0, profile.data.data(), profile.length());
  png_write_info(png, info);
  // png_write_image runs every pass of an interlaced file.
  const std::size_t rowBytes = rows.size() / static_cast<std::size_t>(height);
  // png_write_image wants a pointer to each row. Its parameter is not const, hence the cast; the
  // rows are only read.
  std::vector<png_bytep> rowPointers(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    rowPointers[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(&rows[static_cast<std::size_t>(y) * rowBytes]);
  png_write_image(png, rowPointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

} // namespace

// Depth 8 reads pixels and any other depth reads pixels16, so the matching vector must be filled.
// Alpha is one constant for the whole image, 77 or 1234.
bool writePng(const std::string &path, const RgbImage &image, int depth, const ProfileBytes &profile,
              bool alpha) {
  const int channels = alpha ? 4 : 3;
  std::vector<std::uint8_t> rows;
  for (int i = 0; i < image.width * image.height; ++i)
    for (int c = 0; c < channels; ++c) {
      if (depth == 8) {
        rows.push_back(c < 3 ? image.pixels[3 * i + c] : 77);
      } else {
        // PNG stores 16-bit samples with the high byte first, on every host: 1234 is written as
        // the bytes 4 and 210.
        const std::uint16_t v = c < 3 ? image.pixels16[3 * i + c] : 1234;
        rows.push_back(static_cast<std::uint8_t>(v >> 8));
        rows.push_back(static_cast<std::uint8_t>(v & 0xFF));
      }
    }
  return writePngRaw(path, image.width, image.height, depth, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                     rows, profile, false);
}

bool writeGreyPng(const std::string &path) {
  return writePngRaw(path, 4, 2, 8, PNG_COLOR_TYPE_GRAY, std::vector<std::uint8_t>(8, 99), {}, false);
}

// Every pixel holds index 1, so a reader that expands the palette gets plain red, while one that
// takes indices for samples gets nearly black.
bool writePalettePng(const std::string &path) {
  return writePngRaw(path, 4, 2, 8, PNG_COLOR_TYPE_PALETTE, std::vector<std::uint8_t>(8, 1), {}, true);
}

bool writeTiff(const std::string &path, const RgbImage &image, int depth, const ProfileBytes &profile) {
  TIFF *tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff)
    return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, depth);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  // Two rows to a strip make an image of more than two rows span several strips.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
  if (!profile.empty())
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, profile.length(), profile.data.data());
  bool ok = true;
  for (int y = 0; y < image.height && ok; ++y) {
    if (depth == 8) {
      std::vector<std::uint8_t> row(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width * 3,
                                    image.pixels.begin() +
                                        static_cast<std::ptrdiff_t>(y + 1) * image.width * 3);
      ok = TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) >= 0;
    } else {
      // Samples are passed in the byte order of the host, which is also the order libtiff gives a
      // file opened with plain "w", so nothing is swapped here.
      std::vector<std::uint16_t> row(
          image.pixels16.begin() + static_cast<std::ptrdiff_t>(y) * image.width * 3,
          image.pixels16.begin() + static_cast<std::ptrdiff_t>(y + 1) * image.width * 3);
      ok = TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) >= 0;
    }
  }
  TIFFClose(tiff);
  return ok;
}

// Stores the same pixels with Deflate compression, either in tiles or with each channel in a plane
// of its own.
bool writeTiffLayout(const std::string &path, const RgbImage &image, int depth, TiffLayout layout) {
  TIFF *tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff)
    return false;
  const int bytes = depth / 8;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, depth);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  auto sample = [&](int x, int y, int c) -> std::uint16_t {
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3 + c;
    return depth == 8 ? image.pixels[i] : image.pixels16[i];
  };
  // The position counts samples, not bytes, so a 16-bit sample goes to byte at * 2. Copying with
  // memcpy makes no demand on the alignment of the buffer.
  auto put = [&](std::vector<std::uint8_t> &buffer, std::size_t at, std::uint16_t v) {
    if (bytes == 1)
      buffer[at] = static_cast<std::uint8_t>(v);
    else
      std::memcpy(&buffer[at * 2], &v, 2);
  };
  bool ok = true;
  if (layout == TiffLayout::Tiles) {
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // TIFF requires tile sides to be multiples of 16. The values are unsigned because they travel
    // through a variable argument list as 32-bit unsigned numbers.
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16u);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16u);
    for (int ty = 0; ty < image.height && ok; ty += 16)
      for (int tx = 0; tx < image.width && ok; tx += 16) {
        // Tiles at the right and bottom edges are written at full size, with zeros outside the
        // image. An image 20 pixels wide has tiles at 0 and 16, and the second holds 4 real
        // columns and 12 empty ones.
        std::vector<std::uint8_t> tile(16 * 16 * 3 * bytes, 0);
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c)
              if (tx + x < image.width && ty + y < image.height)
                put(tile, (static_cast<std::size_t>(y) * 16 + x) * 3 + c, sample(tx + x, ty + y, c));
        ok = TIFFWriteTile(tiff, tile.data(), static_cast<std::uint32_t>(tx), static_cast<std::uint32_t>(ty),
                           0, 0) >= 0;
      }
  } else {
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 3);
    // The channel is the outer loop because each plane has its own strips, and a compressed strip
    // has to be written row after row. The last argument of the call selects the plane.
    for (int c = 0; c < 3 && ok; ++c)
      for (int y = 0; y < image.height && ok; ++y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * bytes);
        for (int x = 0; x < image.width; ++x)
          put(row, static_cast<std::size_t>(x), sample(x, y, c));
        ok = TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y),
                               static_cast<std::uint16_t>(c)) >= 0;
      }
  }
  TIFFClose(tiff);
  return ok;
}

// The 8-bit samples are already packed as PNG wants them, so they go through unchanged and
// pixels16 is ignored.
bool writeInterlacedPng(const std::string &path, const RgbImage &image) {
  return writePngRaw(path, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, image.pixels, {}, false,
                     PNG_INTERLACE_ADAM7);
}

// Two pixels of four samples fill the 8 bytes of a row, and both rows are the same.
bool writeCmykTiff(const std::string &path) {
  TIFF *tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff)
    return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2u);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2u);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  std::uint8_t row[8] = {0, 10, 20, 30, 40, 50, 60, 70};
  const bool ok = TIFFWriteScanline(tiff, row, 0, 0) >= 0 && TIFFWriteScanline(tiff, row, 1, 0) >= 0;
  TIFFClose(tiff);
  return ok;
}

bool writeBmp(const std::string &path, const RgbImage &image, int bits, bool topDown) {
  const int bytes = bits / 8;
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, and (15 + 3) with
  // the two low bits cleared gives 16.
  const std::size_t rowBytes = (static_cast<std::size_t>(image.width) * bytes + 3) & ~std::size_t(3);
  const std::uint32_t pixelOffset = 14 + 40;
  const std::uint32_t fileSize = pixelOffset + static_cast<std::uint32_t>(rowBytes * image.height);
  // Starting from zeros takes care of the row padding and of the header fields not set below,
  // among them the compression field, where zero means uncompressed.
  std::vector<std::uint8_t> file(fileSize, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, fileSize);
  put32(10, pixelOffset);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(image.width));
  // A negative height marks rows stored from the top down. The conversion keeps the two's
  // complement bits, so -2 is stored as 0xFFFFFFFE.
  put32(22, static_cast<std::uint32_t>(topDown ? -image.height : image.height));
  file[26] = 1;
  file[28] = static_cast<std::uint8_t>(bits);
  for (int y = 0; y < image.height; ++y) {
    // Without topDown the last image row comes first in the file: with 4 rows, row 0 is stored as
    // row 3.
    const int stored = topDown ? y : image.height - 1 - y;
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t *p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
      std::uint8_t *q = &file[pixelOffset + stored * rowBytes + static_cast<std::size_t>(x) * bytes];
      // BMP stores blue first, so the outer channels change places. The fourth byte of a 32-bit
      // pixel is set to 255.
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
      if (bytes == 4)
        q[3] = 255;
    }
  }
  return writeFileBytes(path, file);
}

bool writeGif(const std::string &path) {
  // A 1 x 1 GIF89a with a two-colour table.
  const std::vector<unsigned char> gif = {'G', 'I', 'F', '8', '9', 'a', 1,   0,    1, 0, 0x80, 0,
                                          0,   0,   0,   0,   255, 255, 255, ',',  0, 0, 0,    0,
                                          1,   0,   1,   0,   0,   2,   2,   0x44, 1, 0, ';'};
  return writeFileBytes(path, gif);
}

// Reads the metadata already in the file before changing it, so tags that are not named in the
// request are kept. An exception from Exiv2, such as for a file it cannot open, becomes false.
bool setExif(const std::string &path, const ExifTags &tags) {
  try {
    // Taking the raw pointer out with release works with whichever smart pointer type open
    // returns.
    std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(path).release());
    image->readMetadata();
    Exiv2::ExifData &exif = image->exifData();
    // Only negative numbers are left out, so 0 is written as a value. The cast to 16 bits makes
    // Exiv2 store the tag with the EXIF short type.
    if (tags.orientation >= 0)
      exif["Exif.Image.Orientation"] = static_cast<std::uint16_t>(tags.orientation);
    if (tags.iso >= 0)
      exif["Exif.Photo.ISOSpeedRatings"] = static_cast<std::uint16_t>(tags.iso);
    if (tags.flash >= 0)
      exif["Exif.Photo.Flash"] = static_cast<std::uint16_t>(tags.flash);
    if (tags.make)
      exif["Exif.Image.Make"] = std::string(tags.make);
    if (tags.model)
      exif["Exif.Image.Model"] = std::string(tags.model);
    if (tags.colorSpace >= 0)
      exif["Exif.Photo.ColorSpace"] = static_cast<std::uint16_t>(tags.colorSpace);
    if (tags.interop)
      exif["Exif.Iop.InteroperabilityIndex"] = std::string(tags.interop);
    image->writeMetadata();
    return true;
  } catch (const std::exception &) {
    return false;
  }
}
