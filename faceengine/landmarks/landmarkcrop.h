#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/landmarks/landmarkpose.h"

// The square, turned face crop that the landmark network sees.
struct LandmarkCrop {
  // The crop's x axis, 1/128 degree.
  std::int32_t angle;
  // Q10 image pixels.
  std::int32_t centreX, centreY;
  std::int32_t side;
};

// The crop around 62 points (Q10) in the frame of the given angle: the points' box, widened and
// lifted to the box the network was trained on.
void LandmarkLocator_CropAroundPoints(const std::int32_t *points, std::int32_t angle, LandmarkCrop *crop);

// The direction of the eye line of 62 points (Q10), first eye to second.
std::int32_t LandmarkLocator_EyeLineAngle(const std::int32_t *points);

// The crop as a level image of side n.
void LandmarkLocator_CropTransform(const LandmarkCrop &crop, std::int32_t n, LandmarkLevelTransform *transform);

// Samples the first (8-bit) plane bilinearly into an n x n level image of three equal channels, values
// 0..255; samples outside the image are 0. Returns how many samples fell outside.
std::int32_t LandmarkLocator_SampleCrop(const BeautyImage *image, const LandmarkLevelTransform &transform,
                                        std::int32_t n, float *rgb);
