// The correction engine's apply on real 24 MP photos on one thread (run it under `taskset -c N`), with the
// engine block that the built-in "Intelligent Auto" preset sends: the plan (small layers made afresh) and
// the full-size pass over the pixels apart. The plan's stages show as counters (1 on, 0 off).
// VTL_BENCH_PHOTOS names the JPEGs (separated by spaces); without it, the nature photographs of the speed
// benchmarks are cut to 24 MP with their grain. Built twice: bench_apply_rows with the plain engine,
// bench_apply_rows_avx with its AVX twin.
#include <benchmark/benchmark.h>

#include <QSharedPointer>
#include <QString>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/benchsupport.h"
#include "bench/support/bgrphotos.h"
#include "engines/api/vtlcoreparam.h"
#include "engines/correction/correctionengine.h"
#include "engines/correction/correctionplan.h"
#include "engines/correction/coresettings.h"
#include "engines/correction/imagecorrector.h"
#include "model/qvtlparams.h"
#include "platform/engine/engineparamrecord.h"
#include "presets/preset.h"
#include "presets/presetfile.h"
#include "presets/presetgroup.h"

// The resource bundle's initialiser cannot be named inside a namespace.
static void initPresets() {
  Q_INIT_RESOURCE(presets);
}

namespace {

using Photo = benchsupport::BgrPhoto;

// The engine block of the built-in preset's whole-image layer, as the pipeline makes it.
bool presetBlock(VTLCOREPARAM *block) {
  initPresets();
  const PresetFile file(QStringLiteral(":/presets/tessara.preset"), 1, false);
  bool found = false;
  for (PresetGroup *group : file.groups()) {
    for (const QSharedPointer<Preset> &preset : group->presets()) {
      if (!found && preset->params() != nullptr &&
          preset->name(QStringLiteral("en")) == QStringLiteral("Intelligent Auto")) {
        EngineParamRecord record;
        record.assignFrom(preset->params()->block(0));
        *block = makeCoreParams(record);
        found = true;
      }
    }
  }
  qDeleteAll(file.groups());
  return found;
}

vtlengine::ImageView viewOf(Photo &photo) {
  vtlengine::ImageView view;
  vtlengine::makeImageView(photo.bgr.data(), photo.width, photo.height, photo.width * 3,
                           vtlengine::FormatBgr8, &view);
  return view;
}

struct Prepared {
  std::shared_ptr<Photo> photo;
  std::unique_ptr<vtlengine::EngineProfile> profile;
  vtlengine::CoreSettings settings;
};

void showPlan(benchmark::State &state, const vtlengine::CorrectionPlan &plan) {
  state.counters["tint"] = plan.tint;
  state.counters["base"] = plan.baseLayer;
  state.counters["curve"] = !plan.tone.curve.empty();
  state.counters["sharpen"] = plan.sharpen;
  state.counters["black"] = plan.tone.blackPoint > 0.0f;
  state.counters["colour"] = plan.vibrancy || plan.fidelity || plan.skinTone || plan.diffusion;
}

void registerPhoto(const std::shared_ptr<Prepared> &p) {
  const std::string name = p->photo->name;
  benchmark::RegisterBenchmark(("Plan/" + name).c_str(),
                               [p](benchmark::State &state) {
                                 const vtlengine::ImageView view = viewOf(*p->photo);
                                 for (auto _ : state) {
                                   benchmark::DoNotOptimize(
                                       vtlengine::makePlan(view, *p->profile, p->settings, true, nullptr));
                                 }
                               })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("Correct/" + name).c_str(),
                               [p](benchmark::State &state) {
                                 Photo work = *p->photo;
                                 const vtlengine::ImageView view = viewOf(work);
                                 const vtlengine::CorrectionPlan plan =
                                     vtlengine::makePlan(view, *p->profile, p->settings, true, nullptr);
                                 showPlan(state, plan);
                                 for (auto _ : state) {
                                   state.PauseTiming();
                                   std::memcpy(work.bgr.data(), p->photo->bgr.data(), work.bgr.size());
                                   state.ResumeTiming();
                                   vtlengine::correctImage(view, plan, true);
                                   benchmark::DoNotOptimize(work.bgr.data());
                                 }
                               })
      ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  VTLCOREPARAM block;
  if (!presetBlock(&block)) {
    std::fprintf(stderr, "no \"Intelligent Auto\" preset\n");
    return 1;
  }
  std::filesystem::path folder;
  const std::vector<std::string> files = benchsupport::benchPhotoFiles("vtl-apply-rows", &folder);
  vtlengine::CorrectionEngine engine;
  engine.setSingleThreaded(true);
  for (const std::string &file : files) {
    auto prepared = std::make_shared<Prepared>();
    prepared->photo = std::make_shared<Photo>();
    if (!benchsupport::readBenchPhoto(file, prepared->photo.get())) {
      continue;
    }
    const vtlengine::ImageView view = viewOf(*prepared->photo);
    prepared->profile.reset(engine.analyse(&view));
    VTLCOREPARAM copy = block;
    prepared->settings = vtlengine::readCoreSettings(reinterpret_cast<std::uint8_t *>(&copy));
    registerPhoto(prepared);
  }
  return benchsupport::runPhotoBenchmarks(files, folder);
}
