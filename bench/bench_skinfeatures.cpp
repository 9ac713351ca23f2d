/*
 * Times blemish removal, shine reduction and skin toning, singly and in a chain, on a generated
 * picture. The picture's constructor draws the planes and fills in by hand the bound state, face
 * records and levels, which the features reach through one library pointer, so no face detection
 * is called here. Before each timed call the loop puts the drawn pixels back with the clock
 * paused, so that a feature does not meet its own earlier result.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "faceengine/skin/blemishremoval.h"
#include "faceengine/skin/deflash.h"
#include "faceengine/skin/skintoning.h"

// A 24-megapixel 4:2:0 portrait with two faces of textured skin with red spots and shine, on a blue
// background, and a library bound to it at the analysis size 1024 x 682 and the working size 320 x 212.
namespace {

constexpr std::uint32_t kW = 6000, kH = 4000;

// The image and the library hold pointers to this object's own pixels and work array, so it must
// stay where it was built; a copy would still point at its source.
struct Portrait {
  Portrait() : pixels(std::size_t(kW) * kH * 3 / 2) {
    const std::uint32_t cw = kW / 2;
    std::uint8_t *y = pixels.data(), *cb = y + std::size_t(kW) * kH, *cr = cb + std::size_t(cw) * (kH / 2);
    const int faces[2][4] = {{1800, 1900, 700, 900}, {4200, 2000, 650, 850}};
    for (std::uint32_t j = 0; j < kH; ++j)
      for (std::uint32_t i = 0; i < kW; ++i) {
        bool skin = false, shine = false, spot = false;
        for (const auto &f : faces) {
          const std::int64_t dx = std::int64_t(i) - f[0], dy = std::int64_t(j) - f[1];
          // The ellipse test is multiplied out to avoid division and needs 64 bits: a dx of 4000
          // with f[3] 900 already gives about 1.3e13.
          skin |= dx * dx * f[3] * f[3] + dy * dy * f[2] * f[2] <= std::int64_t(f[2]) * f[2] * f[3] * f[3];
          shine |= dx > -150 && dx < 150 && dy > -700 && dy < -550;
          // Spots repeat every 97 columns and 89 rows from the face centre, where the remainders
          // are below 10. They raise only Cr, from 155 to 171; luma does not show them.
          spot |= (dx % 97) * (dx % 97) + (dy % 89) * (dy % 89) < 100;
        }
        const std::uint32_t h = (i * 73856093u) ^ (j * 19349663u);
        y[std::size_t(j) * kW + i] = std::uint8_t(skin ? (shine ? 235 : 150) + int(h % 17) - 8 : 80);
        if ((i | j) & 1)
          continue;
        const std::size_t c = std::size_t(j / 2) * cw + i / 2;
        cb[c] = std::uint8_t(skin ? 110 : 170);
        cr[c] = std::uint8_t(skin ? (spot ? 171 : 155) : 120);
      }
    image.format = BeautyFormat_Planar420;
    image.width = kW;
    image.height = kH;
    image.planes[0] = {std::int32_t(kW), y};
    image.planes[1] = {std::int32_t(cw), cb};
    image.planes[2] = {std::int32_t(cw), cr};
    BeautyBoundState &b = library.bound;
    library.allocator = FaceAllocator_Builtin();
    b.region.image = image;
    b.imageBound = 1;
    b.imageWidth = kW, b.imageHeight = kH;
    b.workWidth = 1024, b.workHeight = 682;
    b.smallWidth = 320, b.smallHeight = 212;
    b.workToImageX = kW * 1024 / 1024, b.workToImageY = kH * 1024 / 682;
    for (int n = 0; n < 2; ++n) {
      BeautyFaceWork &r = work[n];
      // Image to analysis pixels, rounded down, with the width's scale for both axes: the first
      // face's left edge 1800 - 700 = 1100 becomes 187, then 58 in smallRect.
      const auto a = [](int v) { return v * 1024 / int(kW); };
      const BeautyRect f = {a(faces[n][0] - faces[n][2]), a(faces[n][1] - faces[n][3]), a(2 * faces[n][2]),
                            a(2 * faces[n][3])};
      r.face.rect = f;
      r.face.eyeBox1 = {f.x + f.width / 5, f.y + f.height / 3, f.width / 5, f.height / 10};
      r.face.eyeBox2 = {f.x + 3 * f.width / 5, f.y + f.height / 3, f.width / 5, f.height / 10};
      r.smallRect = {f.x * 320 / 1024, f.y * 320 / 1024, f.width * 320 / 1024, f.height * 320 / 1024};
      r.active = r.prepared = 1;
    }
    library.work = work;
    library.workCount = 2;
    library.config.blemishLevel = 200;
    library.config.deflashLevel = 200;
    library.config.toningLevel = 150;
    library.config.toningType = 2;
    library.config.toningMode = 1;
  }
  std::vector<std::uint8_t> pixels;
  BeautyImage image{};
  BeautyLibrary library{};
  BeautyFaceWork work[2]{};
};

template <FaceEngineStatus (*Feature)(BeautyLibrary *)> void run(benchmark::State &state) {
  Portrait p;
  const std::vector<std::uint8_t> original = p.pixels;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(p.pixels.data(), original.data(), original.size());
    state.ResumeTiming();
    if (Feature(&p.library) != FaceStatus_Ok) {
      state.SkipWithError("the feature changed nothing");
      break;
    }
  }
}

// Each step works on the pixels the one before left. The statuses are ORed rather than tested in
// between, so all three steps run whatever the earlier ones return.
FaceEngineStatus all(BeautyLibrary *library) {
  FaceEngineStatus s = Beauty_ReduceShine(library);
  s |= Beauty_RemoveBlemishes(library);
  s |= Beauty_ToneSkin(library);
  return s;
}

} // namespace

BENCHMARK_TEMPLATE(run, Beauty_RemoveBlemishes)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(run, Beauty_ReduceShine)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(run, Beauty_ToneSkin)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(run, all)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
