#pragma once

#include "platform/base/cropframe.h"

struct ImageBuffer;

// A rectangle in pixels of an image, origin at the top-left corner.
struct RectF {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// A pixel rectangle.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Turns and mirrors the image in place by an EXIF orientation code (1..8; a negative code is the inverse
// of its absolute value; other values are the identity), followed by the crop frame's flips and quarter
// turns when a frame is given. A given rectangle is carried along so that it covers the same content.
// False when the image's block is too small for the result: the image is then unchanged (the rectangle
// has been updated already).
bool orientationMatrices(int code, const CropFrame *crop, ImageBuffer &image, RectF *rect);

// The number of quarter turns of the frame's rotation: -90 counts as 3, 360 as 4.
int quarterTurns(const CropFrame &crop);

// The pixel rectangle of a crop frame on an image of width x height; flips and rotation play no part.
PixelRect cropRegion(const CropFrame &crop, int width, int height);
