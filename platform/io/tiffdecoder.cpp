#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <cerrno>

#include <tiffio.h>
#include <unistd.h>

#include "platform/io/decodedimage.h"
#include "platform/io/tiffsilence.h"

namespace {

// The file's bytes in memory, or an open file read piece by piece (a large file is then never held
// whole beside its pixels).
struct MemoryStream {
  const std::uint8_t *data = nullptr;
  int fd = -1;
  toff_t size = 0;
  toff_t position = 0;
};

tmsize_t readProc(thandle_t handle, void *buffer, tmsize_t length) {
  auto *stream = static_cast<MemoryStream *>(handle);
  if (length <= 0 || stream->position >= stream->size)
    return 0;
  const toff_t available = stream->size - stream->position;
  const toff_t count = static_cast<toff_t>(length) < available ? static_cast<toff_t>(length) : available;
  if (stream->fd < 0) {
    std::memcpy(buffer, stream->data + stream->position, static_cast<std::size_t>(count));
    stream->position += count;
    return static_cast<tmsize_t>(count);
  }
  toff_t done = 0;
  while (done < count) {
    const ssize_t got =
        ::pread(stream->fd, static_cast<std::uint8_t *>(buffer) + done,
                static_cast<std::size_t>(count - done), static_cast<off_t>(stream->position + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    done += static_cast<toff_t>(got);
  }
  stream->position += done;
  return static_cast<tmsize_t>(done);
}

tmsize_t writeProc(thandle_t, void *, tmsize_t) {
  return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  auto *stream = static_cast<MemoryStream *>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR)
    base = stream->position;
  else if (whence == SEEK_END)
    base = stream->size;
  // libtiff passes negative relative offsets as wrapped unsigned values.
  const toff_t target = base + offset;
  stream->position = target;
  return target;
}

int closeProc(thandle_t) {
  return 0;
}
toff_t sizeProc(thandle_t handle) {
  return static_cast<MemoryStream *>(handle)->size;
}
// What libtiff reports while one file is read. A warning while the pixels are decoded (a PackBits run
// cut to fit, an LZW strip without its end code, damaged JPEG data inside the TIFF) means the codec
// guessed at the picture, so the file is refused; warnings about tags while the directory is read are not.
struct TiffDiagnostics {
  bool decodingPixels = false;
  bool pixelsDamaged = false;
  bool countsReplaced = false; // libtiff put its own guesses in place of the file's strip byte counts
  char message[200] = {};
};

int onTiffMessage(TIFF *, void *userData, const char *module, const char *format, va_list arguments,
                  bool warning) {
  auto *diagnostics = static_cast<TiffDiagnostics *>(userData);
  // "Bogus" or "Wrong" counts: they contradict the declared size. Missing counts are only guessed.
  if (warning && format && std::strstr(format, "\"StripByteCounts\" field, ignoring"))
    diagnostics->countsReplaced = true;
  if (warning && !diagnostics->decodingPixels)
    return 1;
  if (warning)
    diagnostics->pixelsDamaged = true;
  char text[160];
  std::vsnprintf(text, sizeof text, format, arguments);
  std::snprintf(diagnostics->message, sizeof diagnostics->message, "%s: %s", module ? module : "TIFF", text);
  return 1;
}

int onTiffError(TIFF *tiff, void *userData, const char *module, const char *format, va_list arguments) {
  return onTiffMessage(tiff, userData, module, format, arguments, false);
}

int onTiffWarning(TIFF *tiff, void *userData, const char *module, const char *format, va_list arguments) {
  return onTiffMessage(tiff, userData, module, format, arguments, true);
}

int mapProc(thandle_t, void **, toff_t *) {
  return 0;
}
void unmapProc(thandle_t, void *, toff_t) {}

// Copies the first three samples of each pixel of a row in the source layout into the working layout:
// 8-bit blue-green-red, 16-bit red-green-blue.
void copyRow(const std::uint8_t *source, int samplesPerPixel, int depth, int width, std::uint8_t *target) {
  if (depth == 8) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t *p = source + static_cast<std::size_t>(x) * samplesPerPixel;
      target[3 * x] = p[2];
      target[3 * x + 1] = p[1];
      target[3 * x + 2] = p[0];
    }
  } else {
    const auto *s = reinterpret_cast<const std::uint16_t *>(source);
    auto *t = reinterpret_cast<std::uint16_t *>(target);
    for (int x = 0; x < width; ++x)
      std::memcpy(t + 3 * x, s + static_cast<std::size_t>(x) * samplesPerPixel, 6);
  }
}

// Whether some pixel of a row in the source layout has its fourth sample, an alpha, below opaque.
bool rowTransparent(const std::uint8_t *source, int samplesPerPixel, int depth, int width) {
  if (depth == 8) {
    for (int x = 0; x < width; ++x)
      if (source[static_cast<std::size_t>(x) * samplesPerPixel + 3] != 0xFF)
        return true;
    return false;
  }
  const auto *s = reinterpret_cast<const std::uint16_t *>(source);
  for (int x = 0; x < width; ++x)
    if (s[static_cast<std::size_t>(x) * samplesPerPixel + 3] != 0xFFFF)
      return true;
  return false;
}

// Whether a row of one plane's samples holds any below opaque.
bool planeRowTransparent(const std::uint8_t *source, int depth, int width) {
  if (depth == 8)
    return std::any_of(source, source + width, [](std::uint8_t v) { return v != 0xFF; });
  const auto *s = reinterpret_cast<const std::uint16_t *>(source);
  return std::any_of(s, s + width, [](std::uint16_t v) { return v != 0xFFFF; });
}

// With `alpha`, the fourth sample of pixels stored together is looked at while its rows pass, and
// `transparent` set when any pixel is not opaque (an alpha plane of its own is looked at by the caller).
bool readStrips(TIFF *tiff, int samples, int depth, int planar, bool alpha, ImageBuffer &image,
                bool &transparent) {
  const tmsize_t lineSize = TIFFScanlineSize(tiff);
  const std::size_t bytesPerSample = static_cast<std::size_t>(depth / 8);
  const std::size_t expected =
      static_cast<std::size_t>(image.width) * (planar == PLANARCONFIG_CONTIG ? samples : 1) * bytesPerSample;
  if (lineSize <= 0 || static_cast<std::size_t>(lineSize) < expected)
    return false;
  std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
  if (planar == PLANARCONFIG_CONTIG) {
    for (int y = 0; y < image.height; ++y) {
      if (TIFFReadScanline(tiff, line.data(), static_cast<std::uint32_t>(y), 0) < 0)
        return false;
      copyRow(line.data(), samples, depth, image.width, image.row(y));
      if (alpha && !transparent)
        transparent = rowTransparent(line.data(), samples, depth, image.width);
    }
    return true;
  }
  // Separate planes: one pass per channel.
  for (int plane = 0; plane < 3; ++plane) {
    const int targetChannel = depth == 8 ? 2 - plane : plane;
    for (int y = 0; y < image.height; ++y) {
      if (TIFFReadScanline(tiff, line.data(), static_cast<std::uint32_t>(y),
                           static_cast<std::uint16_t>(plane)) < 0)
        return false;
      std::uint8_t *row = image.row(y);
      for (int x = 0; x < image.width; ++x)
        std::memcpy(row + (static_cast<std::size_t>(x) * 3 + targetChannel) * bytesPerSample,
                    line.data() + static_cast<std::size_t>(x) * bytesPerSample, bytesPerSample);
    }
  }
  return true;
}

// Whether the alpha plane of a photo stored one plane per channel has a pixel that is not opaque,
// read row by row until one is found. A plane that cannot be read counts as transparent: it is not
// known to be opaque, while the colour planes were read and can be written elsewhere.
bool alphaPlaneTransparent(TIFF *tiff, int depth, int width, int height) {
  const tmsize_t lineSize = TIFFScanlineSize(tiff);
  if (lineSize <= 0 || static_cast<std::size_t>(lineSize) < static_cast<std::size_t>(width) * (depth / 8))
    return true;
  std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
  for (int y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff, line.data(), static_cast<std::uint32_t>(y), 3) < 0)
      return true;
    if (planeRowTransparent(line.data(), depth, width))
      return true;
  }
  return false;
}

bool readTiles(TIFF *tiff, int samples, int depth, bool alpha, ImageBuffer &image, bool &transparent) {
  std::uint32_t tileWidth = 0, tileHeight = 0;
  TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
  TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
  const tmsize_t tileSize = TIFFTileSize(tiff);
  const std::size_t pixelBytes = static_cast<std::size_t>(samples) * (depth / 8);
  // A tile may not be larger than the limit on whole images; its buffer is allocated before any data is read.
  if (tileWidth == 0 || tileHeight == 0 || tileWidth > 65536 || tileHeight > 65536 || tileSize <= 0 ||
      static_cast<std::size_t>(tileWidth) * tileHeight > imagePixelLimit() ||
      static_cast<std::size_t>(tileSize) < static_cast<std::size_t>(tileWidth) * tileHeight * pixelBytes)
    return false;
  std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileSize));
  const std::uint32_t width = static_cast<std::uint32_t>(image.width);
  const std::uint32_t height = static_cast<std::uint32_t>(image.height);
  for (std::uint32_t ty = 0; ty < height; ty += tileHeight)
    for (std::uint32_t tx = 0; tx < width; tx += tileWidth) {
      if (TIFFReadTile(tiff, tile.data(), tx, ty, 0, 0) < 0)
        return false;
      const std::uint32_t columns = std::min(tileWidth, width - tx);
      const std::uint32_t rows = std::min(tileHeight, height - ty);
      for (std::uint32_t r = 0; r < rows; ++r) {
        const std::uint8_t *source = tile.data() + static_cast<std::size_t>(r) * tileWidth * pixelBytes;
        copyRow(source, samples, depth, static_cast<int>(columns),
                image.row(static_cast<int>(ty + r)) + static_cast<std::size_t>(tx) * 3 * (depth / 8));
        if (alpha && !transparent)
          transparent = rowTransparent(source, samples, depth, static_cast<int>(columns));
      }
    }
  return true;
}

bool decodeDirectory(TIFF *tiff, std::size_t maxPixels, DecodedImage &out, TiffDiagnostics &diagnostics,
                     std::string &error) {
  std::uint32_t width = 0, height = 0;
  std::uint16_t samples = 0, depth = 0, photometric = 0, planar = PLANARCONFIG_CONTIG,
                format = SAMPLEFORMAT_UINT;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
      !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) {
    error = "TIFF without size or photometric interpretation";
    return false;
  }
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &depth);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG) {
    // JPEG-compressed YCbCr data is handed out as RGB by the codec.
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    photometric = PHOTOMETRIC_RGB;
  }
  if (photometric == PHOTOMETRIC_SEPARATED) {
    error = "CMYK TIFF images are not read";
    return false;
  }
  if (photometric != PHOTOMETRIC_RGB) {
    error = "grey-scale, indexed and other TIFF colour models are not read";
    return false;
  }
  if ((samples != 3 && samples != 4) || (depth != 8 && depth != 16) || format != SAMPLEFORMAT_UINT) {
    error = "TIFF sample layout not read (3 or 4 unsigned samples of 8 or 16 bits)";
    return false;
  }
  if (width > static_cast<std::uint32_t>(kMaxImageSide) ||
      height > static_cast<std::uint32_t>(kMaxImageSide) ||
      !allocateWorkingImage(out.image, static_cast<int>(width), static_cast<int>(height), depth, maxPixels)) {
    error = "TIFF image too large";
    return false;
  }
  std::uint32_t count = 0;
  void *profile = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &count, &profile) == 1 && profile && count > 0) {
    const auto *bytes = static_cast<const std::uint8_t *>(profile);
    out.iccProfile.data.assign(bytes, bytes + count);
  }
  // A fourth sample marked as alpha, premultiplied or not, is dropped: whether it made any pixel less
  // than opaque is told to the caller.
  bool alpha = false;
  std::uint16_t extraCount = 0;
  std::uint16_t *extraKinds = nullptr;
  if (samples == 4 && TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) == 1 &&
      extraCount >= 1 && extraKinds)
    alpha = extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || extraKinds[0] == EXTRASAMPLE_UNASSALPHA;
  bool read = false;
  diagnostics.decodingPixels = true;
  if (TIFFIsTiled(tiff))
    read =
        planar == PLANARCONFIG_CONTIG && readTiles(tiff, samples, depth, alpha, out.image, out.transparent);
  else
    read = readStrips(tiff, samples, depth, planar, alpha, out.image, out.transparent);
  diagnostics.decodingPixels = false;
  if (read && alpha && planar == PLANARCONFIG_SEPARATE && !TIFFIsTiled(tiff))
    out.transparent = alphaPlaneTransparent(tiff, depth, out.image.width, out.image.height);
  if (!read || diagnostics.pixelsDamaged) {
    error = "corrupt or truncated TIFF data";
    if (diagnostics.message[0] != '\0')
      error += std::string(": ") + diagnostics.message;
    return false;
  }
  return true;
}

} // namespace

namespace {

// Room for a codec's own headers and tables in one compressed strip or tile.
constexpr std::uint64_t kCodecOverhead = 64 * 1024;

// Whether a strip or tile of `count` bytes fits `need` to `full` bytes of pixels: uncompressed data
// exactly, compressed data at most four times as large as its pixels (a codec working on noise, YCbCr
// counted at its subsampled size) plus the codec's headers.
bool fitsPixels(std::uint64_t count, std::uint64_t need, std::uint64_t full, bool compressed) {
  if (need == 0 || full < need)
    return false;
  if (!compressed)
    return count >= need && count <= full;
  return count > 0 && count <= 4 * full + kCodecOverhead;
}

// Every strip or tile as stored holds what the declared size asks of it. Data beyond that is dropped
// by the codecs without a word, so a header with a wrong size would read as a different picture.
bool stripsMatchImage(TIFF *tiff) {
  std::uint32_t height = 0;
  std::uint16_t compression = COMPRESSION_NONE;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) || height == 0)
    return false;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  const bool compressed = compression != COMPRESSION_NONE;
  if (TIFFIsTiled(tiff)) {
    const std::uint64_t tileSize = TIFFTileSize64(tiff);
    const std::uint32_t tiles = TIFFNumberOfTiles(tiff);
    for (std::uint32_t tile = 0; tile < tiles; ++tile)
      if (!fitsPixels(TIFFGetStrileByteCount(tiff, tile), tileSize, tileSize, compressed))
        return false;
    return tiles > 0;
  }
  std::uint32_t rowsPerStrip = 0;
  std::uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  rowsPerStrip = std::min(rowsPerStrip, height);
  if (rowsPerStrip == 0)
    return false;
  const std::uint32_t perPlane = (height - 1) / rowsPerStrip + 1;
  const std::uint32_t strips = TIFFNumberOfStrips(tiff);
  if (strips != perPlane * (planar == PLANARCONFIG_SEPARATE ? samples : 1u))
    return false;
  const std::uint64_t full = TIFFVStripSize64(tiff, rowsPerStrip);
  for (std::uint32_t strip = 0; strip < strips; ++strip) {
    const std::uint32_t first = (strip % perPlane) * rowsPerStrip;
    const std::uint64_t need = TIFFVStripSize64(tiff, std::min(rowsPerStrip, height - first));
    if (!fitsPixels(TIFFGetStrileByteCount(tiff, strip), need, full, compressed))
      return false;
  }
  return true;
}

// The pages of the file that are pictures of their own; a reduced-resolution copy of another page (a
// preview some writers add) is not one.
int pictureCount(TIFF *tiff) {
  int pictures = 0;
  if (!TIFFSetDirectory(tiff, 0))
    return 1;
  do {
    std::uint32_t type = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SUBFILETYPE, &type);
    if ((type & FILETYPE_REDUCEDIMAGE) == 0)
      ++pictures;
  } while (TIFFReadDirectory(tiff));
  return std::max(1, pictures);
}

TIFF *openTiff(MemoryStream &stream, const char *mode, TiffDiagnostics &diagnostics) {
  stream.position = 0;
  TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, onTiffError, &diagnostics);
  TIFFOpenOptionsSetWarningHandlerExtR(options, onTiffWarning, &diagnostics);
  TIFF *tiff = TIFFClientOpenExt("memory", mode, &stream, readProc, writeProc, seekProc, closeProc, sizeProc,
                                 mapProc, unmapProc, options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

bool decodeTiffStream(MemoryStream &stream, std::size_t maxPixels, DecodedImage &out, std::string &error) {
  out = DecodedImage();
  out.container = ImageContainer::Tiff;
  silenceTiffWarnings();
  TiffDiagnostics diagnostics;
  // "m": no memory mapping; the data is in memory already or read piece by piece. "c": the strips as
  // stored, before libtiff cuts a single large strip into pieces and drops what lies past the image.
  TIFF *stored = openTiff(stream, "rmc", diagnostics);
  if (!stored) {
    error = "not a readable TIFF file";
    return false;
  }
  const bool matches = !diagnostics.countsReplaced && stripsMatchImage(stored);
  TIFFClose(stored);
  if (!matches) {
    error = "TIFF strips or tiles do not match the image size";
    return false;
  }
  // Cut into pieces, a single large strip is read a piece at a time.
  TIFF *tiff = openTiff(stream, "rm", diagnostics);
  if (!tiff) {
    error = "not a readable TIFF file";
    return false;
  }
  bool decoded = false;
  try {
    decoded = decodeDirectory(tiff, maxPixels, out, diagnostics, error);
  } catch (const std::bad_alloc &) {
    error = "out of memory for the TIFF image";
  }
  // A writer over this file keeps only the page read: its caller must know there are others.
  if (decoded)
    out.pages = pictureCount(tiff);
  TIFFClose(tiff);
  if (!decoded) {
    out = DecodedImage();
    out.container = ImageContainer::Tiff;
  }
  return decoded;
}

} // namespace

bool decodeTiff(const std::uint8_t *data, std::size_t size, std::size_t maxPixels, DecodedImage &out,
                std::string &error) {
  MemoryStream stream;
  stream.data = data;
  stream.size = data ? size : 0;
  return decodeTiffStream(stream, maxPixels, out, error);
}

bool decodeTiffFile(int fd, std::uint64_t size, std::size_t maxPixels, DecodedImage &out,
                    std::string &error) {
  MemoryStream stream;
  stream.fd = fd;
  stream.size = fd >= 0 ? size : 0;
  return decodeTiffStream(stream, maxPixels, out, error);
}
