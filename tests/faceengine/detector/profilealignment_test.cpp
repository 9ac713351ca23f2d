#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/profilealignment.h"

namespace {

// Three profiles of the same values (luma, Cb, Cr), taken from a rectangle at (100, 200) of 40 x 30.
struct Profiles {
  std::vector<std::int32_t> values;
  ProfileDescriptor descriptor{};
  Profiles(const std::vector<std::int32_t> &one, std::int32_t direction, std::int32_t step = 4) {
    for (int c = 0; c < 3; ++c)
      values.insert(values.end(), one.begin(), one.end());
    descriptor =
        ProfileDescriptor{values.data(), std::uint32_t(one.size()), 1, direction, step, 100, 200, 40, 30};
  }
};

std::vector<std::int32_t> ramp(int count, int from, int by) {
  std::vector<std::int32_t> v;
  for (int i = 0; i < count; ++i)
    v.push_back(from + by * i);
  return v;
}

struct Case {
  const char *name;
  std::vector<std::int32_t> reference, search;
  std::int32_t referenceDirection, searchDirection;
  std::uint32_t difference;
  DetectorRegion rectangle;
};

TEST(ProfileAlignment, FindsTheBestQuarterShift) {
  const DetectorRegion untouched{-1, -1, -1, -1};
  const Case cases[] = {
      // Only shift 0: the strip's corner, no quarter positions.
      {"equal lengths", {1, 2, 3}, {2, 2, 2}, 1, 1, 3 * 2, {100, 200, 30, 30}},
      // A quarter position may only replace an exact match with a smaller sum.
      {"exact at shift 2", {7, 1, 7}, {0, 0, 7, 1, 7, 0}, 1, 1, 0, {100 + 8, 200, 30, 30}},
      {"tie takes the lower shift", {5, 9}, {0, 5, 9, 0, 5, 9}, 1, 1, 0, {100 + 4, 200, 30, 30}},
      // On a ramp of 4 per sample, 9 + 4k sits at quarter position 9: shift 2 1/4, offset 9 at step 4.
      {"quarter position 9", ramp(4, 9, 4), ramp(10, 0, 4), 1, 1, 0, {100 + 9, 200, 30, 30}},
      {"vertical strip", ramp(4, 9, 4), ramp(10, 0, 4), 0, 0, 0, {100, 200 + 9, 40, 40}},
      {"longer reference", {1, 2, 3, 4}, {1, 2, 3}, 1, 1, ProfileAlignmentFailed, untouched},
      {"other direction", {1, 2}, {1, 2, 3}, 1, 0, ProfileAlignmentFailed, untouched},
  };
  for (const Case &c : cases) {
    Profiles reference(c.reference, c.referenceDirection);
    Profiles search(c.search, c.searchDirection);
    DetectorRegion out = untouched;
    EXPECT_EQ(FaceDetector_AlignProfiles(&reference.descriptor, &search.descriptor, &out), c.difference)
        << c.name;
    EXPECT_EQ(out.x, c.rectangle.x) << c.name;
    EXPECT_EQ(out.y, c.rectangle.y) << c.name;
    EXPECT_EQ(out.width, c.rectangle.width) << c.name;
    EXPECT_EQ(out.height, c.rectangle.height) << c.name;
  }
}

// A best shift at the last whole position refines only below it, and never reads past the profiles.
TEST(ProfileAlignment, TheLastShiftRefinesOnlyBelowIt) {
  // Shift 3 is the last and misses 9, 13 by 1 each; a quarter above it would read the value after
  // the profile (16 in every channel: the next one starts with it, the last is followed by it) and
  // fit exactly.
  Profiles reference({9, 13}, 1);
  std::vector<std::int32_t> search;
  for (int c = 0; c < 3; ++c)
    search.insert(search.end(), {16, 0, 0, 8, 12});
  search.push_back(16);
  const ProfileDescriptor s{search.data(), 5, 1, 1, 4, 0, 0, 10, 10};
  DetectorRegion out{};
  EXPECT_EQ(FaceDetector_AlignProfiles(&reference.descriptor, &s, &out), 6u);
  EXPECT_EQ(out.x, 3 * 4);
}

} // namespace
