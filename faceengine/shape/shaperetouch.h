#pragma once

#include "faceengine/shape/eyeenlargement.h"
#include "faceengine/shape/faceslimming.h"

// Face-shape retouching as the per-face driver calls it: face slimming through the mesh warp, and eye
// enlargement with its radius table and its three pixel-format members.
