#include "bench/quality/qualitypicture.h"

#include <cstring>

#include <png.h>

#include "engines/common/srgb.h"

namespace quality {

bool readPng(const std::string &path, Picture *out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

bool writePng(const std::string &path, const Picture &picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

LabPicture toLab(const Picture &picture) {
  LabPicture out;
  out.width = picture.width;
  out.height = picture.height;
  const std::size_t n = static_cast<std::size_t>(picture.width) * picture.height;
  out.lab.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t *p = &picture.rgb[3 * i];
    out.lab[i] = vtlengine::srgbToLab(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0);
  }
  return out;
}

double meanDeltaE(const LabPicture &a, const Picture &b) {
  const std::size_t n = static_cast<std::size_t>(a.width) * a.height;
  if (a.width != b.width || a.height != b.height || b.rgb.size() != 3 * n) {
    return -1.0;
  }
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t *q = &b.rgb[3 * i];
    sum += vtlengine::ciede2000(a.lab[i], vtlengine::srgbToLab(q[0] / 255.0, q[1] / 255.0, q[2] / 255.0));
  }
  return sum / static_cast<double>(n);
}

} // namespace quality
