#pragma once

// The face record is the face engine's own: one definition for the engine, the platform and the Qt side.
// Coordinates are pixels of the full-resolution original (before rotation, flip and crop).
#include "faceengine/engine/faceengine.h"
