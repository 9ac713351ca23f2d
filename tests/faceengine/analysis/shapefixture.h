#pragma once

#include <cstdint>
#include <vector>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/engine/beautylibrary.h"
#include "tests/faceengine/analysis/syntheticface.h"

// Skin colour as the skin test sees it, and a gray that is not skin.
constexpr std::uint8_t kSkinY = 150, kSkinU = 110, kSkinV = 150;

// Paints a skin-coloured ellipse.
void drawSkinEllipse(TestPicture &picture, std::int32_t cx, std::int32_t cy, std::int32_t halfWidth,
                     std::int32_t halfHeight);

// A face whose eyes sit level at centre +- eyeGap / 2, turned by angle about the eyes' midpoint, with
// square eye boxes of side box and a face rectangle of the given size around the midpoint.
BeautyFace shapeFace(std::int32_t id, BeautyPoint eyeMidpoint, std::int32_t eyeGap, std::int32_t angle,
                     BeautyRect rect, std::int32_t box = 40);

// A library bound to the picture with a cache of zeroed entries.
struct ShapeLibrary {
  ShapeLibrary(const BeautyImage &image, std::int32_t entries, std::uint32_t failAt = 0);
  BeautyFaceAnalysis *entry(std::int32_t faceId);
  CountingAllocator allocator;
  BeautyLibrary library{};
  std::vector<BeautyFaceAnalysis> cache;
};
