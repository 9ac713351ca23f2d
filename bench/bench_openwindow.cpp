#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/startupoptions.h"
#include "bench/support/photo24.h"
#include "bench/support/standaloneidentity.h"
#include "document/openfilemanager.h"
#include "environment/environment.h"

// Opening 100 twelve-megapixel JPEGs through the window's openFiles, offscreen: the longest gap between
// ticks of a 10 ms timer on the GUI thread while the page loads and its neighbours preload, and the peak
// resident memory with the hundred photos open. Then 100 photos of 24 megapixels (a plasma wallpaper
// with grain) browsed one after the other in a 1920 x 1080 window, whose view shows each photo larger
// than its preview and so loads its full size, forward and jumping back and forth: the resident memory at
// the end and its peak (the process's high-water mark: run each on its own, --benchmark_filter=.../0).
namespace {

class BenchWindow : public MainWindow {
public:
  using MainWindow::MainWindow;
  using MainWindow::openFileManager;
};

struct Photos {
  QTemporaryDir dir;
  QStringList paths;
  Photos() {
    QImage photo(4000, 3000, QImage::Format_RGB888);
    for (int y = 0; y < photo.height(); ++y) {
      uchar *row = photo.scanLine(y);
      for (int x = 0; x < photo.width(); ++x) {
        row[3 * x] = static_cast<uchar>(40 + 80 * x / 4000 + (x * 7 + y * 3) % 13);
        row[3 * x + 1] = static_cast<uchar>(30 + 70 * y / 3000 + (x * 5) % 11);
        row[3 * x + 2] = static_cast<uchar>(25 + 40 * (x + y) / 7000);
      }
    }
    const QString first = dir.filePath(QStringLiteral("photo000.jpg"));
    photo.save(first, "JPG", 92);
    paths.append(first);
    for (int i = 1; i < 100; ++i) {
      const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
      QFile::copy(first, path);
      paths.append(path);
    }
  }
};

// Peak resident set of this process in bytes, from the kernel's high-water mark.
double statusBytes(const char *key) {
  FILE *status = std::fopen("/proc/self/status", "r");
  if (status == nullptr)
    return 0.0;
  char line[256];
  double kilobytes = 0.0;
  const std::size_t length = std::strlen(key);
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, key, length) == 0)
      kilobytes = std::atof(line + length);
  std::fclose(status);
  return kilobytes * 1024.0;
}

double peakResidentBytes() {
  return statusBytes("VmHWM:");
}

bool corrected(const SharedVtlImage &image) {
  return image->loadStatus() == CORRECTED && (image->availableImages() & VtlImage::LOWRES_CORRECTED);
}

// A standalone window that preloads neighbours, shown at the given size.
std::unique_ptr<BenchWindow> shownWindow(int width, int height) {
  auto *options = new StartupOptions;
  options->preloadNeighbours = true;
  options->standaloneUi = true;
  options->presetFromOptions = true;
  auto window = std::make_unique<BenchWindow>(options);
  window->resize(width, height);
  window->show();
  QApplication::processEvents();
  return window;
}

void BM_OpenHundredPhotos(benchmark::State &state) {
  static Photos photos;
  double longestGapMs = 0.0;
  for (auto _ : state) {
    auto window = shownWindow(1600, 1000);

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      longest = std::max(longest, now - lastTick);
      lastTick = now;
    });
    clock.start();
    ticker.start(10);
    window->openFiles(photos.paths, true);
    const QList<SharedVtlImage> open = window->openFileManager()->openImages();
    // The page and the three photos preloaded after it.
    while (!(open.size() >= 4 && corrected(open[0]) && corrected(open[1]) && corrected(open[2]) &&
             corrected(open[3])) &&
           clock.elapsed() < 120000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    ticker.stop();
    longestGapMs = std::max(longestGapMs, longest / 1e6);
    state.counters["peak_rss_MB"] = benchmark::Counter(peakResidentBytes() / (1024.0 * 1024.0));
    state.PauseTiming();
    window->unloadAllImages();
    QThreadPool::globalInstance()->waitForDone();
    window.reset();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.counters["longest_gap_ms"] = benchmark::Counter(longestGapMs);
}

struct Photos24 {
  QTemporaryDir dir;
  QStringList paths;
  Photos24() {
    const QString first = dir.filePath(QStringLiteral("photo000.jpg"));
    if (!benchsupport::write24MpPhoto("/usr/share/wallpapers/Path/contents/images/2560x1600.jpg", 3,
                                      first.toStdString()))
      return;
    paths.append(first);
    for (int i = 1; i < 100; ++i) {
      const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
      QFile::copy(first, path);
      paths.append(path);
    }
  }
};

// Forward (/0) one photo after the other; jumping (/1) back and forth across the list: the first, the last,
// the second, the one before the last, and so on, so that the film strip's whole range changes each time.
void BM_BrowseHundred24MpPhotos(benchmark::State &state) {
  static Photos24 photos;
  if (photos.paths.size() != 100) {
    state.SkipWithError("the photos could not be written");
    return;
  }
  const bool jumping = state.range(0) == 1;
  for (auto _ : state) {
    auto window = shownWindow(1920, 1080);
    window->openFiles(photos.paths, true);
    OpenFileManager *manager = window->openFileManager();
    const QList<SharedVtlImage> open = manager->openImages();
    QList<int> order;
    for (int i = 0; i < open.size(); ++i)
      order.append(!jumping ? i : (i % 2 == 0 ? i / 2 : open.size() - 1 - i / 2));
    QElapsedTimer clock;
    clock.start();
    for (int step = 0; step < order.size(); ++step) {
      const SharedVtlImage &image = open[order[step]];
      while (
          !(manager->currentImage() == image && image->visibilityStatus() == VISIBLE && corrected(image)) &&
          clock.elapsed() < 600000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
      // Forward as the arrow key goes; a jump as a click in the film strip.
      if (step + 1 < order.size() && !jumping)
        manager->selectNextFile();
      else if (step + 1 < order.size())
        manager->setCurrentFileIndex(order[step + 1]);
    }
    // The last photo's full size and the preloads settle.
    const qint64 settle = clock.elapsed();
    while (clock.elapsed() - settle < 3000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    state.counters["resident_end_MB"] = statusBytes("VmRSS:") / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = peakResidentBytes() / (1024.0 * 1024.0);
    state.PauseTiming();
    window->unloadAllImages();
    QThreadPool::globalInstance()->waitForDone();
    window.reset();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_BrowseHundred24MpPhotos)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_OpenHundredPhotos)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The window keeps its settings and usage store in a home of its own.
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
  QApplication app(argc, argv);
  Q_INIT_RESOURCE(images);
  Q_INIT_RESOURCE(presets);
  Q_INIT_RESOURCE(stylesheet);
  benchsupport::useStandaloneIdentity();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
