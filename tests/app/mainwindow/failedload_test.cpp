/*
 * Runs a whole test window on photos that cannot be decoded and checks what its other parts show
 * afterwards. Helper functions write pictures whose damage sits in the pixel data, and the fixture
 * reduces the navigator, the histogram and the browser tiles to yes-or-no answers. The tests poll
 * most of these answers with a 30 second limit, because loading and thumbnails finish while the
 * event loop runs. They first make sure that there are tiles to look at, since a check over no
 * tiles passes by itself. The last test covers files that are refused before they become photos at
 * all.
 */
#include <sys/stat.h>

#include <functional>
#include <iterator>

#include <QDir>
#include <QFile>
#include <QSet>

#include "browsers/looks/looksmodel.h"
#include "browsers/presets/presetmodel.h"
#include "document/openfilemanager.h"
#include "document/vtlimage.h"
#include "looks/lookgroup.h"
#include "presets/presetgroup.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "tests/support/damagedscan.h"
#include "views/histogram.h"
#include "views/imagenavigator.h"
#include "widgets/thumbnailcategoryview.h"
#include "widgets/thumbnailwidget.h"

namespace {

// One damaged file of a table: `name` labels the failure trace, `file` is the name below the test
// folder, and `write` must create the file at the path it is given.
struct BrokenPhoto {
  const char *name;
  const char *file;
  std::function<void(const QString &path)> write;
};

// The products modulo 256 make neighbours differ, e.g. (1,1) gives red 48, green 59, blue 13 and
// (2,1) gives 89, 59, 26. Such content compresses badly, which leaves enough coded data to damage
// in the middle.
QImage busyPicture() {
  QImage colour(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      colour.setPixel(x, y, qRgb((x * 41 + y * 7) % 256, (y * 59) % 256, (x * y * 13) % 256));
  return colour;
}

// Rewrites a file in place through `change`. ReadWrite creates a missing file, so this also makes
// new ones, with `change` starting from no bytes. Nothing is truncated: for an existing file the
// result must not be shorter than before, or the old tail stays.
void overwrite(const QString &path, const std::function<void(QByteArray &)> &change) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  change(bytes);
  // Reading left the position at the end; without the seek the changed bytes would be appended.
  file.seek(0);
  file.write(bytes);
}

// The pixel data no longer matches its checksum.
void writeDamagedPng(const QString &path) {
  ASSERT_TRUE(busyPicture().save(path, "PNG"));
  overwrite(path, [](QByteArray &bytes) {
    // The chunk's data follows its four-letter type. A missing type gives -1 + 4 = 3, which the
    // check below catches.
    const int data = bytes.indexOf("IDAT") + 4;
    ASSERT_GT(data, 4);
    // XOR with a non-zero value changes each of the eight bytes whatever it held, and the length
    // stays the same. The first ten bytes are skipped, so the start of the compressed stream stays
    // whole.
    for (int i = 0; i < 8; ++i)
      bytes[data + 10 + i] = static_cast<char>(bytes[data + 10 + i] ^ 0x5A);
  });
}

// A run of one-bits in the middle of the scan is no Huffman code.
void writeDamagedJpeg(const QString &path) {
  // High quality keeps more detail and so gives a longer scan to break.
  ASSERT_TRUE(busyPicture().save(path, "JPEG", 95));
  overwrite(path, breakJpegScan);
}

// A photo the reader refuses: the navigator, the histogram and the look and preset tiles must not go on
// describing the photo shown before it, nor wait for a thumbnail that never comes.
class FailedLoadTest : public WindowTest {
protected:
  // Judges by pixels: an empty navigator is painted in exactly one colour, so a single differing
  // pixel already counts as a picture.
  static bool emptyNavigator(TestWindow *window) {
    const QImage grab = window->ui()->navigator->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < grab.height(); ++y)
      for (int x = 0; x < grab.width(); ++x)
        colours.insert(grab.pixel(x, y));
    return colours.size() == 1;
  }

  // Empty means that all 4 x 256 bins are zero; the first filled bin settles it.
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
    // The two browsers are of different classes, so the casts give the list one common type.
    for (const QWidget *browser : {static_cast<QWidget *>(window->ui()->looksViewWidget),
                                   static_cast<QWidget *>(window->ui()->presetWidget)}) {
      const auto *view = browser->findChild<ThumbnailCategoryView *>("thumbnailCategoryView");
      // The search goes through all levels below the view. isVisible() also asks the ancestors, so
      // tiles inside a hidden container drop out.
      for (ThumbnailWidget *tile : view->findChildren<ThumbnailWidget *>())
        if (tile->isVisible())
          tiles.append(tile);
    }
    return tiles;
  }

  // Guards the tile checks: with no visible tile tilesEmpty() is true and tilesBusy() is false, so
  // a test has to know first that a browser really contributes tiles.
  static bool browserShown(const QWidget *browser, const QList<ThumbnailWidget *> &tiles) {
    for (const ThumbnailWidget *tile : tiles)
      if (browser->isAncestorOf(tile))
        return true;
    return false;
  }

  // Opens the first group of both browsers, or the second with `second`.
  static void openGroups(TestWindow *window, bool second) {
    // `second` needs at least two groups in each model, since at() does not accept an index past
    // the end.
    window->ui()->looksViewWidget->looksModel()->groups().at(second ? 1 : 0)->expand();
    window->ui()->presetWidget->model()->groups().at(second ? 1 : 0)->expand();
  }

  // Every tile without a thumbnail and without loading animation.
  static bool tilesEmpty(TestWindow *window) {
    // A null QImage has a fixed cache key, so an equal key means that the tile holds no picture.
    for (const ThumbnailWidget *tile : visibleTiles(window))
      if (tile->isLoading() || tile->imageCacheKey() != QImage().cacheKey())
        return false;
    return true;
  }

  // Not the opposite of tilesEmpty(): a tile that has finished with a picture is neither busy nor
  // empty.
  static bool tilesBusy(TestWindow *window) {
    for (const ThumbnailWidget *tile : visibleTiles(window))
      if (tile->isLoading())
        return true;
    return false;
  }

  // The status alone is not enough. On the way back to the first photo it may still be CORRECTED
  // from its earlier showing, so the page must also hold exactly this photo.
  static bool shownAs(TestWindow *window, const SharedVtlImage &image, LoadStatus status) {
    return window->ui()->pageGridView->images() == QList<SharedVtlImage>{image} &&
           image->visibilityStatus() == VISIBLE && image->loadStatus() == status;
  }
};

TEST_F(FailedLoadTest, APhotoThatFailsToLoadEmptiesTheNavigatorHistogramAndThumbnailTiles) {
  // Both pass the look taken when a file is opened (their headers and ends are whole) and fail on reading.
  const BrokenPhoto cases[] = {
      {"png with damaged data", "damaged.png", writeDamagedPng},
      {"jpeg with a damaged scan", "damaged.jpg", writeDamagedJpeg},
  };
  for (const BrokenPhoto &row : cases) {
    SCOPED_TRACE(row.name);
    const QString good = photo(QStringLiteral("good.jpg"));
    const QString broken = QString::fromStdString(m_root.file(row.file));
    // The file has to exist before the window is given its path.
    row.write(broken);
    TestWindow *window = showWindow({good, broken});
    openGroups(window, false);
    const QList<SharedVtlImage> images = window->openFileManager()->openImages();
    ASSERT_EQ(images.size(), 2);

    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAs(window, images[0], CORRECTED); }, 30000));
    // Lets the good photo's thumbnails finish, so that tiles found empty later were really cleared
    // and not just never filled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tilesBusy(window); }, 30000));
    ASSERT_TRUE(browserShown(window->ui()->looksViewWidget, visibleTiles(window)));
    ASSERT_TRUE(browserShown(window->ui()->presetWidget, visibleTiles(window)));
    // The baseline: if these were empty already, the checks after the switch would prove nothing.
    EXPECT_FALSE(emptyNavigator(window));
    EXPECT_FALSE(emptyHistogram(window));

    window->openFileManager()->setCurrentFileIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAs(window, images[1], LOAD_FAILED); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return emptyNavigator(window); }, 30000));
    EXPECT_TRUE(emptyHistogram(window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tilesEmpty(window); }, 30000));
    // A group opened on the failed photo does not wait either.
    openGroups(window, true);
    // Gives tiles of the newly opened groups the chance to start loading, which the next check
    // would notice.
    QCoreApplication::processEvents();
    EXPECT_TRUE(tilesEmpty(window));
    // No message for the failure.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Going back shows that the emptied state does not stick: the same parts must fill again.
    window->openFileManager()->setCurrentFileIndex(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAs(window, images[0], CORRECTED); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !emptyNavigator(window); }, 30000));
    EXPECT_FALSE(emptyHistogram(window));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          // Stricter than !tilesBusy(): a tile that stopped loading without a picture keeps the
          // wait going.
          for (const ThumbnailWidget *tile : visibleTiles(window))
            if (tile->isLoading() || tile->imageCacheKey() == QImage().cacheKey())
              return false;
          return true;
        },
        30000));
    // The next row builds its own window; `window` must not be used after this.
    m_window.reset();
  }
}

// The first photo of the start fails: the browsers hear of it although no photo was switched to.
TEST_F(FailedLoadTest, APhotoThatFailsToLoadAtStartLeavesNoTileWaiting) {
  const QString broken = QString::fromStdString(m_root.file("damaged.png"));
  writeDamagedPng(broken);
  // The damaged photo comes first, which makes it the one shown at start.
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
    // Close all is only a useful case once there is something to clear, so the photo and its
    // thumbnails have to be finished first.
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

// Files that cannot be read are refused as they are opened, in one box that names each with its reason,
// and never become photos of the list, whether they come with the start or later.
TEST_F(FailedLoadTest, UnreadableFilesAreRefusedInOneBoxAndNeverListed) {
  const QString folder = QString::fromStdString(m_root.file("hostile"));
  QDir().mkpath(folder);
  const QString cut = folder + "/cut.jpg", text = folder + "/notes.jpg", dir = folder + "/dir.jpg",
                fifo = folder + "/pipe.jpg", empty = folder + "/empty.jpg", passwd = folder + "/passwd.jpg",
                grey = folder + "/grey.jpg", palette = folder + "/palette.png",
                missing = folder + "/gone.jpg";
  ASSERT_TRUE(busyPicture().save(cut, "JPEG"));
  {
    // The inner block closes the file before the window reads it. Half the length leaves the start
    // of the JPEG intact and cuts off its end.
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
  }
  // The path is new, so overwrite() creates it: text behind a photo's suffix.
  overwrite(text, [](QByteArray &bytes) { bytes = "not a picture at all\n"; });
  ASSERT_TRUE(QDir().mkpath(dir));
  // Opening a pipe without a writer blocks, so the test would hang if the type were not checked
  // before reading.
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  overwrite(empty, [](QByteArray &) {});
  // The expected reason is that of the target's content, so the link has to be followed.
  ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), passwd));
  ASSERT_TRUE(busyPicture().convertToFormat(QImage::Format_Grayscale8).save(grey, "JPEG"));
  ASSERT_TRUE(busyPicture().convertToFormat(QImage::Format_Indexed8).save(palette, "PNG"));
  // The order counts: the box must list the files in the order they were passed, and line i is
  // compared with row i. `reason` is just a fragment of the line. The last path is never created.
  const struct {
    QString path;
    const char *reason;
  } refused[] = {{cut, "corrupt"},       {text, "not a photo"}, {dir, "folder"},
                 {fifo, "regular file"}, {empty, "empty"},      {passwd, "not a photo"},
                 {grey, "grey-scale"},   {palette, "palette"},  {missing, "does not exist"}};
  QStringList hostile;
  for (const auto &file : refused)
    hostile << file.path;

  // A copy, put back at the end, because the replacement below refers to the local `boxes`.
  const MainWindow::DialogFunctions saved = MainWindow::dialogs();
  QStringList boxes;
  // Answers without running the box, which would otherwise wait for a click.
  MainWindow::dialogs().messageBox = [&](QMessageBox *box) {
    boxes << box->text() + QLatin1Char('|') + box->informativeText();
    return int(QMessageBox::Ok);
  };
  const QString good = photo(QStringLiteral("good.jpg"));
  for (const bool atStart : {true, false}) {
    SCOPED_TRACE(atStart ? "at start" : "opened later");
    boxes.clear();
    // `hostile` is copied before the good photo is appended, so the second pass and the last part
    // still start from the nine refused files.
    TestWindow *window = showWindow(atStart ? QStringList(hostile) << good : QStringList());
    if (!atStart)
      window->openFiles(QStringList(hostile) << good, true);
    ASSERT_EQ(boxes.size(), 1);
    // Takes everything after the first bar, so "Title|a: x\nb: y" gives the two lines "a: x" and
    // "b: y".
    const QStringList lines = boxes.first().section(QLatin1Char('|'), 1).split(QLatin1Char('\n'));
    // Nine lines for nine files also means that the good photo is not named.
    ASSERT_EQ(lines.size(), int(std::size(refused))) << boxes.first().toStdString();
    for (std::size_t i = 0; i < std::size(refused); ++i) {
      EXPECT_TRUE(lines[int(i)].startsWith(refused[i].path + QStringLiteral(": ")))
          << lines[int(i)].toStdString();
      EXPECT_TRUE(lines[int(i)].contains(QLatin1String(refused[i].reason))) << lines[int(i)].toStdString();
    }
    EXPECT_EQ(window->openFileManager()->openFilePaths(), QStringList{good});
    EXPECT_TRUE(window->canStart());
    m_window.reset();
  }
  // Nothing left that can be opened: the window does not start.
  boxes.clear();
  // Built but not shown, since the point is that canStart() says no.
  makeWindow(hostile);
  EXPECT_FALSE(m_window->canStart());
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().contains(QLatin1String("will close"))) << boxes.first().toStdString();
  m_window.reset();
  MainWindow::dialogs() = saved;
}
