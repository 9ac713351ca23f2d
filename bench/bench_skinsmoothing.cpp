/*
 * Measures skin smoothing at two levels: the complete feature on a generated portrait, and single
 * passes on one band of random data. For the feature, each iteration restores the pixels and
 * rebuilds the library and its face records with the clock paused, then times one call; afterwards
 * the result is compared with the drawn picture. The band benchmark needs no library and compares
 * the code paths the processor can run. The random sequences start from fixed seeds, so runs get
 * the same input.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/rectgeometry.h"
#include "faceengine/skin/skinsmoothing.h"
#include "faceengine/skin/skinsmoothpasses.h"

// Skin smoothing on a generated 24-megapixel 4:2:0 portrait with two textured skin ellipses and their
// face records (generated faces until real landmarks drive it), default type at full level.
// Goal (with blemish removal): at most 250 ms with four threads.
namespace {

struct Ellipse {
  std::int32_t cx, cy, rx, ry;
  // Multiplied out to avoid division; the border counts as inside. The 64-bit arguments matter: a
  // dx of 4000 with ry 820 makes the first term about 1.1e13.
  bool contains(std::int64_t x, std::int64_t y) const {
    const std::int64_t dx = x - cx, dy = y - cy;
    return dx * dx * ry * ry + dy * dy * rx * rx <= std::int64_t(rx) * rx * ry * ry;
  }
};

struct Portrait {
  static constexpr std::uint32_t W = 6000, H = 4000;
  std::vector<std::uint8_t> original, pixels;
  std::vector<Ellipse> faces{{1900, 1900, 620, 820}, {4100, 2100, 560, 760}};
  Portrait() : original(std::size_t(W) * H * 3 / 2) {
    std::uint8_t *y = original.data(), *cb = y + std::size_t(W) * H, *cr = cb + std::size_t(W / 2) * (H / 2);
    std::uint32_t seed = 99;
    for (std::uint32_t r = 0; r < H; ++r)
      for (std::uint32_t c = 0; c < W; ++c) {
        // The generator wraps modulo 2^32 and its low bits repeat after short periods, so the
        // grain comes from bit 16 up. It runs from -20 to 20, giving skin luma 130 to 170 and
        // background 95 to 105.
        seed = seed * 1103515245u + 12345u;
        const std::int32_t grain = std::int32_t((seed >> 16) % 41) - 20;
        const bool skin = faces[0].contains(c, r) || faces[1].contains(c, r);
        y[std::size_t(r) * W + c] = std::uint8_t(skin ? 150 + grain : 100 + grain / 4);
        if ((r & 1) == 0 && (c & 1) == 0) {
          cb[std::size_t(r / 2) * (W / 2) + c / 2] = skin ? 110 : 160;
          cr[std::size_t(r / 2) * (W / 2) + c / 2] = skin ? 155 : 100;
        }
      }
    pixels = original;
  }
  BeautyImage image() {
    BeautyImage im{};
    im.format = BeautyFormat_Planar420;
    im.width = W;
    im.height = H;
    im.planes[0] = {std::int32_t(W), pixels.data()};
    im.planes[1] = {std::int32_t(W / 2), pixels.data() + std::size_t(W) * H};
    im.planes[2] = {std::int32_t(W / 2), pixels.data() + std::size_t(W) * H + std::size_t(W / 2) * (H / 2)};
    return im;
  }
};

// Starts from a zeroed library, so nothing a former call stored in it carries over. The library
// then points into the portrait's pixels and the work vector; both must outlive its use and keep
// their buffers during it.
void bindLibrary(BeautyLibrary &library, Portrait &p, std::vector<BeautyFaceWork> &work) {
  library = BeautyLibrary{};
  library.allocator = FaceAllocator_Builtin();
  BeautyBoundState &b = library.bound;
  b.region.image = p.image();
  b.imageWidth = Portrait::W;
  b.imageHeight = Portrait::H;
  b.workWidth = 1024;
  // Both heights are rounded down to even: 4000 * 1024 / 6000 gives 682, which stays, while the
  // small height's 213 becomes 212.
  b.workHeight = (Portrait::H * 1024 / Portrait::W) & ~1u;
  b.smallWidth = 320;
  b.smallHeight = (Portrait::H * 320 / Portrait::W) & ~1u;
  b.smallAreaUnits = b.smallWidth * b.smallHeight * 75 / 76800;
  library.skin.extentClass = 1;
  library.config.smoothLevel = 255;
  library.config.smoothType = 3;
  library.config.smoothMode = 1;
  work.assign(p.faces.size() + 100, BeautyFaceWork{});
  // Scales in 1024ths, both 174 here. The first face's left edge 1900 - 620 = 1280 becomes 1280 *
  // 174 >> 10 = 217, and its width 1240 becomes 210.
  const std::int64_t fx = std::int64_t(b.workWidth) * 1024 / Portrait::W;
  const std::int64_t fy = std::int64_t(b.workHeight) * 1024 / Portrait::H;
  for (std::size_t i = 0; i < p.faces.size(); ++i) {
    const Ellipse &e = p.faces[i];
    BeautyFaceWork &r = work[i];
    auto scaled = [&](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
      return BeautyRect{std::int32_t(x * fx >> 10), std::int32_t(y * fy >> 10), std::int32_t(w * fx >> 10),
                        std::int32_t(h * fy >> 10)};
    };
    r.face.rect = scaled(e.cx - e.rx, e.cy - e.ry, 2 * e.rx, 2 * e.ry);
    // The two eye boxes mirror each other about cx: for the first face they span image columns
    // 1590 to 1796 and 2003 to 2209.
    r.face.eyeBox1 = scaled(e.cx - e.rx / 2, e.cy - e.ry / 3, e.rx / 3, e.ry / 6);
    r.face.eyeBox2 = scaled(e.cx + e.rx / 6, e.cy - e.ry / 3, e.rx / 3, e.ry / 6);
    r.active = r.prepared = 1;
    // The factors are in 1024ths too: 320 across but 318 down, because the small height lost a row
    // to the even rounding.
    Beauty_ScaleRect(&r.face.rect, &r.smallRect, std::int32_t(b.smallWidth * 1024 / b.workWidth),
                     std::int32_t(b.smallHeight * 1024 / b.workHeight));
  }
  library.work = work.data();
  library.workCount = std::int32_t(p.faces.size());
}

void BM_SmoothSkin24MP(benchmark::State &state) {
  Portrait portrait;
  auto library = std::make_unique<BeautyLibrary>();
  std::vector<BeautyFaceWork> work;
  for (auto _ : state) {
    state.PauseTiming();
    portrait.pixels = portrait.original;
    bindLibrary(*library, portrait, work);
    state.ResumeTiming();
    if (Beauty_SmoothSkin(library.get()) != FaceStatus_Ok)
      state.SkipWithError("smoothing failed");
  }
  // How much of the photo the smoothing touched: luma samples changed, in megapixels.
  std::size_t changed = 0;
  for (std::size_t i = 0; i < std::size_t(Portrait::W) * Portrait::H; ++i)
    changed += portrait.pixels[i] != portrait.original[i];
  state.counters["changedMP"] = benchmark::Counter(double(changed) / 1e6, benchmark::Counter::kAvgThreads);
  // 1 if both chroma planes still equal the drawn ones. The value is averaged over the threads, so
  // anything below 1 means that at least one thread's chroma changed.
  state.counters["chromaKept"] = benchmark::Counter(
      std::equal(portrait.pixels.begin() + std::ptrdiff_t(Portrait::W) * Portrait::H, portrait.pixels.end(),
                 portrait.original.begin() + std::ptrdiff_t(Portrait::W) * Portrait::H)
          ? 1
          : 0,
      benchmark::Counter::kAvgThreads);
}
// The feature runs on its caller's thread; four library objects smooth four portraits at once, as the
// application's preview, full-size and save jobs may.
BENCHMARK(BM_SmoothSkin24MP)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Threads(1)
    ->Threads(4)
    ->UseRealTime();

// One band of the passes as a 24-megapixel portrait gives them: 1000 processing columns of 6 luma samples,
// 6 rows, random weights and targets, on a luma plane; the first argument is the pass, the second the
// path (0 the plain loops, 1 SSE2, 2 AVX2). Time per band.
void BM_SmoothPassBand(benchmark::State &state) {
  const auto pass = static_cast<BeautySmoothPass>(state.range(0));
  const auto path = static_cast<BeautyPassPath>(state.range(1));
  // Relies on the path values rising with what the processor must support: a path above the best
  // one is skipped, because its instructions could not run.
  if (int(path) > int(Beauty_SmoothPassBestPath())) {
    state.SkipWithError("the processor does not run this path");
    return;
  }
  const std::int32_t columns = 1000, rows = 6, stride = columns * 6;
  std::vector<std::uint8_t> weight(2 * columns), target(2 * columns), luma(std::size_t(stride) * rows);
  std::vector<std::int32_t> widths(columns, 6);
  std::uint32_t seed = 5;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
  // Weights lie in 0 to 128 and targets in 0 to 255. The comma fixes the order of the two draws,
  // which keeps the data repeatable.
  for (std::size_t i = 0; i < weight.size(); ++i)
    weight[i] = std::uint8_t(next() % 129), target[i] = std::uint8_t(next());
  for (std::uint8_t &v : luma)
    v = std::uint8_t(next());
  std::uint8_t low[256], high[256];
  for (int i = 0; i < 256; ++i)
    low[i] = std::uint8_t(i / 2), high[i] = std::uint8_t(i * 3 / 4);
  const BeautySubtleTables tables{low, high, 100};
  const BeautySmoothBand band{weight.data(), target.data(), luma.data(), columns, rows,
                              widths.data(), stride,        columns,     1};
  for (auto _ : state) {
    Beauty_RunSmoothPass(path, pass, band, &tables, 45);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * stride * rows);
}
BENCHMARK(BM_SmoothPassBand)->ArgsProduct({{1, 3}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
