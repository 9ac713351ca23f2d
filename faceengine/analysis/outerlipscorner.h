#pragma once

#include "faceengine/module/beautymodule.h"

// The locator sometimes puts a mouth corner (32, 38) out on the skin beside the lips, on the cheek or up
// a smile fold. Each corner is looked at inward along the mouth's axis, in chroma (Cb, Cr) between two
// references: the skin just outside the corner and the lower lip's own colour; a pixel much darker than
// that skin is lip too. A corner whose first pixels inward are skin moves towards the end of the mouth
// line (the middle of the first inner points of its side): to where the profile turns sharply from the
// skin to the lips, or, when it stays skin all the way, to a few pixels short of that end. Only clear
// gaps move (an eleventh of the mouth's width, at least 7 pixels); corners on the lips, in a shadow much
// darker than the chin, on a slowly reddening (pale) lip corner, lips whose colour is close to the
// skin's and formats without a chroma rule stay as they are. An outer point the moved corner leaves
// behind moves in along the axis to halfway between the corner and the next outer point.

// True when a corner moved. The landmarks (68, the inner lip points and the chin 54 set) are in image
// pixels.
bool Beauty_MoveInMouthCorners(FaceAllocator *const *allocatorSlot, const BeautyImage *image,
                               VTL_POINT *landmarks);
