#pragma once

#include <cstdint>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/kit/beautyimage.h"

// The centre of the brightest small spot of the image's luma inside rect (image pixels, clipped to the
// image). 0 and point written; -1 when the brightest value is below 241 or its spot is not small
// against the rectangle; -3 without memory; the mask or labelling error otherwise. Luma is read by
// the image's format, so packed 4:2:2 pictures give their luma bytes, not their chroma.
FaceEngineStatus Beauty_FindEyeHighlight(FaceAllocator *allocator, const BeautyImage *image, const BeautyRect *rect,
                                         BeautyPoint *point);
