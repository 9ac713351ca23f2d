#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// Nearest-neighbour sampling with 16.16 steps, shared by the resize and the region scaler. The
// source rectangle (x0, y0, w, h) is in the source planes' own coordinates and lies inside them;
// the target is allocated in the source's format. Target column k reads source column
// x0 + ((k * sx) >> 16), sx = floor(w * 65536 / W).

struct NearestSource {
  const BeautyImage *image;
  std::int32_t x0;
  std::int32_t y0;
  std::uint32_t width;
  std::uint32_t height;
};

// Whether a format has a scaling rule, for the resize and for the region scaler respectively.
bool Beauty_ResizeHasRule(BeautyPixelFormat format);
bool Beauty_RegionScaleHasRule(BeautyPixelFormat format);

// Fills target from the source rectangle by the rule of the source's format; false when there is
// none (nothing written).
bool Beauty_NearestScale(const NearestSource &source, BeautyImage *target);

// Plane 0 by the one-byte rule, then the chroma planes of the three-plane formats.
void Beauty_NearestScalePlanar(const NearestSource &source, BeautyImage *target);
// Plane 0 by the one-byte rule, then the Cb Cr pairs of 4:2:0 semi-planar images.
void Beauty_NearestScaleSemiPlanar(const NearestSource &source, BeautyImage *target);
