#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// The skin colour model of the skin features: mean and covariance of Y, Cb, Cr over a rectangle of
// skin, its principal axes (7 fractional bits) and a skin-likelihood mask painted from it over the
// library's working copy (library->skin.workingImage) into library->skin.skinMask, which the caller allocates
// and clears at the size it wants.

// One pixel's Y and its covering Cb, Cr; false for a format without a skin rule.
bool Beauty_SkinSampleAt(const BeautyImage *image, std::uint32_t x, std::uint32_t y, std::int32_t yCbCr[3]);

// Means and covariance (row-major Y, Cb, Cr) of the rectangle's samples that are neither strongly
// blue nor near grey. 0, 97 when no sample counts, -6 for an unsupported format, -4 for a rectangle
// outside the image.
FaceEngineStatus Beauty_SkinColourStats(const BeautyImage *image, const BeautyRect *rect,
                                        std::int32_t means[3], std::int32_t covariance[9]);

// Paints library->skin.skinMask from the image with the model. 0, 97 when every pixel has the model's own
// colour, -6 for an unsupported format, -4 without a mask.
FaceEngineStatus Beauty_BuildSkinMask(BeautyLibrary *library, const BeautyImage *image,
                                      const std::int32_t means[3], const std::int32_t axes[9],
                                      std::int64_t chromaDistance);

// Measures the face's skin on library->skin.workingImage (the default model without a record), reports the
// mean luma x 4096 and the chroma distance x 4096 and paints library->skin.skinMask.
FaceEngineStatus Beauty_EstimateSkinColour(BeautyLibrary *library, const BeautyFaceWork *record,
                                           std::int64_t *meanLuma, std::int64_t *chromaDistance);

// Moves the rectangle's edges by the offsets, inside width x height, aligned to the format's chroma grid.
void Beauty_OffsetRectClamped(BeautyRect *out, const BeautyRect *in, std::int32_t top, std::int32_t left,
                              std::int32_t bottom, std::int32_t right, std::int32_t width,
                              std::int32_t height, BeautyPixelFormat format);

// The power of two nearest to n, the smaller on ties; 1 for n below 1.
std::int32_t Beauty_NearestPowerOfTwo(std::int32_t n);

// Brings x into 0..width - 1 and y into 0..height - 1, then the size inside the image.
void Beauty_ClampRectToImage(BeautyRect *rect, std::int32_t width, std::int32_t height);

// The skin response curve, indexed by closeness 0..255.
extern const std::uint8_t Beauty_SkinResponse[256];
