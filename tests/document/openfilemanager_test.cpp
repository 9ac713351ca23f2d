/*
 * Drives OpenFileManager through its public calls and checks both the signals it sends and the
 * state it ends in: accepting and listing files, opening without duplicates, moving the current
 * index and page, closing, preloading and handing a preset on. Tests about paths write real files
 * into a TempDir, while the rest take images with made-up /photos paths from namedImages.
 * SignalLog turns signals into strings, so one list comparison covers names, arguments and order;
 * it is attached after the set-up steps whose signals do not matter. Navigation steps take effect
 * by timer, so those tests must let events run before they read the new index.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include "document/detectorrecords.h"
#include "document/openfilemanager.h"
#include "document/qvtlplatform.h"
#include "environment/environment.h"
#include "presets/preset.h"
#include "tests/document/fakeplatform.h"
#include "tests/document/loader_support.h"
#include "tests/support/tempdir.h"

namespace {

// The format is passed to save explicitly, so the content is JPEG whatever suffix the name
// carries. The photo.dat case depends on that.
QString writeJpeg(const TempDir &dir, const std::string &name) {
  const QString path = QString::fromStdString(dir.file(name));
  QImage image(16, 12, QImage::Format_RGB32);
  image.fill(qRgb(120, 80, 40));
  image.save(path, "JPEG");
  return path;
}

// The bytes are plain text under a freely chosen name, so such a file can be accepted for its
// suffix but not for its content. The QFile closes when the function returns, which puts the bytes
// on disk before the path is used.
QString writeText(const TempDir &dir, const std::string &name) {
  const QString path = QString::fromStdString(dir.file(name));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write("not a photo at all\n");
  return path;
}

// Numbering restarts at /photos/0.jpg on every call, so two calls give distinct objects with equal
// paths. The selecting and closing tests rely on this to separate an image's identity from its
// path.
QList<SharedVtlImage> namedImages(int count) {
  QList<SharedVtlImage> images;
  for (int i = 0; i < count; ++i)
    images.append(makeSharedVtlImage(new VtlImage(QStringLiteral("/photos/%1.jpg").arg(i))));
  return images;
}

// Records the manager's signals by name, in the order they came.
struct SignalLog {
  // The lambdas capture this and are connected without a context object, so the connections last
  // as long as the manager. The log must therefore stay at its address, and the manager must not
  // emit once the log is gone.
  explicit SignalLog(OpenFileManager &manager) {
    QObject::connect(&manager, &OpenFileManager::openImagesChanged, [this](QList<SharedVtlImage> images) {
      names << QStringLiteral("openImagesChanged %1").arg(images.size());
    });
    // The bool is formatted as a number: adding three files logs "openFilesChanged 3 1", closing
    // the only one logs "openFilesChanged 0 0".
    QObject::connect(&manager, &OpenFileManager::openFilesChanged, [this](QStringList files, bool append) {
      names << QStringLiteral("openFilesChanged %1 %2").arg(files.size()).arg(append);
    });
    QObject::connect(&manager, &OpenFileManager::currentPageChanged, [this](QList<SharedVtlImage> images) {
      names << QStringLiteral("currentPageChanged %1").arg(images.size());
    });
    QObject::connect(&manager, &OpenFileManager::currentFileWillChange,
                     [this] { names << QStringLiteral("currentFileWillChange"); });
    QObject::connect(
        &manager, &OpenFileManager::currentFileIndexChanged, [this](int i, int page, int onPage) {
          names << QStringLiteral("currentFileIndexChanged %1 %2 %3").arg(i).arg(page).arg(onPage);
        });
  }
  QStringList names;
};

} // namespace

// The first case can pass only by content, since .dat is not among the formats. The two .jpg text
// cases differ only in the stored formats, which shows that their suffix decides. An empty format
// list accepts even the .txt file.
TEST(OpenFileManagerAccept, JudgesJpegAndTiffByContentAndTheRestBySuffix) {
  TempDir dir;
  const QString jpegAsDat = writeJpeg(dir, "photo.dat");
  const QString textAsJpg = writeText(dir, "notes.jpg");
  const QString textAsTxt = writeText(dir, "notes.txt");
  const struct {
    const char *name;
    QStringList formats;
    QString path;
    bool accepted;
  } cases[] = {
      {"jpeg named .dat", {QStringLiteral("jpg")}, jpegAsDat, true},
      {"text named .jpg, jpg openable", {QStringLiteral("jpg")}, textAsJpg, true},
      {"text named .jpg, only png openable", {QStringLiteral("png")}, textAsJpg, false},
      {"text named .txt, no stored formats", {}, textAsTxt, true},
      {"text named .txt, jpg openable", {QStringLiteral("jpg")}, textAsTxt, false},
  };
  for (const auto &c : cases) {
    Environment::setSupportedFormats(c.formats);
    EXPECT_EQ(OpenFileManager::isAcceptedFile(c.path), c.accepted) << c.name;
  }
  // The formats are static state that later tests in the same process would see. The loop uses
  // EXPECT rather than ASSERT, so this reset is reached even after a failed case.
  Environment::setSupportedFormats({});
}

// The mixed case matters: by character code "B.jpg" would sort before "a.jpg", so the expected a,
// B, c proves that case is ignored. The text file is listed too, while the subdirectory is left
// out.
TEST(OpenFileManagerFolder, ListsThePlainFilesByNameIgnoringCase) {
  TempDir dir;
  const QString b = writeJpeg(dir, "B.jpg");
  const QString a = writeJpeg(dir, "a.jpg");
  const QString c = writeText(dir, "c.txt");
  ASSERT_TRUE(QDir(QString::fromStdString(dir.path().string())).mkdir(QStringLiteral("sub")));
  EXPECT_EQ(OpenFileManager::listDirFiles(QString::fromStdString(dir.path().string())),
            QStringList({a, b, c}));
}

// The list and file signals come before the page and index signals, so a listener already knows
// the images when it is told which one is current. The triple 0 0 0 is index, page and position on
// the page.
TEST(OpenFileManagerOpen, ThreeFilesIntoAnEmptyManagerAnnounceInOrder) {
  TempDir dir;
  const QStringList paths = {writeJpeg(dir, "a.jpg"), writeJpeg(dir, "b.jpg"), writeJpeg(dir, "c.jpg")};
  OpenFileManager manager(nullptr, 1);
  SignalLog log(manager);
  manager.openFiles(paths, true, false);
  EXPECT_EQ(log.names, QStringList({"openImagesChanged 3", "openFilesChanged 3 1", "currentPageChanged 1",
                                    "currentFileWillChange", "currentFileIndexChanged 0 0 0"}));
  EXPECT_EQ(manager.openFilePaths(), paths);
  // Opening from a path also gives the image a detector; a null one here would mean that step was
  // skipped.
  ASSERT_NE(manager.currentImage()->detector(), nullptr);
}

// The repeated b in the first call tests duplicates within one list, the second call tests paths
// that are already open. When nothing new remains, no signal is sent, although the second argument
// is true this time.
TEST(OpenFileManagerOpen, SkipsOpenPathsAndDuplicatesWithinOneCall) {
  TempDir dir;
  const QString a = writeJpeg(dir, "a.jpg");
  const QString b = writeJpeg(dir, "b.jpg");
  OpenFileManager manager(nullptr, 1);
  manager.openFiles({a, b, b}, false, false);
  EXPECT_EQ(manager.openFilePaths(), QStringList({a, b}));
  // Attached only now, so the signals of the first opening do not count.
  SignalLog log(manager);
  manager.openFiles({a, b}, true, false);
  EXPECT_TRUE(log.names.isEmpty());
  EXPECT_EQ(manager.openImages().size(), 2);
}

// Paths must be compared after resolving dot segments, relative parts and symbolic links. The
// manager keeps the spelling that came first, here the plain path of a.
TEST(OpenFileManagerOpen, AFileOpensOnceWhateverItsSpelling) {
  TempDir dir;
  const QString a = writeJpeg(dir, "a.jpg");
  const QFileInfo info(a);
  const QString link = info.absolutePath() + QStringLiteral("/link.jpg");
  ASSERT_TRUE(QFile::link(a, link));
  const QString relative = QDir::current().relativeFilePath(a);
  const struct {
    const char *name;
    QString spelling;
  } cases[] = {
      {"dot segment", info.absolutePath() + QStringLiteral("/./a.jpg")},
      {"parent segment", info.absolutePath() + QStringLiteral("/../") + info.dir().dirName() + "/a.jpg"},
      {"relative", relative},
      {"symbolic link", link},
  };
  for (const auto &c : cases) {
    // A fresh manager per case lets each spelling meet the plain path twice: first inside one
    // call, then against a file that is already open.
    OpenFileManager manager(nullptr, 1);
    manager.openFiles({a, c.spelling}, false, false);
    manager.openFiles({c.spelling}, false, false);
    EXPECT_EQ(manager.openFilePaths(), QStringList({a})) << c.name;
  }
}

// The two added images repeat the paths /photos/0.jpg and /photos/1.jpg, yet both are appended:
// addImages, unlike openFiles, does not drop images by path. The first of them lands at index 10,
// right after the ten existing ones.
TEST(OpenFileManagerOpen, SelectingMakesTheFirstNewImageCurrent) {
  OpenFileManager manager(nullptr, 1);
  manager.addImages(namedImages(10), false);
  manager.setCurrentFileIndex(4);
  manager.addImages(namedImages(2), true);
  EXPECT_EQ(manager.currentFileIndex(), 10);
}

TEST(OpenFileManagerIndex, ClampsAndAnnouncesThePageTriple) {
  OpenFileManager manager(nullptr, 1);
  manager.addImages(namedImages(10), false);
  manager.setCurrentFileIndex(9);
  SignalLog log(manager);
  // Index 25 is clamped to 9, the last of ten. That is already the current index, but the
  // out-of-range request is still announced, whereas asking for 9 itself further down is silent.
  manager.setCurrentFileIndex(25);
  EXPECT_EQ(log.names, QStringList({"currentFileWillChange", "currentFileIndexChanged 9 9 0"}));
  log.names.clear();
  manager.setCurrentFileIndex(9);
  EXPECT_TRUE(log.names.isEmpty());
  // With four images per page, index 9 falls on page 9 / 4 = 2 at position 9 % 4 = 1. That last
  // page holds just images 8 and 9, hence "currentPageChanged 2". The current image stays the
  // same, so currentFileWillChange is not sent.
  manager.setPageSize(4);
  EXPECT_EQ(log.names, QStringList({"currentPageChanged 2", "currentFileIndexChanged 9 2 1"}));
}

TEST(OpenFileManagerNavigation, TargetsArriveAfterOneHundredMilliseconds) {
  using Select = void (OpenFileManager::*)();
  // With 10 images and a page size of 4 the pages start at 0, 4 and 8. Going to the next, first or
  // last page lands on that page's first image, while going back lands on the last image of the
  // page before: from 5 to 3, and from 1 around to 9.
  const struct {
    const char *name;
    int pageSize;
    int count;
    int current;
    Select select;
    int expected;
  } cases[] = {
      {"next wraps", 1, 3, 2, &OpenFileManager::selectNextFile, 0},
      {"previous wraps", 1, 3, 0, &OpenFileManager::selectPreviousFile, 2},
      {"last file", 1, 5, 1, &OpenFileManager::selectLastFile, 4},
      {"first page", 1, 5, 3, &OpenFileManager::selectFirstPage, 0},
      {"next page of one", 1, 5, 1, &OpenFileManager::selectNextPage, 2},
      {"previous page from 1", 4, 10, 1, &OpenFileManager::selectPreviousPage, 9},
      {"previous page from 5", 4, 10, 5, &OpenFileManager::selectPreviousPage, 3},
      {"next page from 9", 4, 10, 9, &OpenFileManager::selectNextPage, 0},
      {"next page from 2", 4, 10, 2, &OpenFileManager::selectNextPage, 4},
      {"last page", 4, 10, 1, &OpenFileManager::selectLastPage, 8},
  };
  for (const auto &c : cases) {
    OpenFileManager manager(nullptr, c.pageSize);
    manager.addImages(namedImages(c.count), false);
    manager.setCurrentFileIndex(c.current);
    QElapsedTimer clock;
    clock.start();
    (manager.*c.select)();
    // No events have run since the call, so a step that changed the index directly instead of
    // through the timer fails here.
    EXPECT_EQ(manager.currentFileIndex(), c.current) << c.name << ": not yet";
    ASSERT_TRUE(loadertest::waitUntil([&] { return manager.currentFileIndex() == c.expected; })) << c.name;
    // Qt's default coarse timers may fire up to five percent early, so 95 is the lower bound for a
    // delay of 100 milliseconds.
    EXPECT_GE(clock.elapsed(), 95) << c.name;
  }
}

// With one image the next index wraps to 0, the current one. The step itself is announced at once,
// before events run, but no change of the current image follows.
TEST(OpenFileManagerNavigation, OneImageAnnouncesTheStepButStays) {
  OpenFileManager manager(nullptr, 1);
  manager.addImages(namedImages(1), true);
  QSignalSpy next(&manager, &OpenFileManager::nextFileSelected);
  QSignalSpy will(&manager, &OpenFileManager::currentFileWillChange);
  manager.selectNextFile();
  ASSERT_EQ(next.size(), 1);
  EXPECT_EQ(next.at(0).at(0).toInt(), 0);
  // Longer than the 100 millisecond delay, so a pending step would have fired by now.
  QTest::qWait(150);
  EXPECT_EQ(will.size(), 0);
}

TEST(OpenFileManagerClose, ClosingKeepsAMeaningfulCurrentImage) {
  const struct {
    const char *name;
    int current;
    int closed; // -1: closeCurrent
    // When false, the test closes a new image whose path equals that of open image 0. It is a
    // different object, so nothing may be removed.
    bool openAtAll;
    int expectedIndex;
    int expectedCount;
  } cases[] = {
      {"the current, middle one", 2, -1, true, 2, 4},
      {"the current, last one", 4, -1, true, 3, 4},
      {"one before the current one", 3, 1, true, 2, 4},
      {"one that is not open", 2, 0, false, 2, 5},
  };
  for (const auto &c : cases) {
    OpenFileManager manager(nullptr, 1);
    const QList<SharedVtlImage> images = namedImages(5);
    manager.addImages(images, false);
    manager.setCurrentFileIndex(c.current);
    // After closing the current image its right neighbour takes over; at the end of the list,
    // where value(5) finds nothing, the left one does. So closing 4 of 0 to 4 leaves image 3
    // current. Closing another image keeps the current one, even if its index shifts from 3 to 2.
    const SharedVtlImage expectedCurrent =
        c.closed < 0 ? images.value(c.current + 1, images.value(c.current - 1)) : images.at(c.current);
    SignalLog log(manager);
    if (c.closed < 0)
      manager.closeCurrent();
    else if (c.openAtAll)
      manager.closeImages({images.at(c.closed)});
    else
      manager.closeImages(namedImages(1));
    EXPECT_EQ(manager.currentFileIndex(), c.expectedIndex) << c.name;
    EXPECT_EQ(manager.openImages().size(), c.expectedCount) << c.name;
    EXPECT_EQ(manager.currentImage(), expectedCurrent) << c.name;
    // currentFileWillChange is sent even if nothing gets closed, so listeners cannot take it as
    // proof that a change follows. With one image per page, index and page number are equal, which
    // is why %1 is used twice below.
    if (!c.openAtAll)
      EXPECT_EQ(log.names, QStringList({"currentFileWillChange"})) << c.name;
    else
      EXPECT_EQ(log.names.last(), QStringLiteral("currentFileIndexChanged %1 %1 0").arg(c.expectedIndex))
          << c.name;
  }
}

// An empty manager reports index -1 and page -1. The warning comes first, while the image is still
// open, and the list, page and index signals follow.
TEST(OpenFileManagerClose, ClosingTheOnlyImageLeavesNoPage) {
  OpenFileManager manager(nullptr, 1);
  manager.addImages(namedImages(1), true);
  SignalLog log(manager);
  manager.closeCurrent();
  EXPECT_EQ(log.names, QStringList({"currentFileWillChange", "openImagesChanged 0", "openFilesChanged 0 0",
                                    "currentPageChanged 0", "currentFileIndexChanged -1 -1 0"}));
}

// Each fake records the editing flags it receives. A photo must get true when it becomes current
// and false when it stops being so, without repeats, and a photo without a platform must be passed
// over without a call.
TEST(OpenFileManagerEditing, OnlyTheCurrentPhotoIsToldItIsEdited) {
  // Photos 0 to 2 have platforms; photo 3 is not loaded yet.
  std::vector<FakePlatform *> fakes;
  // Declared before the images and the manager so that the facades are destroyed after them; the
  // images hold plain pointers to the facades.
  std::vector<std::unique_ptr<QVTLPlatform>> facades;
  const QList<SharedVtlImage> images = namedImages(4);
  for (int i = 0; i < 3; ++i) {
    fakes.push_back(new FakePlatform);
    facades.push_back(std::make_unique<QVTLPlatform>(fakes.back()));
    images.at(i)->setPlatform(facades.back().get());
  }
  OpenFileManager manager(nullptr, 1);
  manager.addImages(images, true);
  manager.setCurrentFileIndex(2);
  manager.setCurrentFileIndex(1);
  manager.closeCurrent(); // photo 2 becomes current again
  manager.setCurrentFileIndex(2); // photo 3, without a platform
  manager.setPageSize(2); // the same current photo announced again
  // Photo 0 was current once. Photo 2 was current twice, the second time because closing photo 1
  // moved it into that place. The page size change adds no entry, as the current photo stayed the
  // same.
  EXPECT_EQ(fakes[0]->editing, std::vector<bool>({true, false}));
  EXPECT_EQ(fakes[1]->editing, std::vector<bool>({true, false}));
  EXPECT_EQ(fakes[2]->editing, std::vector<bool>({true, false, true, false}));
  manager.setCurrentFileIndex(1);
  EXPECT_EQ(fakes[2]->editing.back(), true);
}

TEST(OpenFileManagerRange, PreloadsTheVisibleRangeWithoutItsLastIndex) {
  OpenFileManager manager(nullptr, 1);
  const QList<SharedVtlImage> images = namedImages(10);
  manager.addImages(images, false);
  QList<QList<SharedVtlImage>> preload;
  QObject::connect(&manager, &OpenFileManager::requestPreloadImages,
                   [&preload](QList<SharedVtlImage> shown) { preload.append(shown); });
  // The second number is exclusive: 0 and 5 request images 0 to 4. An empty range such as 2 to 2
  // and a reversed one such as 7 to -1 request nothing.
  manager.setFilmstripVisibleRange(2, 2);
  EXPECT_EQ(preload.size(), 0);
  manager.setFilmstripVisibleRange(0, 5);
  ASSERT_EQ(preload.size(), 1);
  EXPECT_EQ(preload.at(0), images.mid(0, 5));
  manager.setFilmstripVisibleRange(7, -1);
  EXPECT_EQ(preload.size(), 1);
}

TEST(OpenFileManagerBackground, AveragesTheDetectedColoursPerChannel) {
  OpenFileManager manager(nullptr, 1);
  const QList<SharedVtlImage> images = namedImages(3);
  // These values tell a per-channel mean from a mean of whole numbers. Blue gives 255 / 2 = 127
  // and green 1 / 2 = 0, so 0x00007F; averaging the packed values would give 511 / 2 = 255, or
  // 0x0000FF.
  const std::uint32_t colours[] = {0x0000FF, 0x000100};
  for (int i = 0; i < 2; ++i) {
    VTLDetector *detector = newDetector();
    detector->backgroundValid = true;
    detector->backgroundRgb = colours[i];
    images[i]->setDetector(detector);
  }
  // This detector has no valid background set and must stay out of the count. Included as black,
  // it would lower blue to 255 / 3 = 85.
  images[2]->setDetector(newDetector());
  manager.addImages(images, false);
  EXPECT_EQ(manager.averageBackgroundRgb(), 0x00007F);
}

TEST(OpenFileManagerSync, LaterPhotosGetTheCurrentPresetAsOneSyncStepEach) {
  OpenFileManager manager(nullptr, 1);
  const QList<SharedVtlImage> images = namedImages(4);
  // Every image starts with a preset of its own, set with NO_UNDO so that the undo stacks are
  // empty and the counts below come from the synchronisation alone.
  for (const SharedVtlImage &image : images)
    image->setPreset(QSharedPointer<Preset>(new Preset()), QString(), NO_UNDO);
  manager.addImages(images, false);
  manager.setCurrentFileIndex(1);
  QSharedPointer<Preset> chosen(new Preset());
  images[1]->setPreset(chosen, QStringLiteral("choose"), NO_UNDO);
  manager.synchronizeCurrentPresetForward();
  // Image 0 lies before the current one, so it keeps its own preset and gains no undo step. Images
  // 2 and 3 share the chosen preset object, and one undo takes it back on each.
  EXPECT_EQ(images[0]->undoStack()->count(), 0);
  EXPECT_NE(images[0]->preset(), chosen);
  for (int i = 2; i < 4; ++i) {
    ASSERT_EQ(images[i]->undoStack()->count(), 1) << i;
    EXPECT_EQ(images[i]->undoStack()->text(0), QStringLiteral("sync")) << i;
    EXPECT_EQ(images[i]->preset(), chosen) << i;
  }
}
