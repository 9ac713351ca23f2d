/*
 * Builds gray pictures and face descriptions for the age and gender tests. A reference crop is
 * read from the network test data, doubled in size, turned to gray and copied into a picture, and
 * the eye points come from the expected landmarks stored under the same name. Faces can also be
 * made from two eye points alone.
 */
#include "tests/faceengine/analysis/agegendertestkit.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr int CropSide = 112;
constexpr int Scale = 2;

// A file that can't be opened gives an empty vector, which placeCrop notices by its size.
std::vector<unsigned char> readBytes(const std::string &file) {
  std::ifstream in(std::string(VTL_NETWORK_DATA_DIR) + "/" + file, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The case's numbers from the network tests' expected landmarks.
std::vector<float> expectedValues(const std::string &file, const std::string &name) {
  std::ifstream in(std::string(VTL_NETWORK_DATA_DIR) + "/" + file);
  std::string line;
  // A case takes two lines: its name, then its numbers separated by spaces.
  while (std::getline(in, line)) {
    if (line != name)
      continue;
    std::getline(in, line);
    std::vector<float> values;
    std::size_t at = 0;
    while (at < line.size()) {
      std::size_t used = 0;
      values.push_back(std::stof(line.substr(at), &used));
      at += used;
      // Skips spaces after a number too, because stof would throw on a rest that holds nothing
      // else.
      while (at < line.size() && line[at] == ' ')
        ++at;
    }
    return values;
  }
  return {};
}

} // namespace

GrayPicture::GrayPicture(std::uint32_t width, std::uint32_t height, std::uint8_t value)
    : pixels(static_cast<std::size_t>(width) * height, value) {
  image.format = BeautyFormat_Gray;
  image.width = width;
  image.height = height;
  image.planes[0].stride = static_cast<std::int32_t>(width);
  // Points into this object's own vector, so pixels must not be resized while image is in use.
  image.planes[0].data = pixels.data();
}

PlacedCrop placeCrop(GrayPicture &picture, const std::string &name, std::int32_t left, std::int32_t top) {
  const std::vector<unsigned char> rgb = readBytes(name + ".rgb");
  PlacedCrop placed{};
  // Without a complete crop the picture stays as it was and the returned face is all zeros.
  if (rgb.size() != static_cast<std::size_t>(CropSide * CropSide * 3))
    return placed;
  for (int y = 0; y < CropSide * Scale; ++y)
    for (int x = 0; x < CropSide * Scale; ++x) {
      // Dividing by Scale repeats each crop pixel in a 2 by 2 block.
      const unsigned char *p = &rgb[((y / Scale) * CropSide + x / Scale) * 3];
      // The luma the engine's gray copies hold.
      const int luma = (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8;
      // There is no bounds check: the caller must leave 224 pixels to the right of left and below
      // top.
      picture.pixels[static_cast<std::size_t>(top + y) * picture.image.width + left + x] =
          static_cast<std::uint8_t>(luma);
    }
  const std::vector<float> points = expectedValues("landmarks_expected.txt", name);
  double eye[2][2] = {};
  // Each eye is the mean of six landmarks, 36 to 41 and 42 to 47. Coordinates are fractions of the
  // crop, so 0.25 becomes 56 pixels. Fewer than 136 values leave both eyes at the crop's corner.
  for (int e = 0; e < 2 && points.size() >= 136; ++e)
    for (int k = 0; k < 6; ++k)
      for (int c = 0; c < 2; ++c)
        eye[e][c] += points[2 * (36 + 6 * e + k) + c] * CropSide * Scale / 6.0;
  placed.face = faceAt(1, left + static_cast<std::int32_t>(std::lround(eye[0][0])),
                       top + static_cast<std::int32_t>(std::lround(eye[0][1])),
                       left + static_cast<std::int32_t>(std::lround(eye[1][0])),
                       top + static_cast<std::int32_t>(std::lround(eye[1][1])));
  // Replaces the box that faceAt estimated with the true square of the crop.
  placed.face.x = left;
  placed.face.y = top;
  placed.face.width = placed.face.height = CropSide * Scale;
  return placed;
}

AgeGenderFace faceAt(std::int32_t id, std::int32_t eye1X, std::int32_t eye1Y, std::int32_t eye2X,
                     std::int32_t eye2Y) {
  // The box is three eye distances wide and starts one distance left of and above the first eye.
  // Eyes at x 80 and 120 give d = 40 and a box from 40 to 160. Eyes at the same x or in reverse
  // order use 1, which keeps the box from being empty.
  const std::int32_t d = eye2X - eye1X > 0 ? eye2X - eye1X : 1;
  return {sizeof(AgeGenderFace), eye1X - d, eye1Y - d, 3 * d, 3 * d, eye1X, eye1Y, eye2X, eye2Y, id, 0};
}
