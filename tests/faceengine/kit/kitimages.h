#pragma once

#include <cstdint>
#include <functional>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/facetestallocator.h"

// A distinct byte for every plane position; never the test allocator's filling.
std::uint8_t kitPattern(int plane, std::uint32_t column, std::uint32_t row);

// An image of the format from the built-in allocator, every layout byte set to kitPattern.
BeautyImage makePatternImage(std::uint32_t width, std::uint32_t height, BeautyPixelFormat format);
void freeImage(BeautyImage *image);

// The byte at (column in bytes, row) of a plane.
std::uint8_t byteAt(const BeautyImage &image, int plane, std::uint32_t byteColumn, std::uint32_t row);

// A test allocator reset for one run.
struct CountingAllocator {
  FaceTestAllocator test;
  explicit CountingAllocator(std::uint32_t failAt = 0) { FaceTestAllocator_Init(&test, failAt); }
  FaceAllocator *get() { return FaceTestAllocator_Base(&test); }
  std::int32_t live() const { return test.liveBlocks.load(); }
};

// Runs the operation with the n-th allocation failing, for n = 1, 2, ... until it no longer reaches
// the failing allocation. At every failure point the operation must answer `failure`, and after
// `release` (what the caller does with a result) no block may be left.
void expectEveryAllocationFailure(const std::function<FaceEngineStatus(FaceAllocator *)> &operation,
                                  const std::function<void(FaceAllocator *)> &release,
                                  FaceEngineStatus failure = FaceStatus_OutOfMemory);
