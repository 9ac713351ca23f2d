#include "platform/io/jpegencoder.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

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

// Runs the compression with the destination already set; false with the library's message on error.
// Kept free of C++ objects with destructors, so that the long jump skips nothing.
bool compress(jpeg_compress_struct &info, ErrorManager &errors, const PixelView &image,
              const JpegEncodeSettings &settings, std::uint8_t *rowBuffer, std::uint8_t *convertBuffer) {
  if (setjmp(errors.jump))
    return false;
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = image.bitsPerChannel == 8 ? JCS_EXT_BGR : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, settings.quality, TRUE);
  // EXIF thumbnails carry no JFIF header.
  info.write_JFIF_header = settings.density > 0 ? TRUE : FALSE;
  if (settings.density > 0) {
    info.density_unit = 1;
    const int density = settings.density > 65535 ? 65535 : settings.density;
    info.X_density = static_cast<UINT16>(density);
    info.Y_density = static_cast<UINT16>(density);
  }
  jpeg_start_compress(&info, TRUE);
  if (settings.iccProfile != nullptr && !settings.iccProfile->empty())
    jpeg_write_icc_profile(&info, settings.iccProfile->data.data(), settings.iccProfile->length());
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    const std::uint8_t *in = image.row(y);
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

bool encode(const PixelView &image, const JpegEncodeSettings &settings, std::FILE *file,
            std::vector<std::uint8_t> *memory, std::string *error) {
  if (image.isEmpty() || (image.bitsPerChannel != 8 && image.bitsPerChannel != 16) || image.width > 65500 ||
      image.height > 65500) {
    if (error)
      *error = "image cannot be stored as JPEG";
    return false;
  }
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
  const bool ok = compress(info, errors, image, settings, rowBuffer.data(), convertBuffer.data());
  jpeg_destroy_compress(&info);
  if (ok && memory != nullptr)
    memory->assign(memoryBlock, memoryBlock + memorySize);
  std::free(memoryBlock);
  if (!ok && error)
    *error = std::string("JPEG encoder: ") + errors.message;
  return ok;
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

bool encodeJpegToMemory(const PixelView &image, const JpegEncodeSettings &settings,
                        std::vector<std::uint8_t> &out) {
  return encode(image, settings, nullptr, &out, nullptr);
}
