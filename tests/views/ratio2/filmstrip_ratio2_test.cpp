#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QListView>
#include <QPixmapCache>
#include <QTest>
#include <QThreadPool>

#include "document/openfilemanager.h"
#include "tests/support/finedetail.h"
#include "tests/support/usersandbox.h"
#include "tests/views/browsingfixture.h"
#include "views/filmstripthumbscache.h"
#include "views/filmstripwidget.h"

namespace {

// A strip on the ratio-2 screen with its first cell at the viewport's left (cells are 100 x 100).
struct Ratio2Strip {
  Ratio2Strip() {
    moveUserFoldersInto(home);
    QPixmapCache::clear();
    strip = std::make_unique<FilmStripWidget>();
    strip->thumbsCache()->setPlatformFactory(thumbnailPlatforms(log));
    strip->setOpenFileManager(&manager);
    strip->resize(420, 136);
    strip->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    EXPECT_EQ(strip->devicePixelRatioF(), 2.0);
  }
  ~Ratio2Strip() {
    strip.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QPixmapCache::clear();
  }

  void openFile() {
    manager.addImages({makeSharedVtlImage(new VtlImage(QStringLiteral("/photos/0.jpg")))}, false);
  }
  // An open photo whose corrected 4:3 preview is a chequer of 24-pixel squares, with its own thumbnail.
  void openPhotoWithItsOwnThumbnail() {
    ViewImageSpec spec;
    spec.corrected = [](int x, int y) {
      return (x / 24 + y / 24) % 2 != 0 ? qRgb(240, 240, 240) : qRgb(20, 20, 20);
    };
    const SharedVtlImage image = makeViewImage(spec);
    QObject::connect(image.data(), &VtlImage::requestThumbChanged, strip.get(),
                     &FilmStripWidget::onThumbUpdated);
    manager.addImages({image}, false);
    EXPECT_TRUE(image->createAndCacheThumbnail());
  }
  // The cells once the posted questions ran, the jobs finished and their results came back.
  QImage paintCells() {
    QWidget *viewport = strip->listView()->viewport();
    viewport->repaint();
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      QThreadPool::globalInstance()->waitForDone();
    }
    QCoreApplication::processEvents();
    viewport->repaint();
    return viewport->grab().toImage();
  }

  TempDir home;
  std::shared_ptr<ThumbnailLog> log = std::make_shared<ThumbnailLog>();
  OpenFileManager manager{nullptr, 1};
  std::unique_ptr<FilmStripWidget> strip;
};

} // namespace

// Every picture of a cell is drawn at the screen's resolution, not at one pixel per logical pixel and
// stretched, which looked soft beside the crisp text.
TEST(FilmStripRatio2, CellPicturesHaveDetailFinerThanALogicalPixel) {
  struct Case {
    const char *name;
    std::function<void(Ratio2Strip &)> open;
    // Where the picture has edges, in logical pixels of the viewport.
    QRect region;
  };
  const Case cases[] = {
      {"loading picture",
       [](Ratio2Strip &s) {
         s.log->fail = true;
         s.openFile();
       },
       QRect(3, 3, 94, 94)},
      {"badge of a thumbnail read from the file", [](Ratio2Strip &s) { s.openFile(); },
       QRect(87, 15, 10, 10)},
      {"photo's own thumbnail", [](Ratio2Strip &s) { s.openPhotoWithItsOwnThumbnail(); },
       QRect(3, 15, 94, 70)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Ratio2Strip strip;
    c.open(strip);
    const QImage cells = strip.paintCells();
    // A stretched picture has none; the loading picture's thin lines give the fewest, over 200.
    EXPECT_GT(pixelsWithFineDetail(cells, c.region), 20);
  }
}

// A thumbnail of twice the pixels keeps its place: centred in its cell at its size on the screen.
TEST(FilmStripRatio2, APhotosOwnThumbnailIsCentredInItsCell) {
  Ratio2Strip strip;
  strip.openPhotoWithItsOwnThumbnail();
  QPixmap thumbnail;
  ASSERT_TRUE(QPixmapCache::find(strip.manager.openImages().first()->filePath(), &thumbnail));
  EXPECT_EQ(thumbnail.devicePixelRatioF(), 2.0);
  EXPECT_EQ(thumbnail.width(), 188);
  const QImage cells = strip.paintCells();
  const QColor cell = cells.pixelColor(2, 100);
  // 94 x 70.5 logical pixels at (3, 14): device columns 6 to 193, rows 28 to 168.
  for (const QPoint &outside : {QPoint(5, 100), QPoint(194, 100), QPoint(100, 27), QPoint(100, 169)})
    EXPECT_EQ(cells.pixelColor(outside), cell) << outside.x() << "," << outside.y();
  for (const QPoint &inside : {QPoint(6, 100), QPoint(193, 100), QPoint(100, 28), QPoint(100, 168)})
    EXPECT_NE(cells.pixelColor(inside), cell) << inside.x() << "," << inside.y();
}
