/*
 * Paints a noisy skin-coloured ellipse on a flat background, sends it through the beautify driver
 * with one face record, and compares the picture with a copy taken beforehand. The face wishes
 * become a library configuration first, and the face list becomes records allocated from the
 * engine. Processing then edits the picture in place and hands back a result holding one code per
 * face. The checks need only the pixels, so they run after the engine is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "faceengine/engine/beautyconfig.h"
#include "faceengine/engine/beautylibrary.h"
#include "faceengine/engine/beautymodules.h"
#include "faceengine/engine/faceengine.h"
#include "faceengine/engine/facelists.h"
#include "tests/faceengine/engine/enginetestkit.h"

namespace {

// The per-face driver runs the built-in smoothing on a textured skin face and stores its code; only luma
// inside the face changes.
TEST(BeautifySmoothing, TheDriverSmoothsTheAdmittedFaceWithTheBuiltInModule) {
  Beauty_InstallModuleEntries(nullptr);
  const std::uint32_t w = 640, h = 480, cw = w / 2;
  TestPicture picture(w, h);
  std::uint8_t *cb = picture.pixels.data() + std::size_t(w) * h, *cr = cb + std::size_t(cw) * (h / 2);
  std::uint32_t seed = 5;
  const std::int32_t fx = 320, fy = 240, rx = 110, ry = 150;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // The fixed seed gives the same grain on each run; the unsigned arithmetic wraps by design.
      // Grain spans -20 to 20, so skin luma stays within 130 to 170.
      seed = seed * 1103515245u + 12345u;
      const std::int32_t grain = std::int32_t((seed >> 16) % 41) - 20;
      const double dx = (double(x) - fx) / rx, dy = (double(y) - fy) / ry;
      const bool skin = dx * dx + dy * dy <= 1.0;
      picture.pixels[std::size_t(y) * w + x] = std::uint8_t(skin ? 150 + grain : 100);
      // Four luma pixels share one chroma sample and the last write wins, so the pixel with odd x
      // and odd y decides it.
      cb[std::size_t(y / 2) * cw + x / 2] = skin ? 110 : 160;
      cr[std::size_t(y / 2) * cw + x / 2] = skin ? 155 : 100;
    }
  const std::vector<std::uint8_t> before = picture.pixels;
  FaceEngine *engine = nullptr;
  ASSERT_EQ(FaceEngine_Create(&engine), FaceStatus_Ok);
  FaceBeautyConfig wishes{};
  wishes.smoothLevel = 230;
  wishes.smoothType = 3;
  wishes.smoothMode = 1;
  wishes.toningMode = wishes.toningType = wishes.catchlightType = 1;
  wishes.mascaraStyle1 = wishes.mascaraStyle2 = wishes.eyeshadowType = wishes.eyelinerType = 1;
  wishes.lipSharpenType = 1;
  BeautyConfig config;
  Beauty_ConfigFromFaceConfig(&wishes, &config);
  ASSERT_EQ(Beauty_SetConfiguration(engine->library, &config), FaceStatus_Ok);
  const VTL_FACE face = faceWithEyes(1, {280, 200}, {360, 200});
  BeautyFace *records = FaceEngine_BuildBeautyFaces(engine->allocator, &face, 1, w, h);
  BeautyResult *result = nullptr;
  Beauty_Process(engine->library, 0, nullptr, &picture.image, records, 1, &result, nullptr, nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->codes[0], FaceStatus_Ok);
  // The records came from the engine's allocator, so they are freed before the engine is
  // destroyed.
  Beauty_ResultDestroy(result);
  Beauty_Free(engine->allocator, records);
  FaceEngine_Destroy(engine);
  std::size_t changedInside = 0;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * w + x;
      const double dx = (double(x) - fx) / rx, dy = (double(y) - fy) / ry;
      // The limit 1.3 applies to the squared distance, so it allows change up to about 14% beyond
      // the ellipse's radii.
      if (dx * dx + dy * dy > 1.3)
        ASSERT_EQ(picture.pixels[i], before[i]) << x << "," << y;
      else
        changedInside += picture.pixels[i] != before[i];
    }
  // The ellipse covers about pi * 16500 = 51800 pixels, so this asks for change in roughly a third
  // of it.
  EXPECT_GT(changedInside, std::size_t(rx * ry));
  EXPECT_TRUE(std::equal(before.begin() + std::ptrdiff_t(w) * h, before.end(),
                         picture.pixels.begin() + std::ptrdiff_t(w) * h));
}

} // namespace
