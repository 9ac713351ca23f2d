/*
 * Runs the network face search on pictures whose right answer is known and checks the boxes it
 * returns. A stored RGB crop is pasted on a grey picture, turned or darkened, converted to the
 * planar luma and paired chroma layout, and passed in with room for eight boxes. The parameterised
 * cases expect a box near the paste at the matching roll, while flat pictures and a stored cat
 * photo must give a count of zero.
 */
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/facedetector.h"
#include "faceengine/engine/facenetworksearch.h"
#include "faceengine/kit/faceallocator.h"

namespace {

constexpr int Width = 320, Height = 240, Crop = 112, Pasted = 120;

// A face crop of the network tests' data: 112 x 112 interleaved R, G, B.
std::vector<std::uint8_t> FaceCrop() {
  // A file that cannot be opened gives an empty vector, so the caller has to check the size before
  // Working indexes the crop.
  std::ifstream file(std::string(VTL_FACE_CROP_DIR) + "/face1.rgb", std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

enum class Pose { Upright, TurnedClockwise, TurnedAnticlockwise };

// The detector's working image (luma, then a Cb, Cr pair per 2 x 2 block) of a grey picture with the
// face pasted at (left, top), upright or turned a quarter (clockwise: the head to the right), every
// value scaled by light as a darker exposure would.
std::vector<std::uint8_t> Working(const std::vector<std::uint8_t> &crop, int left, int top, Pose pose,
                                  double light, bool withFace = true) {
  std::vector<std::uint8_t> rgb(std::size_t(Width) * Height * 3, 120);
  for (int v = 0; v < Pasted && withFace; ++v)
    for (int u = 0; u < Pasted; ++u) {
      // Nearest-neighbour enlargement from 112 to 120 pixels: u = 119 gives 119 * 112 / 120 = 111,
      // so the index stays inside the crop.
      const int cu = u * Crop / Pasted, cv = v * Crop / Pasted;
      int x = cu, y = cv;
      if (pose == Pose::TurnedClockwise) {
        // The crop's top row lands in the right column: u = 119, v = 0 reads x = 0, y = 0.
        x = cv;
        y = Crop - 1 - cu;
      } else if (pose == Pose::TurnedAnticlockwise) {
        // The mirror case: the left column, u = 0, reads the crop's row 0, so the head points
        // left.
        x = Crop - 1 - cv;
        y = cu;
      }
      std::copy_n(&crop[(std::size_t(y) * Crop + x) * 3], 3,
                  &rgb[(std::size_t(top + v) * Width + left + u) * 3]);
    }
  // 320 x 240 luma bytes and half as many chroma bytes, 115200 in all.
  std::vector<std::uint8_t> working(std::size_t(Width) * Height * 3 / 2);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const std::uint8_t *p = &rgb[(std::size_t(y) * Width + x) * 3];
      const double r = p[0] * light, g = p[1] * light, b = p[2] * light;
      working[std::size_t(y) * Width + x] = std::uint8_t(0.299 * r + 0.587 * g + 0.114 * b + 0.5);
      // Chroma is taken from the top left pixel of its block, not averaged. As x is even here, it
      // is also the byte offset of the pair in a chroma row.
      if (x % 2 == 0 && y % 2 == 0) {
        std::uint8_t *pair = &working[std::size_t(Width) * Height + std::size_t(y / 2) * Width + x];
        // Pure blue at full light gives 128 + 127.5 + 0.5 = 256, which would not fit a byte
        // without the clamp.
        pair[0] = std::uint8_t(std::clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b + 0.5, 0.0, 255.0));
        pair[1] = std::uint8_t(std::clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b + 0.5, 0.0, 255.0));
      }
    }
  return working;
}

struct SearchCase {
  const char *name;
  Pose pose;
  double light;
  // In degrees, positive for a clockwise turn.
  std::int32_t roll;
};

class NetworkSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(NetworkSearch, FindsTheFaceWhereItIsAtItsRoll) {
  const SearchCase &c = GetParam();
  const std::vector<std::uint8_t> crop = FaceCrop();
  // Also stops here when the crop file was not read, before Working copies from it.
  ASSERT_EQ(crop.size(), std::size_t(Crop) * Crop * 3);
  const int left = 150, top = 70;
  const std::vector<std::uint8_t> working = Working(crop, left, top, c.pose, c.light);
  std::int32_t boxes[8 * FaceDetectorSearchBoxValues];
  const std::int32_t n =
      FaceEngine_NetworkFaceSearch(FaceAllocator_Builtin(), working.data(), Width, Height, boxes, 8);
  // The array is not initialised, so its first box may be read only once the search reports one.
  ASSERT_GE(n, 1);
  const std::int32_t *b = boxes;
  // The centre must lie within 40 pixels of (210, 130), the middle of the paste; the sides below
  // must lie between 60 and 240.
  EXPECT_NEAR(b[0] + b[2] / 2, left + Pasted / 2, Pasted / 3);
  EXPECT_NEAR(b[1] + b[3] / 2, top + Pasted / 2, Pasted / 3);
  EXPECT_GT(std::min(b[2], b[3]), Pasted / 2);
  EXPECT_LT(std::max(b[2], b[3]), Pasted * 2);
  EXPECT_GE(b[4], 500);
  EXPECT_EQ(b[5], c.roll);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, NetworkSearch,
                         testing::Values(SearchCase{"upright", Pose::Upright, 1.0, 0},
                                         SearchCase{"darkened", Pose::Upright, 0.12, 0},
                                         SearchCase{"turned", Pose::TurnedClockwise, 1.0, 90},
                                         SearchCase{"turnedDark", Pose::TurnedClockwise, 0.12, 90},
                                         SearchCase{"turnedAnticlockwise", Pose::TurnedAnticlockwise, 1.0,
                                                    -90}),
                         [](const testing::TestParamInfo<SearchCase> &row) { return row.param.name; });

// The empty crop is allowed because withFace is false, which keeps the paste loop from indexing
// it.
TEST(NetworkSearch, FindsNothingOnAFlatPictureBrightOrDark) {
  for (double light : {1.0, 0.2}) {
    const std::vector<std::uint8_t> working = Working({}, 0, 0, Pose::Upright, light, false);
    std::int32_t boxes[8 * FaceDetectorSearchBoxValues];
    EXPECT_EQ(FaceEngine_NetworkFaceSearch(FaceAllocator_Builtin(), working.data(), Width, Height, boxes, 8),
              0)
        << light;
  }
}

// A cat's head filling the photo, which the network scores as a face once turned a quarter (its box
// reaching far above the picture), is no face.
TEST(NetworkSearch, TakesNoCatHeadForAFace) {
  constexpr int CatWidth = 320, CatHeight = 212;
  std::ifstream file(std::string(VTL_ENGINE_DATA_DIR) + "/cat320x212.yuv", std::ios::binary);
  const std::vector<std::uint8_t> working{std::istreambuf_iterator<char>(file), {}};
  ASSERT_EQ(working.size(), std::size_t(CatWidth) * CatHeight * 3 / 2);
  std::int32_t boxes[8 * FaceDetectorSearchBoxValues];
  EXPECT_EQ(
      FaceEngine_NetworkFaceSearch(FaceAllocator_Builtin(), working.data(), CatWidth, CatHeight, boxes, 8),
      0);
}

} // namespace
