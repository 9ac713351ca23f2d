#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "faceengine/network/landmarknetwork.h"
#include "tests/faceengine/network/networkinputs.h"

namespace {

constexpr int Side = LandmarkNetworkInputSide;
constexpr int Outputs = 2 * LandmarkNetworkPointCount;

std::vector<float> Pattern() {
  return NetworkPattern(Side);
}

std::vector<float> Crop(const std::string &name) {
  return NetworkCrop(name);
}

// The package's own outputs, written by scripts/face-reference.sh: a name line, then 136 numbers.
std::map<std::string, std::vector<float>> Expected() {
  std::ifstream file(std::string(VTL_TEST_DATA_DIR) + "/landmarks_expected.txt");
  std::map<std::string, std::vector<float>> cases;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<float> &values = cases[line];
    for (int i = 0; i < Outputs; ++i) {
      float value = 0;
      file >> value;
      values.push_back(value);
    }
    std::getline(file, line);
  }
  return cases;
}

std::vector<float> RunNetwork(const std::vector<float> &input, std::size_t scratchOffset) {
  std::vector<unsigned char> scratch(LandmarkNetwork_ScratchBytes() + 64);
  std::vector<float> out(Outputs, -1.0f);
  // Starts the scratch memory at an offset from a 32-byte boundary.
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(scratch.data());
  unsigned char *start = scratch.data() + (32 - address % 32) % 32 + scratchOffset;
  EXPECT_TRUE(LandmarkNetwork_Run(input.data(), out.data(), start));
  return out;
}

class LandmarkNetwork : public testing::TestWithParam<const char *> {};

TEST_P(LandmarkNetwork, MatchesTheReferenceImplementation) {
  const std::string name = GetParam();
  const std::map<std::string, std::vector<float>> expected = Expected();
  ASSERT_EQ(expected.count(name), 1u) << "landmarks_expected.txt has no case " << name;
  const std::vector<float> input = name == "pattern" ? Pattern() : Crop(name);
  ASSERT_EQ(input.size(), static_cast<std::size_t>(Side * Side * 3));
  const std::vector<float> &reference = expected.at(name);
  const std::vector<float> out = RunNetwork(input, 0);
  for (int i = 0; i < Outputs; ++i)
    EXPECT_NEAR(out[i], reference[i], 1e-3) << (i % 2 ? "y" : "x") << " of point " << i / 2;
  // Where the scratch memory starts changes nothing.
  EXPECT_EQ(RunNetwork(input, 4), out);
  EXPECT_EQ(RunNetwork(input, 1), out);
}

INSTANTIATE_TEST_SUITE_P(Crops, LandmarkNetwork,
                         testing::Values("face1", "face2", "face3", "face4", "pattern"));

// A face's points lie on the crop, and the network tells faces apart: the four crops' points differ.
TEST(LandmarkNetworkFaces, PointsLieOnTheCropAndFollowTheFace) {
  std::vector<std::vector<float>> all;
  for (const char *name : {"face1", "face2", "face3", "face4"}) {
    all.push_back(RunNetwork(Crop(name), 0));
    for (const float value : all.back()) {
      EXPECT_GT(value, -0.1f) << name;
      EXPECT_LT(value, 1.1f) << name;
    }
  }
  for (std::size_t a = 0; a < all.size(); ++a)
    for (std::size_t b = a + 1; b < all.size(); ++b) {
      double distance = 0;
      for (int i = 0; i < Outputs; ++i)
        distance += std::abs(all[a][i] - all[b][i]);
      EXPECT_GT(distance / Outputs, 0.005) << "faces " << a << " and " << b;
    }
}

// Threads that start together (the first of them builds the model) each get the single-thread
// result: the model is shared and read-only, and a run keeps its state in its own scratch memory.
TEST(LandmarkNetworkFaces, ConcurrentRunsMatchASingleRun) {
  const std::vector<float> input = Crop("face2");
  std::vector<std::vector<float>> results(4);
  std::vector<std::thread> threads;
  for (std::vector<float> &result : results)
    threads.emplace_back([&input, &result] { result = RunNetwork(input, 0); });
  for (std::thread &thread : threads)
    thread.join();
  const std::vector<float> single = RunNetwork(input, 0);
  for (const std::vector<float> &result : results)
    EXPECT_EQ(result, single);
}

} // namespace
