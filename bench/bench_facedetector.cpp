#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "faceengine/detector/detectorimage.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/integralimages.h"
#include "faceengine/detector/lightingcurves.h"
#include "faceengine/kit/faceallocator.h"

// The engine's detection copy: 320 x 240 packed colour, converted once per detection.
static void BM_ConvertRgb320x240(benchmark::State &state) {
  const int w = 320, h = 240;
  std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = std::uint8_t(i * 2654435761u >> 24);
  std::vector<std::uint8_t> working(std::size_t(w) * h * 3 / 2);
  DetectorPlane plane{w, h, 1, 1, 0, working.data(), working.data(), {}};
  FaceDetectorImage input{};
  input.size = sizeof input;
  input.width = w;
  input.height = h;
  input.stride = w * 3;
  input.format = 6;
  input.data = rgb.data();
  const DetectorRegion all{0, 0, w, h};
  for (auto _ : state) {
    FaceDetector_Converters[6](&input, &all, &plane, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_ConvertRgb320x240)->Unit(benchmark::kMicrosecond);

// Both integrals of the scan region through a brightening curve: the largest cost of a detection
// before the cascades.
static void BM_IntegralsWithCurve(benchmark::State &state) {
  const int w = 320, h = 240;
  std::vector<std::uint8_t> luma(std::size_t(w) * h);
  for (std::size_t i = 0; i < luma.size(); ++i)
    luma[i] = std::uint8_t(i * 2654435761u >> 24);
  std::vector<std::uint32_t> sums(luma.size()), squares(luma.size());
  const std::uint8_t *curve = FaceDetector_LightingCurve(std::int32_t(state.range(0)));
  for (auto _ : state) {
    FaceDetector_BuildIntegralImages(w, luma.data(), w, sums.data(), squares.data(), 1, curve, 0, 0, w, h);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_IntegralsWithCurve)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// A whole pass over a blank photo: buffers, statistics, integrals and the window grid of every
// scale, with no model to evaluate.
static void BM_DetectBlank320x240(benchmark::State &state) {
  const int w = 320, h = 240;
  std::vector<std::uint8_t> grey(std::size_t(w) * h, 128);
  FaceDetectorImage input{};
  input.size = sizeof input;
  input.width = w;
  input.height = h;
  input.stride = w;
  input.format = 1;
  input.data = grey.data();
  FaceDetectorParams params{};
  params.size = 80;
  params.options = 0x822;
  FaceDetector *detector = nullptr;
  FaceDetector_Create(FaceAllocator_Builtin(), &params, &detector, nullptr);
  for (auto _ : state)
    benchmark::DoNotOptimize(FaceDetector_Detect(detector, &input, nullptr, nullptr));
  FaceDetector_Destroy(detector);
}
BENCHMARK(BM_DetectBlank320x240)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
