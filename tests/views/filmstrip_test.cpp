#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPixmapCache>
#include <QPointer>
#include <QScrollBar>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include "document/imagemodel.h"
#include "document/openfilemanager.h"
#include "model/executor.h"
#include "tests/support/usersandbox.h"
#include "tests/views/browsingfixture.h"
#include "views/filmstripthumbscache.h"
#include "views/filmstripwidget.h"

namespace {

QList<SharedVtlImage> plainImages(int count, const QString &folder = QStringLiteral("/photos")) {
  QList<SharedVtlImage> images;
  for (int i = 0; i < count; ++i)
    images.append(makeSharedVtlImage(new VtlImage(QStringLiteral("%1/%2.jpg").arg(folder).arg(i))));
  return images;
}

// Holds the pool's only thread, so that jobs submitted meanwhile wait in its queue.
class BusyPool {
public:
  BusyPool() : m_threads(QThreadPool::globalInstance()->maxThreadCount()) {
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    Executor::run(100000, [this] { m_gate.acquire(); });
  }
  ~BusyPool() {
    release();
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
  }
  void release() {
    if (!m_released)
      m_gate.release();
    m_released = true;
  }

private:
  int m_threads;
  QSemaphore m_gate;
  bool m_released = false;
};

class FilmStripTest : public ::testing::Test {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_home);
    QPixmapCache::clear();
    m_strip = std::make_unique<FilmStripWidget>();
    m_strip->thumbsCache()->setPlatformFactory(thumbnailPlatforms(m_log));
    m_strip->setOpenFileManager(&m_manager);
    m_strip->resize(420, 136);
    m_strip->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_strip.get()));
  }
  void TearDown() override {
    m_strip.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QPixmapCache::clear();
  }

  QWidget *viewport() const { return m_strip->listView()->viewport(); }
  QImage paintCells() {
    viewport()->repaint();
    return viewport()->grab().toImage();
  }
  // Lets the posted questions run, the jobs finish and their results come back.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      QThreadPool::globalInstance()->waitForDone();
    }
    QCoreApplication::processEvents();
  }

  TempDir m_home;
  std::shared_ptr<ThumbnailLog> m_log = std::make_shared<ThumbnailLog>();
  OpenFileManager m_manager{nullptr, 1};
  std::unique_ptr<FilmStripWidget> m_strip;
};

QRgb pixel(const QImage &image, int x, int y) {
  return image.pixel(x, y);
}

} // namespace

TEST_F(FilmStripTest, ACellShowsLoadingThenTheBadgedFileThumbnailThenThePhotosOwn) {
  const QList<SharedVtlImage> images = plainImages(1);
  m_manager.addImages(images, false);
  // A point inside the loading picture's hills, inside the file thumbnail, away from its badge.
  const QPoint inside(50, 64);
  const QPoint badge(89, 23);
  QImage cells = paintCells();
  EXPECT_EQ(qGray(pixel(cells, inside.x(), inside.y())), 110) << "the loading picture";

  settle();
  cells = paintCells();
  EXPECT_EQ(m_log->reads.load(), 1);
  EXPECT_EQ(QColor(pixel(cells, inside.x(), inside.y())), QColor(60, 60, 60));
  const QColor mark(pixel(cells, badge.x(), badge.y()));
  EXPECT_GT(mark.red(), 200) << "the badge";
  EXPECT_LT(mark.blue(), 90) << "the badge";

  // The photo gets a corrected preview: its own thumbnail replaces the file's.
  ViewImageSpec spec;
  const SharedVtlImage shown = makeViewImage(spec);
  auto *facade = shown->platform();
  facade->setParent(images[0].data());
  images[0]->setPlatform(facade);
  images[0]->setImageSizes(spec.fullSize, spec.previewSize);
  auto *model = new ImageModel(images[0].data());
  model->setSize(spec.previewSize, spec.fullSize);
  images[0]->setImageModel(model);
  QObject::connect(images[0].data(), &VtlImage::requestThumbChanged, m_strip.get(),
                   &FilmStripWidget::onThumbUpdated);
  images[0]->setImages(VtlImage::LOWRES_CORRECTED);
  cells = paintCells();
  EXPECT_EQ(QColor(pixel(cells, inside.x(), inside.y())), QColor(200, 150, 40));
  EXPECT_EQ(QColor(pixel(cells, badge.x(), badge.y())), QColor(200, 150, 40)) << "no badge";
}

TEST_F(FilmStripTest, PaintingAnUncachedCellTwiceStartsOneJob) {
  m_log->fail = true;
  m_manager.addImages(plainImages(1), false);
  paintCells();
  paintCells();
  settle();
  EXPECT_EQ(m_log->reads.load(), 1);
  // A cell whose job made nothing is asked for again at its next paint.
  paintCells();
  settle();
  EXPECT_EQ(m_log->reads.load(), 2);
}

TEST_F(FilmStripTest, ASecondResultForACachedPathIsDropped) {
  m_manager.addImages(plainImages(1), false);
  QPixmap own(94, 70);
  own.fill(Qt::green);
  QPixmapCache::insert(QStringLiteral("/photos/0.jpg"), own);
  QImage fromFile(94, 70, QImage::Format_RGB32);
  fromFile.fill(Qt::blue);
  m_strip->thumbsCache()->onThumbObtained(QStringLiteral("/photos/0.jpg"), fromFile);
  QPixmap cached;
  ASSERT_TRUE(QPixmapCache::find(QStringLiteral("/photos/0.jpg"), &cached));
  EXPECT_EQ(cached.toImage().pixelColor(40, 40), QColor(Qt::green));
}

TEST_F(FilmStripTest, AClickSelectsAtOnce) {
  m_manager.addImages(plainImages(3), false);
  QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 50));
  EXPECT_EQ(m_manager.currentFileIndex(), 1);
  EXPECT_EQ(m_strip->listView()->currentIndex().row(), 1);
}

// Closing the photos after the current one (the save result's "Close photos") leaves the current photo
// where it was, so no new current index is announced: the rebuilt strip must still mark it.
TEST_F(FilmStripTest, ClosingOtherPhotosKeepsTheCurrentCellMarked) {
  const QList<SharedVtlImage> images = plainImages(5);
  m_manager.addImages(images, false);
  m_manager.setCurrentFileIndex(1);
  ASSERT_EQ(m_strip->listView()->currentIndex().row(), 1);
  m_manager.closeImages({images[3], images[4]});
  ASSERT_EQ(m_manager.currentFileIndex(), 1);
  EXPECT_EQ(m_strip->listView()->currentIndex().row(), 1);
  // Closing one before it moves the mark with the photo.
  m_manager.closeImages({images[0]});
  EXPECT_EQ(m_strip->listView()->currentIndex().row(), 0);
  EXPECT_EQ(m_strip->listView()->currentIndex().data().toString(), QStringLiteral("/photos/1.jpg"));
}

TEST_F(FilmStripTest, FoldingHidesTheRowAndStoresIt) {
  auto *toggle = m_strip->findChild<QToolButton *>(QStringLiteral("filmStripToggle"));
  auto *container = m_strip->findChild<QWidget *>(QStringLiteral("filmStripContainer"));
  ASSERT_TRUE(toggle && container);
  EXPECT_TRUE(m_strip->isStripVisible());
  EXPECT_EQ(toggle->arrowType(), Qt::DownArrow);

  m_strip->setStripVisible(false);
  EXPECT_TRUE(container->isHidden());
  EXPECT_EQ(toggle->arrowType(), Qt::UpArrow);
  EXPECT_FALSE(QSettings().value(QStringLiteral("filmStripBar")).toBool());

  QApplication::setActiveWindow(m_strip.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_strip.get()));
  QTest::keyClick(m_strip.get(), Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_TRUE(m_strip->isStripVisible());
  EXPECT_FALSE(container->isHidden());
  EXPECT_TRUE(QSettings().value(QStringLiteral("filmStripBar")).toBool());
  QTest::keyClick(m_strip.get(), Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_FALSE(QSettings().value(QStringLiteral("filmStripBar")).toBool());

  // A new strip starts as stored.
  FilmStripWidget again;
  EXPECT_FALSE(again.isStripVisible());
}

TEST_F(FilmStripTest, ARebuiltModelEndsWaitingJobsWithoutReadingFiles) {
  m_manager.addImages(plainImages(3), false);
  {
    BusyPool pool;
    paintCells();
    QCoreApplication::processEvents();
    m_manager.addImages(plainImages(1, QStringLiteral("/more")), false);
    pool.release();
  }
  EXPECT_EQ(m_log->reads.load(), 0);
}

TEST_F(FilmStripTest, DestroyingTheStripWithJobsQueuedLetsTheGuiDrainThePool) {
  m_manager.addImages(plainImages(3), false);
  BusyPool pool;
  paintCells();
  QCoreApplication::processEvents();
  m_strip.reset();
  pool.release();
  // Jobs never wait on this thread, so the drain returns.
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(m_log->reads.load(), 0);
}

// At shut-down the event queue is freed with its lock held: a call still queued there must not be what
// keeps the cache alive, or freeing it would delete the cache from inside that clean-up and hang.
TEST_F(FilmStripTest, CallsStillQueuedWhenTheStripGoesKeepNoCacheAlive) {
  m_manager.addImages(plainImages(3), false);
  paintCells();
  QCoreApplication::processEvents();
  // The jobs have ended; their calls back wait in the queue, undelivered.
  QThreadPool::globalInstance()->waitForDone();
  ASSERT_GT(m_log->reads.load(), 0);
  const QPointer<FilmStripThumbsCache> cache = m_strip->thumbsCache().data();
  m_strip.reset();
  EXPECT_TRUE(cache.isNull());
}

TEST_F(FilmStripTest, ScrollingFiveHundredPhotosReadsOnlyCellsThatWereShown) {
  m_manager.addImages(plainImages(500), false);
  QList<QList<SharedVtlImage>> preload;
  QObject::connect(&m_manager, &OpenFileManager::requestPreloadImages,
                   [&preload](QList<SharedVtlImage> shown) { preload.append(shown); });
  QScrollBar *scroll = m_strip->listView()->horizontalScrollBar();
  ASSERT_GT(scroll->maximum(), 400);
  QSet<QString> shown;
  int first = -1;
  int last = -1;
  // End to end, then back to the middle.
  QList<int> values;
  for (int value = 0; value <= scroll->maximum(); ++value)
    values.append(value);
  values.append(250);
  // The strip scrolls faster than the event loop turns: cells painted on the way but gone by the
  // next turn are not read.
  QSet<QString> painted;
  QElapsedTimer sinceLastScroll;
  for (int step = 0; step < values.size(); ++step) {
    scroll->setValue(values[step]);
    sinceLastScroll.start();
    paintCells();
    const QRect area = viewport()->rect();
    first = m_strip->listView()->indexAt(area.topLeft()).row();
    last = m_strip->listView()->indexAt(area.topRight()).row();
    QSet<QString> visible;
    for (int row = first; row <= (last < 0 ? 499 : last); ++row)
      visible.insert(QStringLiteral("/photos/%1.jpg").arg(row));
    painted += visible;
    if (step % 10 == 9 || step == values.size() - 1) {
      shown += visible;
      QCoreApplication::processEvents();
    }
  }
  preload.clear();
  settle();
  EXPECT_GT(m_log->reads.load(), 0);
  EXPECT_LE(m_log->reads.load(), shown.size());
  EXPECT_LT(shown.size(), painted.size() / 2);
  for (const QString &path : m_log->paths)
    EXPECT_TRUE(shown.contains(path)) << path.toStdString();

  // The preload request follows the last scroll after a second (a coarse timer may fire 5 % early), and
  // however late a loaded machine delivers it, only once.
  ASSERT_TRUE(waitUntil([&] { return !preload.isEmpty(); }, 60000));
  EXPECT_GE(sinceLastScroll.elapsed(), 950);
  QCoreApplication::processEvents();
  ASSERT_EQ(preload.size(), 1);
  const QList<SharedVtlImage> requested = preload.at(0);
  ASSERT_FALSE(requested.isEmpty());
  ASSERT_GE(last, first + 2);
  EXPECT_EQ(requested.size(), last - first);
  EXPECT_EQ(requested.first()->filePath(), QStringLiteral("/photos/%1.jpg").arg(first));
  EXPECT_EQ(first, 250);
}

TEST_F(FilmStripTest, CentringPutsTheCellInTheMiddle) {
  m_manager.addImages(plainImages(50), false);
  QScrollBar *scroll = m_strip->listView()->horizontalScrollBar();
  m_strip->centerScrollList(20);
  EXPECT_EQ(scroll->value(), 20 - scroll->pageStep() / 2);
  m_strip->centerScrollList(0);
  EXPECT_EQ(scroll->value(), 0);
}
