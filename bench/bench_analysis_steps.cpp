// The per-photo measurements of the correction engine and the noise library on real 24 MP photos, step
// by step and on one thread (run it under `taskset -c N`): the small copies of the analysis and of the
// plan, the tone and colour statistics, the cast-back measure, the whole analysis without the face
// search, the plan, and the noise detection. VTL_BENCH_PHOTOS names the JPEGs (separated by spaces);
// without it, the nature photographs of the speed benchmarks are cut to 24 MP with their grain.
// Built twice: bench_analysis_steps with the plain engine and the noise library as the plug-ins build them,
// bench_analysis_steps_avx with the engine's AVX twin (and no noise detection, which has no twin).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/benchsupport.h"
#include "bench/support/bgrphotos.h"
#include "bench/support/defaultengineblock.h"
#include "engines/api/vtlcoreparam.h"
#include "engines/correction/castback.h"
#include "engines/correction/coresettings.h"
#include "engines/correction/correctionplan.h"
#include "engines/correction/imageanalysis.h"
#ifndef VTL_BENCH_ENGINE_TWIN
#include "engines/noise/noiseprofile.h"
#endif

namespace {

using Photo = benchsupport::BgrPhoto;

vtlengine::ImageView viewOf(Photo &photo) {
  vtlengine::ImageView view;
  vtlengine::makeImageView(photo.bgr.data(), photo.width, photo.height, photo.width * 3,
                           vtlengine::FormatBgr8, &view);
  return view;
}

void registerPhoto(const std::shared_ptr<Photo> &photo) {
  const auto add = [&](const char *step, void (*run)(benchmark::State &, Photo &)) {
    benchmark::RegisterBenchmark((std::string(step) + "/" + photo->name).c_str(),
                                 [photo, run](benchmark::State &state) { run(state, *photo); })
        ->Unit(benchmark::kMillisecond);
  };
  add("SmallCopy1024", [](benchmark::State &state, Photo &p) {
    const vtlengine::ImageView view = viewOf(p);
    for (auto _ : state) {
      benchmark::DoNotOptimize(vtlengine::makeSmallCopy(view, vtlengine::kAnalysisLongSide, true));
    }
  });
  add("SmallCopy512", [](benchmark::State &state, Photo &p) {
    const vtlengine::ImageView view = viewOf(p);
    for (auto _ : state) {
      benchmark::DoNotOptimize(vtlengine::makeSmallCopy(view, vtlengine::kApplySmallSide, true));
    }
  });
  add("Statistics", [](benchmark::State &state, Photo &p) {
    const vtlengine::RgbPlane small = vtlengine::makeSmallCopy(viewOf(p), vtlengine::kAnalysisLongSide, true);
    for (auto _ : state) {
      auto profile = std::make_unique<vtlengine::EngineProfile>();
      vtlengine::measureStatistics(small, profile.get(), true);
      benchmark::DoNotOptimize(profile.get());
    }
  });
  add("Tones", [](benchmark::State &state, Photo &p) {
    const vtlengine::RgbPlane small = vtlengine::makeSmallCopy(viewOf(p), vtlengine::kAnalysisLongSide, true);
    for (auto _ : state) {
      auto stats = std::make_unique<vtlengine::ProfileStats>();
      vtlengine::measureTones(small, stats.get(), true);
      benchmark::DoNotOptimize(stats.get());
    }
  });
  add("CastBack", [](benchmark::State &state, Photo &p) {
    const vtlengine::RgbPlane small = vtlengine::makeSmallCopy(viewOf(p), vtlengine::kAnalysisLongSide, true);
    auto measured = std::make_unique<vtlengine::EngineProfile>();
    vtlengine::measureStatistics(small, measured.get(), true);
    for (auto _ : state) {
      auto profile = std::make_unique<vtlengine::EngineProfile>(*measured);
      vtlengine::measureCastBack(small, profile.get(), true);
      benchmark::DoNotOptimize(profile.get());
    }
  });
  add("AnalyseWithoutFaces", [](benchmark::State &state, Photo &p) {
    const vtlengine::ImageView view = viewOf(p);
    for (auto _ : state) {
      benchmark::DoNotOptimize(vtlengine::analyseImage(view, nullptr, true));
    }
  });
  add("Plan", [](benchmark::State &state, Photo &p) {
    const vtlengine::ImageView view = viewOf(p);
    const std::unique_ptr<vtlengine::EngineProfile> profile = vtlengine::analyseImage(view, nullptr, true);
    VTLCOREPARAM block = defaultEngineBlock();
    const vtlengine::CoreSettings settings =
        vtlengine::readCoreSettings(reinterpret_cast<std::uint8_t *>(&block));
    for (auto _ : state) {
      benchmark::DoNotOptimize(vtlengine::makePlan(view, *profile, settings, true, nullptr));
    }
  });
#ifndef VTL_BENCH_ENGINE_TWIN
  add("NoiseDetect", [](benchmark::State &state, Photo &p) {
    const vtlengine::ImageView view = viewOf(p);
    for (auto _ : state) {
      vtlnoise::NoiseProfile profile;
      vtlnoise::measureNoise(view, 0, profile);
      benchmark::DoNotOptimize(&profile);
    }
  });
#endif
}

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  std::filesystem::path folder;
  const std::vector<std::string> files = benchsupport::benchPhotoFiles("vtl-analysis-steps", &folder);
  for (const std::string &file : files) {
    auto photo = std::make_shared<Photo>();
    if (!benchsupport::readBenchPhoto(file, photo.get())) {
      continue;
    }
    registerPhoto(photo);
  }
  return benchsupport::runPhotoBenchmarks(files, folder);
}
