#pragma once

#include <cstddef>
#include <cstdint>

// The face picture's chroma of 8-bit pixels sixteen blocks at a time, where the processor has AVX-512
// and its byte permutes: each block's blue and red chroma from its even pixel, in the same integer
// arithmetic as one by one. `row` holds the row's pixels of `pixelBytes` (3 or 4) bytes, red, green and
// blue at the given offsets, `width` of them. Returns the blocks done, from the first on; the caller
// does the rest.
std::size_t faceChromaRowWide(const std::uint8_t *row, std::size_t width, int pixelBytes, int redAt, int greenAt,
                              int blueAt, std::uint8_t *cb, std::uint8_t *cr);
// Whether faceChromaRowWide may run on this processor. Defined apart from it, in code built for any
// processor: the wide file's flags would let the compiler use AVX-512 in the check itself.
bool faceChromaWideAvailable();
