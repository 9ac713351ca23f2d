#include <cstdint>

#include <gtest/gtest.h>

#include "faceengine/engine/faceengine.h"
#include "tests/faceengine/detector/smallfacepicture.h"
#include "tests/faceengine/engine/enginetestkit.h"

namespace {

BeautyImage planar420(SmallFacePlanes &p) {
  BeautyImage image{};
  image.format = BeautyFormat_Planar420;
  image.width = std::uint32_t(p.width);
  image.height = std::uint32_t(p.height);
  image.planes[0] = {p.width, p.y.data()};
  image.planes[1] = {p.width / 2, p.cb.data()};
  image.planes[2] = {p.width / 2, p.cr.data()};
  return image;
}

// A 40-pixel face on a 1200-pixel photo is 11 pixels on the 320-pixel working copy, below every window
// of its scan: only the small-face pass finds it, and the detection then succeeds with it.
TEST(SmallFaces, TheDetectionFindsAFaceTheWorkingCopyCannotShow) {
  CountingAllocator allocator;
  FaceEngine *engine = nullptr;
  ASSERT_EQ(FaceEngine_CreateWithAllocator(allocator.get(), &engine), FaceStatus_Ok);
  SmallFacePlanes withFace(1200, 900, 5);
  const std::vector<std::uint8_t> crop = SmallFacePlanes::crop(VTL_FACE_CROP_DIR, 1);
  ASSERT_EQ(crop.size(), 112u * 112u * 3u);
  withFace.paste(crop, 640, 380, 40);
  BeautyImage image = planar420(withFace);
  VTL_FACE *faces = nullptr;
  std::int32_t count = 0;
  ASSERT_EQ(FaceEngine_DetectFaces(engine, &image, &faces, &count), FaceStatus_Ok);
  ASSERT_EQ(count, 1);
  const int cx = faces[0].x + faces[0].width / 2, cy = faces[0].y + faces[0].height / 2;
  EXPECT_GE(cx, 640);
  EXPECT_LT(cx, 680);
  EXPECT_GE(cy, 380);
  EXPECT_LT(cy, 420);
  EXPECT_EQ(faces[0].id, 1);
  FaceEngine_ReleaseFaces(engine, faces, count);

  // The photo without the face finds none and leaves the outputs.
  SmallFacePlanes bare(1200, 900, 5);
  image = planar420(bare);
  faces = reinterpret_cast<VTL_FACE *>(0x10);
  count = 3;
  EXPECT_EQ(FaceEngine_DetectFaces(engine, &image, &faces, &count), FaceStatus_NoFace);
  EXPECT_EQ(count, 3);
  FaceEngine_Destroy(engine);
  EXPECT_EQ(allocator.live(), 0);
}

} // namespace
