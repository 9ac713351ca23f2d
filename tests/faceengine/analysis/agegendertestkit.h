#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "faceengine/analysis/agegender.h"

// An 8-bit gray picture over its own buffer.
struct GrayPicture {
  GrayPicture(std::uint32_t width, std::uint32_t height, std::uint8_t value = 128);
  std::vector<std::uint8_t> pixels;
  BeautyImage image{};
};

// One of the network tests' face crops (face1 .. face4) drawn twice its size into a gray picture at
// (left, top), and its eyes there (the centres of the package's own eye contours on the crop).
struct PlacedCrop {
  AgeGenderFace face;
};
PlacedCrop placeCrop(GrayPicture &picture, const std::string &name, std::int32_t left, std::int32_t top);

AgeGenderFace faceAt(std::int32_t id, std::int32_t eye1X, std::int32_t eye1Y, std::int32_t eye2X,
                     std::int32_t eye2Y);
