#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "faceengine/engine/faceengine.h"

// What the library's face analysis found of one face, in pixels of the photo as it is shown. A part the
// analysis did not find is empty (or not found).
struct ReportedAnalysis {
  struct Eye {
    VTL_POINT centre;
    std::int32_t radius = 0;
    // Where the lids cross the vertical line through the iris centre.
    VTL_POINT upperLid;
    VTL_POINT lowerLid;
  };
  struct Catchlight {
    // The square iris box the catchlight is placed in.
    std::array<std::int32_t, 4> box{};
    bool pointFound = false;
    VTL_POINT point;
  };
  // The feature bits the analysis found applicable.
  std::uint32_t features = 0;
  // Landmarks 62..67: three points on the upper inner lip, then three on the lower.
  std::vector<VTL_POINT> innerLips;
  // The largest gap between an upper and its lower inner lip point; 0 for a closed mouth.
  std::int32_t mouthOpening = 0;
  bool mouthFound = false;
  std::array<VTL_POINT, 2> mouthCorners{};
  // One point per mouth grid column: the reddest rows of the two lips and the least red row between.
  std::vector<VTL_POINT> upperLip;
  std::vector<VTL_POINT> mouthLine;
  std::vector<VTL_POINT> lowerLip;
  bool irisesFound = false;
  std::array<Eye, 2> eyes{};
  bool catchlightsPrepared = false;
  std::array<Catchlight, 2> catchlights{};
  bool cheeksFound = false;
  std::array<std::array<std::int32_t, 4>, 2> cheeks{};
  bool faceShapeFound = false;
  // Offsets from the eye midpoint along the eye line to the sides of the face, and the points they
  // reach.
  std::int32_t sideLeft = 0;
  std::int32_t sideRight = 0;
  std::array<VTL_POINT, 2> sides{};
  // The turned head box: the corners that were top-left, top-right, bottom-right and bottom-left.
  std::array<VTL_POINT, 4> headBox{};
};

// The analysis the engine keeps of a face it analysed in a picture of the given size; false when it
// keeps none.
bool reportedAnalysis(const FaceEngine *engine, const VTL_FACE &face, std::int32_t width, std::int32_t height,
                      ReportedAnalysis &out);
