// Built with AVX2 enabled: only the face engine's vector path calls in, once the processor is known to
// run it. Nothing here has outside linkage but the one entry point, so no code built for AVX2 can stand in
// for a shared inline function elsewhere.
#include "faceengine/skin/skinsmoothspread.h"

#if defined(__x86_64__) && defined(__AVX2__)

#include <immintrin.h>

#include "faceengine/skin/skinsmoothkernel.h"

namespace {

// 16 lanes as two AVX2 registers of eight.
struct Avx2 {
  struct V {
    __m256i a, b;
  };

  static V splat(std::int32_t c) {
    const __m256i v = _mm256_set1_epi32(c);
    return {v, v};
  }
  static V load(const std::int32_t *p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 8))};
  }
  static void store(std::int32_t *p, const V &v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v.a);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + 8), v.b);
  }
  static V add(const V &x, const V &y) { return {_mm256_add_epi32(x.a, y.a), _mm256_add_epi32(x.b, y.b)}; }
  static V subtract(const V &x, const V &y) {
    return {_mm256_sub_epi32(x.a, y.a), _mm256_sub_epi32(x.b, y.b)};
  }
  static V multiply(const V &x, const V &y) {
    return {_mm256_mullo_epi32(x.a, y.a), _mm256_mullo_epi32(x.b, y.b)};
  }
  template <int N> static V shiftRight(const V &x) {
    return {_mm256_srai_epi32(x.a, N), _mm256_srai_epi32(x.b, N)};
  }
  static V bitAnd(const V &x, const V &y) { return {_mm256_and_si256(x.a, y.a), _mm256_and_si256(x.b, y.b)}; }
  static V bitOr(const V &x, const V &y) { return {_mm256_or_si256(x.a, y.a), _mm256_or_si256(x.b, y.b)}; }
  // ~x & y.
  static V andNot(const V &x, const V &y) {
    return {_mm256_andnot_si256(x.a, y.a), _mm256_andnot_si256(x.b, y.b)};
  }
  static V greater(const V &x, const V &y) {
    return {_mm256_cmpgt_epi32(x.a, y.a), _mm256_cmpgt_epi32(x.b, y.b)};
  }

  static bool allZero(const V &x) {
    const __m256i any = _mm256_or_si256(x.a, x.b);
    return _mm256_testz_si256(any, any) != 0;
  }

  template <int Step> static V loadLuma(const std::uint8_t *p) {
    if constexpr (Step == 1) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
      return {_mm256_cvtepu8_epi32(b), _mm256_cvtepu8_epi32(_mm_srli_si128(b, 8))};
    } else {
      const __m256i words = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)),
                                             _mm256_set1_epi16(0x00ff));
      return {_mm256_cvtepu16_epi32(_mm256_castsi256_si128(words)),
              _mm256_cvtepu16_epi32(_mm256_extracti128_si256(words, 1))};
    }
  }
  // Each lane's low byte, as a cast to a byte keeps it; packed rows keep the bytes between the samples.
  template <int Step> static void storeLuma(std::uint8_t *p, const V &v) {
    const __m256i byte = _mm256_set1_epi32(0xff);
    // Words of lanes 0-3, 8-11, 4-7, 12-15, put back in order.
    const __m256i words = _mm256_permute4x64_epi64(
        _mm256_packus_epi32(_mm256_and_si256(v.a, byte), _mm256_and_si256(v.b, byte)),
        _MM_SHUFFLE(3, 1, 2, 0));
    if constexpr (Step == 1) {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p),
                       _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1)));
    } else {
      __m256i *q = reinterpret_cast<__m256i *>(p);
      const __m256i kept = _mm256_and_si256(_mm256_loadu_si256(q), _mm256_set1_epi16(std::int16_t(0xff00)));
      _mm256_storeu_si256(q, _mm256_or_si256(kept, words));
    }
  }
};

} // namespace

void Beauty_SmoothCarryAvx2(const BeautySmoothBand &band, const BeautySmoothSpread &spread, bool subtle,
                            std::int32_t baseLuma) {
  smoothkernel::carry<Avx2>(band, spread, subtle, baseLuma);
}

#else

void Beauty_SmoothCarryAvx2(const BeautySmoothBand &, const BeautySmoothSpread &, bool, std::int32_t) {}

#endif
