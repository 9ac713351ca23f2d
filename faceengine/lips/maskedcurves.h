#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// Moving the samples of a rectangle of the photo along three curves through a soft mask: the common
// core of the colour blend and the teeth whitening.

// A grey mask (stride = width) over the photo at 1 / 2^shift: its sample (0, 0) sits on the photo pixel
// (originX, originY). Between samples the value is bilinear inside cells of 2^shift pixels; beyond the
// last sample it stays that sample's.
struct BeautyMaskGrid {
  const std::uint8_t *data;
  std::int32_t width;
  std::int32_t height;
  std::int32_t shift;
  std::int32_t originX;
  std::int32_t originY;
};

// Every sample v of the rectangle becomes v + ((w x d[v]) >> 8), with d the difference table of its
// channel (curve minus identity) and w the mask value at the pixel, weighted by the pixel's luma when
// lumaWeighted (dark pixels take less). Chroma takes the weight of the first pixel of its pair or block.
// The rectangle must lie in the image; x and y are taken down to the chroma grid. 0, or -6 for a format
// without a rule (nothing changes).
FaceEngineStatus Beauty_ApplyCurvesInMask(BeautyImage *image, const BeautyRect &rect, const std::int16_t *dY,
                                          const std::int16_t *dCb, const std::int16_t *dCr,
                                          const BeautyMaskGrid &grid, bool lumaWeighted);

// Where one row of the photo keeps its samples: luma at lumaRow[x * lumaStep]; the chroma of the group
// of groupWidth pixels that starts at x at cbRow[(x / groupWidth) * chromaStep] (crRow likewise), or no
// chroma row (null) on the odd rows of 4:2:0.
struct BeautyRowLayout {
  std::uint8_t *lumaRow;
  std::int32_t lumaStep;
  std::uint8_t *cbRow;
  std::uint8_t *crRow;
  std::int32_t chromaStep;
  std::int32_t groupWidth;
};

// The layout of row y; false for a format other than planar 4:4:4, 4:2:2, 4:2:0, Cb-first semi-planar
// 4:2:0 and the two packed 4:2:2 orders.
bool Beauty_RowLayout(const BeautyImage &image, std::int32_t y, BeautyRowLayout *row);

// v + ((w x d[v]) >> 8).
inline std::uint8_t Beauty_MoveSample(std::uint8_t v, std::int32_t w, const std::int16_t *d) {
  return static_cast<std::uint8_t>(v + ((w * d[v]) >> 8));
}

// The smallest shift with 2^shift >= q, 0 for q below 2.
std::int32_t Beauty_MaskShift(std::uint32_t q);
