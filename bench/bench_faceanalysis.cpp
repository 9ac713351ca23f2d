/*
 * Times a cold analysis of a synthetic face whose size follows the benchmark argument. Picture and
 * face are built once, outside the timed loop; each pass then sets up a library, analyses through
 * its operations table and frees the cache, all within the measured time.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "faceengine/analysis/faceanalysis.h"
#include "faceengine/engine/beautylibrary.h"

// The whole analysis of one face on a 12-megapixel 4:2:0 photo, from an empty cache: mouth lines,
// both eyes on their workers, catchlight, cheeks, face shape and the inner lip points.
static void BM_AnalyseOneFace(benchmark::State &state) {
  const std::int32_t w = 4000, h = 3000, eyeDistance = std::int32_t(state.range(0));
  std::vector<std::uint8_t> pixels(std::size_t(w) * h * 3 / 2, 128);
  BeautyImage image = {};
  image.format = BeautyFormat_Planar420;
  image.width = w;
  image.height = h;
  image.planes[0] = {w, pixels.data()};
  image.planes[1] = {w / 2, pixels.data() + std::size_t(w) * h};
  // The last plane follows 12,000,000 luma and 3,000,000 chroma bytes, so it starts at 15,000,000.
  image.planes[2] = {w / 2, pixels.data() + std::size_t(w) * h * 5 / 4};
  // Skin-coloured face with red lips under the eyes.
  const std::int32_t ex = 1500, ey = 1200, d = eyeDistance;
  for (std::int32_t y = ey - d; y < ey + 2 * d; ++y)
    for (std::int32_t x = ex - d / 2; x < ex + 3 * d / 2; ++x) {
      pixels[std::size_t(y) * w + x] = 170;
      pixels[std::size_t(w) * h + std::size_t(y / 2) * (w / 2) + x / 2] = 110;
      // Four pixels share each chroma sample and the last write wins: for d = 200, rows 1401 to
      // 1449 turn chroma rows 700 to 724 red.
      pixels[std::size_t(w) * h * 5 / 4 + std::size_t(y / 2) * (w / 2) + x / 2] =
          y > ey + d && y < ey + d + d / 4 ? 185 : 150;
    }
  std::vector<VTL_POINT> points(250);
  BeautyFace face = {};
  face.size = 104;
  face.id = 1;
  face.rect = {ex - d / 2, ey - d / 2, 2 * d, 2 * d};
  face.eyeBox1 = {ex - d / 4, ey - d / 4, d / 2, d / 2};
  face.eyeBox2 = {ex + d - d / 4, ey - d / 4, d / 2, d / 2};
  face.landmarks = points.data();
  face.landmarkCount = 250;
  for (auto _ : state) {
    BeautyLibrary library;
    // Zeroing must precede the two assignments below, which it would otherwise erase.
    std::memset(static_cast<void *>(&library), 0, sizeof(library));
    library.operations = &Beauty_LibraryOperations;
    library.allocator = FaceAllocator_Builtin();
    benchmark::DoNotOptimize(library.operations->analyseFaces(&library, &image, &face, 1, nullptr));
    Beauty_FreeFaceCacheEntry(library.allocator, library.cache, library.cacheCount);
  }
}
// Wall time, because the eyes run on workers that the calling thread's processor time would leave
// out.
BENCHMARK(BM_AnalyseOneFace)->Arg(200)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
