#include "engines/noise/noisefilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engines/common/parallelfor.h"

namespace vtlnoise {

namespace {

using vtlengine::ImageView;

constexpr int kPad = 8;          // context around a tile (at least kFilterReach)
constexpr int kTileRows = 32;
constexpr int kChunkColumns = 1024;
// Windows reach less far across rows than along them: the pipeline cuts pictures into bands of
// rows, and the less a pixel depends on rows beyond a band's edge, the closer the bands' versions
// agree in the cross-faded seams.
constexpr int kSearch = 4;       // luma search window radius along a row
constexpr int kSearchRows = 3;   // and across rows
constexpr int kChromaTaps = 3;   // chroma taps each side along a row, every second pixel
constexpr int kChromaRows = 2;   // and across rows
constexpr float kChromaSpatialSigma = 4.0f;

static_assert(kPad >= kFilterReach, "tile context covers the filter's reach");
static_assert(kSearch + 1 <= kPad && 2 * kChromaTaps + 1 <= kPad, "columns");
static_assert(kSearchRows + 1 <= kFilterReach && 2 * kChromaRows + 1 <= kFilterReach, "rows");

// exp(-t) for t >= 0, as (1 - t/64)^64: smooth, zero beyond 64, and vectorisable.
inline float negExp(float t) {
  float u = 1.0f - t * (1.0f / 64.0f);
  u = 0.5f * (u + std::fabs(u)); // max(u, 0) without a branch
  u *= u;
  u *= u;
  u *= u;
  u *= u;
  u *= u;
  u *= u;
  return u;
}

// Planes of one tile, padded by kPad on every side. Rows beyond the picture repeat its edge row
// and only serve the smoothing and the patch comparison; they are never averaged in.
struct Tile {
  int width = 0;   // padded width
  int height = 0;  // padded height
  std::vector<float> y, cb, cr;

  float *row(std::vector<float> &p, int r) { return p.data() + static_cast<std::size_t>(r) * width; }
};

// Scratch memory of one worker, reused from tile to tile (fresh allocations of this size would
// cost more in page faults than the filter itself).
struct Workspace {
  Tile tile;
  std::vector<float> guide, cbs, crs, boxRows;
  std::vector<float> offset, invH2, acc, wsum, wmax, chromaLevel;
  std::vector<float> diff, hsum;
  std::vector<float> cbAcc, crAcc, cSum, invG2, invC2;
  std::vector<float> rgb;
  std::vector<std::uint8_t> snapshot;
};

inline void sized(std::vector<float> &v, std::size_t n) {
  if (v.size() < n) {
    v.resize(n);
  }
}

inline void zeroed(std::vector<float> &v, std::size_t n) {
  sized(v, n);
  std::fill(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
}

// Where the rows of a tile come from: its own rows live in the picture, the context rows of other
// tiles were copied before any tile wrote.
struct RowSource {
  const ImageView *image;
  int own0, own1;
  int ctx0;                            // first context row above (copied)
  const std::vector<std::uint8_t> *above;
  int ctx1;                            // first context row below
  const std::vector<std::uint8_t> *below;
  std::size_t rowBytes;
};

// Copies the tile's rows (own and context, the picture's edge rows repeated beyond it) as they
// were before any tile wrote: the column chunks of the tile then read only this copy.
void snapshotTile(const RowSource &src, Workspace &ws) {
  const ImageView &image = *src.image;
  const int rows = (src.own1 - src.own0) + 2 * kPad;
  ws.snapshot.resize(static_cast<std::size_t>(rows) * src.rowBytes);
  for (int r = 0; r < rows; ++r) {
    const int y = std::clamp(src.own0 - kPad + r, 0, image.height - 1);
    const std::uint8_t *bytes = y >= src.own0 && y < src.own1 ? image.row(y)
                                : y < src.own0                ? src.above->data() + (y - src.ctx0) * src.rowBytes
                                                              : src.below->data() + (y - src.ctx1) * src.rowBytes;
    std::memcpy(ws.snapshot.data() + static_cast<std::size_t>(r) * src.rowBytes, bytes, src.rowBytes);
  }
}

// Planes of columns [x0, x1) of the tile, with kPad columns of the neighbours (the picture's edge
// columns repeated beyond it).
void loadChunk(const RowSource &src, Workspace &ws, int x0, int x1) {
  Tile &t = ws.tile;
  const ImageView &image = *src.image;
  const int w = x1 - x0;
  t.width = w + 2 * kPad;
  t.height = (src.own1 - src.own0) + 2 * kPad;
  const std::size_t n = static_cast<std::size_t>(t.width) * t.height;
  sized(t.y, n);
  sized(t.cb, n);
  sized(t.cr, n);
  const int readFrom = std::max(0, x0 - kPad);
  const int readTo = std::min(image.width, x1 + kPad);
  sized(ws.rgb, static_cast<std::size_t>(t.width) * 3);
  std::vector<float> &rgb = ws.rgb;
  ImageView copy = image;
  copy.pixels = ws.snapshot.data();
  copy.height = t.height;
  copy.stride = static_cast<std::ptrdiff_t>(src.rowBytes);
  for (int r = 0; r < t.height; ++r) {
    vtlengine::readRgb(copy, r, readFrom, readTo - readFrom, rgb.data());
    float *py = t.row(t.y, r), *pb = t.row(t.cb, r), *pr = t.row(t.cr, r);
    for (int c = 0; c < t.width; ++c) {
      const int x = std::clamp(x0 - kPad + c, 0, image.width - 1) - readFrom;
      const float red = rgb[3 * x], green = rgb[3 * x + 1], blue = rgb[3 * x + 2];
      const float luma = 0.2126f * red + 0.7152f * green + 0.0722f * blue;
      py[c] = luma;
      pb[c] = blue - luma;
      pr[c] = red - luma;
    }
  }
}

// 3 x 3 mean of a padded plane (the outermost ring copies its neighbour).
// 3 x 3 mean of a padded plane (its outermost ring repeats its neighbours).
void boxMean3(const std::vector<float> &p, int width, int height, std::vector<float> &out, std::vector<float> &h) {
  const std::size_t n = static_cast<std::size_t>(width) * height;
  sized(out, n);
  sized(h, n);
  for (int r = 0; r < height; ++r) {
    const float *s = p.data() + static_cast<std::size_t>(r) * width;
    float *d = h.data() + static_cast<std::size_t>(r) * width;
    d[0] = 3.0f * s[0];
    d[width - 1] = 3.0f * s[width - 1];
    for (int x = 1; x < width - 1; ++x) {
      d[x] = s[x - 1] + s[x] + s[x + 1];
    }
  }
  for (int r = 0; r < height; ++r) {
    const int a = std::max(0, r - 1), b = std::min(height - 1, r + 1);
    const float *s0 = h.data() + static_cast<std::size_t>(a) * width;
    const float *s1 = h.data() + static_cast<std::size_t>(r) * width;
    const float *s2 = h.data() + static_cast<std::size_t>(b) * width;
    float *d = out.data() + static_cast<std::size_t>(r) * width;
    for (int x = 0; x < width; ++x) {
      d[x] = (s0[x] + s1[x] + s2[x]) * (1.0f / 9.0f);
    }
  }
}

// The two inner loops are compiled for AVX2 as well and picked at load time by the processor;
// each element's arithmetic is the same in both, only the vector width differs.
#define VTL_NOISE_CLONES __attribute__((target_clones("avx2", "default")))

// One row of one search offset: patch distance to weight, accumulated.
VTL_NOISE_CLONES void nlmRow(const float *__restrict h0, const float *__restrict h1, const float *__restrict h2,
            const float *__restrict q, const float *__restrict po, const float *__restrict pi, float *__restrict pa,
            float *__restrict ps, float *__restrict pm, int n) {
  for (int x = 0; x < n; ++x) {
    const float dist = (h0[x] + h1[x] + h2[x]) * (1.0f / 9.0f) - po[x];
    const float wt = negExp(0.5f * (dist + std::fabs(dist)) * pi[x]);
    pa[x] += wt * q[x];
    ps[x] += wt;
    pm[x] = 0.5f * (pm[x] + wt + std::fabs(pm[x] - wt));
  }
}

// One row of one chroma tap.
VTL_NOISE_CLONES void chromaRow(const float *__restrict g0, const float *__restrict g1, const float *__restrict b0,
               const float *__restrict b1, const float *__restrict r0, const float *__restrict r1,
               const float *__restrict vb, const float *__restrict vr, const float *__restrict ig,
               const float *__restrict ic, float ws, float *__restrict ab, float *__restrict ar,
               float *__restrict as, int n) {
  for (int x = 0; x < n; ++x) {
    const float dg = g0[x] - g1[x], db = b0[x] - b1[x], dr = r0[x] - r1[x];
    const float wt = ws * negExp(dg * dg * ig[x] + (db * db + dr * dr) * ic[x]);
    ab[x] += wt * vb[x];
    ar[x] += wt * vr[x];
    as[x] += wt;
  }
}

struct Levels {
  float luma[kBands];
  float chroma[kBands];
};

inline float bandLevel(const float *table, float luma) {
  const float pos = std::clamp(luma * kBands - 0.5f, 0.0f, static_cast<float>(kBands - 1));
  const int b = std::min(static_cast<int>(pos), kBands - 2);
  const float t = pos - static_cast<float>(b);
  return table[b] + t * (table[b + 1] - table[b]);
}

void filterChunk(const RowSource &src, const Levels &levels, const FilterSettings &s, Workspace &work, int x0, int x1) {
  const ImageView &image = *src.image;
  loadChunk(src, work, x0, x1);
  Tile &t = work.tile;
  const int w = x1 - x0;
  const int own = src.own1 - src.own0;
  const int pw = t.width;
  // Whether the row `d` rows from output row 0 of the tile lies in the picture.
  auto insidePicture = [&](int d) {
    const int y = src.own0 + d;
    return y >= 0 && y < image.height;
  };
  boxMean3(t.y, pw, t.height, work.guide, work.boxRows);
  boxMean3(t.cb, pw, t.height, work.cbs, work.boxRows);
  boxMean3(t.cr, pw, t.height, work.crs, work.boxRows);
  const std::vector<float> &guide = work.guide, &cbs = work.cbs, &crs = work.crs;

  const float strength = static_cast<float>(s.strength) / 100.0f;
  // Detail gives back a share of the removed luma texture; colour noise carries no detail worth keeping.
  const float keep = 0.03f * static_cast<float>(s.detail);
  const float chroma = std::min(1.5f, 1.5f * strength * s.chromaBoost);
  const float chromaAmount = std::min(1.0f, 2.0f * chroma);
  const float chromaWidth = 1.0f + 2.0f * chroma;
  const float lumaH = 1.6f * strength;

  const std::size_t outCount = static_cast<std::size_t>(w) * own;
  sized(work.offset, outCount);
  sized(work.invH2, outCount);
  sized(work.chromaLevel, outCount);
  zeroed(work.acc, outCount);
  zeroed(work.wsum, outCount);
  zeroed(work.wmax, outCount);
  std::vector<float> &offset = work.offset, &invH2 = work.invH2, &acc = work.acc, &wsum = work.wsum,
                     &wmax = work.wmax, &chromaLevel = work.chromaLevel;
  for (int r = 0; r < own; ++r) {
    const float *g = guide.data() + static_cast<std::size_t>(r + kPad) * pw + kPad;
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(r) * w + x;
      const float sigma = std::max(bandLevel(levels.luma, g[x]), 1e-5f);
      const float h = lumaH * sigma;
      offset[i] = 2.0f * sigma * sigma;
      invH2[i] = h > 0.0f ? 1.0f / (h * h) : 0.0f;
      chromaLevel[i] = std::max(bandLevel(levels.chroma, g[x]), 1e-5f);
    }
  }

  // Luma: non-local means with 3 x 3 patches over a 9 x 9 window.
  const int dw = w + 2;  // difference plane: one pixel of border around the output
  sized(work.diff, static_cast<std::size_t>(own + 2) * dw);
  sized(work.hsum, static_cast<std::size_t>(own + 2) * w);
  std::vector<float> &diff = work.diff, &hsum = work.hsum;
  for (int dy = -kSearchRows; dy <= kSearchRows; ++dy) {
    for (int dx = -kSearch; dx <= kSearch; ++dx) {
      if (dx == 0 && dy == 0) {
        continue;
      }
      for (int r = 0; r < own + 2; ++r) {
        const float *a = t.y.data() + static_cast<std::size_t>(r + kPad - 1) * pw + kPad - 1;
        const float *b = t.y.data() + static_cast<std::size_t>(r + kPad - 1 + dy) * pw + kPad - 1 + dx;
        float *d = diff.data() + static_cast<std::size_t>(r) * dw;
        for (int x = 0; x < dw; ++x) {
          const float e = a[x] - b[x];
          d[x] = e * e;
        }
        float *hs = hsum.data() + static_cast<std::size_t>(r) * w;
        for (int x = 0; x < w; ++x) {
          hs[x] = d[x] + d[x + 1] + d[x + 2];
        }
      }
      for (int r = 0; r < own; ++r) {
        if (!insidePicture(r + dy)) {
          continue;
        }
        const float *h0 = hsum.data() + static_cast<std::size_t>(r) * w;
        const float *h1 = h0 + w;
        const float *h2 = h1 + w;
        const float *q = t.y.data() + static_cast<std::size_t>(r + kPad + dy) * pw + kPad + dx;
        const std::size_t o = static_cast<std::size_t>(r) * w;
        nlmRow(h0, h1, h2, q, offset.data() + o, invH2.data() + o, acc.data() + o, wsum.data() + o, wmax.data() + o,
               w);
      }
    }
  }

  // Chroma: wide edge-aware mean of the smoothed colour differences, guided by smoothed luma.
  float spatial[(2 * kChromaTaps + 1) * (2 * kChromaTaps + 1)];
  for (int j = -kChromaTaps; j <= kChromaTaps; ++j) {
    for (int i = -kChromaTaps; i <= kChromaTaps; ++i) {
      const float d2 = static_cast<float>(4 * (i * i + j * j));
      spatial[(j + kChromaTaps) * (2 * kChromaTaps + 1) + i + kChromaTaps] =
          std::exp(-d2 / (2.0f * kChromaSpatialSigma * kChromaSpatialSigma));
    }
  }
  zeroed(work.cbAcc, outCount);
  zeroed(work.crAcc, outCount);
  zeroed(work.cSum, outCount);
  sized(work.invG2, outCount);
  sized(work.invC2, outCount);
  std::vector<float> &cbAcc = work.cbAcc, &crAcc = work.crAcc, &cSum = work.cSum, &invG2 = work.invG2,
                     &invC2 = work.invC2;
  for (std::size_t i = 0; i < outCount; ++i) {
    const float lumaSigma = std::sqrt(offset[i] * 0.5f);
    // Luma steps stop the colour smoothing more readily than colour steps: most colour edges
    // are luma edges too, and colour noise is larger than luma noise.
    const float g = 1.6f * chromaWidth * (lumaSigma / 3.0f + 1.0f / 255.0f);
    const float c = 0.8f * chromaWidth * (chromaLevel[i] / 3.0f + 1.0f / 255.0f);
    invG2[i] = 1.0f / (g * g);
    invC2[i] = 1.0f / (c * c);
  }
  if (chromaAmount > 0.0f) {
    for (int j = -kChromaRows; j <= kChromaRows; ++j) {
      for (int i = -kChromaTaps; i <= kChromaTaps; ++i) {
        const float ws = spatial[(j + kChromaTaps) * (2 * kChromaTaps + 1) + i + kChromaTaps];
        for (int r = 0; r < own; ++r) {
          if (!insidePicture(r + 2 * j)) {
            continue;
          }
          const std::size_t pc = static_cast<std::size_t>(r + kPad) * pw + kPad;
          const std::size_t pq = static_cast<std::size_t>(r + kPad + 2 * j) * pw + kPad + 2 * i;
          const float *g0 = guide.data() + pc, *g1 = guide.data() + pq;
          const float *b0 = cbs.data() + pc, *b1 = cbs.data() + pq;
          const float *r0 = crs.data() + pc, *r1 = crs.data() + pq;
          const std::size_t o = static_cast<std::size_t>(r) * w;
          const float *ig = invG2.data() + o, *ic = invC2.data() + o;
          float *ab = cbAcc.data() + o, *ar = crAcc.data() + o, *as = cSum.data() + o;
          chromaRow(g0, g1, b0, b1, r0, r1, t.cb.data() + pq, t.cr.data() + pq, ig, ic, ws, ab, ar, as, w);
        }
      }
    }
  }

  std::vector<float> &rgb = work.rgb;
  for (int r = 0; r < own; ++r) {
    const std::size_t prow = static_cast<std::size_t>(r + kPad) * pw + kPad;
    const float *py = t.y.data() + prow, *pb = t.cb.data() + prow, *pr = t.cr.data() + prow;
    const std::size_t o = static_cast<std::size_t>(r) * w;
    for (int x = 0; x < w; ++x) {
      const std::size_t i = o + x;
      const float centre = wmax[i] > 0.0f ? wmax[i] : 1.0f;
      const float yf = (acc[i] + centre * py[x]) / (wsum[i] + centre);
      float cb = pb[x], cr = pr[x];
      if (chromaAmount > 0.0f && cSum[i] > 0.0f) {
        cb += chromaAmount * (cbAcc[i] / cSum[i] - cb);
        cr += chromaAmount * (crAcc[i] / cSum[i] - cr);
      }
      const float luma = yf + keep * (py[x] - yf);
      const float red = luma + cr;
      const float blue = luma + cb;
      const float green = (luma - 0.2126f * red - 0.0722f * blue) * (1.0f / 0.7152f);
      rgb[3 * x] = red;
      rgb[3 * x + 1] = green;
      rgb[3 * x + 2] = blue;
    }
    vtlengine::writeRgb(image, src.own0 + r, x0, w, rgb.data());
  }
}

} // namespace

void filterNoise(const ImageView &image, const NoiseProfile &profile, const FilterSettings &settings) {
  if (settings.strength <= 0 || image.width <= 0 || image.height <= 0) {
    return;
  }
  Levels levels;
  // Levels beyond half the sample range mean nothing and would overflow the weights.
  for (int b = 0; b < kBands; ++b) {
    levels.luma[b] = std::min(profile.sigma[0][b], 0.5f);
    levels.chroma[b] = std::min(std::max(profile.sigma[1][b], profile.sigma[2][b]), 0.5f);
  }
  const int tiles = (image.height + kTileRows - 1) / kTileRows;
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * image.format.bytesPerPixel;
  // Copy every tile's context rows first: tiles then write their own rows in any order.
  std::vector<std::vector<std::uint8_t>> above(static_cast<std::size_t>(tiles)), below(static_cast<std::size_t>(tiles));
  std::vector<RowSource> sources(static_cast<std::size_t>(tiles));
  for (int k = 0; k < tiles; ++k) {
    RowSource &s = sources[static_cast<std::size_t>(k)];
    s.image = &image;
    s.rowBytes = rowBytes;
    s.own0 = k * kTileRows;
    s.own1 = std::min(image.height, s.own0 + kTileRows);
    s.ctx0 = std::max(0, s.own0 - kPad);
    s.ctx1 = s.own1;
    const int end = std::min(image.height, s.own1 + kPad);
    std::vector<std::uint8_t> &a = above[static_cast<std::size_t>(k)];
    std::vector<std::uint8_t> &b = below[static_cast<std::size_t>(k)];
    a.resize(static_cast<std::size_t>(s.own0 - s.ctx0) * rowBytes);
    b.resize(static_cast<std::size_t>(end - s.ctx1) * rowBytes);
    for (int y = s.ctx0; y < s.own0; ++y) {
      std::memcpy(a.data() + (y - s.ctx0) * rowBytes, image.row(y), rowBytes);
    }
    for (int y = s.ctx1; y < end; ++y) {
      std::memcpy(b.data() + (y - s.ctx1) * rowBytes, image.row(y), rowBytes);
    }
    s.above = &a;
    s.below = &b;
  }
  // A few tiles per parallel chunk, so that each worker's scratch memory is reused.
  const int grain = std::max(1, tiles / (4 * (vtlengine::threadBudgetSize() + 1)));
  vtlengine::parallelFor(tiles, grain, false, [&](int begin, int end) {
    Workspace work;
    for (int k = begin; k < end; ++k) {
      const RowSource &src = sources[static_cast<std::size_t>(k)];
      snapshotTile(src, work);
      // Column chunks keep the scratch planes small on wide pictures.
      for (int x0 = 0; x0 < image.width; x0 += kChunkColumns) {
        filterChunk(src, levels, settings, work, x0, std::min(image.width, x0 + kChunkColumns));
      }
    }
  });
}

} // namespace vtlnoise
