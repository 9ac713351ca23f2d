#pragma once

#include "faceengine/module/beautymodule.h"

// The outer lip landmarks of a wide smile often sit inside the lips. Each outer point (33-37, 39-43) is
// looked at along the mouth's normal: where the lips' redness (Cr against the skin beside the mouth
// corners) runs on from the point as a band and then falls sharply to the skin's, that fall is the lip
// edge. A lower lip whose redness fades slowly into reddish skin shows no such fall; its edge is then
// where the profile turns sharply from the lip's own colour (luma and redness) to the chin's beyond the
// reach. The middle point of each contour decides whether the contour moves; its neighbours take their
// own edge or, without one, a share of the middle's move. Moves reach at most a fifth of the mouth's
// width, stop short of the nose (27-31) and the chin (54), and below a small step none is made, so that
// points already on the lip edge stay where they are.

// True when a point moved. The landmarks are in image pixels.
bool Beauty_WidenOuterLips(FaceAllocator *const *allocatorSlot, const BeautyImage *image, VTL_POINT *landmarks);
