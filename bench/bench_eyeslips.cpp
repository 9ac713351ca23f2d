#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/engine/beautybinding.h"
#include "faceengine/eyes/eyefeatures.h"
#include "faceengine/kit/grayrotation.h"

// The eye and mouth features on a 24-megapixel 4:2:0 portrait with two faces, one function per feature.
// The library is bound at the analysis size 1024 x 682; each face has its landmarks and analysed irises.
namespace {

constexpr std::uint32_t kW = 6000, kH = 4000;

struct Eye {
  std::int32_t x, y;
};

struct Portrait {
  Portrait() : pixels(std::size_t(kW) * kH * 3 / 2, 128) {
    std::uint8_t *y = pixels.data();
    const std::uint32_t cw = kW / 2;
    for (std::uint32_t j = 0; j < kH; ++j)
      for (std::uint32_t i = 0; i < kW; ++i)
        y[std::size_t(j) * kW + i] = std::uint8_t(150 + int(((i * 73856093u) ^ (j * 19349663u)) % 17) - 8);
    const Eye eyes[4] = {{1550, 1700}, {2050, 1700}, {3950, 1800}, {4450, 1800}};
    const std::int32_t w = 260;
    for (const Eye &e : eyes)
      for (std::int32_t j = -w / 4; j <= w / 4; ++j)
        for (std::int32_t i = -w / 2; i <= w / 2; ++i) {
          const double ex = i / (w * 0.5), ey = j / (w * 0.16);
          if (ex * ex + ey * ey <= 1.0)
            y[std::size_t(e.y + j) * kW + std::size_t(e.x + i)] = std::uint8_t(i * i + j * j < (w * w) / 25 ? 90 : 215);
        }
    image.format = BeautyFormat_Planar420;
    image.width = kW;
    image.height = kH;
    image.planes[0] = {std::int32_t(kW), y};
    image.planes[1] = {std::int32_t(cw), y + std::size_t(kW) * kH};
    image.planes[2] = {std::int32_t(cw), y + std::size_t(kW) * kH + std::size_t(cw) * (kH / 2)};
    BeautyBoundState &b = library.bound;
    library.allocator = FaceAllocator_Builtin();
    b.region.image = image;
    b.imageWidth = kW, b.imageHeight = kH;
    b.workWidth = 1024, b.workHeight = 682;
    b.stampLight = &Beauty_StampLightPlanar;
    for (int n = 0; n < 2; ++n) {
      const Eye a = eyes[2 * n], c = eyes[2 * n + 1];
      std::vector<VTL_POINT> &p = points[n];
      p.assign(FaceLandmarkPoints, VTL_POINT{});
      const std::int32_t h = w / 2, q = w / 4, up = w * 17 / 100, down = w * 12 / 100;
      p[15] = {a.x - h, a.y}, p[12] = {a.x + h, a.y}, p[16] = {a.x - q, a.y - up}, p[17] = {a.x + q, a.y - up};
      p[14] = {a.x - q, a.y + down}, p[13] = {a.x + q, a.y + down};
      p[18] = {c.x - h, c.y}, p[21] = {c.x + h, c.y}, p[19] = {c.x - q, c.y - up}, p[20] = {c.x + q, c.y - up};
      p[23] = {c.x - q, c.y + down}, p[22] = {c.x + q, c.y + down};
      auto toWork = [](std::int32_t v, std::uint32_t size, std::uint32_t analysis) {
        return std::int32_t(std::int64_t(v) * analysis / size);
      };
      BeautyFaceWork &r = work[n];
      r.face.id = n + 1;
      const BeautyRect face{a.x - 3 * w / 2, a.y - 3 * w / 2, c.x - a.x + 3 * w, 4 * w};
      r.face.rect = {toWork(face.x, kW, 1024), toWork(face.y, kH, 682), toWork(face.width, kW, 1024),
                     toWork(face.height, kH, 682)};
      for (int e = 0; e < 2; ++e) {
        const Eye centre = e ? c : a;
        (e ? r.face.eyeBox2 : r.face.eyeBox1) = {toWork(centre.x - w / 2, kW, 1024), toWork(centre.y - w / 2, kH, 682),
                                                 toWork(w, kW, 1024), toWork(w, kH, 682)};
        BeautyEyeAnalysis &iris = cache[n].catchlightEyes[e];
        iris.centreX = centre.x - face.x, iris.centreY = centre.y - face.y, iris.radius = w / 5;
        iris.found = 1, iris.upperLid = iris.centreY - w / 6, iris.lowerLid = iris.centreY + w / 6;
        iris.area = {iris.centreX - iris.radius, iris.centreY - iris.radius, 2 * iris.radius, 2 * iris.radius};
      }
      cache[n].faceId = n + 1;
      cache[n].catchlightPrepared = 1;
      cache[n].catchlightFaceWidth = face.width;
      r.landmarks = r.face.landmarks = p.data();
      r.landmarkCount = r.face.landmarkCount = FaceLandmarkPoints;
      r.active = r.prepared = 1;
      photoBoxes[n][0] = {a.x - w / 2, a.y - w / 2, w, w};
      photoBoxes[n][1] = {c.x - w / 2, c.y - w / 2, w, w};
    }
    library.work = work;
    library.workCount = 2;
    library.cache = reinterpret_cast<BeautyFaceCacheRecord *>(cache);
    library.cacheCount = 2;
    BeautyConfigState &s = library.config;
    s.catchlightLevel = s.mascaraLevel = s.eyeshadowLevel = s.eyelinerLevel = s.eyeCirclesLevel = s.eyeEnhanceLevel = 200;
    s.catchlightType = s.mascaraStyle1 = s.mascaraStyle2 = s.eyeshadowType = s.eyelinerType = 2;
  }
  std::vector<std::uint8_t> pixels;
  BeautyImage image{};
  BeautyLibrary library{};
  BeautyFaceWork work[2]{};
  BeautyFaceAnalysis cache[2]{};
  std::vector<VTL_POINT> points[2];
  BeautyRect photoBoxes[2][2];
};

Portrait &portrait() {
  static Portrait p;
  return p;
}

template <typename Feature> void run(benchmark::State &state, Feature feature) {
  Portrait &p = portrait();
  const std::vector<std::uint8_t> original = p.pixels;
  for (auto _ : state) {
    benchmark::DoNotOptimize(feature(p));
    state.PauseTiming();
    std::memcpy(p.pixels.data(), original.data(), original.size());
    state.ResumeTiming();
  }
}

void Catchlight(benchmark::State &state) {
  run(state, [](Portrait &p) { return Beauty_AddCatchlight(&p.library); });
}

void Eyeshadow(benchmark::State &state) {
  run(state, [](Portrait &p) { return Beauty_ApplyEyeshadow(&p.library); });
}

// The driver's eyeliner step: both templates once, then each face's curves, target and two stamps.
void Eyeliner(benchmark::State &state) {
  run(state, [](Portrait &p) {
    BeautyEyeTemplate eyes[2] = {};
    Beauty_PrepareEyeTemplate(&p.library, &eyes[0], BeautyTemplates_Eyeliner, 1, false);
    Beauty_PrepareEyeTemplate(&p.library, &eyes[1], BeautyTemplates_Eyeliner, 1, true);
    for (BeautyFaceWork &face : p.work) {
      Beauty_EyelinerCurves(&p.library, &face);
      std::int32_t target = 0;
      Beauty_EyeMakeupTarget(&p.library, face, false, 4, &target);
      for (const BeautyEyeTemplate &eye : eyes)
        Beauty_EyeMakeupStage(&p.library, &p.library.bound.region.image, &eye, &face, target >> 1, 200);
    }
    for (BeautyEyeTemplate &eye : eyes)
      Beauty_FreeEyeWorkImages(p.library.allocator, &eye);
    return FaceStatus_Ok;
  });
}

void Mascara(benchmark::State &state) {
  run(state, [](Portrait &p) { return Beauty_ApplyMascara(&p.library); });
}

// The driver's eye-circles step: the template once, turned and applied under each eye box.
void EyeCircles(benchmark::State &state) {
  run(state, [](Portrait &p) {
    BeautyImage t{};
    Beauty_DecodeTemplate(&p.library, BeautyTemplates_EyeCircles, 0, &t);
    for (auto &boxes : p.photoBoxes)
      for (const BeautyRect &box : boxes) {
        std::uint8_t *data = nullptr;
        std::int32_t w = 0, h = 0;
        Beauty_RotateGrayBuffer(p.library.allocator, t.planes[0].data, 150, 100, 0, &data, &w, &h);
        BeautyImage turned{};
        turned.format = BeautyFormat_Gray;
        turned.width = std::uint32_t(w), turned.height = std::uint32_t(h);
        turned.planes[0] = {w, data};
        Beauty_EyeCircleStage(&p.library, &turned, &box, 0, 200);
        Beauty_Free(p.library.allocator, data);
      }
    Beauty_ImageFree(p.library.allocator, &t);
    return FaceStatus_Ok;
  });
}

void EyeEnhancement(benchmark::State &state) {
  run(state, [](Portrait &p) {
    for (const BeautyFaceWork &face : p.work) {
      Beauty_EnhanceEyes(&p.library, &face.face.eyeBox1);
      Beauty_EnhanceEyes(&p.library, &face.face.eyeBox2);
    }
    return FaceStatus_Ok;
  });
}

} // namespace

BENCHMARK(Catchlight)->Unit(benchmark::kMillisecond);
BENCHMARK(Eyeshadow)->Unit(benchmark::kMillisecond);
BENCHMARK(Eyeliner)->Unit(benchmark::kMillisecond);
BENCHMARK(Mascara)->Unit(benchmark::kMillisecond);
BENCHMARK(EyeCircles)->Unit(benchmark::kMillisecond);
BENCHMARK(EyeEnhancement)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
