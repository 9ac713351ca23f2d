#pragma once

#include "engines/api/vtlcoreparam.h"

// The engine's core block for a new parameter set, made by the platform as the pipeline sends it
// (automatic strength, contrast, sharpening, black enhancement, dynamic range, face-aware exposure).
VTLCOREPARAM defaultEngineBlock();
