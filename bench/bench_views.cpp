#include <benchmark/benchmark.h>

#include <memory>

#include <algorithm>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include "bench/support/previewplatform.h"
#include "document/imagemodel.h"
#include "document/qvtlplatform.h"
#include "document/vtlimage.h"
#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/ivtlplatform.h"
#include "views/doubleimagearea.h"
#include "views/singleimagearea.h"

// Paint time of one frame of the photo views: the split view while its split moves one step per frame,
// and the side-by-side view, over a 1200-pixel preview in a 1600 x 1000 viewport, at device pixel
// ratio 1 and 2 (the "ratio" counter). Goal: under 8 ms a frame.
namespace {

SharedVtlImage previewImage() {
  SharedVtlImage image = makeSharedVtlImage(new VtlImage(QStringLiteral("/tmp/vantelo-bench-views.jpg")));
  image->setPlatform(
      new QVTLPlatform(static_cast<IVTLPlatform *>(new PreviewPlatform(1200, 900, false)), image.data()));
  image->setImageSizes(QSize(4000, 3000), QSize(1200, 900));
  const int previews = VtlImage::LOWRES_ORIGINAL | VtlImage::LOWRES_CORRECTED;
  image->setAvailableImages(previews);
  image->setImages(previews);
  auto *model = new ImageModel(image.data());
  model->setSize(QSize(1200, 900), QSize(4000, 3000));
  image->setImageModel(model);
  return image;
}

// A shown view with the photo set, painted once.
template <typename View> void prepare(View &view, const SharedVtlImage &image) {
  view.resize(1600, 1000);
  view.show();
  QApplication::processEvents();
  view.setVtlImage(image);
  QApplication::processEvents();
}

void label(benchmark::State &state, QWidget &view) {
  state.counters["ratio"] = view.devicePixelRatioF();
}

// One frame as the event loop paints it while the split moves: the strip the line crossed.
void BM_SplitViewFrame(benchmark::State &state) {
  SharedVtlImage image = previewImage();
  SingleImageArea view;
  prepare(view, image);
  const QRectF region = view.shownSceneRegion();
  // One sweep across the photo in two seconds at 60 frames a second.
  const double step = region.width() / 120.0;
  double x = region.left();
  for (auto _ : state) {
    x += step;
    if (x > region.right())
      x = region.left();
    view.setSliderPosition(x);
    QApplication::processEvents();
  }
  label(state, view);
}

// The whole viewport painted again (an expose, or the first frame) with the split moved.
void BM_SplitViewFullRepaint(benchmark::State &state) {
  SharedVtlImage image = previewImage();
  SingleImageArea view;
  prepare(view, image);
  const QRectF region = view.shownSceneRegion();
  const double step = region.width() / 120.0;
  double x = region.left();
  for (auto _ : state) {
    x += step;
    if (x > region.right())
      x = region.left();
    view.setSliderPosition(x);
    view.viewport()->repaint();
  }
  label(state, view);
}

// Both halves of the side-by-side view painted again.
void BM_SideBySideFullRepaint(benchmark::State &state) {
  SharedVtlImage image = previewImage();
  DoubleImageArea view;
  prepare(view, image);
  for (auto _ : state) {
    view.leftView()->viewport()->repaint();
    view.rightView()->viewport()->repaint();
  }
  label(state, view);
}

} // namespace

BENCHMARK(BM_SplitViewFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitViewFullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SideBySideFullRepaint)->Unit(benchmark::kMillisecond);

// Runs itself once per device pixel ratio (QT_SCALE_FACTOR 1 and 2) unless the caller chose one.
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
    QCoreApplication launcher(argc, argv);
    int result = 0;
    for (const char *ratio : {"1", "2"}) {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(ratio));
      QProcess run;
      run.setProcessEnvironment(environment);
      run.setProcessChannelMode(QProcess::ForwardedChannels);
      run.start(QCoreApplication::applicationFilePath(), launcher.arguments().mid(1));
      run.waitForFinished(-1);
      result = std::max(result, run.exitCode());
    }
    return result;
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
