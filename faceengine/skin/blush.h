#pragma once

#include "faceengine/module/beautymodule.h"

// Blush: the blush colour blended into the cheeks of every face through one soft cheek map at reduced
// size, kept where the skin model of the largest face sees skin. The cheeks come from each face's
// analysis. 0; 97 when no face has cheeks (or no skin was measured); -3 when memory runs out, or the
// first failing blend's status (earlier cheeks stay blended).
FaceEngineStatus Beauty_ApplyBlush(BeautyLibrary *library);
