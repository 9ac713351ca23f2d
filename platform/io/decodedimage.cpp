/*
 * Decides how large an image the process may hold, sizes the blocks that decoders write into, and
 * picks the decoder for a piece of data. The pixel limit comes from physical memory or a smaller
 * control group limit, is worked out on first use and then kept for the life of the process.
 * allocateWorkingImage applies that limit on top of the caller's own. decodeImage resets the
 * result before it hands over to the decoder for the detected container.
 */
#include "platform/io/decodedimage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

std::uint64_t physicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 for a value it cannot tell; 0 then means unknown to the callers.
  if (pages <= 0 || pageSize <= 0)
    return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

// A byte count alone in a file; 0 for "max", a missing file or anything else.
std::uint64_t numberInFile(const std::string &path) {
  std::ifstream in(path);
  std::string text;
  // At most 19 digits pass, and such a number fits in 64 bits, so stoull cannot throw for
  // overflow.
  if (!(in >> text) || text.size() > 19 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    return 0;
  return std::stoull(text);
}

// The smallest memory limit of the process's control groups (version 2 or the version 1 memory
// controller), 0 when there is none.
std::uint64_t controlGroupMemory() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  std::uint64_t smallest = 0;
  const auto take = [&](const std::string &path) {
    const std::uint64_t limit = numberInFile(path);
    if (limit > 0 && (smallest == 0 || limit < smallest))
      smallest = limit;
  };
  while (std::getline(groups, line)) {
    // A line has the form number:controllers:path. In "0::/a" the controllers are empty, which
    // marks version 2 and leads to /sys/fs/cgroup/a/memory.max; "5:memory:/a" leads to the version
    // 1 file.
    const std::size_t colon = line.find(':');
    const std::size_t second = colon == std::string::npos ? colon : line.find(':', colon + 1);
    if (second == std::string::npos)
      continue;
    const std::string controllers = line.substr(colon + 1, second - colon - 1);
    std::string group = line.substr(second + 1);
    // The root group adds nothing to the path, which would otherwise get a doubled slash.
    if (group == "/")
      group.clear();
    if (controllers.empty())
      take("/sys/fs/cgroup" + group + "/memory.max");
    else if (controllers == "memory")
      take("/sys/fs/cgroup/memory" + group + "/memory.limit_in_bytes");
  }
  return smallest;
}

} // namespace

std::size_t pixelLimitForMemory(std::uint64_t memoryBytes) {
  if (memoryBytes == 0)
    return kMaxImagePixels;
  // At 64 bytes a pixel, 8 GiB allows 134217728 pixels; 16 GiB would allow 268435456 and is held
  // to the fixed 200000000.
  const std::uint64_t pixels = memoryBytes / kMemoryBytesPerPixel;
  return static_cast<std::size_t>(std::min<std::uint64_t>(pixels, kMaxImagePixels));
}

std::uint64_t machineMemoryBytes() {
  // The static is initialised once, even when threads race for it, so a control group limit
  // changed later is not noticed.
  static const std::uint64_t bytes = [] {
    std::uint64_t memory = physicalMemory();
    const std::uint64_t group = controlGroupMemory();
    if (group > 0 && (memory == 0 || group < memory))
      memory = group;
    return memory;
  }();
  return bytes;
}

std::size_t imagePixelLimit() {
  static const std::size_t limit = pixelLimitForMemory(machineMemoryBytes());
  return limit;
}

bool allocateWorkingImage(ImageBuffer &image, int width, int height, int bitsPerChannel,
                          std::size_t maxPixels, bool pixelsOverwritten) {
  // The old block goes first, so a refused request leaves the image released rather than with its
  // former pixels.
  image.release();
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
      (bitsPerChannel != 8 && bitsPerChannel != 16))
    return false;
  if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) >
      std::min(maxPixels, imagePixelLimit()))
    return false;
  const int bits = bitsPerChannel * 3;
  const std::size_t s = static_cast<std::size_t>(dibStride(width, bits));
  const std::size_t t = static_cast<std::size_t>(dibStride(height, bits));
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  // The block must hold the image upright (s * h) and turned (t * w), plus one row of whichever
  // needs more. With rows padded to 4 bytes, 100 x 50 at 8 bits has s = 300 and t = 152: 15000 is
  // less than 15200, so the size is 152 * 101 = 15352.
  const std::size_t size = s * h < t * w ? t * (w + 1) : s * (h + 1);
  if (!(pixelsOverwritten ? image.allocateForOverwrite(size) : image.allocate(size)))
    return false;
  image.bitsPerChannel = bitsPerChannel;
  image.channels = 3;
  image.width = width;
  image.height = height;
  image.stride = static_cast<int>(s);
  if (pixelsOverwritten) {
    // The bytes no decoder writes are as in a zero-filled block, so the image is the same either way.
    const std::size_t pixelBytes = w * static_cast<std::size_t>(bits / 8);
    if (pixelBytes < s)
      for (int y = 0; y < height; ++y)
        std::memset(image.row(y) + pixelBytes, 0, s - pixelBytes);
    // This clears everything past the last upright row: the spare row and any extra room for the
    // turned image.
    std::memset(image.pixels + s * h, 0, size - s * h);
  }
  return true;
}

bool decodeImage(const std::uint8_t *data, std::size_t size, std::size_t maxPixels, DecodedImage &out,
                 std::string &error, const DecodedRowsWork *work) {
  out = DecodedImage();
  switch (detectImageContainer(data, size)) {
  case ImageContainer::Jpeg:
    // Only the JPEG decoder is given the row work; for the other formats its callbacks are not
    // called.
    return decodeJpeg(data, size, maxPixels, out, error, work);
  case ImageContainer::Png:
    return decodePng(data, size, maxPixels, out, error);
  case ImageContainer::Tiff:
    return decodeTiff(data, size, maxPixels, out, error);
  case ImageContainer::Bmp:
    return decodeBmp(data, size, maxPixels, out, error);
  case ImageContainer::Gif:
    error = "GIF images are indexed and not read";
    return false;
  case ImageContainer::Unknown:
    break;
  }
  error = "not an image format that can be read";
  return false;
}
