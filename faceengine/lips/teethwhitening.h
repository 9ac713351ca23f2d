#pragma once

#include "faceengine/module/beautymodule.h"

// Teeth whitening: for every face with mouth lines in its analysis, finds the mouth opening on an
// upright copy of the mouth, turns it back into a soft mask and pulls the pixels under it toward the
// fixed whitening curves, in proportion to the level.
// 0 when a face was whitened and none failed; 97 when no face qualified (no mouth lines, a mouth
// region that leaves the photo, a face that does not lie in the photo); else the first failing face's
// status (-3, -6, or a failing service's). A failing or skipped face leaves the others whitened.
FaceEngineStatus Beauty_WhitenTeeth(BeautyLibrary *library);
