#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// Low (about 0.2 %), high (about 99.8 %) and middle levels of a byte buffer, clamped to the ranges the
// lift curves expect. -4 for missing data or outputs or a count of 0, -3 without memory.
FaceEngineStatus Beauty_ByteLevels(FaceAllocator *allocator, const std::uint8_t *data, std::uint32_t count,
                                   std::uint8_t *low, std::uint8_t *high, std::uint8_t *middle);

// The curves and anchors that lift a dark face and, two thirds as much, the rest of the photo. The
// caller frees both curves.
struct FaceToneAnalysis {
  std::uint8_t *weakCurve;
  std::uint8_t *strongCurve;
  std::uint8_t lowAnchor;
  std::uint8_t highAnchor;
  std::uint8_t faceLow;
  std::uint8_t faceHigh;
  std::int32_t pull;
};

// From the whole-image copy and the face crop (RGB). -4 for an image without its plane, -3 without
// memory, or the error of Beauty_ByteLevels; nothing is written to *out on failure.
FaceEngineStatus Beauty_BuildToneCurves(FaceAllocator *allocator, const BeautyImage *wholeCopy,
                                        const BeautyImage *faceCrop, FaceToneAnalysis *out);

// Frees both curves and clears them.
void Beauty_FreeToneCurves(FaceAllocator *allocator, FaceToneAnalysis *analysis);

// A 256-byte table (the caller's to free): the curve followed by a stretch of [low, high) onto
// [0, 255], with both levels and the curve first passed through a 0.8 gamma when `gamma` is set.
// -4 for a missing curve or output, -3 without memory.
FaceEngineStatus Beauty_BuildStretchLut(FaceAllocator *allocator, const std::uint8_t *curve, std::uint8_t low,
                                        std::uint8_t high, std::int32_t gamma, std::uint8_t **table);
