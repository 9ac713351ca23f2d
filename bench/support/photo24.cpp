#include "bench/support/photo24.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/base/cubicscaler.h"
#include "platform/base/imagebuffer.h"
#include "platform/base/pixelview.h"
#include "platform/io/imagereader.h"
#include "platform/io/jpegencoder.h"

namespace benchsupport {

namespace {

namespace fs = std::filesystem;

void generatedScene(ImageBuffer &image) {
  for (int y = 0; y < kPhotoHeight; ++y) {
    std::uint8_t *row = image.row(y);
    for (int x = 0; x < kPhotoWidth; ++x) {
      const double wave = std::sin(x * 0.004) * std::cos(y * 0.006);
      row[x * 3] = static_cast<std::uint8_t>(95 + 20 * wave);
      row[x * 3 + 1] = static_cast<std::uint8_t>(85 + 30 * wave);
      row[x * 3 + 2] = static_cast<std::uint8_t>(70 + 25 * wave);
    }
  }
}

bool scaledPhoto(const std::string &source, ImageBuffer &image) {
  if (source.empty())
    return false;
  ImageReadRequest request;
  request.wantPreview = false;
  ImageReadResult read;
  return readImageFile(source, request, read) &&
         scaleCubic(PixelView::of(read.full8), kPhotoWidth, kPhotoHeight, image);
}

} // namespace

bool write24MpPhoto(const std::string &source, unsigned seed, const std::string &path) {
  ImageBuffer image;
  if (!scaledPhoto(source, image)) {
    if (!image.allocateImage(kPhotoWidth, kPhotoHeight, 8, 3))
      return false;
    generatedScene(image);
  }
  // A sensor's grain, the same for the same seed.
  std::mt19937 random(seed);
  std::normal_distribution<float> grain(0.0f, 2.5f);
  for (int y = 0; y < kPhotoHeight; ++y) {
    std::uint8_t *row = image.row(y);
    for (int x = 0; x < kPhotoWidth * 3; ++x)
      row[x] = static_cast<std::uint8_t>(std::clamp(row[x] + grain(random) + 0.5f, 0.0f, 255.0f));
  }
  JpegEncodeSettings settings;
  settings.quality = 92;
  return writeJpegFile(path, PixelView::of(image), settings);
}

std::vector<std::string> wallpaperPhotos() {
  std::vector<std::string> photos;
  std::error_code error;
  std::vector<fs::path> folders;
  for (const auto &entry : fs::directory_iterator("/usr/share/wallpapers", error))
    if (entry.is_directory())
      folders.push_back(entry.path());
  std::sort(folders.begin(), folders.end());
  for (const fs::path &folder : folders) {
    fs::path largest;
    std::uintmax_t largestSize = 0;
    for (const auto &entry : fs::directory_iterator(folder / "contents" / "images", error)) {
      const std::string extension = entry.path().extension().string();
      const std::uintmax_t size = entry.file_size(error);
      if ((extension == ".jpg" || extension == ".png") && !error && size > largestSize) {
        largest = entry.path();
        largestSize = size;
      }
    }
    if (!largest.empty())
      photos.push_back(largest.string());
  }
  return photos;
}

} // namespace benchsupport
