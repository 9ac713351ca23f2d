#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include "bench/support/benchsupport.h"
#include "bench/support/photo24.h"
#include "document/imageloader.h"
#include "document/vtlimage.h"
#include "environment/environment.h"
#include "model/qvtlparams.h"
#include "panels/colour/colorwidget.h"
#include "panels/details/detailswidget.h"
#include "panels/finishing/finishingtoolswidget.h"
#include "panels/looks/lookswidget.h"
#include "panels/preprocess/preprocesswidget.h"
#include "panels/tone/tonewidget.h"
#include "presets/preset.h"
#include "presets/presetfile.h"
#include "presets/presetgroup.h"
#include "views/singleimagearea.h"
#include "widgets/sliderwrapper.h"

// The resource bundle's initialiser cannot be named inside a namespace.
static void initPresets() {
  Q_INIT_RESOURCE(presets);
}

// Time from a user's step of a panel's slider to the re-corrected 1200-pixel preview painted in the
// single view, wired as the window wires them: the panel's change fills a copy of the photo's
// parameters, the photo takes them, the loader corrects the preview, the view paints it. The photo is a
// plasma wallpaper scaled to 24 megapixels with grain, under the built-in "Intelligent Auto" preset. With
// the argument 1 the photo also holds its full size, as it does in a window whose view is larger than
// the preview, so that each edit corrects the full size too. A step counts until the preview made with
// its own value is painted.
namespace {

namespace fs = std::filesystem;

const char *const kWallpaper = "/usr/share/wallpapers/Path/contents/images/2560x1600.jpg";

struct Photo {
  fs::path folder;
  QString path;
  QVTLParams params;
  bool ok = false;
  Photo() {
    initPresets();
    const PresetFile file(QStringLiteral(":/presets/tessara.preset"), 1, false);
    for (PresetGroup *group : file.groups())
      for (const QSharedPointer<Preset> &preset : group->presets())
        if (!ok && preset->params() != nullptr &&
            preset->name(QStringLiteral("en")) == QStringLiteral("Intelligent Auto")) {
          params = *preset->params();
          ok = true;
        }
    qDeleteAll(file.groups());
    folder = benchsupport::makePrivateFolder("vtlbench-panels");
    const std::string file24 = (folder / "photo.jpg").string();
    ok = ok && !folder.empty() && benchsupport::write24MpPhoto(kWallpaper, 7, file24);
    path = QString::fromStdString(file24);
  }
  ~Photo() { benchsupport::removeFolder(folder); }
};

Photo &photo() {
  static Photo instance;
  return instance;
}

void spinUntil(const std::function<bool()> &done) {
  while (!done())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

template <typename Panel>
void BM_PanelStep(benchmark::State &state, const char *sliderName, void (*enable)(VTLParams &)) {
  if (!photo().ok) {
    state.SkipWithError("no photo or no \"Intelligent Auto\" preset");
    return;
  }
  const bool withFullSize = state.range(0) == 1;
  ImageLoader loader(1);
  const SharedVtlImage image = makeSharedVtlImage(new VtlImage(photo().path));
  QVTLParams start = photo().params;
  enable(start.block(0));
  image->setCorrectionParamsGF(start, QStringLiteral("bench"), NO_UNDO);
  image->setVisibilityStatus(VISIBLE);
  // The window's current photo.
  image->setEdited(true);
  loader.loadFull(image);
  spinUntil([&] { return image->loadStatus() == CORRECTED; });
  if (withFullSize) {
    image->setShouldComputeFullRes(true);
    spinUntil([&] { return (image->availableImages() & VtlImage::FULLRES_CORRECTED) != 0; });
  }

  SingleImageArea view;
  view.resize(1600, 1000);
  view.show();
  view.setVtlImage(image);
  Panel panel;
  panel.show();
  panel.loadParams(&start);
  bool changedNothing = false;
  bool emitted = false;
  QObject::connect(&panel, &Panel::changed, &panel, [&](bool moving) {
    emitted = true;
    QVTLParams params = *image->preset()->params();
    panel.fillParams(&params);
    changedNothing = params == *image->preset()->params();
    image->setCorrectionParamsGF(params, QStringLiteral("bench"), moving ? MERGEABLE : NEW_STEP);
  });
  bool corrected = false;
  QObject::connect(image.data(), &VtlImage::requestImageChange, &panel, [&](int changes) {
    if ((changes & VtlImage::LOWRES_CORRECTED) != 0)
      corrected = true;
  });
  auto *slider = panel.template findChild<SliderWrapper *>(QString::fromLatin1(sliderName));
  if (slider == nullptr) {
    state.SkipWithError("no such slider");
    return;
  }
  QCoreApplication::processEvents();

  int step = 0;
  double correctSeconds = 0.0;
  double paintSeconds = 0.0;
  for (auto _ : state) {
    corrected = false;
    emitted = false;
    QElapsedTimer clock;
    clock.start();
    // Up and down by one step; a slider at an end of its range goes the other way first.
    const int before = slider->value();
    const bool up = ++step % 2 != 0;
    slider->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
    if (slider->value() == before)
      slider->triggerAction(up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    QElapsedTimer waited;
    waited.start();
    spinUntil([&] { return emitted || waited.elapsed() > 2000; });
    if (!emitted || changedNothing) {
      state.SkipWithError("the step changed no parameter");
      break;
    }
    // A step that arrives while the preview of the one before is still being corrected first gets
    // that stale picture; its own follows from the loader's next run.
    spinUntil([&] { return corrected && !loader.correctsPreview(image); });
    correctSeconds += clock.nsecsElapsed() / 1e9;
    clock.restart();
    view.viewport()->repaint();
    paintSeconds += clock.nsecsElapsed() / 1e9;
  }
  QThreadPool::globalInstance()->waitForDone();
  const double runs = static_cast<double>(state.iterations());
  state.counters["to_corrected_ms"] = 1000.0 * correctSeconds / runs;
  state.counters["paint_ms"] = 1000.0 * paintSeconds / runs;
  state.counters["preview_width"] = image->lowResSize().width();
}

void toneOn(VTLParams &p) {
  p.bGroupTone = true;
  p.exposureOn = true;
  p.ASSOn = false;
  p.strength = 60;
}
void colourOn(VTLParams &p) {
  p.bGroupColor = true;
  p.TCCOn = true;
}
void detailsOn(VTLParams &p) {
  p.bGroupDetails = true;
  p.sharpenOn = true;
}
void finishingOn(VTLParams &p) {
  p.bGroupFinishing = true;
}
void preprocessOn(VTLParams &p) {
  p.bGroupPreprocess = true;
  p.bNeutralDensity = true;
}
void looksOn(VTLParams &p) {
  p.bGroupLooks = true;
}

void registerAll() {
  const auto add = [](const char *name, auto function) {
    benchmark::RegisterBenchmark(name, function)
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->UseRealTime();
  };
  add("Tone/exposure",
      [](benchmark::State &s) { BM_PanelStep<ToneWidget>(s, "exposureToneSlider", toneOn); });
  add("Colour/vibrancy",
      [](benchmark::State &s) { BM_PanelStep<ColorWidget>(s, "vibrancySlider", colourOn); });
  add("Details/sharpening",
      [](benchmark::State &s) { BM_PanelStep<DetailsWidget>(s, "sharpeningSlider", detailsOn); });
  add("Finishing/exposure",
      [](benchmark::State &s) { BM_PanelStep<FinishingToolsWidget>(s, "exposureSlider", finishingOn); });
  add("Preprocess/density",
      [](benchmark::State &s) { BM_PanelStep<PreprocessWidget>(s, "ndStrengthSlider", preprocessOn); });
  add("Looks/strength",
      [](benchmark::State &s) { BM_PanelStep<LooksWidget>(s, "lookStrengthSliderOut", looksOn); });
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Environment::setAppId("bench");
  Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
