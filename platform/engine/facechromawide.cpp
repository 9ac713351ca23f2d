#include "platform/engine/facechromawide.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

namespace {

// The masked forms of a few intrinsics, with every lane on, spare GCC 12 a false warning about their
// unmasked forms' undefined inputs.
constexpr __mmask16 kAll16 = 0xffff;
constexpr __mmask64 kAll64 = ~__mmask64{0};

// ((a * p + b * q + c * s + 128) >> 8) + 128 on sixteen 16-bit lanes, whose sums stay within 16 bits
// for byte inputs and weights of at most 112 in magnitude; the low byte of each.
__m128i chroma(__m256i p, __m256i q, __m256i s, short a, short b, short c) {
  __m256i sum = _mm256_mullo_epi16(p, _mm256_set1_epi16(a));
  sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(q, _mm256_set1_epi16(b)));
  sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(s, _mm256_set1_epi16(c)));
  sum = _mm256_add_epi16(sum, _mm256_set1_epi16(128));
  sum = _mm256_add_epi16(_mm256_srai_epi16(sum, 8), _mm256_set1_epi16(128));
  return _mm256_maskz_cvtepi16_epi8(kAll16, sum);
}

} // namespace

std::size_t faceChromaRowWide(const std::uint8_t *row, std::size_t width, int pixelBytes, int redAt, int greenAt,
                              int blueAt, std::uint8_t *cb, std::uint8_t *cr) {
  if (pixelBytes != 3 && pixelBytes != 4)
    return 0;
  // Bytes 0..15 of the permute take the red of the blocks' even pixels, 16..31 the green, 32..47 the blue.
  alignas(64) std::uint8_t index[64] = {};
  const int at[3] = {redAt, greenAt, blueAt};
  for (int k = 0; k < 48; ++k)
    index[k] = static_cast<std::uint8_t>(2 * (k % 16) * pixelBytes + at[k / 16]);
  const __m512i pick = _mm512_load_si512(index);
  // The second 64 bytes of 32 pixels: all of them for four bytes a pixel, half for three.
  const __mmask64 secondHalf = pixelBytes == 4 ? kAll64 : (__mmask64{1} << 32) - 1;
  const std::size_t blockBytes = 32 * static_cast<std::size_t>(pixelBytes);
  std::size_t x = 0;
  // Sixteen blocks read 32 whole pixels of the row.
  for (; 2 * x + 32 <= width; x += 16, row += blockBytes) {
    const __m512i low = _mm512_loadu_si512(row);
    const __m512i high = _mm512_maskz_loadu_epi8(secondHalf, row + 64);
    const __m512i bytes = _mm512_maskz_permutex2var_epi8(kAll64, low, pick, high);
    const __m256i r = _mm256_maskz_cvtepu8_epi16(kAll16, _mm512_maskz_extracti32x4_epi32(0xf, bytes, 0));
    const __m256i g = _mm256_maskz_cvtepu8_epi16(kAll16, _mm512_maskz_extracti32x4_epi32(0xf, bytes, 1));
    const __m256i b = _mm256_maskz_cvtepu8_epi16(kAll16, _mm512_maskz_extracti32x4_epi32(0xf, bytes, 2));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(cb + x), chroma(b, g, r, 112, -74, -38));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(cr + x), chroma(r, g, b, 112, -94, -18));
  }
  return x;
}

#else

std::size_t faceChromaRowWide(const std::uint8_t *, std::size_t, int, int, int, int, std::uint8_t *,
                              std::uint8_t *) {
  return 0;
}

#endif
