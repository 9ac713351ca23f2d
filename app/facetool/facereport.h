#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/facetool/analysisreport.h"
#include "faceengine/engine/faceengine.h"

// One face of a photo as the face tool reports it, in pixels of the photo as it is shown.
struct ReportedFace {
  // x, y, width, height.
  std::array<std::int32_t, 4> box{};
  std::array<VTL_POINT, 2> eyes{};
  // The 62 landmarks in the locator's order; empty when the face has none.
  std::vector<VTL_POINT> landmarks;
  std::int32_t category = 0;
  // Asked for with the analysis: whether the engine keeps an analysis of the face, and what it found.
  bool analysed = false;
  ReportedAnalysis analysis;
};

// The faces of one photo and the size of the photo as it is shown (EXIF orientation applied).
struct FaceReport {
  int width = 0;
  int height = 0;
  std::vector<ReportedFace> faces;
  // The faces carry their analysis.
  bool withAnalysis = false;
};
