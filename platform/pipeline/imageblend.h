#pragma once

#include <vector>

#include "platform/base/imagedescriptor.h"
#include "platform/pipeline/maskraster.h"

// Mixes source into target in place, row band by row band on up to nine threads. Without a mask the
// target keeps about percent of itself; with one, each mask byte (or 255 minus it when inverted) is
// the share of the source. Both pictures have the same size and layout; alpha is left alone.
void blendImages(const ImageDescriptor &source, const ImageDescriptor &target, int percent,
                 const MaskRaster *mask, bool inverted);

// The bands the blend cuts a picture of this height into: first row and last row (inclusive).
struct BlendBand {
  int firstRow;
  int lastRow;
};
std::vector<BlendBand> blendBands(int height);
