#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/facetestallocator.h"
#include "faceengine/landmarks/landmarkdetect.h"
#include "faceengine/landmarks/landmarklocator.h"

// A face block with the given rectangle and eyes (0 for eyes not given).
LandmarkLocatorFace landmarkFace(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                 std::int32_t e1x = 0, std::int32_t e1y = 0, std::int32_t e2x = 0,
                                 std::int32_t e2y = 0);

// An 8-bit gray picture owned by the test.
struct GrayPicture {
  GrayPicture(std::uint32_t width, std::uint32_t height, std::uint8_t value = 128);
  // Empty when the file cannot be read.
  static GrayPicture fromJpeg(const std::string &path);
  // The picture made n times smaller, each pixel the mean of an n x n block.
  GrayPicture shrunk(std::uint32_t n) const;
  GrayPicture(GrayPicture &&) = default;
  GrayPicture(const GrayPicture &) = delete;
  GrayPicture &operator=(const GrayPicture &) = delete;
  std::vector<std::uint8_t> pixels;
  BeautyImage image{};
};

// A network that answers one frontal face, in the place the locator's crop puts a face, and counts its
// runs; installed for the life of the object.
struct StandInNetwork {
  StandInNetwork();
  ~StandInNetwork();
  StandInNetwork(const StandInNetwork &) = delete;
  StandInNetwork &operator=(const StandInNetwork &) = delete;
  static std::atomic<int> runs;
  // Mean sample of the last input, to see what the crop saw.
  static std::atomic<int> lastMean;
  // The answer moved along the crop's x axis by this much of its side (1/1000), the move multiplied by
  // decayPercent / 100 after every run: a network that asks for another crop each time.
  static std::atomic<int> shiftPermille;
  static std::atomic<int> decayPercent;
};

// The 68 points the stand-in network answers, in units of the crop side.
extern const float LandmarkStandInFace[136];

// Whether the built-in landmark network runs.
bool LandmarkNetworkBuiltIn();
