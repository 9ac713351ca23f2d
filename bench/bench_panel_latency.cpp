#include <benchmark/benchmark.h>

#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThreadPool>

#include "document/imageloader.h"
#include "document/vtlimage.h"
#include "environment/environment.h"
#include "model/qvtlparams.h"
#include "panels/tone/tonewidget.h"
#include "presets/preset.h"
#include "views/singleimagearea.h"
#include "widgets/sliderwrapper.h"

// Time from a user's step of the tone panel's exposure slider to the re-corrected 1200-pixel preview
// painted in the single view, wired as the window wires them: the panel's change fills a copy of the
// photo's parameters, the photo takes them, the loader corrects the preview, the view paints it.
namespace {

// A real photo of 2560 x 1600 from Debian's wallpapers, whose preview the loader makes 1200 wide.
const QString kPhoto = QStringLiteral("/usr/share/wallpapers/Autumn/contents/images/2560x1600.jpg");

void spinUntil(const std::function<bool()> &done) {
  while (!done())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BM_ExposureStepToPaintedPreview(benchmark::State &state) {
  if (!QFileInfo::exists(kPhoto)) {
    state.SkipWithError("the wallpaper photo is missing (desktop-base)");
    return;
  }
  ImageLoader loader(1);
  const SharedVtlImage image = makeSharedVtlImage(new VtlImage(kPhoto));
  image->setVisibilityStatus(VISIBLE);
  loader.loadFull(image);
  spinUntil([&] { return (image->availableImages() & VtlImage::LOWRES_CORRECTED) != 0; });

  SingleImageArea view;
  view.resize(1600, 1000);
  view.show();
  view.setVtlImage(image);
  ToneWidget panel;
  panel.show();
  QVTLParams start = image->preset() && image->preset()->params() ? *image->preset()->params() : QVTLParams();
  start.block(0).bGroupTone = true;
  start.block(0).exposureOn = true;
  start.block(0).ASSOn = false;
  start.block(0).strength = 60;
  panel.loadParams(&start);
  QObject::connect(&panel, &ToneWidget::changed, &panel, [&](bool moving) {
    QVTLParams params = image->preset() && image->preset()->params() ? *image->preset()->params() : start;
    panel.fillParams(&params);
    image->setCorrectionParamsGF(params, QStringLiteral("tone"), moving ? MERGEABLE : NEW_STEP);
    loader.applyLowResCorrections(image);
  });
  bool corrected = false;
  QObject::connect(image.data(), &VtlImage::requestImageChange, &panel, [&](int changes) {
    if ((changes & VtlImage::LOWRES_CORRECTED) != 0)
      corrected = true;
  });
  auto *slider = panel.findChild<SliderWrapper *>(QStringLiteral("exposureToneSlider"));
  QCoreApplication::processEvents();

  int step = 0;
  double correctSeconds = 0.0;
  double paintSeconds = 0.0;
  for (auto _ : state) {
    corrected = false;
    QElapsedTimer clock;
    clock.start();
    slider->triggerAction(++step % 2 != 0 ? QAbstractSlider::SliderSingleStepAdd
                                          : QAbstractSlider::SliderSingleStepSub);
    spinUntil([&] { return corrected; });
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

// The same photo and view without the panel: the photo takes a new strength directly, so that the
// panel's share shows against the loader's own correction and the paint.
void BM_ParameterChangeToPaintedPreview(benchmark::State &state) {
  if (!QFileInfo::exists(kPhoto)) {
    state.SkipWithError("the wallpaper photo is missing (desktop-base)");
    return;
  }
  ImageLoader loader(1);
  const SharedVtlImage image = makeSharedVtlImage(new VtlImage(kPhoto));
  image->setVisibilityStatus(VISIBLE);
  loader.loadFull(image);
  spinUntil([&] { return (image->availableImages() & VtlImage::LOWRES_CORRECTED) != 0; });
  SingleImageArea view;
  view.resize(1600, 1000);
  view.show();
  view.setVtlImage(image);
  bool corrected = false;
  QObject::connect(image.data(), &VtlImage::requestImageChange, &view, [&](int changes) {
    if ((changes & VtlImage::LOWRES_CORRECTED) != 0)
      corrected = true;
  });
  QVTLParams params =
      image->preset() && image->preset()->params() ? *image->preset()->params() : QVTLParams();
  params.block(0).bGroupTone = true;
  params.block(0).exposureOn = true;
  params.block(0).ASSOn = false;
  int step = 0;
  for (auto _ : state) {
    corrected = false;
    params.block(0).strength = 60 + (++step % 2);
    image->setCorrectionParamsGF(params, QStringLiteral("tone"), MERGEABLE);
    loader.applyLowResCorrections(image);
    spinUntil([&] { return corrected; });
    view.viewport()->repaint();
  }
  QThreadPool::globalInstance()->waitForDone();
}

BENCHMARK(BM_ParameterChangeToPaintedPreview)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();
BENCHMARK(BM_ExposureStepToPaintedPreview)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Environment::setAppId("bench");
  Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
