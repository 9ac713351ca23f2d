#include <benchmark/benchmark.h>

#include <cstring>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/imagecopy.h"

// The box filter's cost per pixel must not grow with its window: masks are smoothed with windows
// of 25 pixels and more, four passes at a time.
static void BM_BoxFilterByWindow(benchmark::State &state) {
  FaceAllocator *allocator = FaceAllocator_Builtin();
  BeautyImage plane = {};
  Beauty_ImageAllocGray(allocator, &plane, 1024, 1024);
  for (std::uint32_t i = 0; i < 1024u * 1024u; ++i)
    plane.planes[0].data[i] = std::uint8_t(i * 2654435761u >> 24);
  for (auto _ : state) {
    Beauty_BoxFilter(allocator, &plane, nullptr, std::int32_t(state.range(0)));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1024 * 1024);
  Beauty_ImageFree(allocator, &plane);
}
BENCHMARK(BM_BoxFilterByWindow)->Arg(3)->Arg(9)->Arg(25)->Arg(75)->Unit(benchmark::kMillisecond);

// The detection copy of a 24-megapixel 4:2:0 photo: the first step of every face call.
static void BM_ScaleToDetectionSize(benchmark::State &state) {
  FaceAllocator *allocator = FaceAllocator_Builtin();
  BeautyImage photo = {};
  Beauty_ImageAlloc(allocator, &photo, 6000, 4000, BeautyFormat_Planar420);
  std::memset(photo.planes[0].data, 128, 6000u * 4000u);
  std::memset(photo.planes[1].data, 100, 3000u * 2000u);
  std::memset(photo.planes[2].data, 150, 3000u * 2000u);
  for (auto _ : state) {
    BeautyImage copy = {};
    Beauty_ImageScaleToMaxSide(allocator, &photo, 1280, &copy);
    benchmark::DoNotOptimize(copy.planes[0].data);
    Beauty_ImageFree(allocator, &copy);
  }
  Beauty_ImageFree(allocator, &photo);
}
BENCHMARK(BM_ScaleToDetectionSize)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
