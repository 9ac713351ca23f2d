#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Row stride of a working image: whole bytes per pixel times width, padded to a multiple of 4.
int dibStride(int width, int bitsPerPixel);

// Frees a pixel block: large blocks are mapped from the kernel, small ones come from the heap.
struct ImageBlockDeleter {
  std::size_t mappedSize = 0; // non-zero for blocks mapped from the kernel
  void operator()(std::uint8_t *block) const;
};

// The platform's own image record. Pixels are interleaved; 8-bit images are stored blue, green,
// red; 16-bit images red, green, blue. Rows are padded to a multiple of 4 bytes. The block is
// zero-filled when allocated and owned by the record.
struct ImageBuffer {
  ImageBuffer() = default;
  ImageBuffer(ImageBuffer &&other) noexcept;
  ImageBuffer &operator=(ImageBuffer &&other) noexcept;
  ImageBuffer(const ImageBuffer &) = delete;
  ImageBuffer &operator=(const ImageBuffer &) = delete;
  ~ImageBuffer() = default;

  // Allocates a zero-filled block of the given size, replacing the old one; false when out of memory.
  bool allocate(std::size_t size);
  // The same without clearing a block taken from the reserve of freed blocks (largeblock.h), which may
  // hold a previous image: only for a caller that writes every byte before anything reads it.
  bool allocateForOverwrite(std::size_t size);
  // Sets the geometry and allocates a block of height x stride bytes; false on bad sizes or no memory.
  bool allocateImage(int imageWidth, int imageHeight, int bitsPerSample, int channelCount);
  void release();
  // Releases the block into the reserve of freed blocks where the process keeps one (largeblock.h): for
  // a photo's working image as the photo ends.
  void releaseForReuse();

  bool hasPixels() const { return pixels != nullptr && byteSize > 0; }
  int bitsPerPixel() const { return bitsPerChannel * channels; }
  int bytesPerPixel() const { return bitsPerPixel() / 8; }
  std::uint8_t *row(int y) { return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride); }
  const std::uint8_t *row(int y) const {
    return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
  }

  // A deep copy; an empty record when the copy cannot be allocated.
  ImageBuffer clone() const;

  std::uint8_t *pixels = nullptr;
  std::size_t byteSize = 0;
  int bitsPerChannel = 8;
  int channels = 3;
  int width = 0;
  int height = 0;
  int stride = 0;

private:
  bool allocateBlock(std::size_t size, bool zeroFilled);

  std::unique_ptr<std::uint8_t, ImageBlockDeleter> m_block;
};
