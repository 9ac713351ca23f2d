/*
 * Widens unsigned bytes to 32-bit integers with SSE2, converts them to floats and scales them; a
 * scalar loop takes the tail.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

namespace vtlengine {

// Bytes to their values k / 255 as floats (k times the float 1 / 255), sixteen at a time.
inline void bytesToValues(const std::uint8_t *__restrict in, std::size_t n, float *__restrict out) {
  constexpr float kInv255 = 1.0f / 255.0f;
  std::size_t k = 0;
  const __m128 scale = _mm_set1_ps(kInv255);
  const __m128i zero = _mm_setzero_si128();
  for (; k + 16 <= n; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + k));
    // Interleaving with zero widens without a sign: byte 200 stays 200 at 16 and at 32 bits.
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    _mm_storeu_ps(out + k, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)), scale));
    _mm_storeu_ps(out + k + 4, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)), scale));
    _mm_storeu_ps(out + k + 8, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)), scale));
    _mm_storeu_ps(out + k + 12, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)), scale));
  }
  // At most 15 bytes are left; the same factor gives them the values the vector loop would.
  for (; k < n; ++k) {
    out[k] = static_cast<float>(in[k]) * kInv255;
  }
}

} // namespace vtlengine
