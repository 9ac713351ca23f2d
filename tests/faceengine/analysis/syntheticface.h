#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/facetestallocator.h"

// A planar 4:2:0 picture over its own buffers, filled with one colour.
struct TestPicture {
  TestPicture(std::uint32_t width, std::uint32_t height, std::uint8_t luma, std::uint8_t u = 128,
              std::uint8_t v = 128);
  TestPicture(const TestPicture &) = delete;
  TestPicture &operator=(const TestPicture &) = delete;
  void setLuma(std::int32_t x, std::int32_t y, std::uint8_t value);
  void setColour(std::int32_t x, std::int32_t y, std::uint8_t luma, std::uint8_t u, std::uint8_t v);
  std::vector<std::uint8_t> luma, u, v;
  BeautyImage image{};
};

// An eye as the analysis should see it upright: an almond of sclera around a dark iris disc with a
// pupil and a catchlight, a dark lash line along the upper lid, on skin. Positions in upright pixels.
struct DrawnEye {
  std::int32_t centreX, centreY;
  std::int32_t irisRadius;
  std::int32_t halfWidth, halfHeight;
};

// Paints the eye into the luma of every picture pixel whose upright position (from toUpright) falls on
// it; other pixels keep their value.
void drawEye(
    TestPicture &picture, const DrawnEye &eye,
    const std::function<void(std::int32_t x, std::int32_t y, std::int32_t *u, std::int32_t *v)> &toUpright);

// A test allocator reset for one run.
struct CountingAllocator {
  FaceTestAllocator test;
  explicit CountingAllocator(std::uint32_t failAt = 0) { FaceTestAllocator_Init(&test, failAt); }
  FaceAllocator *get() { return FaceTestAllocator_Base(&test); }
  std::int32_t live() const { return test.liveBlocks.load(); }
};
