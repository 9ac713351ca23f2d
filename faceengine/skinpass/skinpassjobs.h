#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// The pixel work of the whole-image skin pass: each job corrects its strip of rows in place.

struct SkinPassJob {
  std::int32_t result;
  std::int32_t firstRow;
  // Exclusive.
  std::int32_t endRow;
  BeautyImage *image;
  // Tone LUT for mask value m: (m * diff[k] + base[k]) >> 8.
  const std::int32_t *diff;
  const std::int32_t *base;
  const BeautyImage *mask;
  // Gains by R + G + B (768 entries each), 1024 = unchanged.
  const std::int32_t *gainR;
  const std::int32_t *gainG;
  const std::int32_t *gainB;
  // The job's own row of mask values, image width bytes, allocated before the pool starts.
  std::uint8_t *maskRow;
  std::uint8_t tone;
  std::uint8_t colour;
};

// 0x10200001, 0x20200001, 0x30100001, 0x30200001; -7 in result for any other format.
void Beauty_SkinPassJobPlanar(void *job);
// 0x20000001 and 0x20000002; -7 in result for any other format.
void Beauty_SkinPassJobPacked(void *job);

// The mask's scale s (a power of two) for an image and the mask's size, even where the chroma needs.
void Beauty_SkinMaskGeometry(std::uint32_t width, std::uint32_t height, BeautyPixelFormat format,
                             std::uint32_t *scale, std::uint32_t *maskWidth, std::uint32_t *maskHeight);

// The face region in mask pixels, grown by an eighth of its longer side on each side, aligned to the
// chroma grid and limited to the mask. *blur gets the box filter size (e / 4).
BeautyRect Beauty_SkinMaskRegion(const BeautyRect &face, std::uint32_t scale, std::uint32_t maskWidth,
                                 std::uint32_t maskHeight, BeautyPixelFormat format, std::int32_t *blur);

// Row strips of about 100 rows (a multiple of the mask scale, the last not a sliver). Every boundary
// but the image's end is even for 4:2:0, so no two strips share a chroma row. Returns the number of
// strips; starts and ends go to rows[2i], rows[2i + 1] when rows holds capacity pairs.
std::int32_t Beauty_SkinPassStrips(std::uint32_t width, std::uint32_t height, std::uint32_t maskWidth,
                                   BeautyPixelFormat format, std::int32_t *rows, std::int32_t capacity);
