#pragma once

#include <cstdint>

#include "faceengine/kit/facestatus.h"

// Folds a stage's code into the analysis result: "nothing to do" never hides an earlier success, an
// error replaces it, and a later success clears an earlier error.
inline void Beauty_CombineStageResult(FaceEngineStatus *result, FaceEngineStatus stage) {
  if (*result == FaceStatus_Ok && (stage == FaceStatus_Ok || stage == FaceStatus_NothingFound))
    return;
  *result = stage;
}
