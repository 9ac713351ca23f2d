#pragma once

#include <cstdint>

#include "faceengine/analysis/beautyfaceanalysis.h"

// The mouth on an upright grid turned with the eye line: luma and Cr samples, and the opening between
// the lip lines of a face's mouth record with its teeth-like pixels.

// Two new size[0] x size[1] buffers (luma, Cr) sampled every step pixels about centre (grid units),
// 128 where the grid leaves the image. 0; 97 for an invalid image, a null or empty argument or a centre
// outside the image; -6 for a format without a rule; -3 without memory; the cut-out's error otherwise.
// Nothing stays allocated on failure.
FaceEngineStatus Beauty_AnalyseMouthRegion(FaceAllocator *const *allocatorSlot, const BeautyImage *image,
                                           const std::int32_t *centre, const std::int32_t *size,
                                           std::int32_t angle, std::int32_t step, std::uint8_t **lumaOut,
                                           std::uint8_t **chromaOut);

// Marks in mask (size[0] x size[1]) the opening pixels between the mouth record's lip lines that look
// like teeth, and gives the opening's upper and lower rows per column (both outputs or neither).
// 0 for at least 9 marked pixels, 97 for fewer or for a mouth record without lines or width; -4 for a
// null mask; -3 without memory (mask cleared, outputs untouched).
FaceEngineStatus Beauty_FindMouthOpening(FaceAllocator *const *allocatorSlot, const std::int32_t *faceWidth,
                                         const std::int32_t *size, const std::uint8_t *luma,
                                         const std::uint8_t *chroma, const BeautyMouthAnalysis *mouth,
                                         std::uint8_t *mask, std::int32_t *upperOut, std::int32_t *lowerOut);

// Rows d .. rows-d-1 of profile (d = kernelLength / 2): the kernel's response down one column of an
// 8-bit buffer, about 128.
void Beauty_ColumnCorrelate(const std::uint8_t *data, std::int32_t stride, std::int32_t rows, std::int32_t column,
                            const std::int32_t *kernel, std::int32_t kernelLength, std::int32_t *profile);

// m entries of dst from the n of src: copied, picked when shrinking, interpolated when stretching
// (a single entry is repeated).
void Beauty_ResampleIntArray(const std::int32_t *src, std::int32_t n, std::int32_t *dst, std::int32_t m);
