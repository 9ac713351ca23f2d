#pragma once

#include "platform/base/cropframe.h"
#include "platform/base/imagedescriptor.h"
#include "platform/params/layermask.h"

// The longer side of a mask overlay is kept to 64..1024 pixels.
int clampOverlaySize(int size);

// The aspect ratio the masks of a view are drawn at: the crop frame's width to height times the overlay's
// aspect, inverted for an odd number of quarter turns.
float overlayMaskAspect(const CropFrame &crop, float aspect);

// Renders a layer's mask as a translucent overlay of 4 bytes per pixel: (0, 0, I, I) for the first colour,
// (I, 0, 0, I) for the second, I being half the mask's coverage. The pixel block is allocated with
// new[] and owned by the caller. False when the mask cannot be drawn.
bool renderMaskOverlay(const LayerMask &mask, float maskAspect, const CropFrame &crop, int size, int flag,
                       bool secondColour, ImageDescriptor &out);
