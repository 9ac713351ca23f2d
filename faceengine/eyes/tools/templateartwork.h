#pragma once

#include <cstdint>
#include <vector>

// The drawn eye templates, as the first eye of an upright face sees them (its outer corner on the
// left). Every function gives the plane's bytes, rows top to bottom without gaps.

// 415 x 310; style 0..5.
std::vector<std::uint8_t> drawUpperLashes(int style);
std::vector<std::uint8_t> drawLowerLashes(int style);
std::vector<std::uint8_t> drawEyeliner(int style);
// 150 x 102; style 0..3, layer 0..2.
std::vector<std::uint8_t> drawEyeshadow(int style, int layer);
// 150 x 100.
std::vector<std::uint8_t> drawEyeCircle();
// Type 0..4 at its own size (catchlightSize); the highlight's brightness and its coverage.
void catchlightSize(int type, int *width, int *height);
std::vector<std::uint8_t> drawCatchlightImage(int type);
std::vector<std::uint8_t> drawCatchlightMask(int type);
