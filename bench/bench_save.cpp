#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include "bench/support/photo24.h"
#include "document/qvtlplatform.h"
#include "document/vtlimage.h"
#include "environment/environment.h"
#include "presets/preset.h"
#include "save/vtlsavefilestask.h"

// Twenty 24-megapixel JPEGs of a real photo with grain saved through the save task (pool jobs bounded by the
// memory budget) against the same corrections run one photo after the other on the calling thread: /0 with
// the engine's own helper threads, /1 kept to that one thread. cpu_s_per_photo is the processor time of all
// threads divided by the photos, which a loaded machine changes far less than the wall time.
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

BENCHMARK(BM_SaveThroughTask)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SaveOneAtATime)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
