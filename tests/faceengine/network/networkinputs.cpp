/*
 * Supplies the network tests with float pictures, three channels per pixel in reading order with
 * values 0 to 255, either computed or read from a raw file.
 */
#include "tests/faceengine/network/networkinputs.h"

#include <fstream>
#include <iterator>

std::vector<float> NetworkPattern(int side) {
  std::vector<float> values(static_cast<std::size_t>(side) * side * 3);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      for (int c = 0; c < 3; ++c)
        values[(static_cast<std::size_t>(y) * side + x) * 3 + c] =
            static_cast<float>(((x * 7 + y * 3 + c * 85) ^ ((x * y) >> 3)) & 255);
  return values;
}

// A file that cannot be opened gives an empty vector, so callers must check the size.
std::vector<float> NetworkCrop(const std::string &name) {
  std::ifstream file(std::string(VTL_TEST_DATA_DIR) + "/" + name + ".rgb", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<float> values;
  for (const char byte : bytes)
    values.push_back(static_cast<float>(static_cast<unsigned char>(byte)));
  return values;
}
