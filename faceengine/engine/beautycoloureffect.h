#pragma once

#include <cstdint>

#include "faceengine/engine/beautylibrary.h"

// Applies whole-image colour effect 0..11 in place: curves around a YCbCr -> RGB -> YCbCr round trip
// or, for effect 11, a duotone mapping of the chroma. 97 for effect 1 (the identity, nothing touched);
// -4 for an effect above 11 or no image; -6 for a format the library does not bind; the pass's status
// otherwise (-7, -3, -1, 253), with the pixels untouched on failure. A Cr-first photo comes back in its
// own chroma order.
FaceEngineStatus Beauty_ApplyColourEffect(BeautyLibrary *library, BeautyImage *image, std::uint32_t effect);
