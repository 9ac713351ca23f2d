#pragma once

namespace vtlengine {

// sRGB transfer functions on 0..1 values.
float srgbToLinear(float encoded);
float linearToSrgb(float linear);

// Table versions for the per-pixel paths (tables are built once and never change).
float srgbToLinearFast(float encoded);
float linearToSrgbFast(float linear);

// Luma of encoded red, green, blue (Rec. 709 weights).
inline float luma(float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

} // namespace vtlengine
