#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include "app/mainwindow/startupoptions.h"
#include "app/mainwindow/vtlmainwindow.h"
#include "bench/support/photo24.h"
#include "bench/support/standaloneidentity.h"
#include "bench/support/wholeprocess.h"
#include "document/openfilemanager.h"
#include "document/qvtlplatform.h"
#include "document/vtlimage.h"
#include "environment/environment.h"
#include "presets/preset.h"
#include "save/vtlsavefilestask.h"

// Twenty 24-megapixel JPEGs of a real photo with grain saved through the save task (pool jobs bounded by the
// memory budget) against the same corrections run one photo after the other on the calling thread: /0 with
// the engine's own helper threads, /1 kept to that one thread. cpu_s_per_photo is the processor time of all
// threads divided by the photos, which a loaded machine changes far less than the wall time.
// BM_SaveAllInWindow saves the same twenty photos from the standalone window, as a user does: a process of
// its own opens them, shows the first, and triggers the window's Save All with the stored save options;
// save_s runs from the action to the result box, peak_MB is the whole process's high-water mark.
namespace {

constexpr int kPhotos = 20;
const char *const kWallpaper = "/usr/share/wallpapers/Path/contents/images/2560x1600.jpg";

struct Fixture {
  QTemporaryDir dir;
  QStringList sources;
  Fixture() {
    QDir().mkpath(dir.filePath(QStringLiteral("in")));
    const QString first = dir.filePath(QStringLiteral("in/photo0.jpg"));
    // A plasma wallpaper at 24 megapixels with grain, whose noise the correction really filters; without
    // the wallpapers a generated scene stands in.
    if (!benchsupport::write24MpPhoto(kWallpaper, 11, first.toStdString()))
      writeGenerated(first);
    sources.append(first);
    for (int i = 1; i < kPhotos; ++i) {
      const QString copy = dir.filePath(QStringLiteral("in/photo%1.jpg").arg(i));
      QFile::copy(first, copy);
      sources.append(copy);
    }
  }
  static void writeGenerated(const QString &path) {
    QImage photo(6000, 4000, QImage::Format_RGB888);
    for (int y = 0; y < photo.height(); ++y) {
      uchar *row = photo.scanLine(y);
      for (int x = 0; x < photo.width(); ++x) {
        row[3 * x] = static_cast<uchar>(40 + 80 * x / 6000 + (x * 7 + y * 3) % 13);
        row[3 * x + 1] = static_cast<uchar>(30 + 70 * y / 4000 + (x * 5) % 11);
        row[3 * x + 2] = static_cast<uchar>(25 + 40 * (x + y) / 10000);
      }
    }
    photo.save(path, "JPG", 93);
  }
  QString outFolder() {
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    return out;
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

// Processor seconds of the whole process so far (all threads).
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SaveThroughTask(benchmark::State &state) {
  fixture();
  const double cpuBefore = cpuSeconds();
  QList<SharedVtlImage> images;
  for (const QString &source : fixture().sources)
    images.append(makeSharedVtlImage(new VtlImage(source)));
  for (auto _ : state) {
    SaveDialogOptions options;
    options.saveLocationOption = 1;
    options.customSaveLocation = fixture().outFolder();
    QSharedPointer<SaveFilesTask> task(new VtlSaveFilesTask(images, options), &QObject::deleteLater);
    int saved = -1;
    // A waiting event loop, so that the GUI thread takes no core from the save jobs.
    QEventLoop loop;
    QObject::connect(task.data(), &SaveFilesTask::saveFinished, &loop,
                     [&](const QList<SharedVtlImage> &done) {
                       saved = done.size();
                       loop.quit();
                     });
    task->start();
    if (saved < 0)
      loop.exec();
    if (saved != kPhotos)
      state.SkipWithError("not every photo was saved");
  }
  state.counters["photos"] = kPhotos;
  // The process's peak so far: the task runs first, so this is its own.
  state.counters["peak_MB"] = peakMegabytes();
  state.counters["cpu_s_per_photo"] = (cpuSeconds() - cpuBefore) / kPhotos;
}

// One photo after the other; with the argument 1 each correction also keeps to one thread.
void BM_SaveOneAtATime(benchmark::State &state) {
  const double cpuBefore = cpuSeconds();
  const QVTLPlatform::Modes modes =
      state.range(0) == 1 ? QVTLPlatform::SINGLETHREADED_VTL : QVTLPlatform::Modes();
  for (auto _ : state) {
    const QString out = fixture().outFolder();
    for (int i = 0; i < kPhotos; ++i) {
      Preset preset;
      ExportOptions options;
      const CropFrame crop = CropSettings().toCropFrame();
      QVTLPlatform platform(modes);
      const QString target = QStringLiteral("%1/photo%2_Vantelo.jpg").arg(out).arg(i);
      if (platform.correctFile(fixture().sources[i], target, preset.params(), 0, &options, &crop, true,
                               QStringLiteral("bench"), 0, 0, nullptr, nullptr) != 0)
        state.SkipWithError("correction failed");
    }
  }
  state.counters["photos"] = kPhotos;
  state.counters["cpu_s_per_photo"] = (cpuSeconds() - cpuBefore) / kPhotos;
}

// The child process of BM_SaveAllInWindow: arguments are the folder of photos, the output folder and the
// file that gets the seconds from Save All to the result box.
class SavingWindow : public VTLMainWindow {
public:
  using VTLMainWindow::openFileManager;
  using VTLMainWindow::VTLMainWindow;
};

int saveAllInWindow(const QString &photos, const QString &out, const QString &report) {
  benchsupport::useStandaloneIdentity();
  {
    QSettings settings;
    settings.setValue(QStringLiteral("bShouldUsePreservedSettings"), true);
    settings.setValue(QStringLiteral("iSaveLocationOption"), 1);
    settings.setValue(QStringLiteral("sCustomSaveLocation"), out);
  }
  // As the program makes them.
  auto *options = new StartupOptions;
  options->preloadNeighbours = true;
  options->standaloneUi = true;
  options->presetFromOptions = true;
  options->startPresetName = QStringLiteral("Intelligent Auto");
  SavingWindow window(options);
  window.resize(1600, 1000);
  window.show();
  QStringList paths;
  for (const QString &name : QDir(photos).entryList(QDir::Files, QDir::Name))
    paths.append(QDir(photos).absoluteFilePath(name));
  window.openFiles(paths, true);
  const QList<SharedVtlImage> open = window.openFileManager()->openImages();
  QElapsedTimer clock;
  clock.start();
  while (!(open.size() == paths.size() && !open.isEmpty() && open.first()->loadStatus() == CORRECTED) &&
         clock.elapsed() < 120000)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  auto *saveAll = window.findChild<QAction *>(QStringLiteral("actionSaveAll"));
  if (open.isEmpty() || open.first()->loadStatus() != CORRECTED || saveAll == nullptr)
    return 2;
  double seconds = -1.0;
  // The result box is modal: it is answered from inside its own event loop.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      if (seconds < 0)
        seconds = clock.nsecsElapsed() / 1e9;
      box->reject();
    }
  });
  watch.start(20);
  clock.restart();
  saveAll->trigger();
  while (seconds < 0 && clock.elapsed() < 600000)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  watch.stop();
  QFile file(report);
  if (seconds < 0 || !file.open(QIODevice::WriteOnly))
    return 3;
  file.write(QByteArray::number(seconds, 'f', 3));
  file.close();
  window.unloadAllImages();
  QThreadPool::globalInstance()->waitForDone();
  return QDir(out).entryList(QDir::Files).size() == paths.size() ? 0 : 4;
}

void BM_SaveAllInWindow(benchmark::State &state) {
  fixture();
  const QString in = fixture().dir.filePath(QStringLiteral("in"));
  const QString home = fixture().dir.filePath(QStringLiteral("home"));
  const QString report = fixture().dir.filePath(QStringLiteral("save_s.txt"));
  double saveSeconds = 0.0;
  double peak = 0.0;
  for (auto _ : state) {
    QDir(home).removeRecursively();
    for (const char *sub : {"config", "data", "cache"})
      QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toUtf8());
    QFile::remove(report);
    const benchsupport::ProcessRun run =
        benchsupport::timeProcess({"/proc/self/exe", "--save-all-in-window", in.toStdString(),
                                   fixture().outFolder().toStdString(), report.toStdString()});
    QFile file(report);
    if (!run.ok || !file.open(QIODevice::ReadOnly)) {
      state.SkipWithError("the window did not save every photo");
      break;
    }
    saveSeconds = file.readAll().toDouble();
    peak = run.peakMiB;
  }
  state.counters["photos"] = kPhotos;
  state.counters["save_s"] = saveSeconds;
  state.counters["peak_MB"] = peak;
}

BENCHMARK(BM_SaveAllInWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SaveThroughTask)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SaveOneAtATime)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc == 5 && QByteArray(argv[1]) == "--save-all-in-window") {
    // Outside the unnamed namespace, where the bundles' functions are.
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(presets);
    Q_INIT_RESOURCE(stylesheet);
    return saveAllInWindow(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           QString::fromLocal8Bit(argv[4]));
  }
  Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
