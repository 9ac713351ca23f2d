/*
 * Runs the age and gender network on four face crops and a generated pattern and compares its
 * three outputs with stored reference values. Each case name selects both the input and the entry
 * in the expected file. A second run with shifted scratch memory must repeat the first one's age
 * and male values exactly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "faceengine/network/agegendernetwork.h"
#include "tests/faceengine/network/networkinputs.h"

namespace {

constexpr int Side = AgeGenderNetworkInputSide;

std::vector<float> Pattern() {
  return NetworkPattern(Side);
}

std::vector<float> Crop(const std::string &name) {
  return NetworkCrop(name);
}

// The package's own outputs, written by scripts/face-reference.sh: a name line, then age, male, female.
std::map<std::string, AgeGenderNetworkOutput> Expected() {
  std::ifstream file(std::string(VTL_TEST_DATA_DIR) + "/agegender_expected.txt");
  std::map<std::string, AgeGenderNetworkOutput> cases;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    AgeGenderNetworkOutput &values = cases[line];
    file >> values.age >> values.male >> values.female;
    // Takes the rest of the number line, which >> leaves unread, so the next getline starts on a
    // fresh line.
    std::getline(file, line);
  }
  return cases;
}

AgeGenderNetworkOutput RunNetwork(const std::vector<float> &input, std::size_t scratchOffset) {
  std::vector<unsigned char> scratch(AgeGenderNetwork_ScratchBytes() + 64);
  AgeGenderNetworkOutput out{-1.0f, -1.0f, -1.0f};
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(scratch.data());
  // Rounds up to a 32-byte boundary, then adds the offset: an address 20 past a boundary moves on
  // by 12, an aligned one by 0. At most 31 + 4 bytes are skipped, within the 64 spare ones.
  unsigned char *start = scratch.data() + (32 - address % 32) % 32 + scratchOffset;
  EXPECT_TRUE(AgeGenderNetwork_Run(input.data(), &out, start));
  return out;
}

class AgeGenderNetwork : public testing::TestWithParam<const char *> {};

TEST_P(AgeGenderNetwork, MatchesTheReferenceImplementation) {
  const std::string name = GetParam();
  const std::map<std::string, AgeGenderNetworkOutput> expected = Expected();
  // A missing file gives an empty map, so this stops the test before at() would throw.
  ASSERT_EQ(expected.count(name), 1u) << "agegender_expected.txt has no case " << name;
  const std::vector<float> input = name == "pattern" ? Pattern() : Crop(name);
  // The network gets a bare pointer without a length, so a short input must stop here.
  ASSERT_EQ(input.size(), static_cast<std::size_t>(Side * Side * 3));
  const AgeGenderNetworkOutput &reference = expected.at(name);
  const AgeGenderNetworkOutput out = RunNetwork(input, 0);
  EXPECT_NEAR(out.age, reference.age, 1e-3);
  EXPECT_NEAR(out.male, reference.male, 1e-3);
  EXPECT_NEAR(out.female, reference.female, 1e-3);
  // Where the scratch memory starts changes nothing.
  const AgeGenderNetworkOutput shifted = RunNetwork(input, 4);
  EXPECT_EQ(shifted.age, out.age);
  EXPECT_EQ(shifted.male, out.male);
}

INSTANTIATE_TEST_SUITE_P(Crops, AgeGenderNetwork,
                         testing::Values("face1", "face2", "face3", "face4", "pattern"));

} // namespace
