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

// tests/engines/data/astronaut-384.jpg (one face, about 100 pixels wide near the top middle).
RgbPicture LoadAstronaut();

// A grey picture (format 1).
struct GreyPicture {
  int width;
  int height;
  std::vector<std::uint8_t> pixels;
  GreyPicture(int w, int h, std::uint8_t value);
  std::uint8_t &at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
  FaceDetectorImage input() const;
};

#include <array>

// A hand-made cascade: binary-pattern classifiers whose tables answer one response whatever the code,
// and box classifiers with a table of their own.
struct TestCascade {
  std::vector<std::array<std::int16_t, 256>> tables;
  std::vector<PatternClassifier> patterns;
  std::vector<BoxClassifier> boxes;
  CascadeStage stages[2]{};
  CascadeModel model{};
  TestCascade();
  void addConstant(std::int16_t response, std::int32_t threshold);
  void addBox(const BoxClassifier &record, const std::array<std::int16_t, 256> &table);
  // Lays the stages out (boxes first) with the given score scale and strict span.
  const CascadeModel *finish(std::int32_t scoreScale = 65536, std::int32_t strictSpan = 160);
};

// A cascade that fires on a dark square in the middle third of a bright window: one centre-surround box
// over the whole window, answering 1000 for a strong contrast and 0 otherwise, threshold 500.
struct PlantedCascade {
  TestCascade cascade;
  PlantedCascade();
};

// Model tables holding one model in the given slots of a pose table for both variants.
struct TestModels {
  CascadeModelTables tables{};
  void put(int poseTable, int orientation, int baseSize, const CascadeModel *model);
};
