#include "faceengine/engine/facenetworksearch.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "faceengine/detector/facedetector.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"
#include "faceengine/network/tinyfacenetwork.h"

namespace {

// The network's side: the 320-pixel working image a little enlarged, so that faces of 24 pixels there
// meet the smallest anchor's cells.
constexpr std::int32_t NetworkSide = 416;
// Boxes at or above this network score become faces.
constexpr float MinScore = 0.5f;
constexpr std::int32_t MaxBoxes = 64;
// A box of a turned or brightened look that reaches beyond the picture by more than this share of its
// side is no face: there the network takes an animal's head that fills the picture for one.
constexpr float MaxOutsideShare = 0.125f;
// A picture whose brightest percent stays below this luma is brightened to it (at most by MaxGain), as
// the network knows faces from photos of ordinary exposure.
constexpr std::int32_t DarkHigh = 128;
constexpr float TargetHigh = 230.0f;
constexpr float MaxGain = 4.0f;

std::uint8_t clampByte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// The luma below which 99 % of the picture lies.
std::int32_t highLuma(const std::uint8_t *luma, std::size_t count) {
  std::size_t histogram[256] = {};
  for (std::size_t i = 0; i < count; ++i)
    ++histogram[luma[i]];
  const std::size_t need = count * 1014 / 1024;
  std::size_t seen = 0;
  for (std::int32_t v = 0; v < 256; ++v) {
    seen += histogram[v];
    if (seen >= need && seen > 0)
      return v;
  }
  return 255;
}

struct Picture {
  const std::uint8_t *working;
  std::int32_t width, height;
  float gain;
};

// One sample position along an axis of the picture: the two pixels around it and the share of the
// second.
struct Tap {
  std::int32_t first, second;
  float share;
};

// Where the network's pixels 0..count-1 fall on an axis of size pixels, scaled by f; reversed counts
// from the far end.
void axisTaps(std::int32_t count, std::int32_t size, float f, bool reversed, Tap *taps) {
  for (std::int32_t i = 0; i < count; ++i) {
    float at = (float(i) + 0.5f) / f - 0.5f;
    if (reversed)
      at = float(size - 1) - at;
    at = std::clamp(at, 0.0f, float(size - 1));
    const std::int32_t a = std::int32_t(at);
    taps[i] = Tap{a, std::min(size - 1, a + 1), at - float(a)};
  }
}

inline __attribute__((always_inline)) void toRgb(float luma, const std::uint8_t *pair, float gain,
                                                 float *rgb) {
  const float cb = gain * (float(pair[0]) - 128.0f), cr = gain * (float(pair[1]) - 128.0f);
  rgb[0] = clampByte(luma + 1.402f * cr);
  rgb[1] = clampByte(luma - 0.344136f * cb - 0.714136f * cr);
  rgb[2] = clampByte(luma + 1.772f * cb);
}

// The network pixels of one input row from their lumas and chroma pairs, as toRgb gives each.
void convertRow(const float *luma, const std::uint8_t *const *pairs, std::int32_t w, float gain, float *out) {
  std::int32_t x = 0;
#if defined(__SSE2__)
  // Four pixels at a time in the same single-precision steps, the clamp and the cut to a byte alike.
  const __m128 g = _mm_set1_ps(gain), centre = _mm_set1_ps(128.0f);
  const __m128 zero = _mm_setzero_ps(), most = _mm_set1_ps(255.0f);
  auto toByte = [&](__m128 v) {
    return _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, zero), most)));
  };
  for (; x + 4 <= w; x += 4) {
    const __m128 l = _mm_loadu_ps(luma + x);
    const std::uint8_t *q0 = pairs[x], *q1 = pairs[x + 1], *q2 = pairs[x + 2], *q3 = pairs[x + 3];
    const __m128 cb = _mm_mul_ps(g, _mm_sub_ps(_mm_setr_ps(q0[0], q1[0], q2[0], q3[0]), centre));
    const __m128 cr = _mm_mul_ps(g, _mm_sub_ps(_mm_setr_ps(q0[1], q1[1], q2[1], q3[1]), centre));
    alignas(16) float reds[4], greens[4], blues[4];
    _mm_store_ps(reds, toByte(_mm_add_ps(l, _mm_mul_ps(_mm_set1_ps(1.402f), cr))));
    _mm_store_ps(greens, toByte(_mm_sub_ps(_mm_sub_ps(l, _mm_mul_ps(_mm_set1_ps(0.344136f), cb)),
                                           _mm_mul_ps(_mm_set1_ps(0.714136f), cr))));
    _mm_store_ps(blues, toByte(_mm_add_ps(l, _mm_mul_ps(_mm_set1_ps(1.772f), cb))));
    float *o = out + 3 * x;
    for (int k = 0; k < 4; ++k) {
      o[3 * k] = reds[k];
      o[3 * k + 1] = greens[k];
      o[3 * k + 2] = blues[k];
    }
  }
#endif
  for (; x < w; ++x)
    toRgb(luma[x], pairs[x], gain, out + 3 * x);
}

std::int32_t wholeCells(std::int32_t v) {
  return (v + TinyFaceNetworkCellSide - 1) / TinyFaceNetworkCellSide * TinyFaceNetworkCellSide;
}

// The network's input: the picture turned so that faces of that roll stand upright (+90: the picture
// turned anticlockwise), scaled by f at the top left, the rest of its last cells black, as the network
// was trained; the input is as wide and high as those cells, so that a picture of other than square
// shape costs no work on a black square's remainder. Every network row and column reads one picture
// column or row: a quarter turn swaps them. Its rows are made one at a time as the network reads them,
// never the whole input at once.
class InputRows {
public:
  InputRows(const Picture &p, std::int32_t roll, float f) : m_p(p), m_across(roll != 0) {
    const std::int32_t W = p.width, H = p.height;
    const std::int32_t turnedWidth = m_across ? H : W, turnedHeight = m_across ? W : H;
    m_w = std::min(NetworkSide, std::int32_t(std::lround(turnedWidth * f)));
    m_h = std::min(NetworkSide, std::int32_t(std::lround(turnedHeight * f)));
    m_stride = wholeCells(m_w);
    m_rowsUsed = wholeCells(m_h);
    // Network columns run along the picture's x (upright), y (+90) or y backwards (-90); rows along y,
    // x backwards (+90) or x (-90).
    axisTaps(m_w, m_across ? H : W, f, roll < 0, m_columns);
    axisTaps(m_h, m_across ? W : H, f, roll > 0, m_rows);
    for (std::int32_t x = 0; x < m_w; ++x)
      m_pairAt[x] = std::min(m_columns[x].first / 2, W / 2 - 1) * 2;
  }

  std::int32_t width() const { return m_stride; }
  std::int32_t height() const { return m_rowsUsed; }

  static void read(void *context, std::int32_t y, float *out) {
    static_cast<InputRows *>(context)->row(y, out);
  }

  void row(std::int32_t y, float *out) {
    std::fill(out + (y < m_h ? std::size_t(m_w) * 3 : 0), out + std::size_t(m_stride) * 3, 0.0f);
    if (y >= m_h)
      return;
    if (m_across)
      turnedRow(y, out);
    else
      uprightRow(y, out);
  }

private:
  // The blend of picture row y along x, in one of the two lines kept: the rows of the network rows
  // near each other share them.
  const float *line(std::int32_t y, std::int32_t keep) {
    for (std::int32_t i = 0; i < 2; ++i)
      if (m_lineRow[i] == y)
        return m_lines[i];
    const std::int32_t i = m_lineRow[0] == keep ? 1 : 0;
    const std::uint8_t *row = m_p.working + std::size_t(y) * m_p.width;
    for (std::int32_t x = 0; x < m_w; ++x) {
      const Tap &c = m_columns[x];
      m_lines[i][x] = row[c.first] * (1 - c.share) + row[c.second] * c.share;
    }
    m_lineRow[i] = y;
    return m_lines[i];
  }

  void uprightRow(std::int32_t y, float *out) {
    const std::int32_t W = m_p.width, H = m_p.height;
    const std::uint8_t *chroma = m_p.working + std::size_t(W) * H;
    const Tap &r = m_rows[y];
    const float *top = line(r.first, r.second);
    const float *bottom = line(r.second, r.first);
    const float fy = r.share;
    const std::uint8_t *pairs = chroma + std::size_t(std::min(r.first / 2, H / 2 - 1)) * W;
    float luma[NetworkSide];
    const std::uint8_t *pairPointers[NetworkSide];
    for (std::int32_t x = 0; x < m_w; ++x) {
      luma[x] = m_p.gain * (top[x] * (1 - fy) + bottom[x] * fy);
      pairPointers[x] = pairs + m_pairAt[x];
    }
    convertRow(luma, pairPointers, m_w, m_p.gain, out);
  }

  void turnedRow(std::int32_t y, float *out) {
    const std::int32_t W = m_p.width, H = m_p.height;
    const std::uint8_t *chroma = m_p.working + std::size_t(W) * H;
    // (x0, x1, fx) along the picture's x, (y0, y1, fy) along its y.
    const Tap &tx = m_rows[y];
    const float fx = tx.share;
    const std::uint8_t *column = chroma + std::size_t(std::min(tx.first / 2, W / 2 - 1)) * 2;
    float luma[NetworkSide];
    const std::uint8_t *pairs[NetworkSide];
    for (std::int32_t x = 0; x < m_w; ++x) {
      const Tap &ty = m_columns[x];
      const std::uint8_t *r0 = m_p.working + std::size_t(ty.first) * W,
                         *r1 = m_p.working + std::size_t(ty.second) * W;
      const float fy = ty.share;
      luma[x] = m_p.gain * ((r0[tx.first] * (1 - fx) + r0[tx.second] * fx) * (1 - fy) +
                            (r1[tx.first] * (1 - fx) + r1[tx.second] * fx) * fy);
      pairs[x] = column + std::size_t(std::min(ty.first / 2, H / 2 - 1)) * W;
    }
    convertRow(luma, pairs, m_w, m_p.gain, out);
  }

  const Picture &m_p;
  bool m_across;
  std::int32_t m_w = 0, m_h = 0, m_stride = 0, m_rowsUsed = 0;
  Tap m_columns[NetworkSide], m_rows[NetworkSide];
  std::int32_t m_pairAt[NetworkSide];
  float m_lines[2][NetworkSide];
  std::int32_t m_lineRow[2] = {-1, -1};
};

// One run at one roll; the boxes in working-image pixels after those written before, up to capacity.
std::int32_t runAt(const Picture &p, std::int32_t roll, void *scratch, std::int32_t *boxes,
                   std::int32_t written, std::int32_t capacity) {
  const float f = float(NetworkSide) / float(std::max(p.width, p.height));
  InputRows input(p, roll, f);
  TinyFaceBox found[MaxBoxes];
  const std::int32_t n = TinyFaceNetwork_RunRows(&InputRows::read, &input, input.width(), input.height(),
                                                 MinScore, scratch, found, MaxBoxes);
  if (n < 0)
    return n;
  const bool extraLook = roll != 0 || p.gain != 1.0f;
  for (std::int32_t i = 0; i < n && written < capacity; ++i) {
    // The box in the turned picture's pixels, then back in the picture's own.
    const float u = found[i].x / f, v = found[i].y / f, w = found[i].width / f, h = found[i].height / f;
    float x = u, y = v, width = w, height = h;
    if (roll > 0) {
      x = float(p.width) - v - h;
      y = u;
    } else if (roll < 0) {
      x = v;
      y = float(p.height) - u - w;
    }
    if (roll != 0)
      std::swap(width, height);
    const float outside = std::max({0.0f, -x, -y, x + width - float(p.width), y + height - float(p.height)});
    if (extraLook && outside > MaxOutsideShare * std::max(width, height))
      continue;
    std::int32_t *b = boxes + FaceDetectorSearchBoxValues * written++;
    b[0] = std::int32_t(std::lround(x));
    b[1] = std::int32_t(std::lround(y));
    b[2] = std::int32_t(std::lround(width));
    b[3] = std::int32_t(std::lround(height));
    b[4] = std::int32_t(std::lround(found[i].score * 1000.0f));
    b[5] = roll;
  }
  return written;
}

} // namespace

std::int32_t FaceEngine_NetworkFaceSearch(FaceAllocator *allocator, const std::uint8_t *working,
                                          std::int32_t width, std::int32_t height, std::int32_t *boxes,
                                          std::int32_t capacity) {
  if (!allocator || !working || width < 2 || height < 2 || !boxes || capacity <= 0)
    return FaceStatus_BadArgument;
  const std::size_t bytes = TinyFaceNetwork_ScratchBytes(NetworkSide);
  auto *memory = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, static_cast<std::uint32_t>(bytes)));
  if (!memory)
    return FaceStatus_OutOfMemory;
  void *scratch = memory;
  const std::int32_t high = highLuma(working, std::size_t(width) * height);
  const float gain = high < DarkHigh ? std::min(MaxGain, TargetHigh / float(std::max(high, 1))) : 1.0f;
  const Picture picture{working, width, height, gain};
  std::int32_t written = runAt(picture, 0, scratch, boxes, 0, capacity);
  // The faces of a photo share its orientation: a photo with no upright face is searched turned both
  // ways, for a photo taken with the camera on its side.
  for (std::int32_t roll : {90, -90})
    if (written == 0)
      written = runAt(picture, roll, scratch, boxes, 0, capacity);
  Beauty_Free(allocator, memory);
  return written < 0 ? FaceStatus_Failed : written;
}
