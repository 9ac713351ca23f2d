#include <algorithm>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "faceengine/engine/faceengine.h"
#include "faceengine/kit/imagecopy.h"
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

// A photo's planes handed to the search in parts, counting the chroma rows it reads and the times it asks
// for the whole picture.
struct PlanesInParts {
  SmallFacePlanes *planes;
  const BeautyImage *whole;
  int chromaRows = 0;
  int wholeAsked = 0;

  static const BeautyImage *wholePicture(void *context) {
    auto *self = static_cast<PlanesInParts *>(context);
    ++self->wholeAsked;
    return self->whole;
  }

  static void chroma(void *context, std::int32_t y, std::uint8_t *cb, std::uint8_t *cr) {
    auto *self = static_cast<PlanesInParts *>(context);
    const SmallFacePlanes &p = *self->planes;
    ++self->chromaRows;
    std::memcpy(cb, p.cb.data() + std::size_t(y) * (p.width / 2), std::size_t(p.width / 2));
    std::memcpy(cr, p.cr.data() + std::size_t(y) * (p.width / 2), std::size_t(p.width / 2));
  }
  static void luma(void *context, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                   std::uint8_t *out) {
    const SmallFacePlanes &p = *static_cast<PlanesInParts *>(context)->planes;
    for (int v = 0; v < h; ++v)
      std::memcpy(out + std::size_t(v) * w, p.y.data() + std::size_t(y + v) * p.width + x, std::size_t(w));
  }
};

// The search in parts (working copy, chroma by rows and luma by regions for the small-face pass) gives
// the detection's faces and status on the whole picture: faces the working copy shows, faces only the
// small-face pass finds, both, and none; a picture too small for the pass has no chroma read. Offered the
// whole picture, it takes it where the working copy shows faces and reads no parts then.
TEST(SmallFaces, TheSearchInPartsFindsTheFacesOfTheWholePicture) {
  struct Pasted {
    int left, top, side;
  };
  struct Case {
    const char *name;
    int width, height;
    std::vector<Pasted> faces;
    bool chromaRead, copyShowsFaces;
  };
  const Case cases[] = {
      {"a face only the small-face pass finds", 1200, 900, {{640, 380, 40}}, true, false},
      {"a face the working copy shows", 1200, 900, {{300, 200, 360}}, true, true},
      {"both", 1200, 900, {{100, 100, 300}, {820, 560, 40}}, true, true},
      {"none", 1200, 900, {}, true, false},
      {"too small for the pass", 400, 300, {{100, 60, 160}}, false, true},
  };
  CountingAllocator allocator;
  FaceEngine *engine = nullptr;
  ASSERT_EQ(FaceEngine_CreateWithAllocator(allocator.get(), &engine), FaceStatus_Ok);
  const std::vector<std::uint8_t> crop = SmallFacePlanes::crop(VTL_FACE_CROP_DIR, 1);
  ASSERT_EQ(crop.size(), 112u * 112u * 3u);
  int found = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SmallFacePlanes p(c.width, c.height, 5);
    for (const Pasted &f : c.faces)
      p.paste(crop, f.left, f.top, f.side);
    BeautyImage image = planar420(p);
    VTL_FACE *whole = nullptr;
    std::int32_t wholeCount = 0;
    const FaceEngineStatus expected = FaceEngine_DetectFaces(engine, &image, &whole, &wholeCount);

    BeautyImage working{};
    ASSERT_EQ(Beauty_ImageScaleToMaxSide(allocator.get(), &image, 320, &working), FaceStatus_Ok);
    for (const bool offered : {false, true}) {
      SCOPED_TRACE(offered ? "whole picture offered" : "parts alone");
      PlanesInParts source{&p, &image};
      const FaceSearchParts parts = {image.width,
                                     image.height,
                                     &working,
                                     &PlanesInParts::chroma,
                                     &PlanesInParts::luma,
                                     offered ? &PlanesInParts::wholePicture : nullptr,
                                     &source};
      VTL_FACE *inParts = nullptr;
      std::int32_t partsCount = 0;
      EXPECT_EQ(FaceEngine_DetectFacesInParts(engine, &parts, &inParts, &partsCount), expected);
      const bool taken = offered && c.copyShowsFaces;
      EXPECT_EQ(source.wholeAsked, taken ? 1 : 0);
      EXPECT_EQ(source.chromaRows > 0, c.chromaRead && !taken);
      if (expected == FaceStatus_Ok) {
        ASSERT_EQ(partsCount, wholeCount);
        for (std::int32_t i = 0; i < wholeCount; ++i) {
          const VTL_FACE &a = whole[i], &b = inParts[i];
          EXPECT_TRUE(a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
                      a.eye1.x == b.eye1.x && a.eye1.y == b.eye1.y && a.eye2.x == b.eye2.x &&
                      a.eye2.y == b.eye2.y && a.mouth.x == b.mouth.x && a.mouth.y == b.mouth.y &&
                      a.roll == b.roll && a.pose == b.pose && a.id == b.id)
              << "face " << i;
        }
        found += wholeCount;
        FaceEngine_ReleaseFaces(engine, inParts, partsCount);
      }
    }
    if (expected == FaceStatus_Ok)
      FaceEngine_ReleaseFaces(engine, whole, wholeCount);
    Beauty_ImageFree(allocator.get(), &working);
  }
  EXPECT_GE(found, 8);
  FaceEngine_Destroy(engine);
  EXPECT_EQ(allocator.live(), 0);
}

} // namespace
