#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QPixmap>
#include <QPixmapCache>
#include <QScrollBar>

#include "bench/support/previewplatform.h"
#include "document/openfilemanager.h"
#include "document/qvtlplatform.h"
#include "document/vtlimage.h"
#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/ivtlplatform.h"
#include "platform/pipeline/displayimage.h"
#include "views/filmstripwidget.h"
#include "views/histogram.h"
#include "views/histogramwidget.h"

// Browsing the open photos: the histogram panel fetching and repainting the bins of a 1200 x 800 preview
// (goal: under 2 ms), and the repaint of one scroll step of a 500-photo film strip (figure only).
namespace {

void BM_HistogramUpdate(benchmark::State &state) {
  QVTLPlatform platform(static_cast<IVTLPlatform *>(new PreviewPlatform(1200, 800, true)));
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
  QVTLPlatform platform(static_cast<IVTLPlatform *>(new PreviewPlatform(1200, 800, true)));
  std::uint8_t bins[4][256];
  for (auto _ : state)
    benchmark::DoNotOptimize(platform.histograms(bins, nullptr, false));
}

void BM_HistogramRepaintOnly(benchmark::State &state) {
  QVTLPlatform platform(static_cast<IVTLPlatform *>(new PreviewPlatform(1200, 800, true)));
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
