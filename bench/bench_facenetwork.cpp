#include <benchmark/benchmark.h>

#include <vector>

#include "faceengine/network/landmarknetwork.h"

// One run of the 68-point landmark network on a 112 x 112 crop, on the calling thread: the locator
// runs it once per face (goal: 5 ms or less).
static void BM_LandmarkNetworkRun(benchmark::State &state) {
  const int side = LandmarkNetworkInputSide;
  std::vector<float> input(side * side * 3);
  for (std::size_t i = 0; i < input.size(); ++i)
    input[i] = static_cast<float>((i * 2654435761u >> 24) & 255);
  std::vector<unsigned char> scratch(LandmarkNetwork_ScratchBytes());
  std::vector<float> out(2 * LandmarkNetworkPointCount);
  if (!LandmarkNetwork_Run(input.data(), out.data(), scratch.data())) {
    state.SkipWithError("the built-in model could not be read");
    return;
  }
  for (auto _ : state) {
    LandmarkNetwork_Run(input.data(), out.data(), scratch.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LandmarkNetworkRun)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
