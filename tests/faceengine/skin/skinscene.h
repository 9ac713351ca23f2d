#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "faceengine/kit/facetestallocator.h"
#include "faceengine/module/beautymodule.h"

// A generated portrait for the skin features: textured skin ellipses (faces with their records, and
// optional skin patches without one) on a blue background, in any pixel format, bound to a library.
struct SceneFace {
  std::int32_t centreX, centreY, radiusX, radiusY;
};

struct SkinScene {
  SkinScene(std::uint32_t width, std::uint32_t height, BeautyPixelFormat format,
            const std::vector<SceneFace> &faces, const std::vector<SceneFace> &patches = {});
  ~SkinScene();
  SkinScene(const SkinScene &) = delete;
  SkinScene &operator=(const SkinScene &) = delete;

  // Configures smoothing and runs it.
  FaceEngineStatus smooth(std::uint8_t level, std::int32_t type, std::int32_t mode);

  // Luma of a pixel, and its variance over an ellipse's inner half.
  std::int32_t luma(std::uint32_t x, std::uint32_t y) const;
  double lumaVariance(const SceneFace &area) const;
  // Every byte that is not a luma sample, in a fixed order.
  std::vector<std::uint8_t> chromaBytes() const;
  // Every luma sample.
  std::vector<std::uint8_t> lumaBytes() const;

  FaceTestAllocator allocator;
  BeautyImage image{};
  std::unique_ptr<BeautyLibrary> library;
  std::vector<BeautyFaceWork> work;
};
