#include "platform/io/jpegencoder.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/base/rowbands.h"
#include "platform/colour/colourtransform.h"

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
  ErrorManager *manager = reinterpret_cast<ErrorManager *>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr, int) {}

// Photos of at least this many bands are encoded band by band on all processors. Each band is a
// restart interval of its own: the decoder resets its DC predictions at every restart marker, as the
// band's own encoding started from zero, and neither the transform nor libjpeg's default downsampling
// reads across a band's edge. So the pictures are those of one pass; only the entropy coding is cut.
// The band height is fixed (a multiple of every MCU height), so the bytes do not depend on the machine.
constexpr int kBandRows = 256;
constexpr int kMinBands = 4;

// Runs the compression of rows [firstRow, endRow) with the destination already set; false with the
// library's message on error. Only the first band writes the JFIF and ICC headers. Kept free of C++
// objects with destructors, so that the long jump skips nothing.
bool compress(jpeg_compress_struct &info, ErrorManager &errors, const PixelView &image,
              const JpegEncodeSettings &settings, int firstRow, int endRow, std::uint8_t *rowBuffer,
              std::uint8_t *convertBuffer) {
  if (setjmp(errors.jump))
    return false;
  const bool headers = firstRow == 0;
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(endRow - firstRow);
  info.input_components = 3;
  info.in_color_space = image.bitsPerChannel == 8 ? JCS_EXT_BGR : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, settings.quality, TRUE);
  // EXIF thumbnails carry no JFIF header.
  info.write_JFIF_header = headers && settings.density > 0 ? TRUE : FALSE;
  if (settings.density > 0) {
    info.density_unit = 1;
    const int density = settings.density > 65535 ? 65535 : settings.density;
    info.X_density = static_cast<UINT16>(density);
    info.Y_density = static_cast<UINT16>(density);
  }
  jpeg_start_compress(&info, TRUE);
  if (headers && settings.iccProfile != nullptr && !settings.iccProfile->empty())
    jpeg_write_icc_profile(&info, settings.iccProfile->data.data(), settings.iccProfile->length());
  while (info.next_scanline < info.image_height) {
    const int y = firstRow + static_cast<int>(info.next_scanline);
    const std::uint8_t *in = image.row(y);
    if (settings.rowTaken)
      settings.rowTaken(y, in);
    if (settings.transform != nullptr) {
      settings.transform->applyPixels(in, convertBuffer, image.width);
      in = convertBuffer;
    }
    JSAMPROW row;
    if (image.bitsPerChannel == 8) {
      row = const_cast<JSAMPROW>(in);
    } else {
      const std::uint16_t *deep = reinterpret_cast<const std::uint16_t *>(in);
      for (int i = 0; i < image.width * 3; ++i)
        rowBuffer[i] = static_cast<std::uint8_t>((deep[i] * 255u + 32767u) / 65535u);
      row = rowBuffer;
    }
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

// Where the pixels go: a file, memory, or parts.
struct Sink {
  std::FILE *file = nullptr;
  std::vector<std::uint8_t> *memory = nullptr;
  EncodedJpeg *parts = nullptr;

  void put(const std::uint8_t *data, std::size_t size) {
    if (file != nullptr)
      std::fwrite(data, 1, size, file);
    else
      memory->insert(memory->end(), data, data + size);
  }
};

// Encodes rows [firstRow, endRow) as a JPEG of their own, into `out` or straight into `file`.
bool encodeRows(const PixelView &image, const JpegEncodeSettings &settings, int firstRow, int endRow,
                std::FILE *file, std::vector<std::uint8_t> &out, std::string *error) {
  std::vector<std::uint8_t> rowBuffer(image.bitsPerChannel == 16 ? static_cast<std::size_t>(image.width) * 3
                                                                 : 0);
  std::vector<std::uint8_t> convertBuffer(
      settings.transform != nullptr ? static_cast<std::size_t>(image.width) * image.bytesPerPixel() : 0);
  jpeg_compress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onError;
  errors.base.emit_message = onMessage;
  errors.message[0] = '\0';
  jpeg_create_compress(&info);
  unsigned char *memoryBlock = nullptr;
  unsigned long memorySize = 0;
  if (file != nullptr)
    jpeg_stdio_dest(&info, file);
  else
    jpeg_mem_dest(&info, &memoryBlock, &memorySize);
  const bool ok =
      compress(info, errors, image, settings, firstRow, endRow, rowBuffer.data(), convertBuffer.data());
  jpeg_destroy_compress(&info);
  if (ok && file == nullptr)
    out.assign(memoryBlock, memoryBlock + memorySize);
  std::free(memoryBlock);
  if (!ok && error)
    *error = std::string("JPEG encoder: ") + errors.message;
  return ok;
}

// The largest horizontal and vertical sampling factors libjpeg's defaults give a colour photo.
void defaultSampling(int &maxH, int &maxV) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  maxH = 1;
  maxV = 1;
  for (int c = 0; c < info.num_components; ++c) {
    maxH = std::max(maxH, info.comp_info[c].h_samp_factor);
    maxV = std::max(maxV, info.comp_info[c].v_samp_factor);
  }
  jpeg_destroy_compress(&info);
}

unsigned readBigEndian16(const std::vector<std::uint8_t> &bytes, std::size_t at) {
  return (static_cast<unsigned>(bytes[at]) << 8) | bytes[at + 1];
}

// Where a band's scan header and its entropy-coded data lie, and where its frame header is.
struct BandLayout {
  std::size_t frame = 0;     // the SOF marker
  std::size_t scan = 0;      // the SOS marker
  std::size_t dataStart = 0; // the first byte after the scan header
  std::size_t dataEnd = 0;   // the EOI marker
};

bool layoutOf(const std::vector<std::uint8_t> &jpeg, BandLayout &layout) {
  const std::size_t size = jpeg.size();
  if (size < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[size - 2] != 0xFF || jpeg[size - 1] != 0xD9)
    return false;
  bool haveFrame = false;
  for (std::size_t at = 2; at + 4 <= size;) {
    if (jpeg[at] != 0xFF)
      return false;
    const std::uint8_t marker = jpeg[at + 1];
    const std::size_t length = readBigEndian16(jpeg, at + 2);
    if (length < 2 || at + 2 + length > size - 2)
      return false;
    if (marker == 0xC0 || marker == 0xC1) {
      layout.frame = at;
      haveFrame = length >= 8;
    } else if (marker == 0xDA) {
      layout.scan = at;
      layout.dataStart = at + 2 + length;
      layout.dataEnd = size - 2;
      return haveFrame;
    }
    at += 2 + length;
  }
  return false;
}

bool encodeInBands(const PixelView &image, const JpegEncodeSettings &settings, Sink sink,
                   std::string *error) {
  int maxH = 1, maxV = 1;
  defaultSampling(maxH, maxV);
  const int bands = (image.height + kBandRows - 1) / kBandRows;
  const long long mcusPerBand =
      static_cast<long long>(kBandRows / (8 * maxV)) * ((image.width + 8 * maxH - 1) / (8 * maxH));
  if (kBandRows % (8 * maxV) != 0 || mcusPerBand > 65535) {
    std::vector<std::uint8_t> scratch;
    std::vector<std::uint8_t> &out =
        sink.memory != nullptr ? *sink.memory : (sink.parts != nullptr ? sink.parts->head : scratch);
    return encodeRows(image, settings, 0, image.height, sink.file, out, error);
  }
  std::vector<std::vector<std::uint8_t>> encoded(static_cast<std::size_t>(bands));
  std::vector<BandLayout> layouts(static_cast<std::size_t>(bands));
  std::vector<std::string> errors(static_cast<std::size_t>(bands));
  std::vector<char> done(static_cast<std::size_t>(bands), 0);
  // The bands are taken in turn by the workers and put together by their index below.
  runInPieces(bands, [&](int band) {
    const auto k = static_cast<std::size_t>(band);
    if (settings.failBand && settings.failBand(band)) {
      errors[k] = "JPEG encoder: band " + std::to_string(band) + " interrupted";
      return;
    }
    try {
      done[k] = encodeRows(image, settings, band * kBandRows, std::min(image.height, (band + 1) * kBandRows),
                           nullptr, encoded[k], &errors[k]) &&
                layoutOf(encoded[k], layouts[k]);
      if (!done[k] && errors[k].empty())
        errors[k] = "JPEG encoder: a band came out malformed";
    } catch (const std::bad_alloc &) {
      errors[k] = "JPEG encoder: out of memory";
    }
  });
  for (std::size_t k = 0; k < done.size(); ++k) {
    if (!done[k]) {
      if (error)
        *error = errors[k];
      return false;
    }
  }
  // The first band's headers with the whole photo's height, and the restart interval before its scan.
  std::vector<std::uint8_t> &first = encoded[0];
  const BandLayout &firstLayout = layouts[0];
  first[firstLayout.frame + 5] = static_cast<std::uint8_t>(image.height >> 8);
  first[firstLayout.frame + 6] = static_cast<std::uint8_t>(image.height & 0xFF);
  const auto intervalHigh = static_cast<std::uint8_t>(mcusPerBand >> 8);
  const auto intervalLow = static_cast<std::uint8_t>(mcusPerBand & 0xFF);
  const std::uint8_t restartInterval[] = {0xFF, 0xDD, 0x00, 0x04, intervalHigh, intervalLow};
  if (sink.parts != nullptr) {
    // The same bytes as below, left in the bands they were encoded in.
    EncodedJpeg &out = *sink.parts;
    out.head.assign(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(firstLayout.scan));
    out.head.insert(out.head.end(), std::begin(restartInterval), std::end(restartInterval));
    out.head.insert(out.head.end(), first.begin() + static_cast<std::ptrdiff_t>(firstLayout.scan),
                    first.begin() + static_cast<std::ptrdiff_t>(firstLayout.dataStart));
    out.markers.resize(2 * encoded.size());
    for (std::size_t k = 1; k < encoded.size(); ++k) {
      out.markers[2 * (k - 1)] = 0xFF;
      out.markers[2 * (k - 1) + 1] = static_cast<std::uint8_t>(0xD0 + ((k - 1) & 7));
    }
    out.markers[out.markers.size() - 2] = 0xFF;
    out.markers[out.markers.size() - 1] = 0xD9;
    out.blocks = std::move(encoded);
    out.tail.push_back(
        {out.blocks[0].data() + firstLayout.dataStart, firstLayout.dataEnd - firstLayout.dataStart});
    for (std::size_t k = 1; k < out.blocks.size(); ++k) {
      out.tail.push_back({out.markers.data() + 2 * (k - 1), 2});
      out.tail.push_back(
          {out.blocks[k].data() + layouts[k].dataStart, layouts[k].dataEnd - layouts[k].dataStart});
    }
    out.tail.push_back({out.markers.data() + out.markers.size() - 2, 2});
    return true;
  }
  if (sink.memory != nullptr) {
    // Room for the whole photo at once: grown piece by piece, it would be copied over and over.
    std::size_t total = firstLayout.dataEnd + 6 + 2;
    for (std::size_t k = 1; k < encoded.size(); ++k)
      total += 2 + layouts[k].dataEnd - layouts[k].dataStart;
    sink.memory->reserve(total);
  }
  sink.put(first.data(), firstLayout.scan);
  sink.put(restartInterval, sizeof restartInterval);
  sink.put(first.data() + firstLayout.scan, firstLayout.dataEnd - firstLayout.scan);
  for (std::size_t k = 1; k < encoded.size(); ++k) {
    const std::uint8_t restart[] = {0xFF, static_cast<std::uint8_t>(0xD0 + ((k - 1) & 7))};
    sink.put(restart, sizeof restart);
    sink.put(encoded[k].data() + layouts[k].dataStart, layouts[k].dataEnd - layouts[k].dataStart);
    std::vector<std::uint8_t>().swap(encoded[k]);
  }
  const std::uint8_t end[] = {0xFF, 0xD9};
  sink.put(end, sizeof end);
  return true;
}

bool encode(const PixelView &image, const JpegEncodeSettings &settings, std::FILE *file,
            std::vector<std::uint8_t> *memory, std::string *error, EncodedJpeg *parts = nullptr) {
  if (image.isEmpty() || (image.bitsPerChannel != 8 && image.bitsPerChannel != 16) || image.width > 65500 ||
      image.height > 65500) {
    if (error)
      *error = "image cannot be stored as JPEG";
    return false;
  }
  if ((image.height + kBandRows - 1) / kBandRows >= kMinBands) {
    Sink sink;
    sink.file = file;
    sink.memory = memory;
    sink.parts = parts;
    if (memory != nullptr)
      memory->clear();
    return encodeInBands(image, settings, sink, error);
  }
  std::vector<std::uint8_t> scratch;
  std::vector<std::uint8_t> &out = memory != nullptr ? *memory : (parts != nullptr ? parts->head : scratch);
  return encodeRows(image, settings, 0, image.height, file, out, error);
}

} // namespace

int jpegQualityPercent(float quality) {
  const long percent = std::lround(static_cast<double>(quality) * 100.0);
  return percent < 1 ? 1 : (percent > 100 ? 100 : static_cast<int>(percent));
}

bool writeJpegFile(const std::string &path, const PixelView &image, const JpegEncodeSettings &settings,
                   std::string *error) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    if (error)
      *error = "cannot open " + path + " for writing";
    return false;
  }
  bool ok = encode(image, settings, file, nullptr, error);
  if (std::fflush(file) != 0 || std::ferror(file)) {
    if (ok && error)
      *error = "cannot write " + path;
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    if (error)
      *error = "cannot write " + path;
    ok = false;
  }
  return ok;
}

bool encodeJpegParts(const PixelView &image, const JpegEncodeSettings &settings, EncodedJpeg &out,
                     std::string *error) {
  out = EncodedJpeg();
  try {
    return encode(image, settings, nullptr, nullptr, error, &out);
  } catch (const std::bad_alloc &) {
    if (error)
      *error = "JPEG encoder: out of memory";
  }
  return false;
}

bool encodeJpegToMemory(const PixelView &image, const JpegEncodeSettings &settings,
                        std::vector<std::uint8_t> &out, std::string *error) {
  try {
    return encode(image, settings, nullptr, &out, error);
  } catch (const std::bad_alloc &) {
    if (error)
      *error = "JPEG encoder: out of memory";
  }
  return false;
}
