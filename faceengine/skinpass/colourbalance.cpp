/*
 * Measures how red, green and blue relate to brightness in a face crop and derives gain curves
 * that move those relations toward the target table. Pixels are sorted into six brightness bands,
 * the band ratios become gains, and the gains are interpolated into 256 entries per channel. The
 * balance measures, corrects the crop, then measures again to catch what the first gains left
 * over. Both sets of gains are multiplied into the curves handed to the caller.
 */
#include "faceengine/skinpass/colourbalance.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

const std::int32_t kSkinTargetRatios[3][SkinBandCount] = {
    {1270, 1311, 1311, 1270, 1198, 1075},
    {870, 870, 870, 870, 870, 922},
    {727, 717, 881, 860, 911, 922},
};

namespace {

int bandOf(int v) {
  return v < 42 ? 0 : v < 85 ? 1 : v < 128 ? 2 : v < 171 ? 3 : v < 214 ? 4 : 5;
}

// Keeps neighbouring bands within 154 / 1024, about 0.15, of each other: 1000 beside a reference
// of 1300 is raised to 1146.
void limitJump(std::int32_t *value, std::int32_t reference) {
  if (*value > reference + 154)
    *value = reference + 154;
  else if (*value < reference - 154)
    *value = reference - 154;
}

std::uint8_t clampByte(std::int64_t v) {
  return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

int lumaOf(int r, int g, int b) {
  return (((19654 * r + 38470 * g + 7471 * b) >> 15) + 1) >> 1;
}

// The gain is looked up by the pixel's mean before correction, then all channels are rescaled to
// restore the old luma, so colour shifts but brightness roughly stays. A channel of 200 with gain
// 1126 becomes 220; if luma rose from 150 to 160, it ends at 206.
void correct(BeautyImage *crop, const std::int32_t *curves) {
  for (std::uint32_t y = 0; y < crop->height; ++y) {
    std::uint8_t *px = crop->planes[0].data + std::int64_t(crop->planes[0].stride) * y;
    for (std::uint32_t x = 0; x < crop->width; ++x, px += 3) {
      const int i = (px[0] + px[1] + px[2]) / 3;
      std::int64_t c[3];
      for (int k = 0; k < 3; ++k)
        c[k] = clampByte((std::int64_t(px[k]) * curves[256 * k + i] + 512) >> 10);
      const int before = lumaOf(px[0], px[1], px[2]);
      const int after = lumaOf(int(c[0]), int(c[1]), int(c[2]));
      for (int k = 0; k < 3; ++k)
        px[k] = after != 0 ? std::uint8_t(std::min<std::int64_t>(255, c[k] * before / after))
                           : std::uint8_t(c[k]);
    }
  }
}

} // namespace

FaceEngineStatus Beauty_BandColourStats(FaceAllocator *allocator, const BeautyImage *rgb,
                                        SkinBandRatios **out) {
  if (!rgb || rgb->format != BeautyFormat_Rgb24 || !rgb->planes[0].data || !out)
    return FaceStatus_Unsupported;
  SkinBandRatios *ratios = static_cast<SkinBandRatios *>(Beauty_Alloc(allocator, sizeof(SkinBandRatios)));
  if (!ratios)
    return FaceStatus_PassOutOfMemory;
  std::uint64_t count[SkinBandCount] = {}, sums[SkinBandCount][3] = {}, vSum[SkinBandCount] = {};
  std::uint64_t total = 0;
  for (std::uint32_t y = 0; y < rgb->height; ++y) {
    const std::uint8_t *px = rgb->planes[0].data + std::int64_t(rgb->planes[0].stride) * y;
    for (std::uint32_t x = 0; x < rgb->width; ++x, px += 3) {
      const int v = (px[0] + px[1] + px[2]) / 3;
      // Strongly coloured pixels are left out of the statistics: (255, 100, 50) strays 240 from
      // its mean of 135 and is skipped, while (200, 150, 120) strays 86 and counts.
      if (std::abs(px[0] - v) + std::abs(px[1] - v) + std::abs(px[2] - v) > 189)
        continue;
      const int band = bandOf(v);
      ++count[band];
      ++total;
      for (int k = 0; k < 3; ++k)
        sums[band][k] += px[k];
      vSum[band] += std::uint64_t(v);
    }
  }
  for (int band = 0; band < SkinBandCount; ++band) {
    // A band of black pixels only has no brightness to divide by: it counts as sparse.
    const bool populated = count[band] > total / 128 && vSum[band] != 0;
    // A sparse band takes the target itself, which means a gain of 1024 unless the jump limit
    // moves it later.
    for (int k = 0; k < 3; ++k)
      ratios->ratio[k][band] =
          populated ? std::int32_t((sums[band][k] * 1024) / vSum[band]) : kSkinTargetRatios[k][band];
  }
  *out = ratios;
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_BandGainCurves(FaceAllocator *allocator, SkinBandRatios *ratios, std::int32_t **out) {
  if (!ratios || !out)
    return FaceStatus_BadArgument;
  std::int32_t *curves = static_cast<std::int32_t *>(Beauty_Alloc(allocator, 3 * 256 * sizeof(std::int32_t)));
  if (!curves)
    return FaceStatus_PassOutOfMemory;
  static const int kKnots[8] = {0, 21, 64, 107, 150, 193, 235, 256};
  for (int k = 0; k < 3; ++k) {
    std::int32_t *r = ratios->ratio[k];
    // Limits run outward from band 2, each against a neighbour already limited, so the order
    // matters. Only red is limited toward the dark bands as well.
    limitJump(&r[3], r[2]);
    limitJump(&r[4], r[3]);
    limitJump(&r[5], r[4]);
    if (k == 0) {
      limitJump(&r[1], r[2]);
      limitJump(&r[0], r[1]);
    }
    std::int32_t gain[SkinBandCount];
    for (int band = 0; band < SkinBandCount; ++band)
      gain[band] = r[band] == 0 ? 1024 : (kSkinTargetRatios[k][band] * 1024) / r[band];
    // Knots sit near the band centres, and the end gains are repeated to hold the curve flat
    // outside them. Between 21 and 64, gains of 1000 and 1086 give 1000 + 10 * 86 / 43 = 1020 at
    // 31.
    const std::int32_t knotValue[8] = {gain[0], gain[0], gain[1], gain[2],
                                       gain[3], gain[4], gain[5], gain[5]};
    std::int32_t *curve = curves + 256 * k;
    for (int s = 0; s < 7; ++s)
      for (int j = kKnots[s]; j < kKnots[s + 1] && j < 256; ++j)
        curve[j] =
            knotValue[s] + (j - kKnots[s]) * (knotValue[s + 1] - knotValue[s]) / (kKnots[s + 1] - kKnots[s]);
  }
  *out = curves;
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_SkinColourBalance(FaceAllocator *allocator, BeautyImage *crop, std::int32_t **out) {
  if (!out)
    return FaceStatus_BadArgument;
  SkinBandRatios *ratios = nullptr;
  std::int32_t *first = nullptr;
  std::int32_t *second = nullptr;
  FaceEngineStatus status = Beauty_BandColourStats(allocator, crop, &ratios);
  if (status == FaceStatus_Ok)
    status = Beauty_BandGainCurves(allocator, ratios, &first);
  Beauty_Free(allocator, ratios);
  // Cleared so that the shared release below cannot free the first block a second time if no new
  // one is made.
  ratios = nullptr;
  if (status == FaceStatus_Ok) {
    // The crop is altered here and stays so even if the second round fails. The second gains are
    // never applied to it; they only go into the returned curves.
    correct(crop, first);
    status = Beauty_BandColourStats(allocator, crop, &ratios);
  }
  if (status == FaceStatus_Ok)
    status = Beauty_BandGainCurves(allocator, ratios, &second);
  Beauty_Free(allocator, ratios);
  if (status != FaceStatus_Ok) {
    Beauty_Free(allocator, first);
    Beauty_Free(allocator, second);
    return status;
  }
  for (int k = 0; k < 3; ++k) {
    std::int32_t *g = first + 256 * k;
    const std::int32_t *g2 = second + 256 * k;
    for (int i = 0; i < 256; ++i)
      g[i] = std::int32_t((std::int64_t(g[i]) * g2[i]) >> 10);
    // Quadratic fade from neutral at 0 up to entry 70, which this loop reads but does not change:
    // if that is 1224, entry 35 gets a quarter of the excess, 1074.
    for (int i = 0; i < 70; ++i)
      g[i] = 1024 + i * i * (g[70] - 1024) / 4900;
    // Linear return to neutral from entry 190, also left unchanged: 1224 there gives 1124 at 210,
    // and 1024 is reached at 230.
    for (int i = 191; i < 230; ++i)
      g[i] = g[190] + (1024 - g[190]) * (i - 190) / 40;
    for (int i = 230; i < 256; ++i)
      g[i] = 1024;
  }
  Beauty_Free(allocator, second);
  *out = first;
  return FaceStatus_Ok;
}
