#pragma once

#include <cstdint>

// The fixed curves that teeth whitening pulls the teeth toward, entry i for input value i.
extern const std::uint8_t Beauty_TeethLumaCurve[256];
extern const std::uint8_t Beauty_TeethCbCurve[256];
extern const std::uint8_t Beauty_TeethCrCurve[256];
