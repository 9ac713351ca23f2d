#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "platform/io/decodedimage.h"

namespace {

struct PngJob {
  const std::uint8_t *data = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;
  std::size_t maxPixels = 0;
  DecodedImage *out = nullptr;
  std::vector<png_bytep> rows;
  const char *refusal = nullptr;
  bool transparent = false;
  char message[200] = {};
};

void onError(png_structp png, png_const_charp message) {
  auto *job = static_cast<PngJob *>(png_get_error_ptr(png));
  std::strncpy(job->message, message ? message : "", sizeof job->message - 1);
  png_longjmp(png, 1);
}

// libpng reports damage in the compressed picture stream (a wrong checksum, data after the image's
// end) as a warning on the IDAT chunk and keeps whatever it inflated; such a file is refused. Warnings
// on ancillary chunks (a text or profile chunk it drops) leave the pixels as the file holds them.
void onWarning(png_structp png, png_const_charp message) {
  if (message && std::strncmp(message, "IDAT", 4) == 0)
    png_error(png, message);
}

void readData(png_structp png, png_bytep target, png_size_t length) {
  auto *job = static_cast<PngJob *>(png_get_io_ptr(png));
  if (length > job->size - job->offset)
    png_error(png, "truncated PNG data");
  std::memcpy(target, job->data + job->offset, length);
  job->offset += length;
}

// Moves the colour samples of a row of `width` pixels with an alpha sample each together, in place;
// returns whether every alpha sample is all ones (opaque at either depth and in either byte order).
template <int Bytes> bool packColours(png_bytep data, std::size_t width) {
  constexpr std::size_t colour = 3 * Bytes;
  unsigned opaque = 0xFF;
  for (std::size_t x = 0; x < width; ++x) {
    const png_bytep from = data + x * (colour + Bytes);
    png_byte samples[colour];
    for (std::size_t i = 0; i < colour; ++i)
      samples[i] = from[i];
    for (int i = 0; i < Bytes; ++i)
      opaque &= from[colour + i];
    png_bytep to = data + x * colour;
    for (std::size_t i = 0; i < colour; ++i)
      to[i] = samples[i];
  }
  return opaque == 0xFF;
}

// Drops the alpha sample the row ends each pixel with (libpng calls it last, on the pixels of the
// row or interlace pass just decoded, so every pixel passes once) and notes any that is not opaque.
void dropAlpha(png_structp png, png_row_infop row, png_bytep data) {
  auto *job = static_cast<PngJob *>(png_get_user_transform_ptr(png));
  const std::size_t width = row->width;
  const bool opaque = row->bit_depth == 8 ? packColours<1>(data, width) : packColours<2>(data, width);
  job->transparent = job->transparent || !opaque;
  row->channels = 3;
  row->color_type = PNG_COLOR_TYPE_RGB;
  row->pixel_depth = static_cast<png_byte>(3 * row->bit_depth);
  row->rowbytes = width * 3 * (row->bit_depth / 8);
}

bool runDecode(PngJob &job, png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_read_fn(png, &job, readData);
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  // Ancillary chunks (text, profiles) may not grow without bound.
  png_set_chunk_malloc_max(png, 64u << 20);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    job.refusal = "indexed PNG images are not read";
    return false;
  }
  if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
    job.refusal = "grey-scale PNG images are not read";
    return false;
  }
  if (depth != 8 && depth != 16) {
    job.refusal = "PNG images of this depth are not read";
    return false;
  }
  DecodedImage &out = *job.out;
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileLength = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) && profile && profileLength > 0)
    out.iccProfile.data.assign(profile, profile + profileLength);

  if (!allocateWorkingImage(out.image, static_cast<int>(width), static_cast<int>(height), depth,
                            job.maxPixels)) {
    job.refusal = "PNG image too large";
    return false;
  }
  // An alpha channel, or a colour the tRNS chunk makes transparent (given as alpha here), is dropped
  // row by row once its pixels have been looked at: the caller must know whether any was not opaque.
  if ((colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS)) {
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0)
      png_set_tRNS_to_alpha(png);
    png_set_read_user_transform_fn(png, dropAlpha);
    png_set_user_transform_info(png, &job, depth, 3);
  }
  if (depth == 8)
    png_set_bgr(png);
  else
    png_set_swap(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 3 * (depth / 8)) {
    job.refusal = "unexpected PNG row layout";
    return false;
  }
  job.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    job.rows[y] = out.image.row(static_cast<int>(y));
  png_read_image(png, job.rows.data());
  png_read_end(png, nullptr);
  out.transparent = job.transparent;
  return true;
}

} // namespace

bool decodePng(const std::uint8_t *data, std::size_t size, std::size_t maxPixels, DecodedImage &out,
               std::string &error) {
  out = DecodedImage();
  out.container = ImageContainer::Png;
  PngJob job;
  job.data = data;
  job.size = data ? size : 0;
  job.maxPixels = maxPixels;
  job.out = &out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool decoded = false;
  if (png && info)
    decoded = runDecode(job, png, info);
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
  if (!decoded) {
    error = job.refusal ? job.refusal : std::string("corrupt PNG data: ") + job.message;
    out = DecodedImage();
    out.container = ImageContainer::Png;
    return false;
  }
  return true;
}
