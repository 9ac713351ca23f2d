#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// The painting primitive of the make-up features: the pixels of a rectangle move toward three target
// curves (Y, Cb, Cr), weighted by a low-resolution mask over the whole photo and by their own luma.

// table[i] = (strength x target + i x (4096 - strength)) / 4096: i moved toward target by strength / 4096.
void Beauty_BuildBlendTable(std::int32_t strength, std::int32_t target, std::uint8_t *table);

// Blends in place inside rect (photo pixels). The mask covers the photo at 1 / m, rows of maskWidth
// samples, m the power of two nearest above W / maskWidth (1 below 2). 0; -4 for an image without
// planes, a rectangle outside the photo, a missing curve or mask; -6 for a format without a rule
// (also Cr-first semi-planar 4:2:0). The photo is unchanged on every failure.
FaceEngineStatus Beauty_BlendColourInMask(BeautyImage *image, const BeautyRect *rect, const std::uint8_t *ty,
                                          const std::uint8_t *tcb, const std::uint8_t *tcr,
                                          const std::uint8_t *mask, std::int32_t maskWidth);

// The members for the planar and semi-planar formats and for packed 4:2:2; same arguments and codes.
FaceEngineStatus Beauty_BlendColourInMaskPlanar(BeautyImage *image, const BeautyRect *rect,
                                                const std::uint8_t *ty, const std::uint8_t *tcb,
                                                const std::uint8_t *tcr, const std::uint8_t *mask,
                                                std::int32_t maskWidth);
FaceEngineStatus Beauty_BlendColourInMaskPacked422(BeautyImage *image, const BeautyRect *rect,
                                                   const std::uint8_t *ty, const std::uint8_t *tcb,
                                                   const std::uint8_t *tcr, const std::uint8_t *mask,
                                                   std::int32_t maskWidth);
