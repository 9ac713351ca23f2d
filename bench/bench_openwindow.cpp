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
#include "document/openfilemanager.h"
#include "environment/environment.h"

// Opening 100 twelve-megapixel JPEGs through the window's openFiles, offscreen: the longest gap between
// ticks of a 10 ms timer on the GUI thread while the page loads and its neighbours preload, and the peak
// resident memory with the hundred photos open.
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
double peakResidentBytes() {
  FILE *status = std::fopen("/proc/self/status", "r");
  if (status == nullptr)
    return 0.0;
  char line[256];
  double kilobytes = 0.0;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, "VmHWM:", 6) == 0)
      kilobytes = std::atof(line + 6);
  std::fclose(status);
  return kilobytes * 1024.0;
}

bool corrected(const SharedVtlImage &image) {
  return image->loadStatus() == CORRECTED && (image->availableImages() & VtlImage::LOWRES_CORRECTED);
}

void BM_OpenHundredPhotos(benchmark::State &state) {
  static Photos photos;
  double longestGapMs = 0.0;
  for (auto _ : state) {
    auto *options = new StartupOptions;
    options->preloadNeighbours = true;
    options->standaloneUi = true;
    options->presetFromOptions = true;
    auto window = std::make_unique<BenchWindow>(options);
    window->resize(1600, 1000);
    window->show();
    QApplication::processEvents();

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
  Environment::setApplicationIdentity(QStringLiteral("Morvask"), QStringLiteral("Vantelo Tessara v3"),
                                      QStringLiteral("3.7.0.1609"));
  Environment::setAppId("Vantelo Tessara v3");
  Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
  Environment::createDataFolders();
  Environment::setSupportedFormats(
      {QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("bmp"), QStringLiteral("png")});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
