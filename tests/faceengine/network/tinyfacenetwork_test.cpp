#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "faceengine/network/tinyfacenetwork.h"
#include "tests/faceengine/network/networkinputs.h"

namespace {

constexpr int Side = 320;

// A grey square with a face crop of data/ enlarged (nearest pixel) at (left, top).
std::vector<float> FacePicture(const std::string &name, int left, int top, int size) {
  std::vector<float> picture(std::size_t(Side) * Side * 3, 120.0f);
  const std::vector<float> crop = NetworkCrop(name);
  if (crop.size() != 112u * 112u * 3u)
    return {};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      for (int c = 0; c < 3; ++c)
        picture[(std::size_t(top + y) * Side + left + x) * 3 + c] =
            crop[(std::size_t(y * 112 / size) * 112 + x * 112 / size) * 3 + c];
  return picture;
}

struct NetworkRun {
  std::vector<unsigned char> scratch;
  TinyFaceBox boxes[8]{};
  std::int32_t count = 0;
  NetworkRun(const std::vector<float> &input, std::int32_t side)
      : scratch(TinyFaceNetwork_ScratchBytes(side)) {
    count = TinyFaceNetwork_Run(input.data(), side, 0.5f, scratch.data(), boxes, 8);
  }
};

TEST(TinyFaceNetwork, FindsAFaceWhereItIsAndNothingOnAFlatPicture) {
  for (const auto &[left, top] : {std::pair{40, 60}, std::pair{150, 20}}) {
    const std::vector<float> picture = FacePicture("face1", left, top, 140);
    ASSERT_FALSE(picture.empty());
    NetworkRun run(picture, Side);
    ASSERT_GE(run.count, 1) << left;
    const TinyFaceBox &b = run.boxes[0];
    EXPECT_GT(b.score, 0.5f);
    // On the pasted face.
    EXPECT_NEAR(b.x + b.width / 2, left + 70, 35);
    EXPECT_NEAR(b.y + b.height / 2, top + 70, 50);
    EXPECT_GT(b.width, 70);
    EXPECT_LT(b.width, 220);
    // Boxes of one face are suppressed into one.
    EXPECT_EQ(run.count, 1);
  }
  NetworkRun flat(std::vector<float>(std::size_t(Side) * Side * 3, 120.0f), Side);
  EXPECT_EQ(flat.count, 0);
}

// A picture wider than high runs as it is, its cells counted along each side on their own: the face
// is found where it was pasted, in either half, and nothing on the flat picture.
TEST(TinyFaceNetwork, FindsAFaceOnAPictureWiderThanHigh) {
  constexpr int Height = 192;
  const std::vector<float> square = FacePicture("face1", 0, 0, 140);
  ASSERT_FALSE(square.empty());
  for (const int left : {20, 170}) {
    std::vector<float> picture(std::size_t(Side) * Height * 3, 120.0f);
    for (int y = 0; y < 140; ++y)
      for (int x = 0; x < 140; ++x)
        for (int c = 0; c < 3; ++c)
          picture[(std::size_t(y + 30) * Side + left + x) * 3 + c] =
              square[(std::size_t(y) * Side + x) * 3 + c];
    std::vector<unsigned char> scratch(TinyFaceNetwork_ScratchBytes(Side));
    TinyFaceBox boxes[8]{};
    const std::int32_t count =
        TinyFaceNetwork_RunRect(picture.data(), Side, Height, 0.5f, scratch.data(), boxes, 8);
    ASSERT_EQ(count, 1) << left;
    EXPECT_NEAR(boxes[0].x + boxes[0].width / 2, left + 70, 35);
    EXPECT_NEAR(boxes[0].y + boxes[0].height / 2, 30 + 70, 50);
  }
  std::vector<unsigned char> scratch(TinyFaceNetwork_ScratchBytes(Side));
  TinyFaceBox boxes[8]{};
  const std::vector<float> flat(std::size_t(Side) * Height * 3, 120.0f);
  EXPECT_EQ(TinyFaceNetwork_RunRect(flat.data(), Side, Height, 0.5f, scratch.data(), boxes, 8), 0);
  EXPECT_EQ(TinyFaceNetwork_RunRect(flat.data(), Side, 100, 0.5f, scratch.data(), boxes, 8), -1);
  EXPECT_EQ(TinyFaceNetwork_RunRect(flat.data(), 0, Height, 0.5f, scratch.data(), boxes, 8), -1);
}

TEST(TinyFaceNetwork, RefusesSidesItCannotTake) {
  std::vector<float> picture(std::size_t(640) * 640 * 3, 0.0f);
  std::vector<unsigned char> scratch(TinyFaceNetwork_ScratchBytes(TinyFaceNetworkMaxSide));
  TinyFaceBox boxes[1];
  for (std::int32_t side : {0, 100, 640})
    EXPECT_EQ(TinyFaceNetwork_Run(picture.data(), side, 0.5f, scratch.data(), boxes, 1), -1) << side;
}

} // namespace

namespace {

// The scratch is as small as the layers need: a run whose scratch starts at the worst alignment and
// ends where TinyFaceNetwork_ScratchBytes says writes nothing beyond it, and finds the same boxes as a
// run with room to spare, on a square and on a wide picture.
TEST(TinyFaceNetwork, KeepsWithinItsScratchAndFindsTheSameBoxesAsWithRoomToSpare) {
  const std::vector<float> face = FacePicture("face1", 40, 20, 140);
  ASSERT_FALSE(face.empty());
  for (const std::int32_t height : {Side, 192}) {
    SCOPED_TRACE(height);
    const std::size_t bytes = TinyFaceNetwork_ScratchBytes(Side);
    constexpr unsigned char Canary = 0xA5;
    std::vector<unsigned char> room(2 * bytes, 0);
    std::vector<unsigned char> tight(bytes + 32 + 4096, Canary);
    // One byte past a 32-byte boundary: the run aligns up by 31 bytes, the most it can lose.
    const std::size_t start = (33 - reinterpret_cast<std::uintptr_t>(tight.data()) % 32) % 32;
    TinyFaceBox spare[8]{}, exact[8]{};
    const std::int32_t spareCount =
        TinyFaceNetwork_RunRect(face.data(), Side, height, 0.3f, room.data(), spare, 8);
    const std::int32_t exactCount =
        TinyFaceNetwork_RunRect(face.data(), Side, height, 0.3f, tight.data() + start, exact, 8);
    ASSERT_GE(spareCount, 1);
    ASSERT_EQ(exactCount, spareCount);
    for (std::int32_t i = 0; i < exactCount; ++i) {
      EXPECT_EQ(exact[i].x, spare[i].x);
      EXPECT_EQ(exact[i].y, spare[i].y);
      EXPECT_EQ(exact[i].width, spare[i].width);
      EXPECT_EQ(exact[i].height, spare[i].height);
      EXPECT_EQ(exact[i].score, spare[i].score);
    }
    std::size_t touched = 0;
    for (std::size_t i = start + bytes; i < tight.size(); ++i)
      touched += tight[i] != Canary;
    EXPECT_EQ(touched, 0u);
  }
}

} // namespace
