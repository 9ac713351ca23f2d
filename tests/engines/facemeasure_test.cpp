#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "engines/common/srgb.h"
#include "engines/correction/engineprofile.h"
#include "engines/correction/imageanalysis.h"

namespace {

// Grain of every colour, some of it past white, so that every statistic of the faces has its say.
vtlengine::RgbPlane grainPlane(int width, int height) {
  vtlengine::RgbPlane plane;
  plane.width = width;
  plane.height = height;
  plane.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  std::mt19937 random(72);
  std::uniform_real_distribution<float> value(0.0f, 1.0f);
  for (float &v : plane.rgb)
    v = value(random);
  return plane;
}

VTL_FAE_FACE faceAt(int x, int y, int width, int height, int measureWidth) {
  VTL_FAE_FACE face{};
  face.face[0] = x;
  face.face[1] = y;
  face.face[2] = width;
  face.face[3] = height;
  face.measureWidth = measureWidth;
  return face;
}

bool sameBits(const vtlengine::ProfileStats &a, const vtlengine::ProfileStats &b) {
  const auto same = [](auto x, auto y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  return a.faceKeyValid == b.faceKeyValid && same(a.faceLogKey, b.faceLogKey) &&
         same(a.faceCoverage, b.faceCoverage) && same(a.faceSkin, b.faceSkin) && same(a.faceTop, b.faceTop) &&
         same(a.faceClipped, b.faceClipped) && same(a.faceWhitePatch, b.faceWhitePatch) &&
         same(a.faceU, b.faceU) && same(a.faceV, b.faceV);
}

} // namespace

// The faces' boxes are read on all processors: what they give must be the bits of one pass over the faces
// in their order, pixel by pixel, with no row lost or read twice where the work is cut.
TEST(FaceMeasure, ManyOverlappingFacesGiveTheBitsOfOneOrderedPass) {
  const vtlengine::RgbPlane plane = grainPlane(331, 217);
  auto parallel = std::make_unique<vtlengine::EngineProfile>();
  // Overlapping faces of many sizes, one across the border, one measured at half the width (its box
  // twice as large here), and one without a measuring width, which is left out.
  const VTL_FAE_FACE faces[] = {faceAt(10, 12, 150, 170, 331),  faceAt(40, 30, 97, 101, 331),
                                faceAt(300, 180, 60, 60, 331),  faceAt(5, 5, 9, 9, 331),
                                faceAt(60, 40, 70, 80, 165),    faceAt(100, 100, 50, 50, 0),
                                faceAt(200, 20, 120, 150, 331), faceAt(150, 90, 33, 41, 331)};
  parallel->faceCount = static_cast<int>(std::size(faces));
  std::copy(std::begin(faces), std::end(faces), parallel->faces.begin());
  auto serial = std::make_unique<vtlengine::EngineProfile>(*parallel);
  vtlengine::measureFaces(plane, parallel.get(), false);
  vtlengine::measureFaces(plane, serial.get(), true);
  ASSERT_TRUE(parallel->stats.faceKeyValid);
  EXPECT_TRUE(sameBits(parallel->stats, serial->stats));

  // The key and the pixel count of one pass over the central boxes, face after face, row after row.
  double sum = 0.0;
  double count = 0.0;
  for (const VTL_FAE_FACE &f : faces) {
    if (f.measureWidth <= 0)
      continue;
    const double scale = static_cast<double>(plane.width) / f.measureWidth;
    const int x0 = std::clamp(static_cast<int>((f.face[0] + 0.25 * f.face[2]) * scale), 0, plane.width - 1);
    const int x1 = std::clamp(static_cast<int>((f.face[0] + 0.75 * f.face[2]) * scale), x0 + 1, plane.width);
    const int y0 = std::clamp(static_cast<int>((f.face[1] + 0.25 * f.face[3]) * scale), 0, plane.height - 1);
    const int y1 = std::clamp(static_cast<int>((f.face[1] + 0.80 * f.face[3]) * scale), y0 + 1, plane.height);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const float *p = plane.pixel(x, y);
        const double luminance = 0.2126 * vtlengine::srgbToLinearFast(p[0]) +
                                 0.7152 * vtlengine::srgbToLinearFast(p[1]) +
                                 0.0722 * vtlengine::srgbToLinearFast(p[2]);
        sum += std::log2(luminance + 1.0e-4);
        count += 1.0;
      }
  }
  EXPECT_EQ(parallel->stats.faceLogKey, sum / count);
  EXPECT_EQ(parallel->stats.faceCoverage, static_cast<float>(count / (plane.width * plane.height)));

  for (const VTL_FAE_FACE &f : faces)
    EXPECT_EQ(vtlengine::faceSkinLikeness(plane, f, false), vtlengine::faceSkinLikeness(plane, f, true))
        << f.face[0] << "," << f.face[1];
}
