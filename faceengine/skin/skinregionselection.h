#pragma once

#include "faceengine/module/beautymodule.h"

// Turns the skin mask into the regions that smoothing processes: cleans the mask, keeps the large
// regions (in face-only mode those touching a face), merges overlapping ones, erodes them (254), marks
// the other skin as not to be smoothed (1) and appends one region record per region to the work
// records. 0, 97 (nothing to smooth), -3, or a labelling status.
FaceEngineStatus Beauty_SelectSkinRegions(BeautyLibrary *library);
