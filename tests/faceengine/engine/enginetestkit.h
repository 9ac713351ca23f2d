#pragma once

#include <cstdint>
#include <vector>

#include "faceengine/engine/faceengine.h"
#include "faceengine/kit/facetestallocator.h"

// A planar 4:2:0 picture over its own buffer, every luma sample set to luma.
struct TestPicture {
  TestPicture(std::uint32_t width, std::uint32_t height, std::uint8_t luma = 128);
  std::vector<std::uint8_t> pixels;
  BeautyImage image{};
};

// A test allocator reset for one run.
struct CountingAllocator {
  FaceTestAllocator test;
  explicit CountingAllocator(std::uint32_t failAt = 0) { FaceTestAllocator_Init(&test, failAt); }
  FaceAllocator *get() { return FaceTestAllocator_Base(&test); }
  std::int32_t live() const { return test.liveBlocks.load(); }
};

// A face made from its eyes as the application makes one: box and roll from the eyes, nothing else.
VTL_FACE faceWithEyes(std::int32_t id, VTL_POINT eye1, VTL_POINT eye2);

// While it lives, the engine's classifier cannot be created (as before it was built in), so a face
// keeps the class a test gives it.
struct ClassifierUnavailable {
  ClassifierUnavailable();
  ~ClassifierUnavailable();
  ClassifierUnavailable(const ClassifierUnavailable &) = delete;
  ClassifierUnavailable &operator=(const ClassifierUnavailable &) = delete;
};
