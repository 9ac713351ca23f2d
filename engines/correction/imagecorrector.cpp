#include "engines/correction/imagecorrector.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "engines/common/parallelfor.h"
#include "engines/common/planefilter.h"
#include "engines/correction/correctionrows.h"
#include "engines/correction/imagecorrectorrows.h"
#include "engines/common/srgb.h"

namespace vtlengine {

namespace {

// Bands small enough that a 1200-pixel preview keeps every worker of the budget busy, and large enough
// that the rows read twice at their edges stay few.
constexpr int kMinBandRows = 32;
constexpr int kMaxBandRows = 256;
constexpr int kBandsPerPicture = 24;
// A large picture's bands are taller: each band reads the rows at its edges once more, and keeps a copy
// of their luma, so fewer bands read and keep less; a dozen still keep the live workers busy.
constexpr int kLargeBandsPerPicture = 12;
constexpr int kLargeMaxBandRows = 512;
constexpr int kMaxLiveBands = 4;
constexpr long long kLargePixels = 4000000;

// Grows a working row to at least n values; a worker's rows keep their room from strip to strip.
void sized(std::vector<float> &v, std::size_t n) {
  if (v.size() < n) {
    v.resize(n);
  }
}

// Reference skin colour whose hue skin-tone correction pulls towards.
constexpr float kSkinR = 0.87f, kSkinG = 0.67f, kSkinB = 0.55f;

// An 8-bit sample's value after the black step, read from a table when that is the only colour step
// before the tone: the values the step itself gives.
struct ByteLevels {
  bool use = false;
  std::array<float, 256> value{};

  ByteLevels(const ImageView &image, const CorrectionPlan &plan) : use(!image.format.is16 && !plan.tint) {
    if (use) {
      for (int k = 0; k < 256; ++k) {
        float rgb[3] = {k * (1.0f / 255.0f), 0.0f, 0.0f};
        applyTintAndBlack(plan, rgb);
        value[static_cast<std::size_t>(k)] = rgb[0];
      }
    }
  }
};

struct BandContext {
  const ImageView &image;
  const CorrectionPlan &plan;
  const ByteLevels &levels;
  const std::vector<float> &kernel;
  float skinHue;
  int bandRows;
  // Luma of the rows just outside each band, taken before any band writes: a band reads its
  // neighbours' rows from here, never from pixels another band may already have corrected.
  const std::vector<std::vector<float>> &aboveLuma;
  const std::vector<std::vector<float>> &belowLuma;
  // Where each strip of columns starts (one more at the picture's width), and its part of the column map.
  const std::vector<int> &stripStarts;
  const std::vector<ColumnMap> &stripColumns;
};

// Columns [x0, x0 + width) of a picture, as a picture of their own.
ImageView columnsOf(const ImageView &image, int x0, int width) {
  ImageView part = image;
  part.pixels = image.pixels + static_cast<std::ptrdiff_t>(x0) * image.format.bytesPerPixel;
  part.width = width;
  return part;
}

// A row's colours after the steps before the tone, red, green and blue apart, and its luma. `rgbScratch`
// (3 * width floats) and `bytes` are working room for the rows that do not go through levels.
void lumaRow(const ImageView &image, const CorrectionPlan &plan, const ByteLevels &levels, int y, float *rgbScratch,
             std::uint8_t *bytes, RowWork &work, float *red, float *green, float *blue, float *out) {
  if (levels.use) {
    readRowThroughLevelsApart(image, y, levels.value.data(), red, green, blue);
  } else {
    readCorrectedRow(image, y, rgbScratch, bytes);
    tintAndBlackRow(plan, image.width, rgbScratch, work);
    splitColours(rgbScratch, image.width, red, green, blue);
  }
  lumaOfPlanes(image.width, red, green, blue, out);
}

// Rows of one band in flight, reused from band to band by the same worker: each row's colours and luma
// are read once as the row enters, its horizontal blur made once, and the row corrected and written
// as soon as the rows its vertical blur needs have entered. A row's colours are kept apart, in rooms
// that the row passes take over while they correct it.
struct Scratch {
  std::vector<std::vector<float>> red, green, blue;
  std::vector<float> rgb, lumaRows, horizontal, blurred, rowA, rowB, rowGlow;
  // The colours of the columns right of a strip, read only for their luma; the luma of a strip's last
  // columns, taken as its rows enter, for the next strip's blur (the pixels are corrected by then).
  std::vector<float> marginRed, marginGreen, marginBlue, carry, carryNext;
  std::vector<std::uint8_t> bytes;
  std::vector<const float *> taps; // the rows of the blur's taps
  RowWork work;
};

// Small columns [from, to] of one row of a small layer at image row y: the vertical half of the bilinear
// upsampling, for the columns a strip reads.
void layerRow(const FloatPlane &plane, float sy, int from, int to, std::vector<float> *out) {
  out->resize(static_cast<std::size_t>(plane.width));
  sy = std::clamp(sy, 0.0f, static_cast<float>(plane.height - 1));
  const int y0 = static_cast<int>(sy);
  const int y1 = std::min(y0 + 1, plane.height - 1);
  const float ty = sy - static_cast<float>(y0);
  for (int x = std::max(0, from); x <= std::min(to, plane.width - 1); ++x) {
    const float a = plane.at(x, y0);
    (*out)[x] = a + ty * (plane.at(x, y1) - a);
  }
}

// Corrects one row of a strip from its colours (in the scratch's rooms `slot`), luma and (when sharpening)
// blurred luma.
void correctRow(const BandContext &c, const ImageView &strip, const ColumnMap &columns, int y, std::size_t slot,
                const float *lrow, const float *blurred, Scratch &scratch) {
  const CorrectionPlan &plan = c.plan;
  const float sy = (y + 0.5f) * plan.smallHeight / c.image.height - 0.5f;
  RowInputs in;
  in.luma = lrow;
  in.blurred = blurred;
  in.columns = &columns;
  in.skinHue = c.skinHue;
  const int from = columns.x0.front(), to = columns.x1.back();
  if (plan.baseLayer) {
    layerRow(plan.baseA, sy, from, to, &scratch.rowA);
    layerRow(plan.baseB, sy, from, to, &scratch.rowB);
    in.baseA = scratch.rowA.data();
    in.baseB = scratch.rowB.data();
  }
  if (plan.diffusion) {
    layerRow(plan.glow, sy, from, to, &scratch.rowGlow);
    in.glow = scratch.rowGlow.data();
  }
  RowWork &work = scratch.work;
  work.red.swap(scratch.red[slot]);
  work.green.swap(scratch.green[slot]);
  work.blue.swap(scratch.blue[slot]);
  correctRowApart(plan, in, strip.width, work);
  writeCorrectedRowApart(strip, y, work.red.data(), work.green.data(), work.blue.data(), scratch.rgb.data(),
                         scratch.bytes.data());
  work.red.swap(scratch.red[slot]);
  work.green.swap(scratch.green[slot]);
  work.blue.swap(scratch.blue[slot]);
}

typedef float EightColumns __attribute__((vector_size(32)));

// The sums of weightedSum over whole vectors of `Columns` from column x: four vectors of sums at a time, so
// that each waits less on its own last step, then one at a time. Returns the columns done. Inlined into
// each caller, so that the vectors are those of the caller's instruction set.
template <typename Columns>
__attribute__((always_inline)) inline int weightedSumColumns(const float *const *rows, const float *taps, int count,
                                                             float *out, int x, int n) {
  constexpr int kLanes = static_cast<int>(sizeof(Columns) / sizeof(float));
  for (; x + 4 * kLanes <= n; x += 4 * kLanes) {
    Columns sum0{}, sum1{}, sum2{}, sum3{};
    for (int i = 0; i < count; ++i) {
      const float *row = rows[i] + x;
      Columns r0, r1, r2, r3;
      std::memcpy(&r0, row, sizeof r0);
      std::memcpy(&r1, row + kLanes, sizeof r1);
      std::memcpy(&r2, row + 2 * kLanes, sizeof r2);
      std::memcpy(&r3, row + 3 * kLanes, sizeof r3);
      const float t = taps[i];
      sum0 += t * r0;
      sum1 += t * r1;
      sum2 += t * r2;
      sum3 += t * r3;
    }
    std::memcpy(out + x, &sum0, sizeof sum0);
    std::memcpy(out + x + kLanes, &sum1, sizeof sum1);
    std::memcpy(out + x + 2 * kLanes, &sum2, sizeof sum2);
    std::memcpy(out + x + 3 * kLanes, &sum3, sizeof sum3);
  }
  for (; x + kLanes <= n; x += kLanes) {
    Columns sum{};
    for (int i = 0; i < count; ++i) {
      Columns row;
      std::memcpy(&row, rows[i] + x, sizeof row);
      sum += taps[i] * row;
    }
    std::memcpy(out + x, &sum, sizeof sum);
  }
  return x;
}

#if defined(__FMA__) && defined(__x86_64__) && defined(__GNUC__)
#define VTL_SIXTEEN_COLUMNS 1
typedef float SixteenColumns __attribute__((vector_size(64)));

// weightedSum's columns sixteen at a time: each column's multiply-adds fused and in the same order as
// in the eight-column vectors, so the sums are the same. Returns the columns done.
__attribute__((target("avx512f"))) int weightedSumSixteen(const float *const *rows, const float *taps, int count,
                                                          float *out, int n) {
  return weightedSumColumns<SixteenColumns>(rows, taps, count, out, 0, n);
}

const bool kSixteenColumns = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0;
}();
#endif

// out[x] = the sum of taps[i] * rows[i][x] over the taps in order, from zero, for x < n: eight
// columns at a time in one vector of sums where it can, the rest one by one the same way.
void weightedSum(const float *const *rows, const float *taps, int count, float *out, int n) {
  int x = 0;
#if defined(VTL_SIXTEEN_COLUMNS)
  if (kSixteenColumns) {
    x = weightedSumSixteen(rows, taps, count, out, n);
  }
#endif
  x = weightedSumColumns<EightColumns>(rows, taps, count, out, x, n);
  for (; x < n; ++x) {
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
      sum += taps[i] * rows[i][x];
    }
    out[x] = sum;
  }
}

// The horizontal half of the sharpening blur of one luma row of w values, at columns [from, to) only;
// `rows` is room for the taps' pointers.
void blurAlongRow(const float *in, float *out, int w, int from, int to, const std::vector<float> &kernel,
                  std::vector<const float *> &rows) {
  const int r = static_cast<int>(kernel.size() / 2);
  const float *taps = kernel.data();
  // Only the columns within r of an edge need clamping; the sums run in the same order everywhere.
  const int left = std::clamp(r, from, to);
  const int right = std::clamp(w - r, left, to);
  auto clamped = [&](int x) {
    float s = 0.0f;
    for (int i = -r; i <= r; ++i) {
      s += taps[i + r] * in[std::clamp(x + i, 0, w - 1)];
    }
    out[x] = s;
  };
  for (int x = from; x < left; ++x) {
    clamped(x);
  }
  // The columns' sums side by side, each taking its taps in order from zero as one column alone would.
  rows.resize(static_cast<std::size_t>(2 * r + 1));
  for (int i = 0; i <= 2 * r; ++i) {
    rows[static_cast<std::size_t>(i)] = in + (left - r + i);
  }
  weightedSum(rows.data(), taps, 2 * r + 1, out + left, right - left);
  for (int x = right; x < to; ++x) {
    clamped(x);
  }
}

// Corrects rows [y0, y1) of one strip of columns top to bottom. Rows enter one at a time (the band's own
// rows read from the picture before any of them is written, the rows beyond it from the copies taken for
// its edges): a row is corrected once the rows r below it have entered, r the blur's radius, so no row of
// the band is read after it was written. The blurred rows stay in a ring of 2r + 1 (the vertical blur
// reads r on either side); a row's colours and luma are read only as it enters and as it is corrected, so
// they stay in rings of r + 1. The blur along a row reads r columns beyond the strip: those on the right
// from the picture (the next strip is not corrected yet), those on the left from the luma the strip
// before took as its rows entered.
void correctStrip(const BandContext &c, int band, int strip, int y0, int y1, Scratch &scratch) {
  const ImageView &image = c.image;
  const CorrectionPlan &plan = c.plan;
  const int w = image.width;
  const int h = image.height;
  const int radius = plan.sharpen ? static_cast<int>(c.kernel.size() / 2) : 0;
  const int ring = 2 * radius + 1;
  const int rowRing = radius + 1;
  const int x0 = c.stripStarts[static_cast<std::size_t>(strip)];
  const int x1 = c.stripStarts[static_cast<std::size_t>(strip) + 1];
  const int n = x1 - x0;
  // Strips are at least r wide, so the columns left of one are the last ones of the strip before.
  const int leftMargin = x0 > 0 ? radius : 0;
  const int rightMargin = std::min(radius, w - x1);
  const bool carries = radius > 0 && x1 < w;
  const int lumaWidth = leftMargin + n + rightMargin;
  const ImageView own = columnsOf(image, x0, n);
  const ImageView right = columnsOf(image, x1, rightMargin);
  const ColumnMap &columns = c.stripColumns[static_cast<std::size_t>(strip)];
  const std::size_t rowFloats = static_cast<std::size_t>(n);
  const std::size_t lumaFloats = static_cast<std::size_t>(lumaWidth);
  const std::size_t carried = static_cast<std::size_t>(radius);
  sized(scratch.rgb, rowFloats * 3);
  for (std::vector<std::vector<float>> *rooms : {&scratch.red, &scratch.green, &scratch.blue}) {
    rooms->resize(static_cast<std::size_t>(rowRing));
    for (std::vector<float> &room : *rooms) {
      sized(room, rowFloats);
    }
  }
  sized(scratch.lumaRows, rowRing * lumaFloats);
  if (scratch.bytes.size() < rowFloats * 3) {
    scratch.bytes.resize(rowFloats * 3);
  }
  if (plan.sharpen) {
    sized(scratch.horizontal, ring * lumaFloats);
    sized(scratch.blurred, rowFloats);
    sized(scratch.marginRed, carried);
    sized(scratch.marginGreen, carried);
    sized(scratch.marginBlue, carried);
    if (carries) {
      sized(scratch.carryNext, static_cast<std::size_t>(y1 - y0) * carried);
    }
  }
  auto slot = [&](int y) { return static_cast<std::size_t>(((y % ring) + ring) % ring); };
  auto rowSlot = [&](int y) { return static_cast<std::size_t>(((y % rowRing) + rowRing) % rowRing); };
  const int first = std::max(0, y0 - radius);
  const int last = std::min(h, y1 + radius);
  for (int in = first; in < last + radius; ++in) {
    if (in < last) {
      float *l = scratch.lumaRows.data() + rowSlot(in) * lumaFloats;
      if (in >= y0 && in < y1) {
        const std::size_t room = rowSlot(in);
        const std::size_t at = static_cast<std::size_t>(in - y0) * carried;
        lumaRow(own, plan, c.levels, in, scratch.rgb.data(), scratch.bytes.data(), scratch.work,
                scratch.red[room].data(), scratch.green[room].data(), scratch.blue[room].data(), l + leftMargin);
        if (leftMargin > 0) {
          std::copy_n(scratch.carry.data() + at, carried, l);
        }
        if (rightMargin > 0) {
          lumaRow(right, plan, c.levels, in, scratch.rgb.data(), scratch.bytes.data(), scratch.work,
                  scratch.marginRed.data(), scratch.marginGreen.data(), scratch.marginBlue.data(),
                  l + leftMargin + n);
        }
        if (carries) {
          std::copy_n(l + leftMargin + n - radius, carried, scratch.carryNext.data() + at);
        }
      } else {
        const std::vector<float> &edge = in < y0 ? c.aboveLuma[band] : c.belowLuma[band];
        const int from = in < y0 ? std::max(0, y0 - radius) : y1;
        std::copy_n(edge.data() + static_cast<std::size_t>(in - from) * w + (x0 - leftMargin), lumaFloats, l);
      }
      if (plan.sharpen) {
        blurAlongRow(l, scratch.horizontal.data() + slot(in) * lumaFloats, lumaWidth, leftMargin, leftMargin + n,
                     c.kernel, scratch.taps);
      }
    }
    const int y = in - radius;
    if (y < y0 || y >= y1) {
      continue;
    }
    if (plan.sharpen) {
      scratch.taps.resize(static_cast<std::size_t>(2 * radius + 1));
      for (int i = -radius; i <= radius; ++i) {
        const int sy = std::clamp(y + i, 0, h - 1);
        scratch.taps[static_cast<std::size_t>(i + radius)] =
            scratch.horizontal.data() + slot(sy) * lumaFloats + leftMargin;
      }
      weightedSum(scratch.taps.data(), c.kernel.data(), 2 * radius + 1, scratch.blurred.data(), n);
    }
    correctRow(c, own, columns, y, rowSlot(y), scratch.lumaRows.data() + rowSlot(y) * lumaFloats + leftMargin,
               scratch.blurred.data(), scratch);
  }
  if (carries) {
    scratch.carry.swap(scratch.carryNext);
  }
}

// Corrects the band's strips left to right.
void correctBand(const BandContext &c, int band, int y0, int y1, Scratch &scratch) {
  for (int strip = 0; strip + 1 < static_cast<int>(c.stripStarts.size()); ++strip) {
    correctStrip(c, band, strip, y0, y1, scratch);
  }
}

} // namespace

void correctImage(const ImageView &image, const CorrectionPlan &plan, bool singleThreaded, int stripColumns) {
  const std::vector<float> kernel = plan.sharpen ? gaussianKernel(plan.sharpenSigma) : std::vector<float>{1.0f};
  ColumnMap columns;
  columns.x0.resize(static_cast<std::size_t>(image.width));
  columns.x1.resize(static_cast<std::size_t>(image.width));
  columns.t.resize(static_cast<std::size_t>(image.width));
  for (int x = 0; x < image.width; ++x) {
    const float sx = std::clamp((x + 0.5f) * plan.smallWidth / image.width - 0.5f, 0.0f,
                                static_cast<float>(plan.smallWidth - 1));
    columns.x0[x] = static_cast<int>(sx);
    columns.x1[x] = std::min(columns.x0[x] + 1, plan.smallWidth - 1);
    columns.t[x] = sx - static_cast<float>(columns.x0[x]);
  }
  const float skinHue = std::atan2(0.5f * kSkinR - 0.418688f * kSkinG - 0.081312f * kSkinB,
                                   -0.168736f * kSkinR - 0.331264f * kSkinG + 0.5f * kSkinB);
  const int radius = plan.sharpen ? static_cast<int>(kernel.size() / 2) : 0;
  // The bands' number follows the picture, not the processors; the result does not depend on where
  // they are cut.
  const bool large = static_cast<long long>(image.width) * image.height > kLargePixels;
  const int bandRows =
      std::clamp(image.height / (large ? kLargeBandsPerPicture : kBandsPerPicture), std::max(kMinBandRows, 2 * radius),
                 std::max(large ? kLargeMaxBandRows : kMaxBandRows, 2 * radius));
  const int bands = (image.height + bandRows - 1) / bandRows;
  // A large picture's bands go to at most kMaxLiveBands workers at once, so that the working rows in use
  // do not grow with the processors; each worker takes the next band left as it finishes one, so a worker
  // that the machine holds back leaves no long run of bands for the end.
  const int workers = large ? std::min(kMaxLiveBands, bands) : bands;
  const ByteLevels levels(image, plan);
  std::vector<std::vector<float>> above(static_cast<std::size_t>(bands)), below(static_cast<std::size_t>(bands));
  if (radius > 0) {
    // As many workers as for the bands themselves, each with its working rows made once: one set per
    // band at once would grow with the processors, and what the workers free stays in the heap through
    // the bands' pass.
    std::atomic<int> nextEdge{0};
    parallelFor(workers, 1, singleThreaded, [&](int, int) {
      std::vector<float> scratch(static_cast<std::size_t>(image.width) * 3);
      std::vector<float> red(static_cast<std::size_t>(image.width)), green(red.size()), blue(red.size());
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(image.width) * 3);
      RowWork work;
      auto take = [&](std::vector<float> &rows, int from, int to) {
        rows.resize(static_cast<std::size_t>(std::max(0, to - from)) * image.width);
        for (int y = from; y < to; ++y) {
          lumaRow(image, plan, levels, y, scratch.data(), bytes.data(), work, red.data(), green.data(), blue.data(),
                  rows.data() + static_cast<std::size_t>(y - from) * image.width);
        }
      };
      for (int b = nextEdge.fetch_add(1); b < bands; b = nextEdge.fetch_add(1)) {
        const int y0 = b * bandRows, y1 = std::min(image.height, y0 + bandRows);
        take(above[b], std::max(0, y0 - radius), y0);
        take(below[b], y1, std::min(image.height, y1 + radius));
      }
    });
  }
  // Strips of about stripColumns columns, each at least the blur's radius wide (the columns left of a
  // strip must all be the strip before's), cut evenly. Without the blur a worker keeps a row or two, and
  // whole rows go faster.
  const int widest = std::max(stripColumns > 0 && radius > 0 ? stripColumns : image.width, std::max(1, radius));
  const int strips = std::max(1, image.width / widest);
  std::vector<int> stripStarts(static_cast<std::size_t>(strips) + 1);
  std::vector<ColumnMap> stripMaps(static_cast<std::size_t>(strips));
  for (int k = 0; k <= strips; ++k) {
    stripStarts[static_cast<std::size_t>(k)] = static_cast<int>(static_cast<long long>(image.width) * k / strips);
  }
  for (int k = 0; k < strips; ++k) {
    const auto from = static_cast<std::ptrdiff_t>(stripStarts[static_cast<std::size_t>(k)]);
    const auto to = static_cast<std::ptrdiff_t>(stripStarts[static_cast<std::size_t>(k) + 1]);
    ColumnMap &map = stripMaps[static_cast<std::size_t>(k)];
    map.x0.assign(columns.x0.begin() + from, columns.x0.begin() + to);
    map.x1.assign(columns.x1.begin() + from, columns.x1.begin() + to);
    map.t.assign(columns.t.begin() + from, columns.t.begin() + to);
  }
  const BandContext context{image, plan, levels, kernel, skinHue, bandRows, above, below, stripStarts,
                            stripMaps};
  // Working rows are handed from band to band, so each thread allocates them about once.
  std::mutex spareLock;
  std::vector<std::unique_ptr<Scratch>> spare;
  std::atomic<int> nextBand{0};
  parallelFor(workers, 1, singleThreaded, [&](int, int) {
    std::unique_ptr<Scratch> scratch;
    {
      const std::lock_guard<std::mutex> lock(spareLock);
      if (!spare.empty()) {
        scratch = std::move(spare.back());
        spare.pop_back();
      }
    }
    if (!scratch) {
      scratch = std::make_unique<Scratch>();
    }
    for (int b = nextBand.fetch_add(1); b < bands; b = nextBand.fetch_add(1)) {
      correctBand(context, b, b * bandRows, std::min(image.height, (b + 1) * bandRows), *scratch);
    }
    const std::lock_guard<std::mutex> lock(spareLock);
    spare.push_back(std::move(scratch));
  });
}

} // namespace vtlengine
