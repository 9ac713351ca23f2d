#pragma once

#include <cstdint>

#include "faceengine/kit/facestatus.h"

// How the eye features fold the statuses of their faces (and eyes) into one: the first failure stays;
// without a failure, 0 once anything was done and 97 while nothing was.
struct EyeStatus {
  FaceEngineStatus code = FaceStatus_NothingFound;
  void add(FaceEngineStatus status) {
    if (failed())
      return;
    if (status != FaceStatus_Ok && status != FaceStatus_NothingFound)
      code = status;
    else if (status == FaceStatus_Ok)
      code = FaceStatus_Ok;
  }
  bool failed() const { return code != FaceStatus_Ok && code != FaceStatus_NothingFound; }
};
