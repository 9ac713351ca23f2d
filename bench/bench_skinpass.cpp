#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "faceengine/engine/faceengine.h"
#include "faceengine/skinpass/coloureffects.h"

// A 4:2:0 picture over one buffer: the luma plane, then Cb and Cr.
static BeautyImage planar420(std::vector<std::uint8_t> &pixels, std::uint32_t w, std::uint32_t h) {
  const std::uint32_t cw = w / 2, ch = h / 2;
  BeautyImage image = {};
  image.format = BeautyFormat_Planar420;
  image.width = w;
  image.height = h;
  image.planes[0] = {std::int32_t(w), pixels.data()};
  image.planes[1] = {std::int32_t(cw), pixels.data() + std::size_t(w) * h};
  image.planes[2] = {std::int32_t(cw), pixels.data() + std::size_t(w) * h + std::size_t(cw) * ch};
  return image;
}

// The whole-image skin pass on a 24-megapixel 4:2:0 photo with one face, through the engine's table.
// Goal: under 300 ms on 8 cores with the pool's four threads.
static void BM_WholeImageSkinPass(benchmark::State &state) {
  const std::uint32_t w = 6000, h = 4000, cw = w / 2, ch = h / 2;
  std::vector<std::uint8_t> original(std::size_t(w) * h + 2 * std::size_t(cw) * ch);
  for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
    original[i] = std::uint8_t(60 + (i % w) * 100 / w);
  std::fill(original.begin() + std::ptrdiff_t(w) * h, original.end(), 128);
  for (std::uint32_t y = 1200; y < 2800; ++y)
    for (std::uint32_t x = 2200; x < 3800; ++x)
      original[std::size_t(y) * w + x] = 150;
  std::vector<std::uint8_t> pixels = original;
  BeautyImage image = planar420(pixels, w, h);
  VTL_FACE face;
  face.id = 1;
  face.x = 2200;
  face.y = 1200;
  face.width = face.height = 1600;
  FaceEngine *engine = nullptr;
  FaceEngine_Create(&engine);
  const std::int32_t strengths[2] = {200, 200};
  for (auto _ : state) {
    state.PauseTiming();
    pixels = original;
    state.ResumeTiming();
    const FaceEngineStatus status =
        engine->operations->retouchSkinWholeImage(engine, &image, &face, 1, strengths);
    if (status != 0)
      state.SkipWithError("the pass failed");
    benchmark::ClobberMemory();
  }
  FaceEngine_Destroy(engine);
}
BENCHMARK(BM_WholeImageSkinPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The colour effects on the same 24-megapixel 4:2:0 photo, through the engine's table; no goal. The
// argument is the effect: 0 the plain round trip, 8 curves with chroma curves, 11 the duotone tables.
static void BM_ColourEffect(benchmark::State &state) {
  const std::uint32_t w = 6000, h = 4000, cw = w / 2, ch = h / 2;
  std::vector<std::uint8_t> original(std::size_t(w) * h + 2 * std::size_t(cw) * ch);
  for (std::size_t i = 0; i < original.size(); ++i)
    original[i] = std::uint8_t(40 + (i * 7919) % 180);
  std::vector<std::uint8_t> pixels = original;
  BeautyImage image = planar420(pixels, w, h);
  FaceEngine *engine = nullptr;
  FaceEngine_Create(&engine);
  const std::uint32_t effect = std::uint32_t(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    pixels = original;
    state.ResumeTiming();
    if (engine->operations->applyColourEffect(engine, &image, effect) != 0)
      state.SkipWithError("the effect failed");
    benchmark::ClobberMemory();
  }
  FaceEngine_Destroy(engine);
}
BENCHMARK(BM_ColourEffect)->Arg(0)->Arg(8)->Arg(11)->Unit(benchmark::kMillisecond)->UseRealTime();

// One strip job over the whole photo on the calling thread: the effect's cost per core, which a loaded
// machine distorts less than the pool's wall time.
static void BM_ColourEffectOneJob(benchmark::State &state) {
  const std::uint32_t w = 6000, h = 4000, cw = w / 2, ch = h / 2;
  std::vector<std::uint8_t> pixels(std::size_t(w) * h + 2 * std::size_t(cw) * ch);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = std::uint8_t(40 + (i * 7919) % 180);
  BeautyImage image = planar420(pixels, w, h);
  ColourEffectJob job = {};
  job.effect = std::int32_t(state.range(0));
  job.endRow = std::int32_t(h);
  job.image = &image;
  Beauty_SelectColourEffectTables(&job);
  for (auto _ : state) {
    Beauty_ColourEffectJobPlanar(&job);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ColourEffectOneJob)->Arg(8)->Arg(11)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
