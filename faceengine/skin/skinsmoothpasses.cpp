/*
 * Pulls the luma of one band of image rows towards per-block targets, in place, with a weight per
 * block. The five entry points at the end choose a pass and hand it to the dispatcher, which tries
 * the vector path first and otherwise runs the plain loops here. Those walk the mask columns from
 * left to right, moving a luma pointer by each block's width, and either hold weight and target
 * constant over a block or interpolate them towards the next column and mask row. The subtle
 * passes also vary the weight with the pixel's own luma, using the tables.
 */
#include "faceengine/skin/skinsmoothpasses.h"

#include <algorithm>

#include "faceengine/skin/skinsmoothmath.h"
#include "faceengine/skin/skinsmoothvector.h"

namespace {

using skinsmooth::Bilinear;
using skinsmooth::blend;

// Weight for one pixel from the block weight d. Pixels at or above the target, or at or below
// low[t], get at most 38; between those bounds the weight grows with brightness. With d = 60 the
// four cases give 22, 34, 47 and 60. The result can be zero or negative for a small d, so the
// caller must test it.
std::int32_t subtleFlatWeight(std::int32_t p, std::int32_t d, std::int32_t t, const BeautySubtleTables &tb) {
  if (p >= t || p <= tb.low[t])
    return std::min(d - 38, 38);
  if (p < tb.high[t])
    return d - 26;
  if (p < tb.baseLuma)
    return d - 13;
  return d;
}

void subtleFlatBlock(std::uint8_t *luma, const BeautySmoothBand &band, std::int32_t g, std::int32_t d,
                     std::int32_t t, const BeautySubtleTables &tables) {
  for (std::int32_t j = 0; j < band.rows; ++j) {
    std::uint8_t *p = luma + std::intptr_t(j) * band.imageStride;
    for (std::int32_t k = 0; k < g; ++k, p += band.step) {
      const std::int32_t m = subtleFlatWeight(*p, d, t, tables);
      // A negative weight would push the pixel away from the target, so such pixels stay as they
      // are.
      if (m > 0)
        *p = blend(*p, t, m);
    }
  }
}

// Moves each pixel w / 128 of the way to t: luma 100 with target 140 and weight 64 becomes 120.
// Weights up to 128 keep the result between the two values.
void flatBlock(std::uint8_t *luma, const BeautySmoothBand &band, std::int32_t g, std::int32_t w,
               std::int32_t t) {
  for (std::int32_t j = 0; j < band.rows; ++j) {
    std::uint8_t *p = luma + std::intptr_t(j) * band.imageStride;
    for (std::int32_t k = 0; k < g; ++k, p += band.step)
      *p = blend(*p, t, w);
  }
}

void scalarBlendFlat(const BeautySmoothBand &band) {
  std::uint8_t *luma = band.luma;
  for (std::int32_t i = 0; i < band.columns; ++i) {
    const std::int32_t g = band.columnWidths[i];
    if (band.weight[i] != 0 && g != 0)
      flatBlock(luma, band, g, band.weight[i], band.target[i]);
    // Skipped blocks must advance the pointer too, or all later blocks would land on the wrong
    // pixels.
    luma += std::intptr_t(g) * band.step;
  }
}

void scalarBlendInterior(const BeautySmoothBand &band, std::int32_t threshold) {
  std::uint8_t *luma = band.luma;
  const std::uint8_t *w = band.weight, *t = band.target;
  // Interpolation reads the mask row below, so this pass needs one to exist after the band's own
  // row.
  const std::uint8_t *wn = w + band.maskStride, *tn = t + band.maskStride;
  for (std::int32_t i = 0; i < band.columns; ++i) {
    const std::int32_t g = band.columnWidths[i];
    std::uint8_t *block = luma;
    luma += std::intptr_t(g) * band.step;
    if (w[i] == 0)
      continue;
    // The last column has no right neighbour to interpolate towards, so it stays flat whatever its
    // weight.
    if (w[i] <= threshold || i == band.columns - 1) {
      flatBlock(block, band, g, w[i], t[i]);
      continue;
    }
    // For g = 4 and top weights 64 and 96 the column step is 32 x 204 = 6528, so the first row's
    // weights run 64, 70, 76, 83 and the next block starts at 96. Blocks of 20 pixels or more get
    // a step of 0 in that direction.
    const Bilinear bw(w[i], w[i + 1], wn[i], wn[i + 1], g, band.rows);
    const Bilinear bt(t[i], t[i + 1], tn[i], tn[i + 1], g, band.rows);
    for (std::int32_t j = 0; j < band.rows; ++j) {
      std::uint8_t *p = block + std::intptr_t(j) * band.imageStride;
      std::int32_t wa = bw.start + j * bw.rowStep, ta = bt.start + j * bt.rowStep;
      const std::int32_t sw = bw.columnStep + j * bw.stepChange, st = bt.columnStep + j * bt.stepChange;
      // 128000 is 125 in Q10. From there on the target is written outright: luma 100 with target
      // 200 and weight 125 gives 200, where blending would give 198.
      for (std::int32_t k = 0; k < g; ++k, p += band.step, wa += sw, ta += st)
        *p = wa < 128000 ? blend(*p, ta >> 10, wa >> 10) : std::uint8_t(ta >> 10);
    }
  }
}

void scalarSubtleFlat(const BeautySmoothBand &band, const BeautySubtleTables &tables) {
  std::uint8_t *luma = band.luma;
  for (std::int32_t i = 0; i < band.columns; ++i) {
    const std::int32_t g = band.columnWidths[i];
    if (band.weight[i] != 0)
      subtleFlatBlock(luma, band, g, band.weight[i], band.target[i], tables);
    luma += std::intptr_t(g) * band.step;
  }
}

void scalarSubtleInterpolated(const BeautySmoothBand &band, const BeautySubtleTables &tables) {
  std::uint8_t *luma = band.luma;
  const std::uint8_t *w = band.weight, *t = band.target;
  const std::uint8_t *wn = w + band.maskStride, *tn = t + band.maskStride;
  for (std::int32_t i = 0; i < band.columns; ++i) {
    const std::int32_t g = band.columnWidths[i];
    std::uint8_t *block = luma;
    luma += std::intptr_t(g) * band.step;
    const std::int32_t d = w[i], e = t[i];
    if (d == 0)
      continue;
    // From 46 up the weight is interpolated; below that the block's own weight and target serve
    // every pixel.
    if (d < 46 || i == band.columns - 1) {
      subtleFlatBlock(block, band, g, d, e, tables);
      continue;
    }
    // The bounds come from the block's own target e and stay fixed over the block, even as the
    // interpolated target moves.
    const std::int32_t hi = tables.high[e], lo = tables.low[e], a = tables.baseLuma;
    const Bilinear bw(d, w[i + 1], wn[i], wn[i + 1], g, band.rows);
    const Bilinear bt(e, t[i + 1], tn[i], tn[i + 1], g, band.rows);
    for (std::int32_t j = 0; j < band.rows; ++j) {
      std::uint8_t *p = block + std::intptr_t(j) * band.imageStride;
      std::int32_t wa = bw.start + j * bw.rowStep, ta = bt.start + j * bt.rowStep;
      // The upper bound is the target at the row's left edge. It follows the rows but not the
      // columns, unlike u, which is the value blended towards.
      const std::int32_t rowTarget = ta >> 10;
      const std::int32_t sw = bw.columnStep + j * bw.stepChange, st = bt.columnStep + j * bt.stepChange;
      for (std::int32_t k = 0; k < g; ++k, p += band.step, wa += sw, ta += st) {
        const std::int32_t y = *p, wk = wa >> 10, u = ta >> 10;
        if (y < rowTarget && y > lo) {
          const std::int32_t m = y < hi ? wk - 26 : y < a ? wk - 13 : wk;
          // Though d is at least 46, the interpolated weight can fall lower: 46 beside a 0 over 4
          // pixels reaches 18, and 18 - 26 is negative. Hence the test for each pixel.
          if (m > 0)
            *p = m < 125 ? blend(y, u, m) : std::uint8_t(u);
        } else if (wk > 38) {
          *p = blend(y, u, std::min(wk - 38, 38));
        }
      }
    }
  }
}

// Interpolates the target only; the weight stays that of the block, so the row below is read from
// the target mask alone.
void scalarSubtleThreshold(const BeautySmoothBand &band, const BeautySubtleTables &tables,
                           std::int32_t threshold) {
  std::uint8_t *luma = band.luma;
  const std::uint8_t *w = band.weight, *t = band.target;
  const std::uint8_t *tn = t + band.maskStride;
  for (std::int32_t i = 0; i < band.columns; ++i) {
    const std::int32_t g = band.columnWidths[i];
    std::uint8_t *block = luma;
    luma += std::intptr_t(g) * band.step;
    const std::int32_t d = w[i], e = t[i];
    if (d == 0)
      continue;
    if (d <= threshold || i == band.columns - 1) {
      subtleFlatBlock(block, band, g, d, e, tables);
      continue;
    }
    const std::int32_t hi = tables.high[e], lo = tables.low[e], a = tables.baseLuma;
    // These weights are used without a sign test, so the threshold has to be at least 37: d is
    // then 38 or more and none of them is negative.
    const std::int32_t f = d - 26, gg = d - 13, outside = std::min(d - 38, 38);
    const Bilinear bt(e, t[i + 1], tn[i], tn[i + 1], g, band.rows);
    for (std::int32_t j = 0; j < band.rows; ++j) {
      std::uint8_t *p = block + std::intptr_t(j) * band.imageStride;
      std::int32_t ta = bt.start + j * bt.rowStep;
      const std::int32_t rowTarget = ta >> 10;
      const std::int32_t st = bt.columnStep + j * bt.stepChange;
      for (std::int32_t k = 0; k < g; ++k, p += band.step, ta += st) {
        const std::int32_t y = *p, u = ta >> 10;
        if (y > lo && y < rowTarget) {
          const std::int32_t m = y < hi ? f : y < a ? gg : d;
          *p = m < 125 ? blend(y, u, m) : std::uint8_t(u);
        } else {
          *p = blend(y, u, outside);
        }
      }
    }
  }
}

} // namespace

// The static local makes the choice once, on the first call, and later calls reuse it.
BeautyPassPath Beauty_SmoothPassBestPath() {
  static const BeautyPassPath best = Beauty_SmoothVectorBestPath();
  return best;
}

// Runs a pass on the requested path. The tables may be null for the two blend passes only, since
// the subtle ones dereference them.
void Beauty_RunSmoothPass(BeautyPassPath path, BeautySmoothPass pass, const BeautySmoothBand &band,
                          const BeautySubtleTables *tables, std::int32_t threshold) {
  // When the vector path returns false the plain loops process the whole band, so it must not have
  // changed any luma by then, or pixels would be blended twice.
  if (path != BeautyPassPath::Scalar && Beauty_SmoothVectorPass(path, pass, band, tables, threshold))
    return;
  switch (pass) {
  case BeautySmoothPass::BlendFlat:
    scalarBlendFlat(band);
    break;
  case BeautySmoothPass::BlendInterior:
    scalarBlendInterior(band, threshold);
    break;
  case BeautySmoothPass::SubtleFlat:
    scalarSubtleFlat(band, *tables);
    break;
  case BeautySmoothPass::SubtleInterpolated:
    scalarSubtleInterpolated(band, *tables);
    break;
  case BeautySmoothPass::SubtleThreshold:
    scalarSubtleThreshold(band, *tables, threshold);
    break;
  }
}

void Beauty_SkinBlendFlat(const BeautySmoothBand &band) {
  Beauty_RunSmoothPass(Beauty_SmoothPassBestPath(), BeautySmoothPass::BlendFlat, band, nullptr, 0);
}

void Beauty_SkinBlendInterior(const BeautySmoothBand &band, std::int32_t threshold) {
  Beauty_RunSmoothPass(Beauty_SmoothPassBestPath(), BeautySmoothPass::BlendInterior, band, nullptr,
                       threshold);
}

void Beauty_SkinSubtleFlat(const BeautySmoothBand &band, const BeautySubtleTables &tables) {
  Beauty_RunSmoothPass(Beauty_SmoothPassBestPath(), BeautySmoothPass::SubtleFlat, band, &tables, 0);
}

// The 0 passed as threshold has no effect in the plain loop, which uses its fixed limit of 46.
void Beauty_SkinSubtleInterpolated(const BeautySmoothBand &band, const BeautySubtleTables &tables) {
  Beauty_RunSmoothPass(Beauty_SmoothPassBestPath(), BeautySmoothPass::SubtleInterpolated, band, &tables, 0);
}

void Beauty_SkinSubtleThreshold(const BeautySmoothBand &band, const BeautySubtleTables &tables,
                                std::int32_t threshold) {
  Beauty_RunSmoothPass(Beauty_SmoothPassBestPath(), BeautySmoothPass::SubtleThreshold, band, &tables,
                       threshold);
}
