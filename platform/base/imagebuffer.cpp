#include "platform/base/imagebuffer.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace {

// Full-size working images are tens to hundreds of megabytes. Pages mapped fresh from the kernel come
// zeroed, and backing them with huge pages makes the first touch of a 24-megapixel image about ten times
// cheaper than touching 4 KiB pages one by one.
constexpr std::size_t kMappedBlockThreshold = std::size_t(4) << 20;
constexpr std::size_t kHugePageSize = std::size_t(2) << 20;

std::uint8_t *mapZeroedBlock(std::size_t size, std::size_t &mappedSize) {
  mappedSize = (size + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
  void *block = mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) {
    mappedSize = 0;
    return nullptr;
  }
#ifdef MADV_HUGEPAGE
  madvise(block, mappedSize, MADV_HUGEPAGE);
#endif
  return static_cast<std::uint8_t *>(block);
}

} // namespace

void ImageBlockDeleter::operator()(std::uint8_t *block) const {
  if (mappedSize != 0)
    munmap(block, mappedSize);
  else
    delete[] block;
}

int dibStride(int width, int bitsPerPixel) {
  const long long bytes = static_cast<long long>(width) * (bitsPerPixel / 8);
  return static_cast<int>((bytes + 3) & ~3LL);
}

ImageBuffer::ImageBuffer(ImageBuffer &&other) noexcept {
  *this = std::move(other);
}

ImageBuffer &ImageBuffer::operator=(ImageBuffer &&other) noexcept {
  if (this != &other) {
    m_block = std::move(other.m_block);
    pixels = std::exchange(other.pixels, nullptr);
    byteSize = std::exchange(other.byteSize, 0);
    bitsPerChannel = std::exchange(other.bitsPerChannel, 8);
    channels = std::exchange(other.channels, 3);
    width = std::exchange(other.width, 0);
    height = std::exchange(other.height, 0);
    stride = std::exchange(other.stride, 0);
  }
  return *this;
}

bool ImageBuffer::allocate(std::size_t size) {
  release();
  if (size == 0)
    return false;
  if (size >= kMappedBlockThreshold) {
    std::size_t mappedSize = 0;
    std::uint8_t *block = mapZeroedBlock(size, mappedSize);
    if (!block)
      return false;
    m_block = std::unique_ptr<std::uint8_t, ImageBlockDeleter>(block, ImageBlockDeleter{mappedSize});
  } else {
    m_block = std::unique_ptr<std::uint8_t, ImageBlockDeleter>(new (std::nothrow) std::uint8_t[size](),
                                                               ImageBlockDeleter{});
    if (!m_block)
      return false;
  }
  pixels = m_block.get();
  byteSize = size;
  return true;
}

bool ImageBuffer::allocateImage(int imageWidth, int imageHeight, int bitsPerSample, int channelCount) {
  if (imageWidth <= 0 || imageHeight <= 0 || (bitsPerSample != 8 && bitsPerSample != 16) ||
      (channelCount != 3 && channelCount != 4))
    return false;
  const long long rowBytes = static_cast<long long>(imageWidth) * bitsPerSample * channelCount / 8;
  if (rowBytes > std::numeric_limits<int>::max() - 3)
    return false;
  const int newStride = dibStride(imageWidth, bitsPerSample * channelCount);
  if (!allocate(static_cast<std::size_t>(newStride) * static_cast<std::size_t>(imageHeight)))
    return false;
  bitsPerChannel = bitsPerSample;
  channels = channelCount;
  width = imageWidth;
  height = imageHeight;
  stride = newStride;
  return true;
}

void ImageBuffer::release() {
  m_block.reset();
  pixels = nullptr;
  byteSize = 0;
  width = 0;
  height = 0;
  stride = 0;
}

ImageBuffer ImageBuffer::clone() const {
  ImageBuffer copy;
  if (!hasPixels() || !copy.allocate(byteSize))
    return copy;
  std::memcpy(copy.pixels, pixels, byteSize);
  copy.bitsPerChannel = bitsPerChannel;
  copy.channels = channels;
  copy.width = width;
  copy.height = height;
  copy.stride = stride;
  return copy;
}
