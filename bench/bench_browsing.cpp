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
#include "widgets/thumbnailgroup.h"
#include "widgets/thumbnailwidget.h"

// Browsing the open photos: the histogram panel fetching and repainting the bins of a 1200 x 800 preview
// (goal: under 2 ms), the repaint of one scroll step of a 500-photo film strip and the filling of a
// thumbnail group of thousands of tiles (figures only).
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

// A preset file of thousands of presets in one group: the browser adds every tile and then places each
// at its row again (figure only; it grows with the count of tiles, not with its square).
void BM_ThumbnailGroupFill(benchmark::State &state) {
  const int count = int(state.range(0));
  for (auto _ : state) {
    ThumbnailGroup group(QStringLiteral("Huge"));
    QList<ThumbnailWidget *> tiles;
    for (int i = 0; i < count; ++i) {
      tiles << new ThumbnailWidget(QString::number(i));
      group.addThumbnail(tiles.last());
    }
    for (int i = 0; i < count; ++i)
      group.placeThumbnail(tiles.at(i), i);
    benchmark::DoNotOptimize(group.thumbnails().size());
  }
}

} // namespace

BENCHMARK(BM_HistogramUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistogramFetchOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistogramRepaintOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilmStripScrollStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThumbnailGroupFill)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
