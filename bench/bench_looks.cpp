/*
 * Drives LooksModel and ImageLoader from the main thread, pumping the Qt event loop until a signal
 * or a state change shows that the result is there. Both benchmarks share a fixture built on first
 * use: an enlarged sample photo and a folder of generated .cube files below
 * Environment::looksFolder(). main therefore redirects the user data folder and sets the
 * application identity before any benchmark runs. If the fixture cannot be made, both benchmarks
 * skip with an error. The folders are removed at the end, once the thread pool is idle.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>

#include "bench/support/benchsupport.h"
#include "browsers/looks/looksmodel.h"
#include "document/imageloader.h"
#include "document/thumbnailprocessor.h"
#include "document/vtlimage.h"
#include "environment/environment.h"
#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "presets/preset.h"

// The looks browser's two costs on a 24-megapixel photo: thumbnails of a group of 60 looks, from the
// loaded preview to the last thumbnail, and a change of the look strength to the re-corrected
// 1200-pixel preview.
namespace {

const QString kSource = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/coffee.png");
// Both the number of files written and the number of thumbnails waited for. It must stay above 30,
// since the strength benchmark uses look-30.
constexpr int kLooks = 60;

void spinUntil(const std::function<bool()> &done) {
  while (!done())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Looks of 17 points per axis, each a different warm or cool gain with more or less contrast.
bool writeLooks(const QString &folder) {
  QDir().mkpath(folder);
  for (int i = 0; i < kLooks; ++i) {
    QFile file(folder + QStringLiteral("/look-%1.cube").arg(i, 2, 10, QLatin1Char('0')));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
      return false;
    QByteArray text = "LUT_3D_SIZE 17\n";
    // Runs from 0.85 for the first look to 1.15 for the last; look 30 gets about 1.0025, almost
    // neutral.
    const double gain = 0.85 + 0.3 * i / (kLooks - 1);
    // Red varies fastest, the order a .cube file requires, giving 17 * 17 * 17 = 4913 rows.
    for (int b = 0; b < 17; ++b)
      for (int g = 0; g < 17; ++g)
        for (int r = 0; r < 17; ++r) {
          // Red is multiplied by the gain and blue divided by it, so a gain above 1 warms and one
          // below 1 cools. At 0.85 full blue becomes about 1.18, which the min below cuts to 1.
          const double c[3] = {r / 16.0 * gain, g / 16.0, b / 16.0 / gain};
          for (double v : c)
            text += QByteArray::number(std::min(1.0, std::pow(v, 0.9 + 0.002 * i)), 'f', 5) + ' ';
          text += '\n';
        }
    file.write(text);
  }
  return true;
}

struct Fixture {
  std::filesystem::path folder;
  QString photo;
  QString lookFolder;
  bool ready = false;
};

// A 6000 x 4000 JPEG of a real photo, and the looks in the user's "Output" folder.
Fixture &fixture() {
  // The lambda runs once, on the first call. The && chain stops at the first failure, so no looks
  // are written unless the photo was read, enlarged and saved.
  static Fixture made = [] {
    Fixture f;
    f.folder = benchsupport::makePrivateFolder("bench-looks");
    const QString root = QString::fromStdString(f.folder.string());
    f.photo = root + QStringLiteral("/photo-24mp.jpg");
    f.lookFolder = Environment::looksFolder() + QStringLiteral("Output/Bench");
    const QImage source(kSource);
    f.ready = !source.isNull() &&
              source.scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .save(f.photo, "JPEG", 90) &&
              writeLooks(f.lookFolder);
    return f;
  }();
  return made;
}

void BM_ThumbnailsOf60Looks(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready) {
    state.SkipWithError("cannot make the photo or the looks (python3-skimage)");
    return;
  }
  LookGroup *group =
      LookGroup::fromFolder(Environment::looksFolder(), QStringLiteral("Output/Bench"), QString());
  double loadSeconds = 0.0;
  for (auto _ : state) {
    LooksModel model;
    model.setGroups({group});
    int arrived = 0;
    // Counts a change only when the look has finished loading and has a thumbnail, so updates that
    // merely show the loading indicator do not end the wait early.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, [&](const QModelIndex &index) {
      const Look *look = LooksModel::lookAt(index);
      if (look && !look->loadingIndicator() && !look->thumbnail().isNull())
        ++arrived;
    });
    QElapsedTimer clock;
    clock.start();
    model.setThumbnailImage(f.photo, nullptr);
    spinUntil([&] { return !model.thumbnailProcessor()->sourceImage().isNull(); });
    loadSeconds += clock.nsecsElapsed() / 1e9;
    // Restarted so that the photo's loading goes only into photo_load_ms, and the reported time
    // covers expand() to the last thumbnail.
    clock.restart();
    group->expand();
    spinUntil([&] { return arrived >= kLooks; });
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    // Leaves the group collapsed, so that the next pass, with a new model, can expand it again.
    group->collapse();
  }
  // Background tasks must be over before the looks they may still use are deleted. The looks go
  // first because their list is obtained from the group.
  QThreadPool::globalInstance()->waitForDone();
  state.counters["photo_load_ms"] = 1000.0 * loadSeconds / static_cast<double>(state.iterations());
  qDeleteAll(group->looks());
  delete group;
}

void BM_LookStrengthChangeToCorrectedPreview(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready) {
    state.SkipWithError("cannot make the photo or the looks (python3-skimage)");
    return;
  }
  // Loader and image are set up once, outside the loop, so the passes time only the new
  // correction.
  ImageLoader loader(1);
  const SharedVtlImage image = makeSharedVtlImage(new VtlImage(f.photo));
  image->setVisibilityStatus(VISIBLE);
  loader.loadFull(image);
  spinUntil([&] { return (image->availableImages() & VtlImage::LOWRES_CORRECTED) != 0; });
  // The LOWRES_CORRECTED bit is already set after the first load and cannot reveal a newer result,
  // so the image's change signal raises this flag instead.
  bool corrected = false;
  QObject::connect(image.data(), &VtlImage::requestImageChange, image.data(), [&](int changes) {
    if ((changes & VtlImage::LOWRES_CORRECTED) != 0)
      corrected = true;
  });
  QVTLParams params =
      image->preset() && image->preset()->params() ? *image->preset()->params() : QVTLParams();
  params.block(0).bGroupLooks = true;
  params.block(0).boutLUT = true;
  params.block(0).outLUT = LooksModel::lookKey(Look::makeId(QStringLiteral("Output/Bench/look-30.cube")));
  int step = 0;
  for (auto _ : state) {
    // Cleared before the request; clearing it afterwards could wipe out a signal that had already
    // come and leave the wait without an end.
    corrected = false;
    // Alternates 61, 60, 61, so each pass differs from the one before and there is a real change
    // to correct.
    params.block(0).iOutLUTstrength = 60 + (++step % 2);
    image->setCorrectionParamsGF(params, QStringLiteral("looks"), MERGEABLE);
    loader.applyLowResCorrections(image);
    spinUntil([&] { return corrected; });
  }
  QThreadPool::globalInstance()->waitForDone();
  state.counters["preview_width"] = image->lowResSize().width();
}

// Manual time takes the value given to SetIterationTime, which leaves out model setup and photo
// loading.
BENCHMARK(BM_ThumbnailsOf60Looks)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_LookStrengthChangeToCorrectedPreview)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The looks live in a user folder of the benchmark's own.
  const std::filesystem::path home = benchsupport::makePrivateFolder("bench-looks-home");
  // Has to precede the first use of the looks folder, or the generated looks would land in the
  // real user's data.
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.string()));
  QApplication app(argc, argv);
  Environment::setApplicationIdentity(QStringLiteral("Morvask"), QStringLiteral("Vantelo"),
                                      QStringLiteral("1"));
  Environment::setAppId("bench");
  Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // No task may still be reading the photo or the looks when their folders are removed.
  QThreadPool::globalInstance()->waitForDone();
  benchsupport::removeFolder(fixture().folder);
  benchsupport::removeFolder(home);
  return 0;
}
