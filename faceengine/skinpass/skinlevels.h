#pragma once

#include <cstdint>

#include "faceengine/skinpass/toneanalysis.h"

// Tone level 1..5 of a face: its contrast raises it, the lift its tones need lowers it.
std::uint8_t Beauty_SkinToneLevel(const FaceToneAnalysis &tone);

// Colour level 1..5 from the three final gain curves (3 x 256): 5 when they are neutral.
std::uint8_t Beauty_SkinColourLevel(const std::int32_t *curves);
