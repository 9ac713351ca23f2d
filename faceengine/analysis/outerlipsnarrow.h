#pragma once

#include "faceengine/module/beautymodule.h"

// The locator sometimes puts the outer upper lip points (33-37) above the lip, on the skin under the
// nose. Each point is looked at inward, along the mouth's normal towards the upper inner contour
// (32, 62-64, 38), in chroma (Cb, Cr) between two references: the skin just outside the point and the
// lower lip's own colour; a pixel much darker than that skin is lip too. A point whose first pixels
// inward are skin moves in to where the profile turns sharply to the lip; when it stays skin down to
// the inner contour, the upper lip shows only as a thin band there and the point moves to that band.
// Only clear gaps move (an eleventh of the mouth's width, at least 7 pixels); moves reach at most a
// fifth of the width and leave the lip a few pixels above the inner contour. Points on the lip's edge,
// lips whose colour is close to the skin's and formats without a chroma rule stay as they are.

// True when a point moved. The landmarks, with the inner lip points set, are in image pixels.
bool Beauty_NarrowUpperLip(FaceAllocator *const *allocatorSlot, const BeautyImage *image, VTL_POINT *landmarks);
