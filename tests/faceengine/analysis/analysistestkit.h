#pragma once

#include <cstdint>
#include <vector>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/engine/beautylibrary.h"
#include "faceengine/kit/facetestallocator.h"

// A library object with a counting allocator and nothing bound; frees its cache at the end.
struct TestLibrary {
  explicit TestLibrary(std::uint32_t failAt = 0);
  ~TestLibrary();
  TestLibrary(const TestLibrary &) = delete;
  TestLibrary &operator=(const TestLibrary &) = delete;
  BeautyFaceAnalysis *entries() { return reinterpret_cast<BeautyFaceAnalysis *>(library.cache); }
  FaceAllocator *allocator() { return FaceTestAllocator_Base(&test); }
  FaceTestAllocator test;
  BeautyLibrary library;
};

// A picture over its own buffer in one of the kit's formats: planar 4:2:0, semi-planar 4:2:0 (either
// chroma order) or packed 4:2:2. Luma and chroma start uniform.
struct AnalysisPicture {
  AnalysisPicture(BeautyPixelFormat format, std::int32_t width, std::int32_t height, std::uint8_t luma = 128);
  void setLuma(std::int32_t x, std::int32_t y, std::uint8_t v);
  // Cr (V) of the chroma sample that holds (x, y).
  void setCr(std::int32_t x, std::int32_t y, std::uint8_t v);
  std::vector<std::uint8_t> pixels;
  BeautyImage image{};
};

// A generated upright face: eye boxes, a 68-point landmark set in the library's order (inner lip
// points 62-67 left zero) and its rectangle, for eyes at (ex1, ey) and (ex2, ey).
struct GeneratedFace {
  GeneratedFace(std::int32_t id, std::int32_t ex1, std::int32_t ex2, std::int32_t ey);
  std::vector<VTL_POINT> points;
  BeautyFace face{};
};
