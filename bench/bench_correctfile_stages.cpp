// 24-megapixel nature photographs with grain (the plasma and mate photographs cut to 3:2 and scaled up,
// one of them again with heavy grain) corrected in place through correctFile with the built-in
// "Intelligent Auto" preset, as the host edition's export server does it, stage by stage (every stage,
// 0 where it did not run), beside the codec round trip (djpeg | cjpeg -quality 90) and RawTherapee's
// automatic levels on the same file. The three run alternately within each repetition, the peers as
// whole processes; the counters are medians over the repetitions ("_min" the minima), and the ratios
// are the medians of the pairwise ratios. "cpu" is processor seconds (every thread), "peak_MiB" the
// process's resident high-water mark during our correction. One platform corrects every photo, as the
// export server's one platform does; the fresh platform's first photo is printed on its own.
// VTL_BENCH_REPS sets the repetitions (3); VTL_BENCH_PHOTO names a JPEG to correct as it is instead.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QSharedPointer>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/support/benchsupport.h"
#include "bench/support/grainbenchmarks.h"
#include "bench/support/photo24.h"
#include "bench/support/wholeprocess.h"
#include "model/qvtlparams.h"
#include "platform/base/cropframe.h"
#include "platform/base/largeblock.h"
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

// Every stage the correction records, so that a stage that did not run shows as 0.
const char *const kStages[] = {"read",
                               "analysis",
                               "analysis: engine",
                               "analysis: noise",
                               "analysis: faces",
                               "analysis: red-eye",
                               "correct",
                               "correct: input looks",
                               "correct: noise filter",
                               "correct: engine",
                               "correct: red-eye",
                               "correct: beautify",
                               "orientation and crop",
                               "write"};

struct Fixture {
  fs::path folder;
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
    ok = found && !folder.empty();
    if (ok)
      std::ofstream((folder / "auto.pp3").string()) << benchsupport::kRawTherapeeAutoLevels;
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

double processorSeconds() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

int repetitions() {
  const char *text = std::getenv("VTL_BENCH_REPS");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 3;
}

void setSpread(benchmark::State &state, const std::string &name, const std::vector<double> &values) {
  const benchsupport::Spread s = benchsupport::spreadOf(values);
  state.counters[name] = s.median;
  state.counters[name + "_min"] = s.minimum;
}

void correctPhoto(benchmark::State &state, const benchsupport::GrainPhoto &photo, unsigned seed) {
  Fixture &f = fixture();
  if (!f.ok)
    return state.SkipWithError("no \"Intelligent Auto\" preset");
  if (!benchsupport::haveProgram("djpeg") || !benchsupport::haveProgram("cjpeg"))
    return state.SkipWithError("djpeg and cjpeg are needed (scripts/install-bench-deps.sh)");
  const std::string original = (f.folder / (photo.name + ".jpg")).string();
  const std::string work = (f.folder / "work.jpg").string();
  const std::string codecOutput = (f.folder / "codecs.jpg").string();
  const std::string rawTherapeeOutput = (f.folder / "rawtherapee.jpg").string();
  // VTL_BENCH_PHOTO=file.jpg corrects that file as it is in place of the made photos.
  const char *given = std::getenv("VTL_BENCH_PHOTO");
  std::error_code copied;
  if (given != nullptr ? !fs::copy_file(given, original, fs::copy_options::overwrite_existing, copied)
                       : !benchsupport::write24MpCrop(photo, seed, original))
    return state.SkipWithError("the photo cannot be made");
  // As the export server does: a photo's working image serves the next one.
  keepOfferedLargeBlocks(std::size_t(256) << 20);
  if (f.platform == nullptr)
    f.platform = VTLPlatform_Create("bench", VTL_PLUGIN_DIR, f.folder.c_str(), "/nonexistent", false, false);
  IVTLPlatform *platform = f.platform;
  if (platform == nullptr)
    return state.SkipWithError("no correction libraries");
  const bool rawTherapee = benchsupport::haveProgram("rawtherapee-cli");
  EngineView view;
  f.params.engineView(view);
  ExportOptions options;
  options.quality = 0.9f;
  const CropFrame whole{false, false, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f};
  StageRecorder recorder;
  std::map<std::string, std::vector<double>> stages;
  std::vector<double> ours, oursCpu, codecs, codecsCpu, peers, peersPeak, ratio, cpuRatio, peerRatio;
  double peak = 0.0;
  const std::vector<std::string> roundTrip = benchsupport::codecRoundTrip(original, codecOutput);
  const std::vector<std::string> levels = benchsupport::rawTherapeeLevels(original, rawTherapeeOutput, (f.folder / "auto.pp3").string());
  for (auto _ : state) {
    for (int rep = 0; rep < repetitions(); ++rep) {
      fs::copy_file(original, work, fs::copy_options::overwrite_existing);
      benchsupport::resetPeak();
      recorder.install();
      const double cpuStart = processorSeconds();
      const auto start = std::chrono::steady_clock::now();
      const int result = platform->correctFile(work.c_str(), work.c_str(), &view, 1, &options, &whole, true,
                                               "bench", nullptr, nullptr, 0, 0, nullptr, nullptr);
      const double seconds = secondsOf(start);
      const double cpu = processorSeconds() - cpuStart;
      recorder.uninstall();
      peak = std::max(peak, benchsupport::peakResidentMiB());
      if (result != 0)
        return state.SkipWithError("correctFile failed");
      const benchsupport::ProcessRun codec = benchsupport::timeProcess(roundTrip);
      if (!codec.ok)
        return state.SkipWithError("the codec round trip failed");
      if (f.firstPhoto)
        std::fprintf(stderr, "the fresh platform's first photo: %.3f s, %.2f times the codecs\n", seconds,
                     seconds / codec.wall);
      f.firstPhoto = false;
      ours.push_back(seconds);
      oursCpu.push_back(cpu);
      codecs.push_back(codec.wall);
      codecsCpu.push_back(codec.cpu);
      ratio.push_back(seconds / codec.wall);
      cpuRatio.push_back(cpu / codec.cpu);
      if (rawTherapee) {
        const benchsupport::ProcessRun peer = benchsupport::timeProcess(levels);
        if (peer.ok) {
          peers.push_back(peer.wall);
          peersPeak.push_back(peer.peakMiB);
          peerRatio.push_back(seconds / peer.wall);
        }
      }
      std::map<std::string, double> spans;
      for (const StageSpan &span : recorder.spans()) {
        spans[span.name] += span.end - span.start;
        // VTL_BENCH_TIMELINE=1 shows when each stage ran, to see what overlaps.
        if (std::getenv("VTL_BENCH_TIMELINE") != nullptr)
          std::fprintf(stderr, "%7.3f %7.3f  %s\n", span.start, span.end, span.name.c_str());
      }
      for (const char *name : kStages)
        spans.emplace(name, 0.0);
      for (const auto &[name, value] : spans)
        stages[name].push_back(value);
    }
  }
  for (const auto &[name, values] : stages)
    state.counters[name] = benchsupport::spreadOf(values).median;
  setSpread(state, "whole", ours);
  setSpread(state, "cpu", oursCpu);
  setSpread(state, "codecs", codecs);
  state.counters["codecs_cpu"] = benchsupport::spreadOf(codecsCpu).median;
  setSpread(state, "ratio", ratio);
  state.counters["cpu_ratio"] = benchsupport::spreadOf(cpuRatio).median;
  state.counters["peak_MiB"] = peak;
  if (!peers.empty()) {
    setSpread(state, "rawtherapee", peers);
    state.counters["rawtherapee_MiB"] = benchsupport::spreadOf(peersPeak).median;
    setSpread(state, "ratio_rawtherapee", peerRatio);
  }
  std::fprintf(
      stderr,
      "%-20s ours %.3f (%.3f) s, %.2f cpu-s, %.0f MiB; codecs %.3f s, %.2f cpu-s; ratio %.2f (%.2f), "
      "cpu %.1f; RawTherapee %.2f s, ratio %.2f\n",
      photo.name.c_str(), benchsupport::spreadOf(ours).median, benchsupport::spreadOf(ours).minimum,
      benchsupport::spreadOf(oursCpu).median, peak, benchsupport::spreadOf(codecs).median,
      benchsupport::spreadOf(codecsCpu).median, benchsupport::spreadOf(ratio).median,
      benchsupport::spreadOf(ratio).minimum, benchsupport::spreadOf(cpuRatio).median,
      benchsupport::spreadOf(peers).median, benchsupport::spreadOf(peerRatio).median);
}

} // namespace

int main(int argc, char **argv) {
  return benchsupport::runOnGrainPhotos(argc, argv, "BM_CorrectFile24MpStages", correctPhoto);
}
