/*
 * Measures how long ImageLoader takes to bring a VtlImage to a given stage, seen as a bit in
 * availableImages(). The three benchmarks load one synthetic JPEG, which main makes before any
 * timing starts. Each pass creates a new image, marks it VISIBLE, calls loadFull and pumps the Qt
 * event loop on the calling thread until the bit is set. Unloading runs with the clock paused.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include "document/imageloader.h"
#include "document/vtlimage.h"
#include "environment/environment.h"

// Time from asking the loader for a 24-megapixel JPEG to its corrected preview, and to its corrected
// full size: through the upgrade of a preview platform, and on a full platform loaded at once.
namespace {

struct Fixture {
  QTemporaryDir dir;
  QString path;
  Fixture() {
    path = dir.filePath(QStringLiteral("photo24mp.jpg"));
    QImage photo(6000, 4000, QImage::Format_RGB888);
    for (int y = 0; y < photo.height(); ++y) {
      uchar *row = photo.scanLine(y);
      for (int x = 0; x < photo.width(); ++x) {
        // Multiplying before dividing keeps the integer ramp: at x = 5999, 80 * x / 6000 is 79,
        // and with the largest ripple of 12 the red value peaks at 131, within a uchar.
        row[3 * x] = static_cast<uchar>(40 + 80 * x / 6000 + (x * 7 + y * 3) % 13);
        row[3 * x + 1] = static_cast<uchar>(30 + 70 * y / 4000 + (x * 5) % 11);
        row[3 * x + 2] = static_cast<uchar>(25 + 40 * (x + y) / 10000);
      }
    }
    photo.save(path, "JPG", 93);
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

// Returns only once done() holds, and polls instead of sleeping. Outside exec(), processEvents
// leaves DeferredDelete events alone, hence the explicit sendPostedEvents for objects released
// with deleteLater.
void spinUntil(const std::function<bool()> &done) {
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void unloadAll(ImageLoader &loader, const SharedVtlImage &image) {
  const QFuture<void> unloaded = loader.unload(image);
  spinUntil([&] { return unloaded.isFinished(); });
  QThreadPool::globalInstance()->waitForDone();
  // Handling one event can post another, and tasks that have just ended may have queued some, so
  // several rounds run before the next pass.
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

bool has(const SharedVtlImage &image, int kind) {
  return (image->availableImages() & kind) != 0;
}

void BM_LoadToCorrectedPreview(benchmark::State &state) {
  ImageLoader loader(1);
  for (auto _ : state) {
    const SharedVtlImage image = makeSharedVtlImage(new VtlImage(fixture().path));
    image->setVisibilityStatus(VISIBLE);
    loader.loadFull(image);
    spinUntil([&] { return has(image, VtlImage::LOWRES_CORRECTED); });
    state.PauseTiming();
    unloadAll(loader, image);
    state.ResumeTiming();
  }
}

// The window asks for full resolution as soon as the corrected preview is shown.
void BM_LoadThroughUpgradeToCorrectedFullSize(benchmark::State &state) {
  ImageLoader loader(1);
  double previewSeconds = 0.0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const SharedVtlImage image = makeSharedVtlImage(new VtlImage(fixture().path));
    image->setVisibilityStatus(VISIBLE);
    loader.loadFull(image);
    spinUntil([&] { return has(image, VtlImage::LOWRES_CORRECTED); });
    previewSeconds += clock.nsecsElapsed() / 1e9;
    // Asked for only now, so the full size follows the preview as a second step; the other
    // full-size benchmark sets this before loadFull.
    image->setShouldComputeFullRes(true);
    spinUntil([&] { return has(image, VtlImage::FULLRES_CORRECTED); });
    state.PauseTiming();
    unloadAll(loader, image);
    state.ResumeTiming();
  }
  // Mean over the passes: 0.8, 0.9 and 1.0 s give 0.9.
  state.counters["to_kind4_s"] = benchmark::Counter(previewSeconds / static_cast<double>(state.iterations()));
}

// The RAW editor's loader: a full platform from the start, full resolution wanted before loading.
void BM_FullPlatformLoadToCorrectedFullSize(benchmark::State &state) {
  ImageLoader loader(0);
  for (auto _ : state) {
    const SharedVtlImage image = makeSharedVtlImage(new VtlImage(fixture().path));
    image->setVisibilityStatus(VISIBLE);
    image->setShouldComputeFullRes(true);
    loader.loadFull(image);
    spinUntil([&] { return has(image, VtlImage::FULLRES_CORRECTED); });
    state.PauseTiming();
    unloadAll(loader, image);
    state.ResumeTiming();
  }
}

// Wall time, because the main thread's CPU time, the default, would miss work done on other
// threads.
BENCHMARK(BM_LoadToCorrectedPreview)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_LoadThroughUpgradeToCorrectedFullSize)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_FullPlatformLoadToCorrectedFullSize)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  // Qt picks its platform plugin while the application object is constructed, so this must come
  // first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  Environment::setAppId("bench");
  Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
  fixture();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
