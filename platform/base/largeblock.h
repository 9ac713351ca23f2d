#pragma once

#include <cstddef>
#include <cstdint>

// Buffers of several megabytes (full-size images and their copies) come straight from the kernel,
// backed by huge pages where it allows them: the first touch of a 24-megapixel buffer then costs a
// fraction of what touching 4 KiB pages one by one does. Smaller buffers stay on the heap.
constexpr std::size_t kLargeBlockThreshold = std::size_t(4) << 20;

// A block of at least `size` bytes, zero-filled unless the caller writes all of it itself; `mappedSize`
// is what unmapLargeBlock needs back. Null (and mappedSize 0) when the kernel has no memory for it.
std::uint8_t *mapLargeBlock(std::size_t size, std::size_t &mappedSize, bool zeroFilled = true);
void unmapLargeBlock(void *block, std::size_t mappedSize);

// A process that corrects photo after photo keeps up to `bytes` of the blocks offered back to it for the
// next requests (0, the default, keeps none). A new page costs the kernel a page fault and a zeroing,
// and on a virtual machine whose host takes freed memory back within seconds, a second fault on the
// host: several times what clearing a kept block costs. Only a photo's last block, freed as the photo
// ends, is offered: a block kept while the photo goes on would hold its pages beside the ones the rest
// of the photo takes. A request that no kept block fits empties the reserve first, so that kept blocks
// do not pile up beside new ones.
void keepOfferedLargeBlocks(std::size_t bytes);
// Frees a block as unmapLargeBlock does, or keeps it for the next request where a reserve is kept.
void offerLargeBlock(void *block, std::size_t mappedSize);
// Gives every kept block back to the system (a process going idle).
void releaseKeptLargeBlocks();
std::size_t keptLargeBlockBytes();
// The mapped size of a block of `size` bytes: whole huge pages.
std::size_t largeBlockMappedSize(std::size_t size);
