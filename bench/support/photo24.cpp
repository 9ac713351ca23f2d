/*
 * Builds the 6000 x 4000 test JPEGs and finds the installed photographs they are made from. Each
 * writer fills an ImageBuffer, by scaling, cropping or generating, and hands it to writeWithGrain,
 * which adds the noise and encodes it. The two listing functions only look at the file system and
 * return what is there, so a machine without the wallpapers gets empty lists and no error.
 */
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

// The wave lies between -1 and 1, so the three channels stay within 75 to 115, 55 to 115 and 45 to
// 95. No clamping is needed, and the grain added later has room on both sides.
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

// The source cut about its centre to the aspect of width x height, scaled to that size.
bool croppedPhoto(const std::string &source, int width, int height, ImageBuffer &image) {
  ImageReadRequest request;
  request.wantPreview = false;
  ImageReadResult read;
  if (!readImageFile(source, request, read))
    return false;
  const PixelView whole = PixelView::of(read.full8);
  int w = whole.width, h = whole.height;
  // Compares the two aspects by cross products, in 64 bits and without rounding, and shortens the
  // side that is too long. A 2560 x 1600 source for 6000 x 4000 gives 10,240,000 > 9,600,000, so w
  // becomes 1600 * 6000 / 4000 = 2400 and the cut starts at x = 80.
  if (static_cast<long long>(w) * height > static_cast<long long>(h) * width)
    w = static_cast<int>(static_cast<long long>(h) * width / height);
  else
    h = static_cast<int>(static_cast<long long>(w) * height / width);
  // The integer division can bring a side of an extremely narrow source down to 0, which counts as
  // a failure.
  return w > 0 && h > 0 &&
         scaleCubic(whole.region((whole.width - w) / 2, (whole.height - h) / 2, w, h), width, height, image);
}

// A sensor's grain, the same for the same seed, then the JPEG at quality 92.
bool writeWithGrain(ImageBuffer &image, unsigned seed, const std::string &path, float sigma = 2.5f) {
  // One generator runs through the image in a fixed order, so the output depends on the seed, the
  // sigma and the pixels alone. Changing the order of the loops would change every file.
  std::mt19937 random(seed);
  std::normal_distribution<float> grain(0.0f, sigma);
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t *row = image.row(y);
    // Each channel of each pixel gets its own draw. The 0.5 makes the truncating cast round to
    // nearest, and the clamp must come before the cast: 254 + 3.2 + 0.5 = 257.7 is stored as 255
    // instead of leaving the byte's range.
    for (int x = 0; x < image.width * 3; ++x)
      row[x] = static_cast<std::uint8_t>(std::clamp(row[x] + grain(random) + 0.5f, 0.0f, 255.0f));
  }
  JpegEncodeSettings settings;
  settings.quality = 92;
  return writeJpegFile(path, PixelView::of(image), settings);
}

} // namespace

bool write24MpPhoto(const std::string &source, unsigned seed, const std::string &path) {
  ImageBuffer image;
  if (!scaledPhoto(source, image)) {
    // The buffer is allocated here because the generated scene writes straight into its rows, as 8
    // bits in 3 channels.
    if (!image.allocateImage(kPhotoWidth, kPhotoHeight, 8, 3))
      return false;
    generatedScene(image);
  }
  return writeWithGrain(image, seed, path);
}

bool write24MpPortraitPair(const std::string &left, const std::string &right, unsigned seed,
                           const std::string &path) {
  const int half = kPhotoWidth / 2;
  ImageBuffer sides[2], image;
  if (!croppedPhoto(left, half, kPhotoHeight, sides[0]) ||
      !croppedPhoto(right, half, kPhotoHeight, sides[1]) ||
      !image.allocateImage(kPhotoWidth, kPhotoHeight, 8, 3))
    return false;
  // Each output row is the left row followed by the right one: 3000 pixels are 9000 bytes, so the
  // right half starts at byte 9000 of 18000.
  for (int y = 0; y < kPhotoHeight; ++y)
    for (int s = 0; s < 2; ++s)
      std::copy_n(sides[s].row(y), half * 3, image.row(y) + s * half * 3);
  return writeWithGrain(image, seed, path);
}

std::vector<GrainPhoto> grainPhotos() {
  // Photographs with texture of several kinds: foliage, water, sky, bark, petals.
  const char *const plasma[] = {"Path", "Autumn", "BytheWater", "FallenLeaf", "summer_1am"};
  const char *const mate[] = {"Garden", "LadyBird", "Wood"};
  std::vector<GrainPhoto> photos;
  // With an error code the existence checks report a failure as "not there" instead of throwing.
  std::error_code error;
  for (const char *name : plasma) {
    const std::string file = std::string("/usr/share/wallpapers/") + name + "/contents/images/2560x1600.jpg";
    if (fs::exists(file, error))
      photos.push_back({name, file, 2.5f});
  }
  for (const char *name : mate) {
    const std::string file = std::string("/usr/share/backgrounds/mate/nature/") + name + ".jpg";
    if (fs::exists(file, error))
      photos.push_back({std::string("mate-") + name, file, 2.5f});
  }
  // The heavy-grain entry goes last so that the others keep their places, from which callers take
  // the seeds. It reuses the first photograph found, for example as "Path-grain8".
  if (!photos.empty())
    photos.push_back({photos.front().name + "-grain8", photos.front().source, 8.0f});
  return photos;
}

bool write24MpCrop(const GrainPhoto &photo, unsigned seed, const std::string &path) {
  ImageBuffer image;
  return croppedPhoto(photo.source, kPhotoWidth, kPhotoHeight, image) &&
         writeWithGrain(image, seed, path, photo.grain);
}

std::vector<std::string> wallpaperPhotos() {
  std::vector<std::string> photos;
  std::error_code error;
  std::vector<fs::path> folders;
  // With the error code, a missing folder yields an iterator that is already at its end, so the
  // loop does not run and the list stays empty.
  for (const auto &entry : fs::directory_iterator("/usr/share/wallpapers", error))
    if (entry.is_directory())
      folders.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the list the same from run to run.
  std::sort(folders.begin(), folders.end());
  for (const fs::path &folder : folders) {
    fs::path largest;
    std::uintmax_t largestSize = 0;
    for (const auto &entry : fs::directory_iterator(folder / "contents" / "images", error)) {
      const std::string extension = entry.path().extension().string();
      // A successful call clears the error, so the check below concerns this entry alone. It
      // matters because a failed file_size returns the largest possible value, which would
      // otherwise win. "Largest" is meant in bytes, not in pixels.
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
