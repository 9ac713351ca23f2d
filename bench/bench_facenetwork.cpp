#include <benchmark/benchmark.h>

#include <vector>

#include "faceengine/network/landmarknetwork.h"
#include "faceengine/network/tinyfacenetwork.h"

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

// One run of the tiny face detector network on a square of the given side, on the calling thread: the
// detector runs it on its working image (and on turned copies of it when the upright run finds nothing).
static void BM_TinyFaceNetworkRun(benchmark::State &state) {
  const int side = static_cast<int>(state.range(0));
  std::vector<float> input(static_cast<std::size_t>(side) * side * 3);
  for (std::size_t i = 0; i < input.size(); ++i)
    input[i] = static_cast<float>((i * 2654435761u >> 24) & 255);
  std::vector<unsigned char> scratch(TinyFaceNetwork_ScratchBytes(side));
  TinyFaceBox boxes[16];
  if (TinyFaceNetwork_Run(input.data(), side, 0.5f, scratch.data(), boxes, 16) < 0) {
    state.SkipWithError("the built-in model could not be read");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(TinyFaceNetwork_Run(input.data(), side, 0.5f, scratch.data(), boxes, 16));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TinyFaceNetworkRun)->Arg(320)->Arg(416)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
