#include "engines/correction/imagecorrectorrows.h"

#include <emmintrin.h>
#if defined(__FMA__)
#include <immintrin.h>
#endif

namespace vtlengine {

namespace {

constexpr float kInv255 = 1.0f / 255.0f;

inline std::uint8_t toByte(float v) {
  // Not a number goes to 0, as every comparison with it fails; converting it to a byte would be undefined.
  const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
  return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}

// clamp(v) * 255 + 0.5, truncated, four at a time: a NaN stays a NaN through the clamp and ends as 0,
// as in toByte. Where the build fuses the multiply and add, it does so here too.
inline __m128i toBytes4(__m128 v) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 above = _mm_cmpgt_ps(v, one);
  __m128 c = _mm_or_ps(_mm_and_ps(above, one), _mm_andnot_ps(above, v));
  c = _mm_andnot_ps(_mm_cmplt_ps(v, _mm_setzero_ps()), c);
#if defined(__FMA__)
  const __m128 scaled = _mm_fmadd_ps(c, _mm_set1_ps(255.0f), _mm_set1_ps(0.5f));
#else
  const __m128 scaled = _mm_add_ps(_mm_mul_ps(c, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
#endif
  return _mm_cvttps_epi32(scaled);
}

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

void bytesToFloats(const std::uint8_t *in, float *out, int count) {
  int i = 0;
  const __m128 scale = _mm_set1_ps(kInv255);
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= count; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    _mm_storeu_ps(out + i, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)), scale));
    _mm_storeu_ps(out + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)), scale));
    _mm_storeu_ps(out + i + 8, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)), scale));
    _mm_storeu_ps(out + i + 12, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)), scale));
  }
  for (; i < count; ++i) {
    out[i] = in[i] * kInv255;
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

} // namespace

void readRowThroughLevelsApart(const ImageView &image, int y, const float *levels, float *red, float *green,
                               float *blue) {
  const PixelFormat &f = image.format;
  const std::uint8_t *row = image.row(y);
  const int w = image.width;
  if (f.samplesPerPixel == 3) {
    f.blueFirst ? throughLevelsApart<3, true>(row, w, levels, red, green, blue)
                : throughLevelsApart<3, false>(row, w, levels, red, green, blue);
  } else {
    f.blueFirst ? throughLevelsApart<4, true>(row, w, levels, red, green, blue)
                : throughLevelsApart<4, false>(row, w, levels, red, green, blue);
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
  bytesToFloats(bytes, rgb, 3 * w);
}

void writeCorrectedRowApart(const ImageView &image, int y, const float *red, const float *green, const float *blue,
                            float *rgb, std::uint8_t *bytes) {
  const PixelFormat &f = image.format;
  const int w = image.width;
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
  std::uint8_t *r = bytes, *g = bytes + w, *b = bytes + 2 * w;
  floatsToBytes(red, r, w);
  floatsToBytes(green, g, w);
  floatsToBytes(blue, b, w);
  if (f.samplesPerPixel == 3) {
    f.blueFirst ? scatterApart<3, true>(r, g, b, w, row) : scatterApart<3, false>(r, g, b, w, row);
  } else {
    f.blueFirst ? scatterApart<4, true>(r, g, b, w, row) : scatterApart<4, false>(r, g, b, w, row);
  }
}

} // namespace vtlengine
