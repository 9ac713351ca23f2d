#include "faceengine/analysis/analysisstages.h"

// Stand-ins for the face-shape stage and the rotated cut-out until they are built: nothing is
// measured and nothing is cut out. Remove this file when their own sources arrive.

FaceEngineStatus Beauty_AnalyseFaceShape(BeautyLibrary *, const BeautyImage *, const BeautyFace *, std::int32_t,
                                         BeautyFaceAnalysis *) {
  return FaceStatus_NothingFound;
}

FaceEngineStatus Beauty_ExtractRotatedPlane(std::int32_t, FaceAllocator *, const BeautyImage *, const std::int32_t *,
                                            const std::int32_t *, std::int32_t, std::int32_t, std::uint8_t **) {
  return FaceStatus_Unsupported;
}
