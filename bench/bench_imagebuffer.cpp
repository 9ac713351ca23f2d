#include <benchmark/benchmark.h>

#include "platform/base/imagebuffer.h"

// Allocating and copying a 24-megapixel working image: the floor under every full-size step.
static void BM_CloneFullSizeImage(benchmark::State &state) {
  ImageBuffer image;
  image.allocateImage(6000, 4000, 8, 3);
  for (auto _ : state) {
    ImageBuffer copy = image.clone();
    benchmark::DoNotOptimize(copy.pixels);
  }
}
BENCHMARK(BM_CloneFullSizeImage)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
