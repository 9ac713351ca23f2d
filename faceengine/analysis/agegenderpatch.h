#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

struct AgeGenderFace;

// The classifier's face patch: the face turned upright about its two eyes and sampled into the
// square the age and gender network reads, 2.9 eye distances a side, centred across the eye line and
// 0.3 eye distances below it (where the network's training crops put the face).
constexpr std::int32_t AgeGenderPatchSide = 112;
constexpr std::int32_t AgeGenderPatchBytes = AgeGenderPatchSide * AgeGenderPatchSide;

// Angles in 1/128 degree, 46080 a turn.
constexpr std::int32_t AgeGenderAngleTurn = 46080;

// Q16 cosine of any angle, interpolated in a table of quarter degrees.
std::int32_t AgeGender_CosineQ16(std::int32_t angle);

// Angle of the vector (x, y), y pointing up, in 0..46079 by integer CORDIC; 0 for a zero vector.
std::int32_t AgeGender_VectorAngle(std::int32_t x, std::int32_t y);

// In place: a pixel brighter than the mean of its window's outer ring by more than 65 becomes that
// mean (glints in the pupil).
void AgeGender_ClampGlare(std::uint8_t *image, std::int32_t kernel, std::int32_t width, std::int32_t height);

// Each inner pixel becomes the mean of its (2r+1)^2 window without the centre, r = kernel / 2; the
// border stays 255.
void AgeGender_RingMean(const std::uint8_t *source, std::uint8_t *destination, std::int32_t kernel,
                        std::int32_t width, std::int32_t height);

// Moves the face's two eye points to the centres of the dark pupil areas near them, then samples the
// patch along the line through them. built tells whether a patch was made: eyes with a zero
// coordinate or at the same place, or a source square more than 255 times the patch, make none.
// Parts of the square outside the image read as black, as the network's own crops are padded.
// -3 when a buffer could not be had (no patch), else 0.
FaceEngineStatus AgeGender_NormaliseFace(FaceAllocator *allocator, const BeautyImage *image,
                                         AgeGenderFace *face, std::uint8_t *patch, bool *built);
