// The correction pipeline on the 1200-pixel preview and on a 24-megapixel photo: the default
// parameters alone, and with two active local layers and an output look.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "faceengine/kit/md5.h"
#include "platform/base/imagedescriptor.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/enginesession.h"
#include "platform/engine/engineview.h"
#include "platform/engine/nofaceengineadapter.h"
#include "platform/looks/builtinlooks.h"
#include "platform/looks/lookregistry.h"
#include "platform/params/vtlparams.h"
#include "platform/pipeline/correctionpipeline.h"

namespace {

namespace fs = std::filesystem;

// A landscape: sky above, foliage below, some texture.
ImageBuffer scene(int width, int height) {
  // Pixels are three bytes in blue, green, red order. The picture depends on the size alone, so
  // every run corrects the same one.
  ImageBuffer image;
  image.allocateImage(width, height, 8, 3);
  for (int y = 0; y < height; ++y) {
    std::uint8_t *row = image.row(y);
    const bool sky = y < height / 2;
    for (int x = 0; x < width; ++x) {
      // Runs from -11 to 11: x = 3, y = 1 gives 34 % 23 - 11 = 0. With base values between 40 and
      // 200 the sums stay within 29 to 211, so the casts to a byte never wrap.
      const int texture = static_cast<int>((x * 7 + y * 13) % 23) - 11;
      const int b = sky ? 200 : 40, g = sky ? 150 : 120, r = sky ? 110 : 60;
      row[x * 3] = static_cast<std::uint8_t>(b + texture);
      row[x * 3 + 1] = static_cast<std::uint8_t>(g + texture);
      row[x * 3 + 2] = static_cast<std::uint8_t>(r + texture);
    }
  }
  return image;
}

// The user's look folder, with the warm finishing look copied in as an output look; empty when the
// look could not be copied.
std::string looksFolder() {
  // Made at the first call and kept for the rest of the process, so later calls neither copy again
  // nor retry after a failure.
  static const std::string folder = [] {
    const fs::path base = fs::temp_directory_path() / "vtl_bench_pipeline_looks";
    std::error_code error;
    fs::create_directories(base / "Output" / "Bench", error);
    // The copy sets or clears the error anew, so the test below judges the copy; a folder that
    // could not be created shows up here, as the copy then has nowhere to go. Overwriting lets a
    // file left by an earlier run pass.
    fs::copy_file(fs::path(VTL_PLUGIN_DIR) / "lut" / "finishing" / "temperature-warm.cube",
                  base / "Output" / "Bench" / "warm.cube", fs::copy_options::overwrite_existing, error);
    return error ? std::string() : base.string();
  }();
  return folder;
}

// Holds all that one correction needs. The context points at the other members, so a fixture must
// stay where it was built; the mutex and the atomic already rule out copying it.
struct Fixture {
  Fixture(int width, int height, bool layers)
      : looks(VTL_PLUGIN_DIR, looksFolder()), source(scene(width, height)) {
    // Comes before the session and the request, which both depend on what was loaded.
    libraries.load(VTL_PLUGIN_DIR);
    session = std::make_unique<EngineSession>(libraries);
    looks.scanLookFolders(false);
    looks.scanLookFolders(true);
    AnalysisRequest request;
    request.analysed = describeImage(source);
    // The same buffer is analysed and serves as the preview, so the full-size runs have a 6000 by
    // 4000 preview too.
    request.preview = describeImage(source);
    request.engineOn = libraries.engineFeature();
    request.noiseOn = libraries.noiseFeature();
    request.redEyeOn = libraries.redEyeFeature();
    session->analyze(request);

    // Every block is reset, used or not, since the view below hands over the whole array; the
    // defaults then go on top of block 0 only.
    for (VTLParams &block : blocks) {
      resetLayerParams(block);
    }
    setDefaultParams(blocks[0]);
    masks[0].type = 1;
    if (layers) {
      blocks[0].bGroupLooks = true;
      blocks[0].boutLUT = true;
      // The look is found by the MD5 of its path below the look folder, so this text must change
      // together with the copy's target in looksFolder().
      blocks[0].outLUT = guidFromHex(md5Hex("Output/Bench/warm.cube"));
      blocks[0].iOutLUTstrength = 60;
      // A radial vignette and a graduated sky.
      masks[1].type = 2;
      masks[1].width = 0.7f;
      masks[1].height = 0.7f;
      masks[1].feather = 0.5f;
      masks[1].invert = true;
      blocks[1].bGroupFinishing = true;
      blocks[1].bFinishExposure = true;
      blocks[1].iFinishExposure = -30;
      masks[2].type = 3;
      masks[2].height = 0.1f;
      masks[2].feather = 0.3f;
      blocks[2].bGroupFinishing = true;
      blocks[2].bGroupColor = true;
      blocks[2].bBuiltinInLutSky = true;
      blocks[2].iBuiltinInLutSky = 60;
      blocks[2].guidBuiltinInlutSky = guidFromHex(BuiltinLookIds::SkyDeepBlue);
      blocks[2].bFinishContrast = true;
      blocks[2].iFinishContrast = 20;
    }
    EngineView view;
    // Must match the length of both arrays, which the view only points to.
    view.count = kParamLayerCount;
    view.blocks = blocks;
    view.masks = masks;
    view.cropFrame = &crop;
    stack.assignFromView(view);

    context.useLibraries(libraries);
    context.looks = &looks;
    context.faces = &faces;
    context.session = session.get();
    context.previewSource = &source;
    context.previewApplied = &applied;
    context.detection = &detection;
    context.imagesLock = &imagesLock;
    context.cancel = &cancel;
  }

  // Declared ahead of the session, so that it is destroyed after it.
  CorrectionLibraries libraries;
  std::unique_ptr<EngineSession> session;
  LookRegistry looks;
  NoFaceEngineAdapter faces;
  ImageBuffer source;
  VTLParams blocks[kParamLayerCount];
  LayerMask masks[kParamLayerCount];
  CropFrame crop;
  EngineParamStack stack{kParamLayerCount};
  EngineParamStack applied{kParamLayerCount};
  VTLDetector detection;
  std::mutex imagesLock;
  std::atomic<bool> cancel{false};
  CorrectionContext context;
};

// The fixture is built outside the timed loop, so loading, scanning and analysis are not counted.
void run(benchmark::State &state, int width, int height, bool layers) {
  if (layers && looksFolder().empty())
    return state.SkipWithError("the output look could not be copied from the plug-in folder");
  Fixture fixture(width, height, layers);
  for (auto _ : state) {
    // A forced analysis makes every iteration correct in full.
    VTLDetector detector;
    detector.forceAnalysis = true;
    runCorrection(fixture.context, fixture.stack, &detector, false);
    benchmark::DoNotOptimize(detector.valid);
  }
  // The product is an int and fits: 6000 x 4000 gives 24, 1200 x 800 gives 0.96.
  state.counters["megapixels"] = width * height / 1e6;
  // Tells apart results measured with and without the engine library.
  state.counters["engine"] = fixture.libraries.engineFeature() ? 1 : 0;
}

void BM_PreviewDefaults(benchmark::State &state) {
  run(state, 1200, 800, false);
}
void BM_PreviewTwoLayersAndOutputLook(benchmark::State &state) {
  run(state, 1200, 800, true);
}
void BM_FullDefaults(benchmark::State &state) {
  run(state, 6000, 4000, false);
}
void BM_FullTwoLayersAndOutputLook(benchmark::State &state) {
  run(state, 6000, 4000, true);
}

} // namespace

// Wall time is reported, as processor time of the calling thread would miss work done on other
// threads.
BENCHMARK(BM_PreviewDefaults)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewTwoLayersAndOutputLook)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count replaces the library's own search for one, which would call the function again and
// rebuild the large fixture.
BENCHMARK(BM_FullDefaults)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FullTwoLayersAndOutputLook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
