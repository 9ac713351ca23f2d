#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// Where the upper lash line of an eye lies in the photo. On a closed, hooded or downcast eye the
// upper-lid landmarks sit on the lid, above the lashes; the lash line is then the dark edge below them,
// where the lids meet. Lash and eyeliner strokes and the lid's eyeshadow follow that line.

// The four control points of the upper-lid curve of the first eye (15, 16, 17, 12) or the second eye
// (18, 19, 20, 21). A lid point stays where it is unless the photo shows it on bright lid skin with a
// clearly darker line below it, above the lower lid; it then moves down onto the top edge of that line.
// The corners never move. Without a readable luma plane the landmarks are returned as they are.
void Beauty_UpperLashControls(const BeautyImage *image, const VTL_POINT *landmarks, bool secondEye,
                              VTL_POINT controls[4]);

// The upper-lid curves of both eyes (points 100-105 and 150-155) through the lash line.
void Beauty_WriteLashLineCurves(const BeautyImage *image, VTL_POINT *landmarks);

// How far the eye is open: the mean height of the upper lash line (as Beauty_UpperLashControls finds
// it) over the lower-lid landmarks, across the corner axis, in 1/1024 of the corner-to-corner width.
// -1 when the corners coincide.
std::int32_t Beauty_EyeOpening(const BeautyImage *image, const VTL_POINT *landmarks, bool secondEye);
