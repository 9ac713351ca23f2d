/*
 * Writes a picture through libpng row by row, turning each row into 8-bit red-green-blue in one
 * reused buffer. The public function owns the file, the buffer and the libpng structures, while an
 * inner one makes the encoding calls. An error in those calls jumps back into the inner function,
 * which returns false, so cleanup runs on a single path.
 */
#include "platform/io/pngencoder.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <png.h>

namespace {

// libpng requires that this handler does not return; the jump needs encode to be still running,
// since its setjmp is the landing place.
void onPngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

// Free of C++ objects with destructors, so that the long jump skips nothing.
bool encode(png_structp png, png_infop info, const PixelView &image, std::uint8_t *rowBuffer) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t *out = rowBuffer;
    if (image.bitsPerChannel == 8) {
      const std::uint8_t *in = image.row(y);
      for (int x = 0; x < image.width; ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    } else {
      // These samples are already in red-green-blue order, so they are only scaled, rounding to
      // nearest: 65535 gives 255 and 32768 gives 128. The largest sum, 16744192, fits in 32 bits.
      const std::uint16_t *in = reinterpret_cast<const std::uint16_t *>(image.row(y));
      for (int i = 0; i < image.width * 3; ++i)
        out[i] = static_cast<std::uint8_t>((in[i] * 255u + 32767u) / 65535u);
    }
    png_write_row(png, rowBuffer);
  }
  png_write_end(png, info);
  return true;
}

} // namespace

bool writePngFile(const std::string &path, const PixelView &image, std::string *error) {
  if (image.isEmpty() || (image.bitsPerChannel != 8 && image.bitsPerChannel != 16)) {
    if (error)
      *error = "image cannot be stored as PNG";
    return false;
  }
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    if (error)
      *error = "cannot open " + path + " for writing";
    return false;
  }
  std::vector<std::uint8_t> rowBuffer(static_cast<std::size_t>(image.width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr) {
    png_init_io(png, file);
    ok = encode(png, info, image, rowBuffer.data());
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  // Buffered bytes may fail to reach the file only now, for example on a full disk, so flush and
  // close also decide the result.
  if (std::fflush(file) != 0 || std::ferror(file))
    ok = false;
  if (std::fclose(file) != 0)
    ok = false;
  if (!ok && error)
    *error = "PNG encoder cannot write " + path;
  return ok;
}
