#include "platform/colour/channellookupswide.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

// The masked forms of a few intrinsics, with every lane on, spare GCC 12 a false warning about their
// unmasked forms' undefined inputs.
namespace {

constexpr __mmask64 kAllBytes = ~__mmask64{0};

// Each channel's 256-entry lookup in four registers, read by two 128-byte permutes, the byte's top bit
// choosing between them; and the cube states of 16 pixels gathered at once.
struct Lookups {
  __m512i table[3][4];
  const std::uint8_t *cubes;

  Lookups(const std::uint8_t (*lookup)[256], const std::uint8_t *states) : cubes(states) {
    for (int c = 0; c < 3; ++c)
      for (int q = 0; q < 4; ++q)
        table[c][q] = _mm512_loadu_si512(lookup[c] + 64 * q);
  }

  // The bytes of `v` in lanes[c] through channel c's lookup; the other bytes as they are.
  __m512i read(__m512i v, const __mmask64 (&lanes)[3]) const {
    const __mmask64 high = _mm512_movepi8_mask(v);
    __m512i out = v;
    out = _mm512_mask2_permutex2var_epi8(table[0][0], out, lanes[0] & ~high, table[0][1]);
    out = _mm512_mask2_permutex2var_epi8(table[0][2], out, lanes[0] & high, table[0][3]);
    out = _mm512_mask2_permutex2var_epi8(table[1][0], out, lanes[1] & ~high, table[1][1]);
    out = _mm512_mask2_permutex2var_epi8(table[1][2], out, lanes[1] & high, table[1][3]);
    out = _mm512_mask2_permutex2var_epi8(table[2][0], out, lanes[2] & ~high, table[2][1]);
    out = _mm512_mask2_permutex2var_epi8(table[2][2], out, lanes[2] & high, table[2][3]);
    return out;
  }

  // Which of 16 pixels, blue, green and red in the low three bytes of each 32-bit lane, fall in cubes
  // known exact.
  __mmask16 exact(__m512i colour) const {
    const __m512i fifths =
        _mm512_and_si512(_mm512_maskz_srli_epi32(0xffff, colour, 3), _mm512_set1_epi32(0x001f1f1f));
    // (b >> 3) + 32 (g >> 3) in the low 16 bits and (r >> 3) in the high; then the cube's number.
    const __m512i cube = _mm512_madd_epi16(_mm512_maddubs_epi16(fifths, _mm512_set1_epi32(0x00012001)),
                                           _mm512_set1_epi32(0x04000001));
    const __m512i state = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xffff, cube, cubes, 1);
    return _mm512_cmpeq_epi32_mask(_mm512_and_si512(state, _mm512_set1_epi32(0xff)),
                                   _mm512_set1_epi32(kCubeExact));
  }
};

// Appends the positions first + i of the pixels i not in `exact`.
inline int listOthers(__mmask16 exact, int first, std::int32_t *others, int found) {
  const __mmask16 other = static_cast<__mmask16>(~exact);
  const __m512i position = _mm512_add_epi32(
      _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), _mm512_set1_epi32(first));
  _mm512_storeu_si512(others + found, _mm512_maskz_compress_epi32(other, position));
  return found + __builtin_popcount(other);
}

// A mask of the bytes in the 16 four-byte or three-byte pixels of `exact`.
template <int Channels> __mmask64 bytesOf(__mmask16 exact) {
  constexpr std::uint64_t kPixelStarts = Channels == 4 ? 0x1111111111111111ull : 0x0000249249249249ull;
  constexpr std::uint64_t kPixelBytes = Channels == 4 ? 0xf : 0x7;
  return _pdep_u64(exact, kPixelStarts) * kPixelBytes;
}

// The layouts of the pixels in the vectors, worked out once.
struct Layouts {
  // The bytes of each colour channel in a group of 16 pixels of 3 and of 4 bytes (a fourth channel
  // belongs to none).
  __mmask64 lanes16[2][3] = {};
  // Three-byte pixels in three vectors: byte j of vector k holds channel (64 k + j) % 3 of pixel
  // (64 k + j) / 3.
  __mmask64 lanes64[3][3] = {};
  alignas(64) std::uint8_t pixelBytes[3][64] = {};
  // Pixel i's three bytes into the low bytes of 32-bit lane i: for 16 three-byte pixels in one vector
  // (spread 0), and for pixels 16 q .. 16 q + 15 of 64 in three vectors, from the first vector or from
  // two neighbouring ones (the first and second for q = 1, the second and third for q = 2 and 3).
  alignas(64) std::uint8_t spreadBytes[4][64] = {};

  constexpr Layouts() {
    for (int j = 0; j < 48; ++j)
      lanes16[0][j % 3] |= __mmask64{1} << j;
    for (int j = 0; j < 64; ++j)
      if (j % 4 < 3)
        lanes16[1][j % 4] |= __mmask64{1} << j;
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 64; ++j) {
        lanes64[k][(64 * k + j) % 3] |= __mmask64{1} << j;
        pixelBytes[k][j] = static_cast<std::uint8_t>((64 * k + j) / 3);
      }
    const int start[4] = {0, 48, 32, 80};
    for (int q = 0; q < 4; ++q)
      for (int j = 0; j < 64; ++j)
        spreadBytes[q][j] = static_cast<std::uint8_t>(j % 4 < 3 ? start[q] + (j / 4) * 3 + j % 4 : 0);
  }
};

constexpr Layouts kLayouts;

// Sixteen pixels of `Channels` bytes at a time.
template <int Channels>
int groupsOf16(const Lookups &lookups, std::uint8_t *pixels, int first, int count, std::int32_t *others,
               int found) {
  const __mmask64(&lanes)[3] = kLayouts.lanes16[Channels - 3];
  const __mmask64 groupBytes = Channels == 4 ? kAllBytes : (__mmask64{1} << (16 * Channels)) - 1;
  const __m512i spread = _mm512_load_si512(kLayouts.spreadBytes[0]);
  for (; first + 16 <= count; first += 16) {
    std::uint8_t *p = pixels + static_cast<std::size_t>(first) * Channels;
    const __m512i v = Channels == 4 ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi8(groupBytes, p);
    const __mmask16 exact =
        lookups.exact(Channels == 4 ? v : _mm512_maskz_permutexvar_epi8(kAllBytes, spread, v));
    __mmask64 write = groupBytes;
    if (exact != 0xffff) {
      found = listOthers(exact, first, others, found);
      write = bytesOf<Channels>(exact);
    }
    _mm512_mask_storeu_epi8(p, write, lookups.read(v, lanes));
  }
  return found;
}

// Three-byte pixels 64 at a time, in three whole vectors: no masked load reads bytes that a masked store
// before it has just written, which would wait for that store.
int groupsOf64(const Lookups &lookups, std::uint8_t *pixels, int count, std::int32_t *others, int *done) {
  const __m512i spread0 = _mm512_load_si512(kLayouts.spreadBytes[0]);
  const __m512i spread1 = _mm512_load_si512(kLayouts.spreadBytes[1]);
  const __m512i spread2 = _mm512_load_si512(kLayouts.spreadBytes[2]);
  const __m512i spread3 = _mm512_load_si512(kLayouts.spreadBytes[3]);
  const auto &lanes = kLayouts.lanes64;
  int found = 0;
  int first = 0;
  for (; first + 64 <= count; first += 64) {
    std::uint8_t *p = pixels + static_cast<std::size_t>(first) * 3;
    const __m512i v0 = _mm512_loadu_si512(p), v1 = _mm512_loadu_si512(p + 64),
                  v2 = _mm512_loadu_si512(p + 128);
    const __mmask16 exact[4] = {lookups.exact(_mm512_maskz_permutexvar_epi8(kAllBytes, spread0, v0)),
                                lookups.exact(_mm512_permutex2var_epi8(v0, spread1, v1)),
                                lookups.exact(_mm512_permutex2var_epi8(v1, spread2, v2)),
                                lookups.exact(_mm512_permutex2var_epi8(v1, spread3, v2))};
    const __m512i out[3] = {lookups.read(v0, lanes[0]), lookups.read(v1, lanes[1]),
                            lookups.read(v2, lanes[2])};
    if ((exact[0] & exact[1] & exact[2] & exact[3]) == 0xffff) {
      for (int k = 0; k < 3; ++k)
        _mm512_storeu_si512(p + 64 * k, out[k]);
      continue;
    }
    std::uint64_t pixelMask = 0;
    for (int q = 0; q < 4; ++q) {
      if (exact[q] != 0xffff)
        found = listOthers(exact[q], first + 16 * q, others, found);
      pixelMask |= static_cast<std::uint64_t>(exact[q]) << (16 * q);
    }
    const __m512i pixelExact = _mm512_movm_epi8(pixelMask);
    for (int k = 0; k < 3; ++k) {
      const __m512i bytes =
          _mm512_maskz_permutexvar_epi8(kAllBytes, _mm512_load_si512(kLayouts.pixelBytes[k]), pixelExact);
      _mm512_mask_storeu_epi8(p + 64 * k, _mm512_movepi8_mask(bytes), out[k]);
    }
  }
  *done = first;
  return found;
}

} // namespace

int lookupKnownExactAvx512(const std::uint8_t (*lookup)[256], const std::uint8_t *cubes, std::uint8_t *pixels,
                           int count, int channels, std::int32_t *others) {
  const Lookups lookups(lookup, cubes);
  if (channels == 4)
    return groupsOf16<4>(lookups, pixels, 0, count, others, 0);
  int done = 0;
  const int found = groupsOf64(lookups, pixels, count, others, &done);
  return groupsOf16<3>(lookups, pixels, done, count, others, found);
}

#else

int lookupKnownExactAvx512(const std::uint8_t (*)[256], const std::uint8_t *, std::uint8_t *, int, int,
                           std::int32_t *) {
  return 0;
}

#endif
