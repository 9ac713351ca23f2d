#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QPixmap>
#include <QPixmapCache>
#include <QScrollBar>

#include "model/document/qvtlplatform.h"
#include "model/document/vtlimage.h"
#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/ivtlplatform.h"
#include "platform/pipeline/displayimage.h"
#include "views/filmstripwidget.h"
#include "views/histogram.h"
#include "views/histogramwidget.h"
#include "views/openfilemanager.h"

// Browsing the open photos: the histogram panel fetching and repainting the bins of a 1200 x 800 preview
// (goal: under 2 ms), and the repaint of one scroll step of a 500-photo film strip (figure only).
namespace {

// Holds one textured 1200 x 800 preview and counts its histograms as the platform does.
class PreviewPlatform : public IVTLPlatform {
public:
  ImageBuffer preview;

  PreviewPlatform() {
    preview.allocateImage(1200, 800, 8, 3);
    for (int y = 0; y < 800; ++y) {
      std::uint8_t *row = preview.row(y);
      for (int x = 0; x < 1200; ++x) {
        row[3 * x] = static_cast<std::uint8_t>(40 + x / 8);
        row[3 * x + 1] = static_cast<std::uint8_t>(30 + y / 6 + (x * 7 + y * 3) % 17);
        row[3 * x + 2] = static_cast<std::uint8_t>(60 + (x + y) / 12);
      }
    }
  }

  int getHistograms(std::uint8_t out[4][256], const CropFrame *, bool, int) override {
    computeHistograms(describeImage(preview), PixelRect{0, 0, 1200, 800}, out);
    return 0;
  }
  int getImage(ImageDescriptor *out, bool, bool) override {
    *out = describeImage(preview);
    return 0;
  }
  int copyImage(bool, bool, ImageBuffer &out) override {
    out = preview.clone();
    return 0;
  }
  int loadImage(const char *, const EngineView *, int, const float *, void *, const VTLRAWParams *) override {
    return -1;
  }
  int loadHostImage(HostFilterRecord *, const EngineView *, int, void *, void *, const char *) override {
    return -1;
  }
  int applyCorrections(const EngineView *, VTLDetector *, bool) override { return -1; }
  int applyCorrectionsAsync(const EngineView *, VTLProgressCallback, void *) override { return -1; }
  int commitResult(bool) override { return -1; }
  int correctFile(const char *, const char *, const EngineView *, int, const ExportOptions *,
                  const CropFrame *, bool, const char *, VTLProgressCallback, void *, int, int, void *,
                  const VTLRAWParams *) override {
    return -1;
  }
  int correctImage(HostFilterRecord *, const EngineView *, bool, int, const char *) override { return -1; }
  std::vector<std::string> &getCustomLutNames(std::vector<std::string> &out) override { return out; }
  int getBeautifyFaces(VTL_FACE **, int *) override { return -1; }
  int getFaeFaceRects(const EngineFaceRecord **, int *) override { return -1; }
  int setBeautifyFace(const VTL_FACE *) override { return -1; }
  int addBeautifyFaces(const VTL_FACE *, int) override { return -1; }
  int redetectBeautifyFaces() override { return -1; }
  int getSourceInfo(bool *, std::string *, std::string *, int *, int *) override { return -1; }
  int loadThumbnail(const char *, int, ImageDescriptor *, int *, void *) override { return -1; }
  int getMaskOverlays(ImageDescriptor *, ImageDescriptor *, const EngineView *, int, int, float, int,
                      int) override {
    return -1;
  }
  int releaseImage(ImageDescriptor *) override { return 0; }
  int getCurvePoints(std::uint8_t[1024], const VTLParams *, int, int, int, int) override { return -1; }
  int getFingerprint(std::string *) override { return -1; }
  int enterLowResMode() override { return 0; }
  int leaveLowResMode(void *, const VTLRAWParams *) override { return 0; }
  void setSingleThreaded(bool) override {}
  void release() override { delete this; }
  void setDisplayProfile(const std::uint8_t *, std::size_t) override {}
};

void BM_HistogramUpdate(benchmark::State &state) {
  QVTLPlatform platform(static_cast<IVTLPlatform *>(new PreviewPlatform()));
  HistogramWidget widget;
  widget.resize(334, 152);
  widget.show();
  QApplication::processEvents();
  for (auto _ : state) {
    widget.updateHistogram(&platform, false, nullptr);
    widget.histogram()->repaint();
  }
}

// The two halves apart: the platform's count, and the drawing's repaint.
void BM_HistogramFetchOnly(benchmark::State &state) {
  QVTLPlatform platform(static_cast<IVTLPlatform *>(new PreviewPlatform()));
  std::uint8_t bins[4][256];
  for (auto _ : state)
    benchmark::DoNotOptimize(platform.histograms(bins, nullptr, false));
}

void BM_HistogramRepaintOnly(benchmark::State &state) {
  QVTLPlatform platform(static_cast<IVTLPlatform *>(new PreviewPlatform()));
  HistogramWidget widget;
  widget.resize(334, 152);
  widget.show();
  widget.updateHistogram(&platform, false, nullptr);
  QApplication::processEvents();
  for (auto _ : state)
    widget.histogram()->repaint();
}

// Every thumbnail is cached, as after the strip has filled in; each step scrolls one cell and repaints.
void BM_FilmStripScrollStep(benchmark::State &state) {
  QPixmapCache::clear();
  OpenFileManager manager(nullptr, 1);
  FilmStripWidget strip;
  strip.setOpenFileManager(&manager);
  QList<SharedVtlImage> images;
  QPixmap thumbnail(94, 70);
  thumbnail.fill(QColor(120, 100, 80));
  for (int i = 0; i < 500; ++i) {
    const QString path = QStringLiteral("/photos/bench-%1.jpg").arg(i);
    images.append(makeSharedVtlImage(new VtlImage(path)));
    QPixmapCache::insert(path, thumbnail);
  }
  manager.addImages(images, false);
  strip.resize(1600, 136);
  strip.show();
  QApplication::processEvents();
  QScrollBar *scroll = strip.listView()->horizontalScrollBar();
  QWidget *viewport = strip.listView()->viewport();
  for (auto _ : state) {
    scroll->setValue(scroll->value() >= scroll->maximum() ? 0 : scroll->value() + 1);
    viewport->repaint();
  }
  QApplication::processEvents();
}

} // namespace

BENCHMARK(BM_HistogramUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistogramFetchOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistogramRepaintOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilmStripScrollStep)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
