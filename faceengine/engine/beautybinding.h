#pragma once

#include <cstdint>

#include "faceengine/engine/beautylibrary.h"

// Binding a photo to the library for one call: the bound copy of its descriptor, the work (at most
// 1024) and small (at most 320) sizes with their Q10 factors, the pixel operations of its format and
// the progress callback. A Cr-first semi-planar photo is brought into Cb-first order in place and
// restored by Beauty_RestoreChroma.

// 0; -4 for no image or an image smaller than the work or small size; -6 for a format without pixel
// operations (readPixel cleared).
FaceEngineStatus Beauty_BindImage(BeautyLibrary *library, std::int32_t keep, BeautyImage *workImage,
                                  BeautyImage *image, BeautyProgress progress, void *context);

// Binds the image for a call that only reads it: a Cr-first semi-planar photo keeps its pixels and its
// format code (its readers take the chroma in its own order); its box operations are the Cb-first
// ones, which read luma only. Codes as Beauty_BindImage.
FaceEngineStatus Beauty_BindImageInPlace(BeautyLibrary *library, const BeautyImage *image);

// Puts the chroma pairs of a Cr-first photo (and work image) back as the caller gave them, and clears the
// flags; safe to call on every exit.
void Beauty_RestoreChroma(BeautyLibrary *library);

// Exchanges the two bytes of every chroma pair of a semi-planar 4:2:0 plane: stride / 2 pairs a row,
// (height + 1) / 2 rows. Nothing for a missing plane, a zero stride or fewer than two rows.
void Beauty_SwapChromaPairs(BeautyPlane plane, std::uint32_t height);

std::int32_t Beauty_NoProgress(void *context, std::int32_t phase, std::int32_t amount);

// The pixel readers: luma, Cb, Cr of pixel (x, y) into out[0..2].
void Beauty_ReadPixelPlanar444(const BeautyImage *image, std::uint32_t x, std::uint32_t y, std::uint8_t *out);
void Beauty_ReadPixelPlanar422(const BeautyImage *image, std::uint32_t x, std::uint32_t y, std::uint8_t *out);
void Beauty_ReadPixelPlanar420(const BeautyImage *image, std::uint32_t x, std::uint32_t y, std::uint8_t *out);
void Beauty_ReadPixelSemiPlanar420(const BeautyImage *image, std::uint32_t x, std::uint32_t y,
                                   std::uint8_t *out);
void Beauty_ReadPixelYCbYCr(const BeautyImage *image, std::uint32_t x, std::uint32_t y, std::uint8_t *out);
void Beauty_ReadPixelCbYCrY(const BeautyImage *image, std::uint32_t x, std::uint32_t y, std::uint8_t *out);

// 2 when the luma sum of B is below that of A, else 1. Sums are 64-bit, so no photo size overflows them.
std::int32_t Beauty_CompareBrightnessPlanar(BeautyLibrary *library, const BeautyImage *image,
                                            const BeautyRect *a, const BeautyRect *b);
std::int32_t Beauty_CompareBrightnessPacked(BeautyLibrary *library, const BeautyImage *image,
                                            const BeautyRect *a, const BeautyRect *b);

// Structural similarity x 1024 of A's luma and B's mirrored left to right (both of A's size); 0 for a
// missing image or an empty rectangle. Intermediates are 128-bit, so large high-contrast blocks do not
// wrap.
std::int32_t Beauty_MirroredSimilarityPlanar(BeautyLibrary *library, const BeautyImage *image,
                                             const BeautyRect *a, const BeautyRect *b);
std::int32_t Beauty_MirroredSimilarityPacked(BeautyLibrary *library, const BeautyImage *image,
                                             const BeautyRect *a, const BeautyRect *b);

// Lightens the luma under a grey template centred in rect, weighted by a mask of the template's size;
// the low 24 bits of level count. Pixels outside the image are left alone. 0.
std::int32_t Beauty_StampLightPlanar(BeautyLibrary *library, BeautyImage *image, const BeautyImage *light,
                                     const BeautyImage *mask, const BeautyRect *rect, std::uint32_t level);
std::int32_t Beauty_StampLightPacked(BeautyLibrary *library, BeautyImage *image, const BeautyImage *light,
                                     const BeautyImage *mask, const BeautyRect *rect, std::uint32_t level);
