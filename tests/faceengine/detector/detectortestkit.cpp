#include "tests/faceengine/detector/detectortestkit.h"

#include <gtest/gtest.h>

#include "faceengine/kit/faceallocator.h"

TestDetector::TestDetector(std::uint32_t options, FaceAllocator *allocator) {
  FaceDetectorParams p{};
  p.size = 8;
  p.options = options;
  EXPECT_GE(FaceDetector_Create(allocator ? allocator : FaceAllocator_Builtin(), &p, &d, nullptr), 0);
}

TestDetector::~TestDetector() {
  if (d)
    FaceDetector_Destroy(d);
}

RgbPicture::RgbPicture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    : width(w), height(h), pixels(std::size_t(w) * h * 3) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      set(x, y, r, g, b);
}

void RgbPicture::set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::uint8_t *p = &pixels[(std::size_t(y) * width + x) * 3];
  p[0] = r;
  p[1] = g;
  p[2] = b;
}

FaceDetectorImage RgbPicture::input() const {
  FaceDetectorImage img{};
  img.size = sizeof img;
  img.width = width;
  img.height = height;
  img.stride = width * 3;
  img.format = 6;
  img.data = pixels.data();
  return img;
}

GreyPicture::GreyPicture(int w, int h, std::uint8_t value)
    : width(w), height(h), pixels(std::size_t(w) * h, value) {}

FaceDetectorImage GreyPicture::input() const {
  FaceDetectorImage img{};
  img.size = sizeof img;
  img.width = width;
  img.height = height;
  img.stride = width;
  img.format = 1;
  img.data = pixels.data();
  return img;
}
