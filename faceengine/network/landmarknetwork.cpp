#include "faceengine/network/landmarknetwork.h"

// Until the network's weights are built in, no run succeeds.
std::size_t LandmarkNetwork_ScratchBytes() {
  return 0;
}

bool LandmarkNetwork_Run(const float *, float *, void *) {
  return false;
}
