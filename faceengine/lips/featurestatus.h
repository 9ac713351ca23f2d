#pragma once

#include <cstdint>

#include "faceengine/kit/facestatus.h"

// The status of a feature that works face by face: 97 while no face was usable, 0 once a face succeeded
// and none failed, and the first failure from then on, whatever later faces give.
struct BeautyFeatureStatus {
  void add(FaceEngineStatus face) {
    if (failed)
      return;
    if (face != FaceStatus_Ok && face != FaceStatus_NothingFound) {
      code = face;
      failed = true;
    } else if (face == FaceStatus_Ok) {
      code = FaceStatus_Ok;
    }
  }
  FaceEngineStatus code = FaceStatus_NothingFound;
  bool failed = false;
};
