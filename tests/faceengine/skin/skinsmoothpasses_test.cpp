#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "faceengine/skin/skinsmoothpasses.h"

namespace {

// One band of one row of processing columns over a luma plane of `widths` columns and `rows` rows.
struct Band {
  std::vector<std::uint8_t> weight, target, luma;
  std::vector<std::int32_t> widths;
  BeautySmoothBand band{};
  Band(std::vector<std::uint8_t> w, std::vector<std::uint8_t> t, std::vector<std::int32_t> g,
       std::int32_t rows, std::uint8_t value)
      : weight(std::move(w)), target(std::move(t)), widths(std::move(g)) {
    std::int32_t stride = 0;
    for (std::int32_t x : widths)
      stride += x;
    luma.assign(std::size_t(stride) * std::size_t(rows), value);
    // The next processing row repeats this one.
    const std::size_t n = weight.size();
    weight.insert(weight.end(), weight.begin(), weight.begin() + std::ptrdiff_t(n));
    target.insert(target.end(), target.begin(), target.begin() + std::ptrdiff_t(n));
    band = {weight.data(),
            target.data(),
            luma.data(),
            std::int32_t(n),
            rows,
            widths.data(),
            stride,
            std::int32_t(n),
            1};
  }
};

TEST(SkinBlendPasses, FlatWeightsBlendAndFullWeightReplaces) {
  struct Case {
    const char *name;
    std::uint8_t weight, luma, target, expected;
  } cases[] = {{"full", 128, 100, 200, 200},
               {"half", 64, 100, 200, 150},
               {"almost full", 127, 100, 200, 199},
               {"zero", 0, 100, 200, 100},
               {"darkening", 32, 200, 100, 175}};
  for (const Case &c : cases) {
    Band b({c.weight}, {c.target}, {3}, 2, c.luma);
    Beauty_SkinBlendFlat(b.band);
    for (std::uint8_t v : b.luma)
      EXPECT_EQ(v, c.expected) << c.name;
  }
}

TEST(SkinBlendPasses, InteriorInterpolatesAboveTheThresholdOnly) {
  // Column 0 at weight 100 towards 200, column 1 at weight 0 towards 100, blocks of 4 columns.
  Band above({100, 0}, {200, 100}, {4, 4}, 1, 100);
  Beauty_SkinBlendInterior(above.band, 45);
  // The weight and the target fall along the block: every step pulls less far than the first.
  EXPECT_GT(above.luma[0], above.luma[1]);
  EXPECT_GT(above.luma[1], above.luma[3]);
  EXPECT_EQ(above.luma[4], 100);
  Band atThreshold({45, 0}, {200, 100}, {4, 4}, 1, 100);
  Beauty_SkinBlendInterior(atThreshold.band, 45);
  EXPECT_EQ(atThreshold.luma[0], atThreshold.luma[3]);
  // Blocks 20 or more wide hold the corner value.
  Band wide({100, 0}, {200, 100}, {20, 4}, 1, 100);
  Beauty_SkinBlendInterior(wide.band, 45);
  EXPECT_EQ(wide.luma[0], wide.luma[19]);
}

TEST(SkinSubtlePasses, BrighterPixelsMoveOnlyAboveWeight38AndAtMostBy38) {
  std::uint8_t low[256], high[256];
  for (int i = 0; i < 256; ++i)
    low[i] = std::uint8_t(i / 2), high[i] = std::uint8_t(i * 3 / 4);
  const BeautySubtleTables tables{low, high, 90};
  Band weak({38}, {100}, {2}, 1, 200);
  Beauty_SkinSubtleFlat(weak.band, tables);
  EXPECT_EQ(weak.luma[0], 200);
  Band strong({128}, {100}, {2}, 1, 200);
  Beauty_SkinSubtleFlat(strong.band, tables);
  // 38/128 of the way: 200 - 29.7.
  EXPECT_EQ(strong.luma[0], 170);
  // A darker pixel in the band between the tables moves by more.
  Band dark({128}, {100}, {2}, 1, 80);
  Beauty_SkinSubtleFlat(dark.band, tables);
  EXPECT_GT(dark.luma[0], 90);
}

} // namespace

// Random bands of every pass, on every luma layout (a luma plane; packed 4:2:2 with the luma first or
// second in each pair), through every path this processor runs: each gives the plain loops' bytes, and the
// bytes between packed luma samples stay as they were.
TEST(SkinSmoothPassPaths, VectorPathsGiveThePlainLoopsBytesOnRandomBands) {
  struct Layout {
    const char *name;
    std::int32_t step, lumaOffset;
  } layouts[] = {{"luma plane", 1, 0}, {"Y Cb Y Cr", 2, 0}, {"Cb Y Cr Y", 2, 1}};
  const BeautySmoothPass passes[] = {BeautySmoothPass::BlendFlat, BeautySmoothPass::BlendInterior,
                                     BeautySmoothPass::SubtleFlat, BeautySmoothPass::SubtleInterpolated,
                                     BeautySmoothPass::SubtleThreshold};
  std::vector<BeautyPassPath> paths;
  for (BeautyPassPath p : {BeautyPassPath::Sse2, BeautyPassPath::Avx2})
    if (int(p) <= int(Beauty_SmoothPassBestPath()))
      paths.push_back(p);
  if (paths.empty())
    GTEST_SKIP() << "no vector path on this processor";
  std::uint32_t seed = 2024;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::uint8_t low[256], high[256];
  for (int i = 0; i < 256; ++i) {
    low[i] = std::uint8_t(std::max(0, i - 40 - int(next(20))));
    high[i] = std::uint8_t(std::min(255, low[i] + 10 + int(next(40))));
  }
  const BeautySubtleTables tables{low, high, 120};
  for (int round = 0; round < 60; ++round) {
    const std::int32_t columns = 1 + std::int32_t(next(40)), rows = 1 + std::int32_t(next(22));
    std::vector<std::int32_t> widths(static_cast<std::size_t>(columns));
    std::int32_t samples = 0;
    for (std::int32_t &g : widths)
      samples += g = next(8) == 0 ? std::int32_t(next(26)) : 3 + std::int32_t(next(6));
    // Two rows of weights and targets; weights at 0, at the thresholds and at 125..128 come up often.
    std::vector<std::uint8_t> weight(std::size_t(columns) * 2), target(weight.size());
    const std::uint8_t special[] = {0, 38, 39, 45, 46, 64, 65, 124, 125, 128};
    for (std::size_t i = 0; i < weight.size(); ++i) {
      weight[i] = next(3) == 0 ? special[next(10)] : std::uint8_t(next(129));
      target[i] = next(6) == 0 ? std::uint8_t(next(2) * 255) : std::uint8_t(next(256));
    }
    // Runs of weight 0 (skin left alone) in both rows, wide enough to cover whole vector groups.
    if (round % 3 == 0)
      for (std::int32_t i = 0; i < columns / 2; ++i)
        weight[std::size_t(i)] = weight[std::size_t(columns + i)] = 0;
    for (const Layout &layout : layouts) {
      const std::int32_t stride = samples * layout.step + 8;
      std::vector<std::uint8_t> original(std::size_t(stride) * std::size_t(rows));
      for (std::uint8_t &v : original)
        v = next(10) == 0 ? std::uint8_t(next(2) * 255) : std::uint8_t(next(256));
      for (BeautySmoothPass pass : passes)
        for (std::int32_t threshold : {45, 64, 20}) {
          std::vector<std::uint8_t> plain = original;
          BeautySmoothBand band{
              weight.data(), target.data(), plain.data() + layout.lumaOffset, columns,    rows,
              widths.data(), stride,        next(4) == 0 ? 0 : columns,       layout.step};
          Beauty_RunSmoothPass(BeautyPassPath::Scalar, pass, band, &tables, threshold);
          for (BeautyPassPath path : paths) {
            std::vector<std::uint8_t> vector = original;
            band.luma = vector.data() + layout.lumaOffset;
            Beauty_RunSmoothPass(path, pass, band, &tables, threshold);
            ASSERT_EQ(vector, plain) << layout.name << ", pass " << int(pass) << ", path " << int(path)
                                     << ", threshold " << threshold << ", round " << round;
          }
          for (std::size_t i = 0; i < plain.size(); ++i) {
            if (layout.step == 2 && (std::int32_t(i % std::size_t(stride)) - layout.lumaOffset) % 2 != 0) {
              ASSERT_EQ(plain[i], original[i]) << layout.name << ": a chroma byte changed";
            }
          }
        }
    }
  }
}
