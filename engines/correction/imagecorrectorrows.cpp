/*
 * Turns rows of packed pixels into floats and corrected floats back into pixels. Rows of 16-bit
 * samples pass through readRgb and writeRgb, while 8-bit rows pick a template by pixel size and
 * channel order once per row, so the inner loops carry no format branch. The level-table read and
 * the write first offer the row to a 512-bit path, which returns how many leading pixels it
 * finished; plain loops go on from that pixel, or from zero where the path is absent.
 */
#include "engines/correction/imagecorrectorrows.h"

#include <emmintrin.h>
#if defined(__FMA__)
#include <immintrin.h>
#endif

#include <cstddef>

#include "engines/common/bytevalues.h"

namespace vtlengine {

namespace {

inline std::uint8_t toByte(float v) {
  // Not a number goes to 0, as every comparison with it fails; converting it to a byte would be undefined.
  const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
  // Adding a half before truncating rounds to the nearest level: 0.5 gives 127.5 + 0.5 = 128, and
  // 1.0 gives 255.5, which still truncates to 255.
  return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}

// clamp(v) * 255 + 0.5, truncated, four at a time: a NaN stays a NaN through the clamp and ends as 0,
// as in toByte. Where the build fuses the multiply and add, it does so here too.
inline __m128i toBytes4(__m128 v) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 above = _mm_cmpgt_ps(v, one);
  // Takes 1 where v is above it and v elsewhere; the comparison is false for a NaN, so that lane
  // keeps it.
  __m128 c = _mm_or_ps(_mm_and_ps(above, one), _mm_andnot_ps(above, v));
  c = _mm_andnot_ps(_mm_cmplt_ps(v, _mm_setzero_ps()), c);
#if defined(__FMA__)
  const __m128 scaled = _mm_fmadd_ps(c, _mm_set1_ps(255.0f), _mm_set1_ps(0.5f));
#else
  const __m128 scaled = _mm_add_ps(_mm_mul_ps(c, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
#endif
  return _mm_cvttps_epi32(scaled);
}

// Works in blocks of sixteen and leaves the rest to toByte, so a count of 35 takes two blocks and
// three single values. Both ways must round alike, or a byte would depend on its place in the row.
void floatsToBytes(const float *in, std::uint8_t *out, int count) {
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i a = toBytes4(_mm_loadu_ps(in + i));
    const __m128i b = toBytes4(_mm_loadu_ps(in + i + 4));
    const __m128i c = toBytes4(_mm_loadu_ps(in + i + 8));
    const __m128i d = toBytes4(_mm_loadu_ps(in + i + 12));
    // 0..255, or the NaN's 0x80000000, which both packs turn into 0.
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), packed);
  }
  for (; i < count; ++i) {
    out[i] = toByte(in[i]);
  }
}

template <int Step, bool BlueFirst>
void gather(const std::uint8_t *p, int width, std::uint8_t *rgb) {
  constexpr int r = BlueFirst ? 2 : 0;
  constexpr int b = BlueFirst ? 0 : 2;
  for (int i = 0; i < width; ++i, p += Step) {
    rgb[3 * i + 0] = p[r];
    rgb[3 * i + 1] = p[1];
    rgb[3 * i + 2] = p[b];
  }
}

// Writes three bytes per pixel, so the fourth byte of a four-byte pixel keeps its value. The
// __restrict promises oblige callers to pass planes that do not overlap the row.
template <int Step, bool BlueFirst>
void scatterApart(const std::uint8_t *__restrict red, const std::uint8_t *__restrict green,
                  const std::uint8_t *__restrict blue, int width, std::uint8_t *__restrict p) {
  constexpr int r = BlueFirst ? 2 : 0;
  constexpr int b = BlueFirst ? 0 : 2;
  for (int i = 0; i < width; ++i, p += Step) {
    p[r] = red[i];
    p[1] = green[i];
    p[b] = blue[i];
  }
}

// The raw sample is the index, so levels needs an entry for each of the 256 byte values.
template <int Step, bool BlueFirst>
void throughLevelsApart(const std::uint8_t *__restrict p, int width, const float *__restrict levels,
                        float *__restrict red, float *__restrict green, float *__restrict blue) {
  constexpr int r = BlueFirst ? 2 : 0;
  constexpr int b = BlueFirst ? 0 : 2;
  for (int i = 0; i < width; ++i, p += Step) {
    red[i] = levels[p[r]];
    green[i] = levels[p[1]];
    blue[i] = levels[p[b]];
  }
}

#if defined(__FMA__) && defined(__x86_64__) && defined(__GNUC__)
#define VTL_WIDE_ROWS 1

// Processors with 512-bit vectors and byte permutes read and write sixteen pixels at a time, with the
// same values as the loops above.
const bool kWideRows = [] {
  // This runs during static initialisation, so the processor data that the checks read is filled
  // in first.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi");
}();

// Lets single functions use these instructions while the rest of the build need not. Such
// functions may run only behind kWideRows, as a processor without them would stop on an illegal
// instruction.
#define VTL_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The byte permute that takes sixteen pixels of Step bytes to their red, green and blue sixteen bytes
// each (apart), or back (interleaved); the other bytes of a pixel are left to the masks.
template <int Step, bool BlueFirst>
struct PixelBytes {
  static constexpr int r = BlueFirst ? 2 : 0;
  static constexpr int b = BlueFirst ? 0 : 2;
  static constexpr int positionOf(int channel) { return channel == 0 ? r : channel == 1 ? 1 : b; }
  static void apart(std::int8_t *index) {
    for (int k = 0; k < 64; ++k) {
      // Output byte k belongs to channel k / 16 of pixel k % 16. With four-byte pixels, k = 17 is
      // the green of pixel 1 and comes from byte 1 * 4 + 1 = 5.
      index[k] = static_cast<std::int8_t>(k < 48 ? (k % 16) * Step + positionOf(k / 16) : 0);
    }
  }
  static void interleaved(std::int8_t *index) {
    for (int k = 0; k < 64; ++k) {
      const int pixel = k / Step, position = k % Step;
      const int channel = position == r ? 0 : position == 1 ? 1 : position == b ? 2 : -1;
      // The reverse mapping: with three-byte pixels, red first, k = 4 is the green of pixel 1 and
      // comes from 1 * 16 + 1 = 17. Bytes that hold no colour get index 0, which is harmless only
      // because the store masks them out.
      index[k] = static_cast<std::int8_t>(channel >= 0 && pixel < 16 ? channel * 16 + pixel : 0);
    }
  }
  // The bytes of sixteen pixels that hold red, green or blue.
  static __mmask64 colourBytes() {
    // Three-byte pixels set the low 48 bits; four-byte pixels set three bits of every four,
    // leaving out the fourth byte.
    std::uint64_t mask = 0;
    for (int k = 0; k < 16 * Step; ++k) {
      if (k % Step < 3) {
        mask |= std::uint64_t{1} << k;
      }
    }
    return mask;
  }
};

// The masked forms of a few intrinsics, with every lane on, spare GCC 12 a false warning about their
// unmasked forms' undefined inputs.
constexpr __mmask16 kAll16 = 0xffff;
constexpr __mmask64 kAll64 = ~__mmask64{0};

// Sixteen sample values through a table of 256 floats.
VTL_WIDE_TARGET inline __m512 lookUp(__m128i bytes, const float *table) {
  // The bytes are widened without sign, so sample 200 stays index 200, and the scale of 4 is the
  // size of a float.
  return _mm512_mask_i32gather_ps(_mm512_setzero_ps(), kAll16, _mm512_maskz_cvtepu8_epi32(kAll16, bytes), table, 4);
}

// toBytes4's steps on sixteen floats: the same clamp, fused multiply-add and truncation, and a NaN's
// 0x80000000 to 0 as the packs take it.
VTL_WIDE_TARGET inline __m128i toBytes16(__m512 v) {
  const __m512 one = _mm512_set1_ps(1.0f);
  const __m512 zero = _mm512_setzero_ps();
  __m512 c = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(v, one, _CMP_GT_OQ), v, one);
  c = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(v, zero, _CMP_LT_OQ), c, zero);
  const __m512 scaled = _mm512_fmadd_ps(c, _mm512_set1_ps(255.0f), _mm512_set1_ps(0.5f));
  // The maximum has to come before the narrowing, which reads its input as unsigned: a NaN's
  // 0x80000000 would otherwise saturate to 255 instead of 0.
  const __m512i whole = _mm512_maskz_max_epi32(kAll16, _mm512_maskz_cvttps_epi32(kAll16, scaled), _mm512_setzero_si512());
  return _mm512_maskz_cvtusepi32_epi8(kAll16, whole);
}

// Handles whole groups of sixteen pixels and returns how many pixels that was; up to fifteen are
// left to the caller.
template <int Step, bool BlueFirst>
VTL_WIDE_TARGET int throughLevelsApartWide(const std::uint8_t *p, int width, const float *levels, float *red,
                                           float *green, float *blue) {
  alignas(64) std::int8_t index[64];
  PixelBytes<Step, BlueFirst>::apart(index);
  const __m512i apart = _mm512_load_si512(index);
  // Sixteen three-byte pixels fill only 48 bytes. The mask keeps the load from touching the 16
  // bytes after them, which may lie beyond the row's end.
  const __mmask64 pixels = Step == 4 ? ~__mmask64{0} : (__mmask64{1} << 48) - 1;
  int i = 0;
  for (; i + 16 <= width; i += 16, p += 16 * Step) {
    // After the permute red fills bytes 0 to 15, green 16 to 31 and blue 32 to 47, one 128-bit
    // lane each for the lookups.
    const __m512i bytes = _mm512_maskz_permutexvar_epi8(kAll64, apart, _mm512_maskz_loadu_epi8(pixels, p));
    _mm512_storeu_ps(red + i, lookUp(_mm512_maskz_extracti32x4_epi32(0xf, bytes, 0), levels));
    _mm512_storeu_ps(green + i, lookUp(_mm512_maskz_extracti32x4_epi32(0xf, bytes, 1), levels));
    _mm512_storeu_ps(blue + i, lookUp(_mm512_maskz_extracti32x4_epi32(0xf, bytes, 2), levels));
  }
  return i;
}

template <int Step, bool BlueFirst>
VTL_WIDE_TARGET int writeBytesApartWide(const float *red, const float *green, const float *blue, int width,
                                        std::uint8_t *p) {
  alignas(64) std::int8_t index[64];
  PixelBytes<Step, BlueFirst>::interleaved(index);
  const __m512i interleaved = _mm512_load_si512(index);
  const __mmask64 colours = PixelBytes<Step, BlueFirst>::colourBytes();
  int i = 0;
  for (; i + 16 <= width; i += 16, p += 16 * Step) {
    // Red, green and blue go into lanes 0, 1 and 2, the order that the interleaved index counts
    // on.
    __m512i bytes = _mm512_zextsi128_si512(toBytes16(_mm512_loadu_ps(red + i)));
    bytes = _mm512_maskz_inserti32x4(kAll16, bytes, toBytes16(_mm512_loadu_ps(green + i)), 1);
    bytes = _mm512_maskz_inserti32x4(kAll16, bytes, toBytes16(_mm512_loadu_ps(blue + i)), 2);
    // The masked store leaves a pixel's fourth byte, and anything after the sixteen pixels, as it
    // was.
    _mm512_mask_storeu_epi8(p, colours, _mm512_maskz_permutexvar_epi8(kAll64, interleaved, bytes));
  }
  return i;
}

template <int Step, bool BlueFirst>
int throughLevelsApartRow(const std::uint8_t *p, int width, const float *levels, float *red, float *green,
                          float *blue) {
  return kWideRows ? throughLevelsApartWide<Step, BlueFirst>(p, width, levels, red, green, blue) : 0;
}

template <int Step, bool BlueFirst>
int writeBytesApartRow(const float *red, const float *green, const float *blue, int width, std::uint8_t *p) {
  return kWideRows ? writeBytesApartWide<Step, BlueFirst>(red, green, blue, width, p) : 0;
}
#else
template <int Step, bool BlueFirst>
int throughLevelsApartRow(const std::uint8_t *, int, const float *, float *, float *, float *) {
  return 0;
}

template <int Step, bool BlueFirst>
int writeBytesApartRow(const float *, const float *, const float *, int, std::uint8_t *) {
  return 0;
}
#endif

// The pixels from `done` on, one by one.
template <int Step, bool BlueFirst>
void readLevelsApart(const std::uint8_t *row, int w, const float *levels, float *red, float *green, float *blue) {
  // For a row of 100 pixels the wide path does 96 and the loop the last 4. The source moves on by
  // bytes, the outputs by pixels.
  const int done = throughLevelsApartRow<Step, BlueFirst>(row, w, levels, red, green, blue);
  throughLevelsApart<Step, BlueFirst>(row + static_cast<std::size_t>(done) * Step, w - done, levels, red + done,
                                      green + done, blue + done);
}

} // namespace

// The sample depth is not checked here, so the caller must pass 8-bit rows only; any pixel size
// other than three samples is read as four bytes.
void readRowThroughLevelsApart(const ImageView &image, int y, const float *levels, float *red, float *green,
                               float *blue) {
  const PixelFormat &f = image.format;
  const std::uint8_t *row = image.row(y);
  const int w = image.width;
  if (f.samplesPerPixel == 3) {
    f.blueFirst ? readLevelsApart<3, true>(row, w, levels, red, green, blue)
                : readLevelsApart<3, false>(row, w, levels, red, green, blue);
  } else {
    f.blueFirst ? readLevelsApart<4, true>(row, w, levels, red, green, blue)
                : readLevelsApart<4, false>(row, w, levels, red, green, blue);
  }
}

void readCorrectedRow(const ImageView &image, int y, float *rgb, std::uint8_t *bytes) {
  const PixelFormat &f = image.format;
  if (f.is16) {
    readRgb(image, y, 0, image.width, rgb);
    return;
  }
  const std::uint8_t *row = image.row(y);
  const int w = image.width;
  if (f.samplesPerPixel == 3) {
    f.blueFirst ? gather<3, true>(row, w, bytes) : gather<3, false>(row, w, bytes);
  } else {
    f.blueFirst ? gather<4, true>(row, w, bytes) : gather<4, false>(row, w, bytes);
  }
  // The samples are already in red, green, blue order, so one conversion runs over the whole row.
  bytesToValues(bytes, static_cast<std::size_t>(3) * w, rgb);
}

void writeCorrectedRowApart(const ImageView &image, int y, const float *red, const float *green, const float *blue,
                            float *rgb, std::uint8_t *bytes) {
  const PixelFormat &f = image.format;
  const int w = image.width;
  // writeRgb is given interleaved floats, so the planes are woven into rgb first; 8-bit rows leave
  // rgb untouched.
  if (f.is16) {
    for (int x = 0; x < w; ++x) {
      rgb[3 * x] = red[x];
      rgb[3 * x + 1] = green[x];
      rgb[3 * x + 2] = blue[x];
    }
    writeRgb(image, y, 0, w, rgb);
    return;
  }
  std::uint8_t *row = image.row(y);
  const int step = f.samplesPerPixel;
  const int done = step == 3 ? (f.blueFirst ? writeBytesApartRow<3, true>(red, green, blue, w, row)
                                            : writeBytesApartRow<3, false>(red, green, blue, w, row))
                             : (f.blueFirst ? writeBytesApartRow<4, true>(red, green, blue, w, row)
                                            : writeBytesApartRow<4, false>(red, green, blue, w, row));
  // At most fifteen pixels after the wide path, or the whole width without it, so three planes of
  // this length fit in the 3 * width bytes.
  const int left = w - done;
  std::uint8_t *r = bytes, *g = bytes + left, *b = bytes + 2 * left;
  floatsToBytes(red + done, r, left);
  floatsToBytes(green + done, g, left);
  floatsToBytes(blue + done, b, left);
  row += static_cast<std::size_t>(done) * step;
  if (step == 3) {
    f.blueFirst ? scatterApart<3, true>(r, g, b, left, row) : scatterApart<3, false>(r, g, b, left, row);
  } else {
    f.blueFirst ? scatterApart<4, true>(r, g, b, left, row) : scatterApart<4, false>(r, g, b, left, row);
  }
}

} // namespace vtlengine
