#pragma once

#include <cstdint>

#include "faceengine/kit/beautyrect.h"
#include "faceengine/kit/fixedpoint.h"

// Rectangle geometry shared by the face engine and its modules. Factors are Q10 (1024 = 1.0); every
// scaled value is rounded to the nearest integer, halves away from zero.

// c * factor / 1024, rounded.
std::int32_t Beauty_ScaleQ10(std::int32_t c, std::int32_t factor);

// Scales x and width by fx, y and height by fy.
void Beauty_ScaleRect(const BeautyRect *source, BeautyRect *target, std::int32_t fx, std::int32_t fy);

// 1 when the face rectangle lies inside the image and each present box inside the image touching it.
std::int32_t Beauty_IntersectRects(const BeautyRect *face, const BeautyRect *b, const BeautyRect *c,
                                   std::int32_t width, std::int32_t height);

// The direction in degrees from A's centre to B's, -180 < angle <= 180, and their distance.
void Beauty_BoxCentresAngle(const BeautyRect *a, const BeautyRect *b, std::int32_t defaultAngle,
                            std::int32_t *angle, std::int32_t *distance);

// The mouth 1.115 eye distances from the eyes' midpoint on the side the roll puts below the eyes, and
// a mouth size of 110 % by 70 % of the eye distance. Nothing is written for absent or empty boxes.
void Beauty_EstimateMouthCentre(const BeautyRect *face, const BeautyRect *eye1, const BeautyRect *eye2,
                                std::int32_t angle, BeautyPoint *centre, BeautyPoint *size);
