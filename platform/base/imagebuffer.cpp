/*
 * Owns the memory behind a working image, taking small blocks from the heap and those of
 * kLargeBlockThreshold bytes or more from mapLargeBlock. The deleter carries the mapped size along
 * with the pointer, so a block is freed the way it was obtained even after a move. Every
 * allocation passes through allocateBlock, which drops the old block and geometry first;
 * allocateImage fills in the geometry only once that has succeeded.
 */
#include "platform/base/imagebuffer.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "platform/base/largeblock.h"

void ImageBlockDeleter::operator()(std::uint8_t *block) const {
  if (mappedSize != 0)
    unmapLargeBlock(block, mappedSize);
  else
    delete[] block;
}

// Rounds up to the next multiple of 4: 5 pixels of 24 bits take 15 bytes and give 16, while 4
// pixels take 12 and stay at 12.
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
  return allocateBlock(size, true);
}

bool ImageBuffer::allocateForOverwrite(std::size_t size) {
  return allocateBlock(size, false);
}

bool ImageBuffer::allocateBlock(std::size_t size, bool zeroFilled) {
  // Releasing first keeps the old and new blocks from existing side by side, and leaves an empty
  // record on failure, size 0 included.
  release();
  if (size == 0)
    return false;
  if (size >= kLargeBlockThreshold) {
    std::size_t mappedSize = 0;
    std::uint8_t *block = mapLargeBlock(size, mappedSize, zeroFilled);
    if (!block)
      return false;
    m_block = std::unique_ptr<std::uint8_t, ImageBlockDeleter>(block, ImageBlockDeleter{mappedSize});
  } else {
    std::uint8_t *block =
        zeroFilled ? new (std::nothrow) std::uint8_t[size]() : new (std::nothrow) std::uint8_t[size];
    m_block = std::unique_ptr<std::uint8_t, ImageBlockDeleter>(block, ImageBlockDeleter{});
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
  // Leaves room for up to 3 padding bytes, so that the padded stride still fits an int.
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

void ImageBuffer::releaseForReuse() {
  const std::size_t mapped = m_block.get_deleter().mappedSize;
  // The deleter keeps its size after a release, so the pointer handed over can be null, which
  // offerLargeBlock ignores. Heap blocks have size 0 and are freed by release() below.
  if (mapped != 0)
    offerLargeBlock(m_block.release(), mapped);
  release();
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
  // Clearing is skipped because the copy overwrites all byteSize bytes.
  if (!hasPixels() || !copy.allocateBlock(byteSize, false))
    return copy;
  std::memcpy(copy.pixels, pixels, byteSize);
  copy.bitsPerChannel = bitsPerChannel;
  copy.channels = channels;
  copy.width = width;
  copy.height = height;
  copy.stride = stride;
  return copy;
}
