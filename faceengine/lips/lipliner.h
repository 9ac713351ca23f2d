#pragma once

#include "faceengine/module/beautymodule.h"

// Lipliner: a band of the liner colour just inside the outer lip contour of every face, a twelfth of
// the mouth's height deep, painted with the colour blend. 0, 97 when no face was usable, else the
// first failing face's status (-3, -4, -6); a failing face leaves the others painted.
FaceEngineStatus Beauty_ApplyLipliner(BeautyLibrary *library);
