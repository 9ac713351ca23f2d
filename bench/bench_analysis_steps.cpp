// The per-photo measurements of the correction engine and the noise library on real 24 MP photos, step
// by step and on one thread (run it under `taskset -c N`): the small copies of the analysis and of the
// plan, the tone and colour statistics, the cast-back measure, the whole analysis without the face
// search, the plan, and the noise detection. VTL_BENCH_PHOTOS names the JPEGs (separated by spaces);
// without it, the nature photographs of the speed benchmarks are cut to 24 MP with their grain.
// Built twice: bench_analysis_steps with the plain engine and the noise library as the plug-ins build them,
// bench_analysis_steps_avx with the engine's AVX twin (and no noise detection, which has no twin).
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/benchsupport.h"
#include "bench/support/defaultengineblock.h"
#include "bench/support/photo24.h"
#include "engines/api/vtlcoreparam.h"
#include "engines/correction/castback.h"
#include "engines/correction/coresettings.h"
#include "engines/correction/correctionplan.h"
#include "engines/correction/imageanalysis.h"
#ifndef VTL_BENCH_ENGINE_TWIN
#include "engines/noise/noiseprofile.h"
#endif

namespace {

struct Photo {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;
};

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

bool decodeJpeg(const std::string &path, Photo *photo) {
  FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return false;
  }
  jpeg_decompress_struct info;
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = [](j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegFailure *>(cinfo->err)->jump, 1);
  };
  if (setjmp(failure.jump) != 0) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  photo->width = static_cast<int>(info.output_width);
  photo->height = static_cast<int>(info.output_height);
  photo->bgr.resize(static_cast<std::size_t>(photo->width) * photo->height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &photo->bgr[static_cast<std::size_t>(info.output_scanline) * photo->width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return true;
}

std::vector<std::string> photoFiles(std::filesystem::path *folder) {
  std::vector<std::string> files;
  if (const char *named = std::getenv("VTL_BENCH_PHOTOS")) {
    std::istringstream list(named);
    for (std::string file; list >> file;) {
      files.push_back(file);
    }
    return files;
  }
  const std::vector<benchsupport::GrainPhoto> photos = benchsupport::grainPhotos();
  *folder = benchsupport::makePrivateFolder("vtl-analysis-steps");
  for (std::size_t i = 0; i < photos.size() && !folder->empty(); ++i) {
    const std::string path = (*folder / (photos[i].name + ".jpg")).string();
    if (benchsupport::write24MpCrop(photos[i], static_cast<unsigned>(i + 1), path)) {
      files.push_back(path);
    }
  }
  return files;
}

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
  const std::vector<std::string> files = photoFiles(&folder);
  for (const std::string &file : files) {
    auto photo = std::make_shared<Photo>();
    photo->name = std::filesystem::path(file).stem().string();
    if (!decodeJpeg(file, photo.get())) {
      std::fprintf(stderr, "cannot read %s as a JPEG\n", file.c_str());
      continue;
    }
    registerPhoto(photo);
  }
  if (files.empty()) {
    std::fprintf(stderr, "no photos: set VTL_BENCH_PHOTOS or install the plasma or mate photographs\n");
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchsupport::removeFolder(folder);
  return 0;
}
