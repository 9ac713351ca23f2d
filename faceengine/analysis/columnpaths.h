#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// Lines across an 8-bit gray image, one row per column, each step moving at most one row: along the
// darkest pixels, or along the brightest (ties to the bottom or to the top row). Columns from xl on
// repeat path[xl]. A start outside the image writes nothing; xl past the image is taken as its last
// column.
void Beauty_TraceDarkPath(const BeautyImage *image, std::int32_t x0, std::int32_t y0, std::int32_t xl,
                          std::int32_t *path);
void Beauty_TraceBrightPathLower(const BeautyImage *image, std::int32_t x0, std::int32_t y0, std::int32_t xl,
                                 std::int32_t *path);
void Beauty_TraceBrightPathUpper(const BeautyImage *image, std::int32_t x0, std::int32_t y0, std::int32_t xl,
                                 std::int32_t *path);

// Rows 2 .. height-3 of destination: the truncated mean of five rows of source about each pixel.
// Both buffers are width x height bytes, rows packed.
void Beauty_VerticalMean5(const std::uint8_t *source, std::uint8_t *destination, std::int32_t width,
                          std::int32_t height);
