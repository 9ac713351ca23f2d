#pragma once

#include "platform/base/cropframe.h"
#include "platform/params/layermask.h"
#include "platform/pipeline/maskraster.h"

// The size of the square shape raster that layer masks are first drawn in.
constexpr int kMaskShapeSize = 1024;

struct MaskShape {
  MaskRaster raster;
  // How much the shape was drawn smaller than the mask, to be scaled up again when placed.
  float scale = 1.0f;
};

// Mask and aspect geometry limited to what can be rendered in bounded memory without dividing by
// zero: finite values, sizes of at least one shape pixel, aspect ratios within 1:16..16:1.
LayerMask sanitizedMask(const LayerMask &mask);
float sanitizedAspect(float aspect);
CropFrame sanitizedCrop(const CropFrame &crop);

// Whether the pipeline blends a layer through the inverse of its rendered mask: radial masks are 0
// inside their ellipse, so they invert unless the user inverted them.
bool maskBlendsInverted(const LayerMask &mask);

// Quarter turns of a rotation angle in degrees (360 is no turn).
int quarterTurns(float degrees);

// The mask's shape in a size x size raster (255 where the layer does not apply before inversion), with
// the mask's transparency already applied so that it also holds after the inversion.
MaskShape renderMaskShape(const LayerMask &mask, float aspect, int size);
// The shape placed, turned and scaled on a canvas of the picture's aspect; turned and mirrored again
// for a crop frame with flips or quarter turns.
MaskRaster placeMask(const LayerMask &mask, const MaskShape &shape, float aspect, const CropFrame *crop,
                     int size, int interpolation);
// The canvas drawn into the crop rectangle of a width x height mask that is 0 elsewhere.
MaskRaster fitMask(int width, int height, const CropFrame *crop, const LayerMask &mask,
                   const MaskRaster &canvas);
// A width x height mask of one byte per pixel for a layer.
MaskRaster renderLayerMask(const LayerMask &mask, float aspect, const CropFrame &crop, int width, int height);
