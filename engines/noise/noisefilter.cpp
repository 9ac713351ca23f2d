#include "engines/noise/noisefilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engines/common/parallelfor.h"
#include "engines/noise/blocksearch.h"
#include "engines/noise/bytereads.h"
#include "engines/noise/noiserows.h"
#include "engines/noise/noiseworkspace.h"
#include "engines/noise/widestvectors.h"
#include "engines/noise/workspacepool.h"

namespace vtlnoise {

namespace {

using vtlengine::ImageView;

constexpr int kTileRows = 64;
// Columns of a chunk: a worker's planes span one chunk of a tile (with its context columns and a vector's
// slack each side), so the chunk bounds the memory each worker adds; narrower chunks cost more in the
// context columns loaded for each. The chunks of the workers that can run at once span together what
// kChunkBudgetWorkers workers on the widest chunks span: a larger machine runs more workers on narrower
// chunks, so that the filter's memory stays that of a small one. Every width gives the same bytes.
constexpr int kWidestChunk = 256;
constexpr int kNarrowestChunk = 64;
constexpr int kChunkSlack = 2 * kPad + 2 * kRowLanes;
constexpr int kChunkBudgetWorkers = 3;
constexpr int kChunkBudget = kChunkBudgetWorkers * (kWidestChunk + kChunkSlack);
static_assert(WorkspacePool::kLive * (kNarrowestChunk + kChunkSlack) <= kChunkBudget, "the pool's workers fit");

int chunkColumnsFor(int workers) {
  const int columns = kChunkBudget / std::max(1, workers) - kChunkSlack;
  return std::clamp(columns / 32 * 32, kNarrowestChunk, kWidestChunk);
}

int chunkColumns(const FilterSettings &settings) {
  if (settings.chunkColumns > 0) {
    return settings.chunkColumns;
  }
  static const int machine = chunkColumnsFor(std::min(WorkspacePool::kLive, vtlengine::threadBudgetSize() + 1));
  return machine;
}
// Groups of tiles a call runs at once: as many as tiles up to this, so that the pipeline's bands, filtered
// side by side, come in pieces small enough to keep every worker busy to the end.
constexpr int kMaxGroups = 16;
// Colour levels below this (in 0..1 sample units) are no noise worth smoothing.
constexpr float kQuiet = 0.25f / 255.0f;
// Pictures whose pooled luma level (of all bands; a band's own level can be texture) reaches this are
// searched on blocks of 2 x 2 pixels (a quarter of the weights); below it, where a 3 x 3 patch still tells
// fine texture from the noise, every pixel has weights of its own.
constexpr float kHeavyLuma = 5.0f / 255.0f;
// Colour noise at full size this small beside a luma level that falls at half size as noise does (texture's
// does not fall) is what a JPEG leaves of per-channel grain: its colour is stored at half size and quantised,
// so the colour noise left lives in blotches of blocks, and the luma grain is quantised too, coarser than
// white noise. The colour is then smoothed at half size, and the luma searched on blocks from this lower
// level on: a 3 x 3 patch tells such grain from texture less surely than the 4 x 4 one.
constexpr float kCoarseChroma = 0.25f;
constexpr float kNoiseExponent = 0.5f; // white noise 1, texture 0
constexpr float kCoarseHeavyLuma = 4.0f / 255.0f;
static_assert(kPad >= kFilterReach, "tile context covers the filter's reach");
static_assert(kSearch + 1 <= kPad && 2 * kChromaTaps + 1 <= kPad, "columns");
static_assert(kBlockReach <= kFilterReach && kHalfChromaReach <= kFilterReach, "the block search's reach");
static_assert(kSearchRows + 1 <= kFilterReach && 2 * kChromaRows + 1 <= kFilterReach, "rows");

// Pixels from the rows' bytes of each channel.
template <int step, bool blueFirst>
inline void writeBytes(const std::uint8_t *red, const std::uint8_t *green, const std::uint8_t *blue, int count,
                       std::uint8_t *p) {
  constexpr int r = blueFirst ? 2 : 0, b = blueFirst ? 0 : 2;
  for (int i = 0; i < count; ++i, p += step) {
    p[r] = red[i];
    p[1] = green[i];
    p[b] = blue[i];
  }
}

VTL_WIDEST_VECTORS void writeFormatBytes(const vtlengine::PixelFormat &f, const std::uint8_t *r,
                                         const std::uint8_t *g, const std::uint8_t *b, int count, std::uint8_t *p) {
  if (f.samplesPerPixel == 3) {
    f.blueFirst ? writeBytes<3, true>(r, g, b, count, p) : writeBytes<3, false>(r, g, b, count, p);
  } else {
    f.blueFirst ? writeBytes<4, true>(r, g, b, count, p) : writeBytes<4, false>(r, g, b, count, p);
  }
}

// Luma and colour differences of count pixels of red, green, blue floats.
VTL_WIDEST_VECTORS void toPlanes(const float *rgb, int count, float *py, float *pb, float *pr) {
  for (int c = 0; c < count; ++c) {
    const float *p = rgb + 3 * c;
    const float red = p[0], green = p[1], blue = p[2];
    const float luma = 0.2126f * red + 0.7152f * green + 0.0722f * blue;
    py[c] = luma;
    pb[c] = blue - luma;
    pr[c] = red - luma;
  }
}

// Reads count pixels from p (of the picture's format) as red, green, blue floats.
VTL_WIDEST_VECTORS void readPixels(const ImageView &image, const std::uint8_t *p, int count, float *rgb) {
  const vtlengine::PixelFormat &f = image.format;
  if (f.is16) {
    ImageView line = image;
    line.pixels = const_cast<std::uint8_t *>(p);
    line.height = 1;
    vtlengine::readRgb(line, 0, 0, count, rgb);
  } else {
    readByteRow(f, p, count, rgb);
  }
}

// Writes count pixels of row y from x0 from red, green and blue planes of n values (count rounded up),
// through the workspace's rgb floats (16 bits; loadChunk made room) or its bytes (8 bits).
void writeRow(const ImageView &image, int y, int x0, int count, int n, const float *red, const float *green,
              const float *blue, const NoiseRows &rows, Workspace &ws) {
  const vtlengine::PixelFormat &f = image.format;
  std::uint8_t *p = image.row(y) + static_cast<std::ptrdiff_t>(x0) * f.bytesPerPixel;
  if (f.is16) {
    float *rgb = ws.rgb.data();
    for (int x = 0; x < count; ++x) {
      rgb[3 * x] = red[x];
      rgb[3 * x + 1] = green[x];
      rgb[3 * x + 2] = blue[x];
    }
    vtlengine::writeRgb(image, y, x0, count, rgb);
    return;
  }
  // Each channel's bytes a vector at a time, then the pixels.
  if (ws.bytes.size() < static_cast<std::size_t>(3 * n)) {
    ws.bytes.resize(static_cast<std::size_t>(3 * n));
  }
  std::uint8_t *r = ws.bytes.data(), *g = r + n, *b = g + n;
  rows.toBytes(red, r, n);
  rows.toBytes(green, g, n);
  rows.toBytes(blue, b, n);
  writeFormatBytes(f, r, g, b, count, p);
}

// Planes of columns [x0, x1) of the tile, with kPad columns of the neighbours (the picture's edge
// columns repeated beyond it), from the bytes as they were before any tile or chunk wrote. Keeps what the
// next chunk and the next tile need of the bytes this chunk is about to overwrite.
void loadChunk(const RowSource &src, Workspace &ws, int x0, int x1) {
  const ImageView &image = *src.image;
  const std::size_t pixelBytes = static_cast<std::size_t>(image.format.bytesPerPixel);
  const std::size_t padBytes = kPad * pixelBytes;
  const int width = x1 - x0 + 2 * kPad;
  const int height = tileRows(src);
  ws.y.shape(width, height);
  ws.cb.shape(width, height);
  ws.cr.shape(width, height);
  const int readFrom = std::max(0, x0 - kPad);
  const int readTo = std::min(image.width, x0 - kPad + width);
  // Chunks are never narrower than the context but the last, so the columns left of one lie in the one
  // before.
  const bool keepLeft = x1 < image.width;
  if (keepLeft) {
    ws.leftNext.resize(static_cast<std::size_t>(src.own1 - src.own0) * padBytes);
  }
  const int carryFrom = src.own1 - kPad;
  sized(ws.rgb, static_cast<std::size_t>(width) * 3);
  std::vector<float> &rgb = ws.rgb;
  // The next chunk's bytes of each row are fetched while this chunk is filtered: short pieces of many rows
  // are more streams than the processor follows on its own.
  const std::size_t nextFrom = static_cast<std::size_t>(std::min(image.width, x1 + kPad)) * pixelBytes;
  const std::size_t nextTo = static_cast<std::size_t>(std::min(image.width, x1 + (x1 - x0) + kPad)) * pixelBytes;
  auto fetchNext = [&](const std::uint8_t *line) {
    for (std::size_t b = nextFrom; b < nextTo; b += 64) {
      __builtin_prefetch(line + b, 0, 2);
    }
  };
  for (int r = 0; r < height; ++r) {
    const int y = std::clamp(src.own0 - kPad + r, 0, image.height - 1);
    if (y >= src.own0 && y < src.own1) {
      const std::uint8_t *line = image.row(y);
      fetchNext(line);
      const std::size_t own = static_cast<std::size_t>(y - src.own0);
      int from = readFrom;
      if (x0 > 0) {
        readPixels(image, ws.left.data() + own * padBytes, kPad, rgb.data());
        from = x0;
      }
      readPixels(image, line + from * pixelBytes, readTo - from, rgb.data() + 3 * (from - readFrom));
      if (keepLeft) {
        std::memcpy(ws.leftNext.data() + own * padBytes, line + (x1 - kPad) * pixelBytes, padBytes);
      }
      if (src.carry && y >= carryFrom) {
        std::memcpy(ws.carryNext.data() + (y - carryFrom) * src.rowBytes + x0 * pixelBytes, line + x0 * pixelBytes,
                    (x1 - x0) * pixelBytes);
      }
    } else {
      const std::uint8_t *line = y < src.own0             ? src.above + (y - src.aboveFrom) * src.rowBytes
                                 : src.below != nullptr ? src.below + (y - src.own1) * src.rowBytes
                                                        : image.row(y);
      fetchNext(line);
      readPixels(image, line + readFrom * pixelBytes, readTo - readFrom, rgb.data());
    }
    float *py = ws.y.row(r), *pb = ws.cb.row(r), *pr = ws.cr.row(r);
    auto convert = [&](int c, int x) {
      const float red = rgb[3 * x], green = rgb[3 * x + 1], blue = rgb[3 * x + 2];
      const float luma = 0.2126f * red + 0.7152f * green + 0.0722f * blue;
      py[c] = luma;
      pb[c] = blue - luma;
      pr[c] = red - luma;
    };
    // Columns inside the picture in a plain loop (it vectorises), the repeated edge columns beside it.
    const int inside0 = readFrom - (x0 - kPad), inside1 = readTo - (x0 - kPad);
    for (int c = 0; c < inside0; ++c) {
      convert(c, 0);
    }
    toPlanes(rgb.data() + 3 * (x0 - kPad + inside0 - readFrom), inside1 - inside0, py + inside0, pb + inside0,
             pr + inside0);
    for (int c = inside1; c < width; ++c) {
      convert(c, readTo - 1 - readFrom);
    }
  }
}

struct Levels {
  float luma[kBands];
  float chroma[kBands];
  float lumaMax = 0.0f;
  float chromaMax = 0.0f;
  bool heavy = false;      // searched on blocks of 2 x 2 pixels
  bool halfChroma = false; // the colour smoothed on the blocks' means
};

struct Amounts {
  float keep;         // share of the removed luma texture given back
  float chromaAmount; // how far the colour moves to its smoothed value
  float chromaWidth;  // how wide the colour steps are that the smoothing crosses
  float lumaH;        // the luma weights' width relative to the noise level
};

Amounts amountsOf(const FilterSettings &s) {
  const float strength = static_cast<float>(s.strength) / 100.0f;
  const float chroma = std::min(1.5f, 1.5f * strength * s.chromaBoost);
  // Detail gives back a share of the removed luma texture; colour noise carries no detail worth keeping.
  return {0.03f * static_cast<float>(s.detail), std::min(1.0f, 2.0f * chroma), 1.0f + 2.0f * chroma,
          1.6f * strength};
}

// Luma: non-local means with 3 x 3 patches over the search window, for the tile's own rows.
void filterLuma(const RowSource &src, const Amounts &a, const NoiseRows &rows, Workspace &ws, int w) {
  const int own = src.own1 - src.own0;
  const int n = roundUp(w);
  ws.acc.shape(w, own);
  ws.wsum.shape(w, own);
  ws.wmax.shape(w, own);
  const int blocks = n / kRowLanes;
  ws.active.assign(static_cast<std::size_t>(own) * blocks, 0);
  bool noisy = false;
  for (int r = 0; r < own; ++r) {
    const float *sigma = ws.sigma.row(r);
    std::uint8_t *active = ws.active.data() + static_cast<std::size_t>(r) * blocks;
    for (int x = 0; x < w; ++x) {
      if (sigma[x] >= kQuietLuma) {
        active[x / kRowLanes] = 1;
        noisy = true;
      }
    }
    std::fill(ws.acc.row(r), ws.acc.row(r) + n, 0.0f);
    std::fill(ws.wsum.row(r), ws.wsum.row(r) + n, 0.0f);
    std::fill(ws.wmax.row(r), ws.wmax.row(r) + n, 0.0f);
  }
  if (!noisy || a.lumaH <= 0.0f) {
    return;
  }
  const ImageView &image = *src.image;
  const int dn = roundUp(w + 2);
  constexpr int kOffsets = 2 * kSearch + 1;
  sized(ws.diff, static_cast<std::size_t>(dn + 2 * kRowLanes));
  // Horizontal sums of squared differences of the last three rows, for each column offset.
  sized(ws.ring, static_cast<std::size_t>(3 * kOffsets * n));
  auto ringRow = [&](int k, int r) {
    return ws.ring.data() + static_cast<std::size_t>(((r + 3) % 3) * kOffsets + k) * static_cast<std::size_t>(n);
  };
  const float *h0[kOffsets], *h1[kOffsets], *h2[kOffsets];
  for (int dy = -kSearchRows; dy <= kSearchRows; ++dy) {
    // Rows beyond the picture are compared, never averaged in.
    const int first = std::max(0, -dy - src.own0);
    const int last = std::min(own, image.height - dy - src.own0);
    if (first >= last) {
      continue;
    }
    // The centre compares a pixel with itself: no offset of its own.
    const int skip = dy == 0 ? kSearch : -1;
    for (int r = first - 1; r <= last; ++r) {
      const float *p = ws.y.row(r + kPad) + kPad - 1;
      const float *q = ws.y.row(r + kPad + dy) + kPad - 1 - kSearch;
      for (int k = 0; k < kOffsets; ++k) {
        if (k != skip) {
          rows.squaredDifference(p, q + k, ws.diff.data(), dn);
          rows.sum3(ws.diff.data(), ringRow(k, r), n);
        }
      }
      if (r >= first + 1) {
        const int o = r - 1;
        for (int k = 0; k < kOffsets; ++k) {
          h0[k] = ringRow(k, o - 1);
          h1[k] = ringRow(k, o);
          h2[k] = ringRow(k, o + 1);
        }
        rows.weighRow(h0, h1, h2, ws.y.row(o + kPad + dy) + kPad - kSearch, kOffsets, skip,
                      ws.active.data() + static_cast<std::size_t>(o) * blocks, ws.offset.row(o), ws.scale.row(o),
                      ws.acc.row(o), ws.wsum.row(o), ws.wmax.row(o), n);
      }
    }
  }
}

// Colour: a wide edge-aware mean of the smoothed colour differences, guided by smoothed luma, with
// taps two pixels apart; the sums of own row r (rows in order from 0).
VTL_WIDEST_VECTORS void filterChromaRow(const RowSource &src, const NoiseRows &rows, Workspace &ws, int n, int r, float *sumB,
                     float *sumR, float *sumW) {
  static_assert((2 * kChromaRows + 1) * (2 * kChromaTaps + 1) <= kMaxChromaTaps, "taps");
  const int height = src.image->height;
  const int pc = r + kPad;
  smoothTo(ws, pc + 2 * kChromaRows);
  ChromaTaps taps;
  for (int j = -kChromaRows; j <= kChromaRows; ++j) {
    // Rows beyond the picture are never averaged in.
    const int y = src.own0 + r + 2 * j;
    if (y < 0 || y >= height) {
      continue;
    }
    const int pq = pc + 2 * j;
    const float *cbs = smoothedRow(ws.cbs, pq), *crs = smoothedRow(ws.crs, pq);
    for (int i = -kChromaTaps; i <= kChromaTaps; ++i) {
      const int cq = kPad + 2 * i;
      taps.add(ws.guide.row(pq) + cq, cbs + cq, crs + cq, ws.cb.row(pq) + cq, ws.cr.row(pq) + cq,
               chromaSpatial(i, j), i == 0 && j == 0);
    }
  }
  const ChromaCentre centre{ws.guide.row(pc) + kPad, smoothedRow(ws.cbs, pc) + kPad, smoothedRow(ws.crs, pc) + kPad,
                            ws.invG2.row(r), ws.invC2.row(r)};
  rows.chromaRow(centre, taps, sumB, sumR, sumW, n);
}

VTL_WIDEST_VECTORS void filterChunk(const RowSource &src, const Levels &levels, const Amounts &a, const NoiseRows &rows,
                 Workspace &ws, int x0, int x1) {
  const ImageView &image = *src.image;
  loadChunk(src, ws, x0, x1);
  const int w = x1 - x0;
  const int own = src.own1 - src.own0;
  boxMean3(ws.y, ws.guide, ws.boxRing);
  const int n = roundUp(w);
  const LevelTables tables{levels.luma, levels.chroma, a.lumaH, a.chromaWidth};
  const bool chroma = a.chromaAmount > 0.0f && levels.chromaMax >= kQuiet;
  const ChromaScale scale = !chroma ? ChromaScale::None : levels.halfChroma ? ChromaScale::Half : ChromaScale::Full;
  if (levels.heavy) {
    searchBlocks(src, tables, scale, rows, ws, w);
  } else {
    for (Plane *p : {&ws.sigma, &ws.offset, &ws.scale, &ws.invG2, &ws.invC2}) {
      p->shape(w, own);
    }
    for (int r = 0; r < own; ++r) {
      rows.levelsRow(ws.guide.row(r + kPad) + kPad, tables, ws.sigma.row(r), ws.offset.row(r), ws.scale.row(r),
                     ws.invG2.row(r), ws.invC2.row(r), n);
    }
    filterLuma(src, a, rows, ws, w);
    if (chroma) {
      startSmoothing(ws);
    }
  }
  // The sums of one row at a time (the block search's luma sums as pixels, the colour sums), then the
  // row's pixels.
  const std::size_t rowLength = static_cast<std::size_t>(n + kRowLanes);
  sized(ws.rowSums, 6 * rowLength);
  float *sums[6];
  for (int i = 0; i < 6; ++i) {
    sums[i] = ws.rowSums.data() + i * rowLength;
  }
  sized(ws.planar, static_cast<std::size_t>(3 * n));
  float *red = ws.planar.data(), *green = red + n, *blue = green + n;
  for (int r = 0; r < own; ++r) {
    const int pr = r + kPad;
    RowSums row;
    if (levels.heavy) {
      blockRowSums(src, rows, ws, w, r, scale, sums);
      row = {sums[0], sums[1], sums[2], sums[3], sums[4], sums[5]};
    } else {
      row.sum = ws.acc.row(r);
      row.weights = ws.wsum.row(r);
      row.largest = ws.wmax.row(r);
      if (chroma) {
        filterChromaRow(src, rows, ws, n, r, sums[3], sums[4], sums[5]);
        row.sumB = sums[3];
        row.sumR = sums[4];
        row.sumW = sums[5];
      }
    }
    CombineInputs in;
    in.luma = ws.y.row(pr) + kPad;
    in.blue = ws.cb.row(pr) + kPad;
    in.red = ws.cr.row(pr) + kPad;
    in.sum = row.sum;
    in.weights = row.weights;
    in.largest = row.largest;
    in.sumB = chroma ? row.sumB : nullptr;
    in.sumR = chroma ? row.sumR : nullptr;
    in.sumW = chroma ? row.sumW : nullptr;
    in.keep = a.keep;
    in.chromaAmount = a.chromaAmount;
    rows.combineRow(in, red, green, blue, n);
    writeRow(image, src.own0 + r, x0, w, n, red, green, blue, rows, ws);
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
    levels.lumaMax = std::max(levels.lumaMax, levels.luma[b]);
    levels.chromaMax = std::max(levels.chromaMax, levels.chroma[b]);
  }
  // A profile without noise worth a search anywhere leaves the picture as it is.
  if (!(levels.lumaMax >= kQuietLuma) && !(levels.chromaMax >= kQuiet)) {
    return;
  }
  const float chromaLevel = std::max(profile.overall[1], profile.overall[2]);
  const bool coarse = chromaLevel <= kCoarseChroma * profile.overall[0] && profile.scaleExponent >= kNoiseExponent;
  levels.heavy = profile.overall[0] >= kHeavyLuma || (coarse && profile.overall[0] >= kCoarseHeavyLuma);
  levels.halfChroma = levels.heavy && coarse;
  const Amounts amounts = amountsOf(settings);
  const NoiseRows &rows = noiseRows(settings.path);
  const int tiles = (image.height + kTileRows - 1) / kTileRows;
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * image.format.bytesPerPixel;
  // Groups of tiles run in parallel, each top to bottom; only the rows around a group's edges are
  // copied before any group writes.
  const int groups = std::clamp(tiles, 1, kMaxGroups);
  const int perGroup = (tiles + groups - 1) / groups;
  std::vector<std::vector<std::uint8_t>> above(static_cast<std::size_t>(groups)), below(static_cast<std::size_t>(groups));
  auto copyRows = [&](std::vector<std::uint8_t> &out, int from, int to) {
    out.resize(static_cast<std::size_t>(std::max(0, to - from)) * rowBytes);
    for (int y = from; y < to; ++y) {
      std::memcpy(out.data() + (y - from) * rowBytes, image.row(y), rowBytes);
    }
  };
  for (int g = 0; g < groups; ++g) {
    const int first = std::min(image.height, g * perGroup * kTileRows);
    const int last = std::min(image.height, (g + 1) * perGroup * kTileRows);
    copyRows(above[static_cast<std::size_t>(g)], std::max(0, first - kPad), first);
    copyRows(below[static_cast<std::size_t>(g)], last, std::min(image.height, last + kPad));
  }
  const int columns = chunkColumns(settings);
  const WorkspacePool::Call call(WorkspacePool::shared());
  vtlengine::parallelFor(groups, 1, false, [&](int begin, int end) {
    std::unique_ptr<Workspace> work = WorkspacePool::shared().take();
    for (int g = begin; g < end; ++g) {
      const int t0 = g * perGroup, t1 = std::min(tiles, (g + 1) * perGroup);
      for (int k = t0; k < t1; ++k) {
        RowSource src;
        src.image = &image;
        src.rowBytes = rowBytes;
        src.own0 = k * kTileRows;
        src.own1 = std::min(image.height, src.own0 + kTileRows);
        // The first tile's context above was copied for its group; the others' by the tile before.
        src.above = k == t0 ? above[static_cast<std::size_t>(g)].data() : work->carry.data();
        src.aboveFrom = std::max(0, src.own0 - kPad);
        src.below = k + 1 == t1 ? below[static_cast<std::size_t>(g)].data() : nullptr;
        src.carry = k + 1 < t1;
        if (src.carry) {
          work->carryNext.resize(kPad * rowBytes);
        }
        // Column chunks keep the scratch planes small on wide pictures.
        for (int x0 = 0; x0 < image.width; x0 += columns) {
          filterChunk(src, levels, amounts, rows, *work, x0, std::min(image.width, x0 + columns));
          work->left.swap(work->leftNext);
        }
        if (src.carry) {
          work->carry.swap(work->carryNext);
        }
      }
    }
    WorkspacePool::shared().give(std::move(work));
  });
}

} // namespace vtlnoise
