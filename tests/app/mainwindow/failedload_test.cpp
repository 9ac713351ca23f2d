#include <functional>

#include <QFile>
#include <QSet>

#include "browsers/looks/looksmodel.h"
#include "browsers/presets/presetmodel.h"
#include "document/openfilemanager.h"
#include "document/vtlimage.h"
#include "looks/lookgroup.h"
#include "presets/presetgroup.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "views/histogram.h"
#include "views/imagenavigator.h"
#include "widgets/thumbnailcategoryview.h"
#include "widgets/thumbnailwidget.h"

namespace {

struct BrokenPhoto {
  const char *name;
  const char *file;
  std::function<void(const QString &path)> write;
};

// A photo the reader refuses: the navigator, the histogram and the look and preset tiles must not go on
// describing the photo shown before it, nor wait for a thumbnail that never comes.
class FailedLoadTest : public WindowTest {
protected:
  static bool emptyNavigator(TestWindow *window) {
    const QImage grab = window->ui()->navigator->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < grab.height(); ++y)
      for (int x = 0; x < grab.width(); ++x)
        colours.insert(grab.pixel(x, y));
    return colours.size() == 1;
  }

  static bool emptyHistogram(TestWindow *window) {
    const Histogram *drawing = window->ui()->histogram->histogram();
    for (int plane = 0; plane < 4; ++plane)
      for (int index = 0; index < 256; ++index)
        if (drawing->bin(plane, index) != 0)
          return false;
    return true;
  }

  // The shown tiles of the look browser and of the preset browser.
  static QList<ThumbnailWidget *> visibleTiles(TestWindow *window) {
    QList<ThumbnailWidget *> tiles;
    for (const QWidget *browser : {static_cast<QWidget *>(window->ui()->looksViewWidget),
                                   static_cast<QWidget *>(window->ui()->presetWidget)}) {
      const auto *view = browser->findChild<ThumbnailCategoryView *>("thumbnailCategoryView");
      for (ThumbnailWidget *tile : view->findChildren<ThumbnailWidget *>())
        if (tile->isVisible())
          tiles.append(tile);
    }
    return tiles;
  }

  static bool browserShown(const QWidget *browser, const QList<ThumbnailWidget *> &tiles) {
    for (const ThumbnailWidget *tile : tiles)
      if (browser->isAncestorOf(tile))
        return true;
    return false;
  }

  // Opens the first group of both browsers, or the second with `second`.
  static void openGroups(TestWindow *window, bool second) {
    window->ui()->looksViewWidget->looksModel()->groups().at(second ? 1 : 0)->expand();
    window->ui()->presetWidget->model()->groups().at(second ? 1 : 0)->expand();
  }

  // Every tile without a thumbnail and without loading animation.
  static bool tilesEmpty(TestWindow *window) {
    for (const ThumbnailWidget *tile : visibleTiles(window))
      if (tile->isLoading() || tile->imageCacheKey() != QImage().cacheKey())
        return false;
    return true;
  }

  static bool tilesBusy(TestWindow *window) {
    for (const ThumbnailWidget *tile : visibleTiles(window))
      if (tile->isLoading())
        return true;
    return false;
  }

  static bool shownAs(TestWindow *window, const SharedVtlImage &image, LoadStatus status) {
    return window->ui()->pageGridView->images() == QList<SharedVtlImage>{image} &&
           image->visibilityStatus() == VISIBLE && image->loadStatus() == status;
  }
};

TEST_F(FailedLoadTest, APhotoThatFailsToLoadEmptiesTheNavigatorHistogramAndThumbnailTiles) {
  const BrokenPhoto cases[] = {
      {"grey-scale png", "grey.png",
       [](const QString &path) {
         QImage grey(64, 48, QImage::Format_Grayscale8);
         grey.fill(128);
         ASSERT_TRUE(grey.save(path, "PNG"));
       }},
      {"truncated jpeg", "cut.jpg",
       [](const QString &path) {
         QImage colour(64, 48, QImage::Format_RGB32);
         colour.fill(QColor(40, 160, 90));
         ASSERT_TRUE(colour.save(path, "JPEG"));
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         ASSERT_TRUE(file.resize(file.size() / 2));
       }},
  };
  for (const BrokenPhoto &row : cases) {
    SCOPED_TRACE(row.name);
    const QString good = photo(QStringLiteral("good.jpg"));
    const QString broken = QString::fromStdString(m_root.file(row.file));
    row.write(broken);
    TestWindow *window = showWindow({good, broken});
    openGroups(window, false);
    const QList<SharedVtlImage> images = window->openFileManager()->openImages();
    ASSERT_EQ(images.size(), 2);

    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAs(window, images[0], CORRECTED); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tilesBusy(window); }, 30000));
    ASSERT_TRUE(browserShown(window->ui()->looksViewWidget, visibleTiles(window)));
    ASSERT_TRUE(browserShown(window->ui()->presetWidget, visibleTiles(window)));
    EXPECT_FALSE(emptyNavigator(window));
    EXPECT_FALSE(emptyHistogram(window));

    window->openFileManager()->setCurrentFileIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAs(window, images[1], LOAD_FAILED); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return emptyNavigator(window); }, 30000));
    EXPECT_TRUE(emptyHistogram(window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tilesEmpty(window); }, 30000));
    // A group opened on the failed photo does not wait either.
    openGroups(window, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(tilesEmpty(window));
    // No message for the failure.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    window->openFileManager()->setCurrentFileIndex(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAs(window, images[0], CORRECTED); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !emptyNavigator(window); }, 30000));
    EXPECT_FALSE(emptyHistogram(window));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          for (const ThumbnailWidget *tile : visibleTiles(window))
            if (tile->isLoading() || tile->imageCacheKey() == QImage().cacheKey())
              return false;
          return true;
        },
        30000));
    m_window.reset();
  }
}

// The first photo of the start fails: the browsers hear of it although no photo was switched to.
TEST_F(FailedLoadTest, APhotoThatFailsToLoadAtStartLeavesNoTileWaiting) {
  const QString broken = QString::fromStdString(m_root.file("grey.png"));
  QImage grey(64, 48, QImage::Format_Grayscale8);
  grey.fill(128);
  ASSERT_TRUE(grey.save(broken, "PNG"));
  TestWindow *window = showWindow({broken, photo(QStringLiteral("good.jpg"))});
  openGroups(window, false);
  const QList<SharedVtlImage> images = window->openFileManager()->openImages();
  ASSERT_EQ(images.size(), 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownAs(window, images[0], LOAD_FAILED); }, 30000));
  ASSERT_TRUE(browserShown(window->ui()->looksViewWidget, visibleTiles(window)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return tilesEmpty(window); }, 30000));
  EXPECT_TRUE(emptyNavigator(window));
}

// Without any photo, on the home screen at start and after "Close all", no tile waits for a thumbnail.
TEST_F(FailedLoadTest, WithoutAPhotoNoTileLoads) {
  const struct {
    const char *name;
    bool closeAll;
  } cases[] = {{"fresh start", false}, {"after close all", true}};
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    TestWindow *window =
        showWindow(row.closeAll ? QStringList{photo(QStringLiteral("good.jpg"))} : QStringList());
    openGroups(window, false);
    if (row.closeAll) {
      const QList<SharedVtlImage> images = window->openFileManager()->openImages();
      ASSERT_EQ(images.size(), 1);
      ASSERT_TRUE(QTest::qWaitFor([&] { return shownAs(window, images[0], CORRECTED); }, 30000));
      ASSERT_TRUE(QTest::qWaitFor([&] { return !tilesBusy(window); }, 30000));
      window->ui()->actionCloseAll->trigger();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ui()->homeScreen->isVisible(); }, 30000));
    ASSERT_TRUE(browserShown(window->ui()->looksViewWidget, visibleTiles(window)));
    ASSERT_TRUE(browserShown(window->ui()->presetWidget, visibleTiles(window)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tilesEmpty(window); }, 30000));
    openGroups(window, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(tilesEmpty(window));
    m_window.reset();
  }
}

} // namespace
