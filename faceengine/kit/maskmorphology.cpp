/*
 * Widens the areas of one byte value by a pixel in all eight directions. Each horizontal run found
 * in the source is stamped, three rows high and two pixels longer, into a padded work buffer whose
 * inner part is then copied out. The target is written only after the whole source has been read,
 * which is what lets both be the same buffer.
 */
#include "faceengine/kit/maskmorphology.h"

#include <cstring>

FaceEngineStatus Beauty_DilateValue3x3(FaceAllocator *allocator, const std::uint8_t *source,
                                       std::int32_t width, std::int32_t height, std::uint8_t *target,
                                       std::uint8_t value, std::uint8_t background) {
  if (!allocator || !source || !target || width < 1 || height < 1)
    return FaceStatus_BadArgument;
  // Work pixel (i + 1, j + 1) stands for source pixel (i, j): every run widens by one on each side
  // without edge tests.
  const std::size_t pitch = std::size_t(width) + 2;
  std::uint32_t size = Beauty_AllocSize(pitch, std::uint64_t(height) + 2);
  auto *work = size ? static_cast<std::uint8_t *>(Beauty_Alloc(allocator, size)) : nullptr;
  if (!work)
    return FaceStatus_OutOfMemory;
  std::memset(work, background, size);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t *row = source + std::size_t(y) * width;
    std::int32_t x = 0;
    while (x < width) {
      if (row[x] != value) {
        ++x;
        continue;
      }
      std::int32_t end = x;
      while (end < width && row[end] == value)
        ++end;
      // A run in columns 3 to 5 of row 2 fills work columns 3 to 7 of rows 2 to 4, which are
      // target columns 2 to 6 of rows 1 to 3.
      for (int dy = 0; dy < 3; ++dy)
        std::memset(work + (std::size_t(y) + dy) * pitch + x, value, std::size_t(end - x) + 2);
      x = end;
    }
  }
  for (std::int32_t y = 0; y < height; ++y)
    std::memcpy(target + std::size_t(y) * width, work + (std::size_t(y) + 1) * pitch + 1, std::size_t(width));
  Beauty_Free(allocator, work);
  return FaceStatus_Ok;
}
