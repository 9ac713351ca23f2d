/*
 * Gives the smoothing passes their SSE2 arithmetic: sixteen 32-bit lanes held in four registers,
 * with loads and stores that widen luma bytes to lanes and narrow them again. The struct has
 * static operations and no state of its own; Beauty_SmoothCarrySse2 hands it as a type to
 * smoothkernel::carry together with the band and its spread. On targets other than x86-64 with GCC
 * or Clang an empty function takes its place.
 */
#include "faceengine/skin/skinsmoothspread.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <emmintrin.h>

#include "faceengine/skin/skinsmoothkernel.h"

namespace {

// 16 lanes as four SSE2 registers of four.
struct Sse2 {
  struct V {
    __m128i q[4];
  };

  template <class F> static V each(const V &a, const V &b, F f) {
    return {{f(a.q[0], b.q[0]), f(a.q[1], b.q[1]), f(a.q[2], b.q[2]), f(a.q[3], b.q[3])}};
  }
  static V splat(std::int32_t c) {
    const __m128i v = _mm_set1_epi32(c);
    return {{v, v, v, v}};
  }
  static V load(const std::int32_t *p) {
    V v;
    for (int k = 0; k < 4; ++k)
      v.q[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4 * k));
    return v;
  }
  static void store(std::int32_t *p, const V &v) {
    for (int k = 0; k < 4; ++k)
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 4 * k), v.q[k]);
  }
  static V add(const V &a, const V &b) {
    return each(a, b, [](__m128i x, __m128i y) { return _mm_add_epi32(x, y); });
  }
  static V subtract(const V &a, const V &b) {
    return each(a, b, [](__m128i x, __m128i y) { return _mm_sub_epi32(x, y); });
  }
  // The low 32 bits of each product, as a plain 32-bit multiplication gives them.
  static V multiply(const V &a, const V &b) {
    // SSE2 multiplies just lanes 0 and 2 of a register, to 64 bits, so lanes 1 and 3 are shifted
    // down for a second product. The unsigned product serves negative steps too, as its low 32
    // bits are the same for signed factors.
    return each(a, b, [](__m128i x, __m128i y) {
      const __m128i even = _mm_mul_epu32(x, y);
      const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(x, 32), _mm_srli_epi64(y, 32));
      // Brings the low halves of each product pair to the front, so that the interleave restores
      // lane order 0, 1, 2, 3.
      return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    });
  }
  // Rounds towards minus infinity: -1 shifted by 10 stays -1, where a division by 1024 would give
  // 0.
  template <int N> static V shiftRight(const V &a) {
    return {{_mm_srai_epi32(a.q[0], N), _mm_srai_epi32(a.q[1], N), _mm_srai_epi32(a.q[2], N),
             _mm_srai_epi32(a.q[3], N)}};
  }
  static V bitAnd(const V &a, const V &b) {
    return each(a, b, [](__m128i x, __m128i y) { return _mm_and_si128(x, y); });
  }
  static V bitOr(const V &a, const V &b) {
    return each(a, b, [](__m128i x, __m128i y) { return _mm_or_si128(x, y); });
  }
  // ~a & b.
  static V andNot(const V &a, const V &b) {
    return each(a, b, [](__m128i x, __m128i y) { return _mm_andnot_si128(x, y); });
  }
  // Lanes come out as -1 where a is greater and 0 elsewhere, so the result serves as a mask for
  // bitAnd and andNot.
  static V greater(const V &a, const V &b) {
    return each(a, b, [](__m128i x, __m128i y) { return _mm_cmpgt_epi32(x, y); });
  }

  static bool allZero(const V &a) {
    const __m128i any = _mm_or_si128(_mm_or_si128(a.q[0], a.q[1]), _mm_or_si128(a.q[2], a.q[3]));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xffff;
  }

  // The 16 luma samples as two registers of eight 16-bit words.
  template <int Step> static void lumaWords(const std::uint8_t *p, __m128i &w0, __m128i &w1) {
    const __m128i zero = _mm_setzero_si128();
    if constexpr (Step == 1) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
      w0 = _mm_unpacklo_epi8(b, zero);
      w1 = _mm_unpackhi_epi8(b, zero);
    } else {
      // With a step of 2 the pointer stands on a luma byte, so luma is the low byte of each word
      // in both packed orders.
      const __m128i low = _mm_set1_epi16(0x00ff);
      w0 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), low);
      w1 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16)), low);
    }
  }
  template <int Step> static V loadLuma(const std::uint8_t *p) {
    __m128i w0, w1;
    lumaWords<Step>(p, w0, w1);
    const __m128i zero = _mm_setzero_si128();
    return {{_mm_unpacklo_epi16(w0, zero), _mm_unpackhi_epi16(w0, zero), _mm_unpacklo_epi16(w1, zero),
             _mm_unpackhi_epi16(w1, zero)}};
  }
  // Each lane's low byte, as a cast to a byte keeps it; packed rows keep the bytes between the samples.
  template <int Step> static void storeLuma(std::uint8_t *p, const V &v) {
    // Without this mask the packs would saturate: a lane of 300 would be stored as 255, not as its
    // low byte 44.
    const __m128i byte = _mm_set1_epi32(0xff);
    const __m128i w0 = _mm_packs_epi32(_mm_and_si128(v.q[0], byte), _mm_and_si128(v.q[1], byte));
    const __m128i w1 = _mm_packs_epi32(_mm_and_si128(v.q[2], byte), _mm_and_si128(v.q[3], byte));
    if constexpr (Step == 1) {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(w0, w1));
    } else {
      const __m128i high = _mm_set1_epi16(std::int16_t(0xff00));
      __m128i *q = reinterpret_cast<__m128i *>(p);
      _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(q), high), w0));
      _mm_storeu_si128(q + 1, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(q + 1), high), w1));
    }
  }
};

} // namespace

void Beauty_SmoothCarrySse2(const BeautySmoothBand &band, const BeautySmoothSpread &spread, bool subtle,
                            std::int32_t baseLuma) {
  smoothkernel::carry<Sse2>(band, spread, subtle, baseLuma);
}

#else

// Keeps the symbol defined; under the same condition Beauty_SmoothVectorPass returns false without
// calling it.
void Beauty_SmoothCarrySse2(const BeautySmoothBand &, const BeautySmoothSpread &, bool, std::int32_t) {}

#endif
