// A 24-megapixel JPEG corrected in place through correctFile with the built-in "Intelligent Auto"
// preset, as the host edition's export server does it, stage by stage, beside the bare codec round trip
// (djpeg | cjpeg -quality 90) on the same file in the same run. Each repetition corrects once and runs the
// codecs once, so the median of "ratio" is the median of the pairwise ratios. "peak_MiB" is the process's
// resident high-water mark during the correction. The photo is a plasma wallpaper scaled up to 6000 x 4000
// with a fine grain, so that the codecs see a photo's detail; without the wallpapers, a generated scene.
// One platform corrects all the repetitions' photos, as the export server's one platform does; the first
// photo of the fresh platform, which also reads the engines' face cascades, is printed on its own.
#include <benchmark/benchmark.h>

#include <QSharedPointer>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/benchsupport.h"
#include "bench/support/photo24.h"
#include "model/qvtlparams.h"
#include "platform/base/cropframe.h"
#include "platform/base/stagerecorder.h"
#include "platform/engine/engineview.h"
#include "platform/ivtlplatform.h"
#include "platform/params/exportoptions.h"
#include "presets/preset.h"
#include "presets/presetfile.h"
#include "presets/presetgroup.h"

// The resource bundle's initialiser cannot be named inside a namespace.
static void initPresets() {
  Q_INIT_RESOURCE(presets);
}

namespace {

namespace fs = std::filesystem;

const char *const kPhoto = "/usr/share/wallpapers/Path/contents/images/2560x1600.jpg";

struct Fixture {
  fs::path folder;
  std::string original;
  std::string work;
  std::string codecOutput;
  QVTLParams params;
  IVTLPlatform *platform = nullptr;
  bool firstPhoto = true;
  bool ok = false;

  Fixture() {
    initPresets();
    const PresetFile file(QStringLiteral(":/presets/tessara.preset"), 1, false);
    bool found = false;
    for (PresetGroup *group : file.groups())
      for (const QSharedPointer<Preset> &preset : group->presets())
        if (!found && preset->params() != nullptr &&
            preset->name(QStringLiteral("en")) == QStringLiteral("Intelligent Auto")) {
          params = *preset->params();
          found = true;
        }
    qDeleteAll(file.groups());
    folder = benchsupport::makePrivateFolder("vtlbench-stages");
    if (!found || folder.empty())
      return;
    original = (folder / "photo.jpg").string();
    work = (folder / "work.jpg").string();
    codecOutput = (folder / "codecs.jpg").string();
    ok = benchsupport::write24MpPhoto(kPhoto, 5, original);
  }
  ~Fixture() {
    if (platform != nullptr)
      platform->release();
    benchsupport::removeFolder(folder);
  }
};

Fixture &fixture() {
  static Fixture instance;
  return instance;
}

double secondsOf(const std::chrono::steady_clock::time_point &start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CorrectFile24MpStages(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ok)
    return state.SkipWithError("no photo or no \"Intelligent Auto\" preset");
  if (!benchsupport::haveProgram("djpeg") || !benchsupport::haveProgram("cjpeg"))
    return state.SkipWithError("djpeg and cjpeg are needed (scripts/install-bench-deps.sh)");
  if (f.platform == nullptr)
    f.platform = VTLPlatform_Create("bench", VTL_PLUGIN_DIR, f.folder.c_str(), "/nonexistent", false, false);
  IVTLPlatform *platform = f.platform;
  if (platform == nullptr)
    return state.SkipWithError("no correction libraries");
  EngineView view;
  f.params.engineView(view);
  ExportOptions options;
  options.quality = 0.9f;
  const CropFrame whole{false, false, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f};
  StageRecorder recorder;
  std::map<std::string, double> stages;
  double total = 0.0, codecs = 0.0, ratio = 0.0, peak = 0.0;
  const std::string roundTrip = "djpeg '" + f.original + "' | cjpeg -quality 90 > '" + f.codecOutput + "'";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(f.original, f.work, fs::copy_options::overwrite_existing);
    benchsupport::resetPeak();
    state.ResumeTiming();
    recorder.install();
    const auto start = std::chrono::steady_clock::now();
    const int result = platform->correctFile(f.work.c_str(), f.work.c_str(), &view, 1, &options, &whole, true,
                                             "bench", nullptr, nullptr, 0, 0, nullptr, nullptr);
    const double ours = secondsOf(start);
    recorder.uninstall();
    peak = std::max(peak, benchsupport::peakResidentMiB());
    if (result != 0) {
      state.SkipWithError("correctFile failed");
      break;
    }
    const auto codecStart = std::chrono::steady_clock::now();
    if (!benchsupport::runProgram({"sh", "-c", roundTrip}, true)) {
      state.SkipWithError("the codec round trip failed");
      break;
    }
    const double codec = secondsOf(codecStart);
    if (f.firstPhoto)
      std::fprintf(stderr, "the fresh platform's first photo: %.3f s, %.2f times the codecs\n", ours,
                   ours / codec);
    f.firstPhoto = false;
    total += ours;
    codecs += codec;
    ratio += ours / codec;
    for (const StageSpan &span : recorder.spans()) {
      stages[span.name] += span.end - span.start;
      // VTL_BENCH_TIMELINE=1 shows when each stage ran, to see what overlaps.
      if (std::getenv("VTL_BENCH_TIMELINE") != nullptr)
        std::fprintf(stderr, "%7.3f %7.3f  %s\n", span.start, span.end, span.name.c_str());
    }
  }
  const double runs = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  for (const auto &[name, seconds] : stages)
    state.counters[name] = seconds / runs;
  state.counters["whole"] = total / runs;
  state.counters["codecs"] = codecs / runs;
  state.counters["ratio"] = ratio / runs;
  state.counters["peak_MiB"] = peak;
}

} // namespace

BENCHMARK(BM_CorrectFile24MpStages)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
