#pragma once

#include <cstddef>
#include <cstdint>

// Buffers of several megabytes (full-size images and their copies) come straight from the kernel,
// backed by huge pages where it allows them: the first touch of a 24-megapixel buffer then costs a
// fraction of what touching 4 KiB pages one by one does. Smaller buffers stay on the heap.
constexpr std::size_t kLargeBlockThreshold = std::size_t(4) << 20;

// A zero-filled block of at least `size` bytes; `mappedSize` is what unmapLargeBlock needs back.
// Null (and mappedSize 0) when the kernel has no memory for it.
std::uint8_t *mapLargeBlock(std::size_t size, std::size_t &mappedSize);
void unmapLargeBlock(void *block, std::size_t mappedSize);
// The mapped size of a block of `size` bytes: whole huge pages.
std::size_t largeBlockMappedSize(std::size_t size);
