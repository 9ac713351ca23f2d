#pragma once

#include <cstdint>

// The passes that carry one band of a smoothing region onto the bound image's luma: every luma sample
// of a processing column's block moves towards the column's target by its weight (128 = replace).
// Chroma is never touched. step is 1 for a luma plane and 2 for packed 4:2:2 (the luma pointer then
// points at the band's first luma byte).
struct BeautySmoothBand {
  const std::uint8_t *weight;
  const std::uint8_t *target;
  std::uint8_t *luma;
  std::int32_t columns;
  std::int32_t rows;
  const std::int32_t *columnWidths;
  std::int32_t imageStride;
  std::int32_t maskStride;
  std::int32_t step;
};

// Subtle (type 1) passes also read the region's two luma tables and its base luma.
struct BeautySubtleTables {
  const std::uint8_t *low;
  const std::uint8_t *high;
  std::int32_t baseLuma;
};

// Types 2 and 3: each block at its own weight and target (the last band of a region).
void Beauty_SkinBlendFlat(const BeautySmoothBand &band);
// Types 2 and 3: bilinear between this and the next processing row and column for weights above the
// threshold (45 or 64), except in the last column.
void Beauty_SkinBlendInterior(const BeautySmoothBand &band, std::int32_t threshold);

// Type 1, the last band.
void Beauty_SkinSubtleFlat(const BeautySmoothBand &band, const BeautySubtleTables &tables);
// Type 1 at the highest precision: weight and target interpolated from weights above 45.
void Beauty_SkinSubtleInterpolated(const BeautySmoothBand &band, const BeautySubtleTables &tables);
// Type 1 at lower precision: the target interpolated for weights above the threshold.
void Beauty_SkinSubtleThreshold(const BeautySmoothBand &band, const BeautySubtleTables &tables,
                                std::int32_t threshold);

// Which code carries the passes: the plain loops, or 16-sample vector groups built for SSE2 or AVX2. Every
// path gives the same bytes.
enum class BeautyPassPath { Scalar, Sse2, Avx2 };
// The widest path this processor runs; the passes above take it.
BeautyPassPath Beauty_SmoothPassBestPath();

enum class BeautySmoothPass { BlendFlat, BlendInterior, SubtleFlat, SubtleInterpolated, SubtleThreshold };
// One pass on the given path, which the processor must run (at most Beauty_SmoothPassBestPath). tables
// serve the subtle passes, threshold the blend interior and the subtle threshold passes.
void Beauty_RunSmoothPass(BeautyPassPath path, BeautySmoothPass pass, const BeautySmoothBand &band,
                          const BeautySubtleTables *tables, std::int32_t threshold);
