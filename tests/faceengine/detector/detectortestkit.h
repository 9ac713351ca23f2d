#pragma once

#include <cstdint>
#include <vector>

#include "faceengine/detector/facedetector.h"

// A detector over the built-in allocator, destroyed with the fixture.
struct TestDetector {
  FaceDetector *d = nullptr;
  explicit TestDetector(std::uint32_t options = 0, FaceAllocator *allocator = nullptr);
  ~TestDetector();
  TestDetector(const TestDetector &) = delete;
  TestDetector &operator=(const TestDetector &) = delete;
};

// A packed R, G, B picture (format 6) and its input record.
struct RgbPicture {
  int width;
  int height;
  std::vector<std::uint8_t> pixels;
  RgbPicture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  FaceDetectorImage input() const;
};

// A grey picture (format 1).
struct GreyPicture {
  int width;
  int height;
  std::vector<std::uint8_t> pixels;
  GreyPicture(int w, int h, std::uint8_t value);
  std::uint8_t &at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
  FaceDetectorImage input() const;
};
