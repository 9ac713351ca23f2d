/*
 * Runs cascade stages over sixteen windows at a time with AVX-512 instructions, or forwards to the
 * portable loops where the build is not x86-64 with GCC or Clang. The first stage walks a row of
 * consecutive windows for their variance norms and sums; a later stage sums its stumps for the
 * windows still live and packs those that pass to the front of the same arrays. Both share one
 * stump loop, which is handed a reader that turns a corner offset into sixteen integral values.
 * The kernels do not test the processor themselves, so haveAvx512Kernels has to be asked first.
 */
#include "cascade/haarkernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

#include <algorithm>

namespace vtlengine {

namespace {

// The masked forms of a few intrinsics, with every lane on, spare GCC 12 a false warning about their
// unmasked forms' undefined inputs.
constexpr __mmask8 kAll8 = 0xff;
constexpr __mmask16 kAll16 = 0xffff;

inline __m512 toFloat(__m512i v) { return _mm512_maskz_cvtepi32_ps(kAll16, v); }
inline __m512d toDouble(__m256 v) { return _mm512_maskz_cvtps_pd(kAll8, v); }
inline __m512d toDouble(__m256i v) { return _mm512_maskz_cvtepi32_pd(kAll8, v); }
inline __m512d unsignedToDouble(__m256i v) { return _mm512_maskz_cvtepu32_pd(kAll8, v); }
inline __m256 toFloat(__m512d v) { return _mm512_maskz_cvtpd_ps(kAll8, v); }
inline __m512d squareRoot(__m512d v) { return _mm512_maskz_sqrt_pd(kAll8, v); }
template <int Half> __m256i halfOf(__m512i v) { return _mm512_maskz_extracti64x4_epi64(0xf, v, Half); }
// Goes through the double type because the extract of eight floats belongs to AVX-512DQ, while the
// 64x4 form is in AVX-512F, the one feature haveAvx512Kernels tests. The casts leave the bits
// alone.
template <int Half> __m256 halfOf(__m512 v) {
  return _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xf, _mm512_castps_pd(v), Half));
}
inline __m512 joined(__m256 low, __m256 high) {
  const __m512d zero = _mm512_setzero_pd();
  const __m512d half = _mm512_mask_insertf64x4(zero, kAll8, zero, _mm256_castps_pd(low), 0);
  return _mm512_castpd_ps(_mm512_mask_insertf64x4(half, kAll8, half, _mm256_castps_pd(high), 1));
}

// One bit per window: 5 gives (1 << 5) - 1 = 0x1f. Counts from 16 up are caught first, since a
// shift by 32 or more would be undefined.
inline __mmask16 lanesOf(int count) {
  return count >= 16 ? static_cast<__mmask16>(0xffff) : static_cast<__mmask16>((1u << count) - 1u);
}

// A box's sum from its four corners, modulo 2^32 as the integrals are, then as a float.
inline __m512 boxSum(__m512i c0, __m512i c1, __m512i c2, __m512i c3) {
  // Wrapped corners cancel out: with c0 wrapped to 10, c1 at 4294967290 and c2 equal to c3, the
  // result is still 16. The conversion is signed, so a box's true sum has to stay below 2^31.
  return toFloat(_mm512_add_epi32(_mm512_sub_epi32(_mm512_sub_epi32(c0, c1), c2), c3));
}

inline __m512d lowHalf(__m512 v) { return toDouble(halfOf<0>(v)); }
inline __m512d highHalf(__m512 v) { return toDouble(halfOf<1>(v)); }

// One stump's answer for 16 windows whose box sums are a, b and c, added to their sums in double.
inline void addStump(const StumpTerms &t, __m512 a, __m512 b, __m512 c, __m512 norm, __m512d &low,
                     __m512d &high) {
  // The order of these steps is part of the result, since float rounding depends on it and the
  // portable loops have to reach the same answers.
  __m512 value = _mm512_add_ps(_mm512_mul_ps(_mm512_set1_ps(t.w0), a), _mm512_mul_ps(_mm512_set1_ps(t.w1), b));
  if (t.w2 != 0.0f) {
    value = _mm512_add_ps(value, _mm512_mul_ps(_mm512_set1_ps(t.w2), c));
  }
  value = _mm512_mul_ps(value, norm);
  // A value equal to the threshold takes the right answer, and so does a NaN, as the comparison is
  // ordered.
  const __mmask16 below = _mm512_cmp_ps_mask(value, _mm512_set1_ps(t.threshold), _CMP_LT_OQ);
  const __m512 answer = _mm512_mask_blend_ps(below, _mm512_set1_ps(t.right), _mm512_set1_ps(t.left));
  low = _mm512_add_pd(low, lowHalf(answer));
  high = _mm512_add_pd(high, highHalf(answer));
}

// The corners of 16 consecutive windows, from `base` on.
struct RowReader {
  const std::uint32_t *base;
  __mmask16 lanes;
  // Lanes past the row's end read as zero and their memory is not touched.
  __m512i operator()(int offset) const { return _mm512_maskz_loadu_epi32(lanes, base + offset); }
};

// The corners of 16 windows anywhere, at `at` in `sum`.
struct Gatherer {
  const std::uint32_t *sum;
  __m512i at;
  __mmask16 lanes;
  __m512i operator()(int offset) const {
    return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, _mm512_add_epi32(at, _mm512_set1_epi32(offset)),
                                       sum, 4);
  }
};

// The corners of 16 windows that lie within 32 << Level places from `base` on, `from` places from it:
// read as a few vectors whose values are then picked for each window, where a gather would read them
// one by one.
template <int Level> struct NearReader {
  // Loads 32 << Level values from base + offset whichever lanes are in use, 128 at Level 2;
  // kSumPadding covers the reach past the last value. `from` has to lie in 0 to (32 << Level) - 1.
  const std::uint32_t *base;
  __m512i from;
  __m512i operator()(int offset) const { return pick<Level>(base + offset); }

  template <int L> __m512i pick(const std::uint32_t *at) const {
    if constexpr (L == 0) {
      // The permute looks at the low five bits of `from` only, so the higher bits, already used by
      // the levels above, need no clearing.
      return _mm512_permutex2var_epi32(_mm512_loadu_si512(at), from, _mm512_loadu_si512(at + 16));
    } else {
      constexpr int half = 32 << (L - 1);
      // Each level decides one bit. At Level 2 with `from` 70, bit 64 is set and picks at + 64,
      // bit 32 is clear and keeps it, and the permute takes place 6 from there: 64 + 6 = 70.
      const __mmask16 upper = _mm512_test_epi32_mask(from, _mm512_set1_epi32(half));
      return _mm512_mask_blend_epi32(upper, pick<L - 1>(at), pick<L - 1>(at + half));
    }
  }
};

// Adds onto `low` and `high` rather than setting them, so a caller zeroes both first. Corners from
// o[8] on are read only when the third weight is not zero.
template <typename Reader>
inline void addStumps(const StumpTerms *stumps, int count, const Reader &read, __m512 norm, __m512d &low,
                      __m512d &high) {
  for (int k = 0; k < count; ++k) {
    const StumpTerms &t = stumps[k];
    const int *o = t.corners;
    const __m512 a = boxSum(read(o[0]), read(o[1]), read(o[2]), read(o[3]));
    const __m512 b = boxSum(read(o[4]), read(o[5]), read(o[6]), read(o[7]));
    const __m512 c = t.w2 != 0.0f ? boxSum(read(o[8]), read(o[9]), read(o[10]), read(o[11])) : _mm512_setzero_ps();
    addStump(t, a, b, c, norm, low, high);
  }
}

} // namespace

// Tests AVX-512F alone, so the kernels have to keep to that set: an instruction from another
// AVX-512 extension would pass this test and still fault on a processor without it.
bool haveAvx512Kernels() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
  }();
  return have;
}

void firstStageRowAvx512(const FirstStageRow &row) {
  const __m512d area = _mm512_set1_pd(row.area);
  const __m512d one = _mm512_set1_pd(1.0);
  const __m512d limit = _mm512_set1_pd(1e-1);
  for (int j = 0; j < row.across; j += 16) {
    const __mmask16 lanes = lanesOf(row.across - j);
    const RowReader sums{row.sum + j, lanes};
    const RowReader squares{row.squares + j, lanes};
    const int *n = row.margin;
    const __m512i sumIn = _mm512_add_epi32(
        _mm512_sub_epi32(_mm512_sub_epi32(sums(n[0]), sums(n[1])), sums(n[2])), sums(n[3]));
    const __m512i squaresIn = _mm512_add_epi32(
        _mm512_sub_epi32(_mm512_sub_epi32(squares(n[0]), squares(n[1])), squares(n[2])), squares(n[3]));
    // The norm in double, eight windows at a time.
    __m256 factors[2];
    __mmask8 positive[2], usable[2];
    for (int h = 0; h < 2; ++h) {
      const __m256i s = h == 0 ? halfOf<0>(sumIn) : halfOf<1>(sumIn);
      const __m256i q = h == 0 ? halfOf<0>(squaresIn) : halfOf<1>(squaresIn);
      const __m512d sd = toDouble(s);
      // The area squared times the variance. Pixels 1, 1, 3, 3 with area 4 have sum 8 and squares
      // 20, so 4 * 20 - 64 = 16, and the norm is 1 / 4. The squares are converted as unsigned and
      // may fill all 32 bits.
      const __m512d nf = _mm512_sub_pd(_mm512_mul_pd(area, unsignedToDouble(q)), _mm512_mul_pd(sd, sd));
      positive[h] = _mm512_cmp_pd_mask(nf, _mm512_setzero_pd(), _CMP_GT_OQ);
      // A flat window, where nf is not positive, computes with 1 instead, which avoids a division
      // by zero or the root of a negative number.
      const __m512d chosen = _mm512_mask_blend_pd(positive[h], one, nf);
      factors[h] = toFloat(_mm512_div_pd(one, squareRoot(chosen)));
      // area / sqrt(nf) below 0.1 means a standard deviation above 10 when `area` is the box's
      // pixel count. Flat windows are masked out and stay unusable.
      usable[h] = _mm512_mask_cmp_pd_mask(positive[h], _mm512_mul_pd(area, toDouble(factors[h])), limit,
                                          _CMP_LT_OQ);
    }
    const __m512 factor = joined(factors[0], factors[1]);
    const __mmask16 positives = static_cast<__mmask16>(positive[0] | (positive[1] << 8));
    const __mmask16 usables = static_cast<__mmask16>((usable[0] | (usable[1] << 8)) & lanes);
    const __m512 norm = _mm512_mask_blend_ps(positives, _mm512_set1_ps(1.0f), factor);
    __m512d low = _mm512_setzero_pd(), high = _mm512_setzero_pd();
    addStumps(row.stumps, row.stumpCount, sums, norm, low, high);
    // Masked stores leave the output arrays untouched past `across`: for 20 windows, the second
    // round writes four entries of each.
    _mm512_mask_storeu_ps(row.norm + j, lanes, norm);
    _mm512_mask_storeu_pd(row.score + j, static_cast<__mmask8>(lanes), low);
    _mm512_mask_storeu_pd(row.score + j + 8, static_cast<__mmask8>(lanes >> 8), high);
    for (int i = 0; i < 16 && j + i < row.across; ++i) {
      row.usable[j + i] = static_cast<unsigned char>((usables >> i) & 1u);
    }
  }
}

std::size_t laterStageAvx512(const LaterStage &stage) {
  const __m512d threshold = _mm512_set1_pd(static_cast<double>(stage.threshold));
  std::size_t kept = 0;
  for (std::size_t i = 0; i < stage.count; i += 16) {
    const __mmask16 lanes = lanesOf(static_cast<int>(std::min<std::size_t>(stage.count - i, 16)));
    const __m512i at = _mm512_maskz_loadu_epi32(lanes, stage.live + i);
    const __m512 norm = _mm512_maskz_loadu_ps(lanes, stage.liveNorm + i);
    __m512d low = _mm512_setzero_pd(), high = _mm512_setzero_pd();
    // Windows of a row often pass together: their corners are read as whole vectors.
    const int first = stage.live[i];
    // Relies on `live` ascending within the block: the first entry is taken as the lowest and the
    // last lane in use as the highest. Entries 100, 103 and 140 give a span of 40, so
    // NearReader<1> serves them.
    const int span = stage.live[i + static_cast<std::size_t>(__builtin_popcount(lanes)) - 1] - first;
    const __m512i from = _mm512_maskz_sub_epi32(lanes, at, _mm512_set1_epi32(first));
    if (span < 32) {
      addStumps(stage.stumps, stage.stumpCount, NearReader<0>{stage.sum + first, from}, norm, low, high);
    } else if (span < 64) {
      addStumps(stage.stumps, stage.stumpCount, NearReader<1>{stage.sum + first, from}, norm, low, high);
    } else if (span < 128) {
      addStumps(stage.stumps, stage.stumpCount, NearReader<2>{stage.sum + first, from}, norm, low, high);
    } else {
      addStumps(stage.stumps, stage.stumpCount, Gatherer{stage.sum, at, lanes}, norm, low, high);
    }
    // Kept where the sum is not below the threshold; written over windows already read.
    const __mmask16 keep = static_cast<__mmask16>(
        (_mm512_cmp_pd_mask(low, threshold, _CMP_NLT_UQ) | (_mm512_cmp_pd_mask(high, threshold, _CMP_NLT_UQ) << 8)) &
        lanes);
    // Only the kept lanes are written, and `kept` never passes i, so entries of later blocks stay
    // intact. If 5 of the first 16 pass, the next block writes from index 5.
    _mm512_mask_compressstoreu_epi32(stage.live + kept, keep, at);
    _mm512_mask_compressstoreu_ps(stage.liveNorm + kept, keep, norm);
    kept += static_cast<std::size_t>(__builtin_popcount(keep));
  }
  return kept;
}

} // namespace vtlengine

#else

namespace vtlengine {

bool haveAvx512Kernels() { return false; }
void firstStageRowAvx512(const FirstStageRow &row) { firstStageRowPortable(row); }
std::size_t laterStageAvx512(const LaterStage &stage) { return laterStagePortable(stage); }

} // namespace vtlengine

#endif
