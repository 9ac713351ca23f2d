#pragma once

#include <cstddef>
#include <cstdint>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/landmarks/landmarkcrop.h"
#include "faceengine/landmarks/landmarklocator.h"

// The network every fit runs on. The built-in one unless a test installs a stand-in.
struct LandmarkNetworkBinding {
  std::size_t (*scratchBytes)();
  // input: n x n x 3 floats 0..255 (n = 112); out: 68 {x, y} in units of the input side.
  bool (*run)(const float *input, float *out, void *scratch);
};

void LandmarkLocator_InstallNetwork(const LandmarkNetworkBinding *binding);

constexpr std::int32_t LandmarkCropSide = 112;
// Faces whose crop is narrower than this are too small to follow; a face whose crop is a third of the
// network's input is still fitted as at full size.
constexpr std::int32_t LandmarkSmallestCrop = 24;
// A first fit whose own crop lies within this (1/1024 of the crop's side, a turn by its angle in
// radians) of the crop it was made on is taken as it is; one further off is made again on its own crop.
constexpr std::int64_t LandmarkSettledQ10 = 160;
// The first crop from a detector box of side s: side and downward shift in s / 1024.
constexpr std::int64_t LandmarkBoxCropSideQ10 = 860;
constexpr std::int64_t LandmarkBoxCropDropQ10 = 51;
// The first crop around the mean shape placed on given eyes, grown to the crop the network settles on
// (1/1024).
constexpr std::int64_t LandmarkEyeCropGrowQ10 = 1152;

// Fits every face set since the last detection: 0; -4 (null locator or image); -7 (a format without
// an 8-bit luma first plane); -6 (no landmark network built in); -3 (out of memory: faces not reached
// are left unfitted with zero points).
FaceEngineStatus LandmarkLocator_Detect(LandmarkLocator *locator, const BeautyImage *image);

// One network pass on the crop: the face's current points become the network's fit. 0; -6 when the
// crop is too small or mostly outside the image; -3; LandmarkFit_NoNetwork when the network cannot run.
// shape is a 62-point scratch buffer. A mirrored pass shows the network the crop turned over left to
// right and turns its answer back.
constexpr FaceEngineStatus LandmarkFit_NoNetwork = -1000;
FaceEngineStatus LandmarkLocator_FitNetwork(const BeautyImage *image, LandmarkResult *result, std::int32_t *shape,
                                            const LandmarkCrop &crop, bool mirrored = false);
