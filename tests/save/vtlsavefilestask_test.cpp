/*
 * Runs whole saves on real files and checks the reports, the names and the files left on disk.
 * Each test builds photos and options, passes them to a task, and lets the fixture's run() collect
 * its signals until the end report. The options decide the target folder, the name pattern, the
 * file type and what happens when a target exists. Tests that expect a question set up its answer
 * before the run, because the dialog opens while the run is waiting.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/raw/vtlrawengine.h"
#include "save/savefilecollisiondialog.h"
#include "save/vtlsavefilestask.h"
#include "tests/platform/fixtures/raw_fixtures.h"
#include "tests/save/savefixture.h"
#include "tests/support/messagecollector.h"

namespace {

QSharedPointer<SaveFilesTask> makeTask(const QList<SharedVtlImage> &images,
                                       const SaveDialogOptions &options) {
  // With deleteLater the event loop destroys the task some time after the last reference is gone,
  // not in the middle of a call that drops it.
  return QSharedPointer<SaveFilesTask>(new VtlSaveFilesTask(images, options), &QObject::deleteLater);
}

// Location 1 saves into the given folder instead of beside the source. The other options keep
// their defaults: JPEG, the standard name ending, and replacing a file that exists.
SaveDialogOptions intoFolder(const QString &folder) {
  SaveDialogOptions options;
  options.saveLocationOption = 1;
  options.customSaveLocation = folder;
  return options;
}

// Hidden files are listed too, so a temporary file left behind by a save shows up in the
// comparison.
QStringList filesIn(const QString &folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class VtlSaveFilesTaskTest : public SaveTest {};

namespace {

// Sets or clears the file system's immutable attribute of a folder: nothing can then be created in it,
// not even by the superuser. False where the file system or the caller's rights do not allow it.
bool setImmutable(const QString &folder, bool on) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0)
    return false;
  int flags = 0;
  // The current flags are read first, so that only the immutable bit changes and the folder's
  // other attributes survive.
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

} // namespace

TEST_F(VtlSaveFilesTaskTest, CustomPatternCountsByPositionAlsoPastASkippedPhoto) {
  const QList<SharedVtlImage> photos = {photo("in/a.jpg"), photo("in/b.jpg"), photo("in/c.jpg")};
  // Custom names count by the photo's place in the list, so c.jpg stays Trip3 although Trip2 is
  // never written for b.jpg.
  SaveDialogOptions options = intoFolder(path("out"));
  options.presetFileNameOption = 1;
  options.customName = QStringLiteral("Trip");
  options.overwriteMode = 2;
  // Trip2.jpg is there already; the photo that would take it is skipped in the dialog, which stays
  // open until the first photo's job has ended, so the end report must wait for the third photo.
  writeMarker(path("out/Trip2.jpg"));
  const QSharedPointer<SaveFilesTask> task = makeTask(photos, options);
  // Set by a direct connection on the reporting thread and read in the dialog's wait loop, hence
  // atomic.
  std::atomic<bool> firstDone{false};
  QObject::connect(
      task.data(), &SaveFilesTask::fileProcessed, task.data(), [&] { firstDone = true; },
      Qt::DirectConnection);
  answerNextModal<SaveFileCollisionDialog>([&](SaveFileCollisionDialog *dialog) {
    QElapsedTimer clock;
    clock.start();
    // The limit is half of what run() allows, so the dialog is still closed in time if the first
    // job never reports.
    while (!firstDone && clock.elapsed() < 60000)
      QTest::qWait(2);
    // Gives the first photo's queued reports time to arrive while the question is still open. This
    // is the moment when an end report that did not wait for the third photo would be sent.
    QTest::qWait(50);
    dialog->findChild<QPushButton *>("cancelButton")->click();
  });
  const SaveResult result = run(task);
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.started, 3);
  // A photo skipped in the dialog counts as failed, so one failed and two saved add up to the
  // three that were started.
  EXPECT_EQ(result.failedCount, 1);
  EXPECT_EQ(result.savedPaths.size(), 2);
  EXPECT_TRUE(isCompleteImage(path("out/Trip1.jpg")));
  EXPECT_TRUE(isCompleteImage(path("out/Trip3.jpg")));
  EXPECT_EQ(contents(path("out/Trip2.jpg")), QByteArray("keep"));
  EXPECT_EQ(filesIn(path("out")), QStringList({"Trip1.jpg", "Trip2.jpg", "Trip3.jpg"}));
}

TEST_F(VtlSaveFilesTaskTest, NamesFollowPatternAndType) {
  struct Case {
    const char *name;
    const char *source;
    int pattern;
    const char *custom;
    int type;
    const char *target;
  };
  // The type decides the extension and the source decides the base name. Code 3 turns a PNG into
  // TIFF, while code 4 keeps a JPEG source as JPEG. An unknown code such as 9 falls back to JPEG.
  // Pattern 2 adds the custom text to the base name, so e and _web give e_web.
  const Case cases[] = {
      {"jpeg default", "in/a.JPG", 0, "", 0, "out/a_Vantelo.jpg"},
      {"png to tiff", "in/b.png", 0, "", 1, "out/b_Vantelo.tif"},
      {"png under raw-to-tiff", "in/c.png", 0, "", 3, "out/c_Vantelo.tif"},
      {"jpeg under raw-to-tiff", "in/d.jpeg", 0, "", 4, "out/d_Vantelo.jpg"},
      {"name and custom text", "in/e.png", 2, "_web", 0, "out/e_web.jpg"},
      {"unknown type code", "in/f.png", 0, "", 9, "out/f_Vantelo.jpg"},
  };
  for (const Case &c : cases) {
    SaveDialogOptions options = intoFolder(path("out"));
    options.presetFileNameOption = c.pattern;
    options.customName = QString::fromUtf8(c.custom);
    options.saveTypeOption = c.type;
    // All cases share one target folder, so each needs its own base name to avoid meeting a file
    // from an earlier round.
    const SaveResult result = run(makeTask({photo(c.source)}, options));
    ASSERT_TRUE(result.finished) << c.name;
    EXPECT_EQ(result.savedPaths, QList<QString>({path(c.target)})) << c.name;
    EXPECT_TRUE(isCompleteImage(path(c.target))) << c.name;
  }
}

TEST_F(VtlSaveFilesTaskTest, RawSourceUnderRawToTiffBecomesTiff) {
  rawtest::DngSpec spec;
  ASSERT_TRUE(rawtest::writeDng(path("in/IMG_1.dng").toStdString(), spec));
  // The engine is set for the whole process, so it is set back to null right after the run and
  // before the checks, where a failed one could leave the test early.
  Environment::setRawEngineHandle(processRawLibrary(VTL_PLUGIN_DIR));
  const SharedVtlImage raw = makeSharedVtlImage(new VtlImage(path("in/IMG_1.dng")));
  SaveDialogOptions options = intoFolder(path("out"));
  options.saveTypeOption = 4;
  const SaveResult result = run(makeTask({raw}, options));
  Environment::setRawEngineHandle(nullptr);
  ASSERT_TRUE(result.finished);
  // The type code is the same as in the JPEG case above, so the TIFF extension comes from the RAW
  // source alone.
  EXPECT_EQ(result.processedTargets, QList<QString>({path("out/IMG_1_Vantelo.tif")}));
  EXPECT_EQ(result.statuses, QList<int>({0}));
  EXPECT_TRUE(isCompleteImage(path("out/IMG_1_Vantelo.tif")));
  // The 16-bit development is for this save only.
  EXPECT_EQ(raw->rawParams()->outputDepth, 0);
}

TEST_F(VtlSaveFilesTaskTest, KeepBothTakesTheNextFreeNumber) {
  writeMarker(path("out/a_Vantelo.jpg"));
  writeMarker(path("out/a_Vantelo-1.jpg"));
  // A folder of the name counts as taken as well.
  QDir().mkpath(path("out/a_Vantelo-2.jpg"));
  SaveDialogOptions options = intoFolder(path("out"));
  // Mode 1 settles the name without a dialog. The plain name, -1 and -2 are all taken, so the
  // photo gets -3.
  options.overwriteMode = 1;
  const SaveResult result = run(makeTask({photo("in/a.jpg")}, options));
  EXPECT_EQ(result.savedPaths, QList<QString>({path("out/a_Vantelo-3.jpg")}));
  EXPECT_EQ(contents(path("out/a_Vantelo.jpg")), QByteArray("keep"));
  EXPECT_EQ(contents(path("out/a_Vantelo-1.jpg")), QByteArray("keep"));
}

TEST_F(VtlSaveFilesTaskTest, AskModeAnswers) {
  struct Case {
    const char *button;
    const char *typedName;
    const char *target; // empty: skipped
  };
  // A photo goes through each answer: the target is replaced, numbered, renamed or not written. An
  // extension is not typed for the new name; it comes with the path the dialog gives back.
  const Case cases[] = {
      {"replaceExistingButton", nullptr, "out/a_Vantelo.jpg"},
      {"keepBothButton", nullptr, "out/a_Vantelo-1.jpg"},
      {"changeNameButton", "holiday", "out/holiday.jpg"},
      {"cancelButton", nullptr, ""},
  };
  for (const Case &c : cases) {
    // The folder is emptied for each case, as files from the round before would change which names
    // are free.
    QDir(path("out")).removeRecursively();
    QDir().mkpath(path("out"));
    writeMarker(path("out/a_Vantelo.jpg"));
    SaveDialogOptions options = intoFolder(path("out"));
    options.overwriteMode = 2;
    // Has to be set up before run(), since the question is asked while run() waits and nothing
    // else would close the dialog.
    answerNextModal<SaveFileCollisionDialog>([c](SaveFileCollisionDialog *dialog) {
      if (c.typedName != nullptr)
        dialog->findChild<QLineEdit *>("newNameLineEdit")->setText(QString::fromUtf8(c.typedName));
      dialog->findChild<QPushButton *>(c.button)->click();
    });
    const SaveResult result = run(makeTask({photo("in/a.jpg")}, options));
    ASSERT_TRUE(result.finished) << c.button;
    // A skipped photo never becomes a job, so there is no fileProcessed report for it, yet the end
    // report counts it as failed.
    if (*c.target == '\0') {
      EXPECT_TRUE(result.savedPaths.isEmpty()) << c.button;
      EXPECT_EQ(result.failedCount, 1) << c.button;
      EXPECT_TRUE(result.processedTargets.isEmpty()) << c.button;
    } else {
      EXPECT_EQ(result.savedPaths, QList<QString>({path(c.target)})) << c.button;
      EXPECT_TRUE(isCompleteImage(path(c.target))) << c.button;
    }
    // Only the replace answer may change the file that was there; after all other answers its
    // marker text must still be intact.
    if (QString::fromUtf8(c.button) != QLatin1String("replaceExistingButton")) {
      EXPECT_EQ(contents(path("out/a_Vantelo.jpg")), QByteArray("keep")) << c.button;
    }
  }
}

TEST_F(VtlSaveFilesTaskTest, ReadOnlyFolderFailsOnlyItsPhoto) {
  const SharedVtlImage locked = photo("locked/a.jpg");
  const SharedVtlImage open = photo("in/b.jpg");
  // Folder permissions do not bind the superuser; an immutable folder binds everyone.
  const bool superuser = ::geteuid() == 0;
  if (superuser) {
    // The photo was written above, before the lock; afterwards no file could be created in this
    // folder.
    if (!setImmutable(path("locked"), true))
      GTEST_SKIP() << "running as the superuser on a file system without the immutable attribute";
  } else {
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
  }
  // The default options save beside the source, so the locked folder is also the target of its own
  // photo, while the second photo goes to "in".
  const SaveResult result = run(makeTask({locked, open}, SaveDialogOptions()));
  // Unlocked before the checks, so the temporary folder can be removed even when one of them
  // fails.
  if (superuser)
    ASSERT_TRUE(setImmutable(path("locked"), false));
  else
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(result.failedCount, 1);
  EXPECT_EQ(result.savedPaths, QList<QString>({path("in/b_Vantelo.jpg")}));
  // The job reports a failed save with status -1. The order of the two reports is not fixed, so
  // the test looks for the value anywhere in the list.
  EXPECT_TRUE(result.statuses.contains(-1));
  // Only the source is left, so the failed save has put down neither a target nor a temporary
  // file.
  EXPECT_EQ(filesIn(path("locked")), QStringList({"a.jpg"}));
}

TEST_F(VtlSaveFilesTaskTest, UnwritableTargetFolderFailsOnlyItsPhoto) {
  // A file where the sub-folder would be: the target folder cannot exist, whoever runs the test.
  const SharedVtlImage blocked = photo("blocked/a.jpg");
  const SharedVtlImage open = photo("in/b.jpg");
  // The marker is a plain file with the sub-folder's name, and it must keep its contents: the save
  // may not clear it away to make room for the folder.
  writeMarker(path("blocked/Corrected"));
  SaveDialogOptions options;
  options.subFolder = true;
  options.subfolder = QStringLiteral("Corrected");
  const SaveResult result = run(makeTask({blocked, open}, options));
  EXPECT_EQ(result.failedCount, 1);
  EXPECT_EQ(result.savedPaths, QList<QString>({path("in/Corrected/b_Vantelo.jpg")}));
  // One report is -1 and the other photo's is not, so the failure stays with the photo it belongs
  // to.
  EXPECT_EQ(result.statuses.count(-1), 1);
  EXPECT_EQ(contents(path("blocked/Corrected")), QByteArray("keep"));
  EXPECT_EQ(filesIn(path("blocked")), QStringList({"Corrected", "a.jpg"}));
}

TEST_F(VtlSaveFilesTaskTest, NoTwoPhotosShareATargetAndNoSourceIsReplaced) {
  // Same base name, different types: one save target each.
  const QList<SharedVtlImage> twins = {photo("in/a.png"), photo("in/a.jpeg")};
  // Existing files are replaced in this mode, but both photos ask for a_Vantelo.jpg. The second
  // must move on to -1, or one photo would overwrite the other and still count as saved.
  SaveResult result = run(makeTask(twins, intoFolder(path("out"))));
  EXPECT_EQ(result.failedCount, 0);
  QStringList saved = filesIn(path("out"));
  // The listing is sorted by name and "-" comes before ".", so the numbered file is first.
  EXPECT_EQ(saved, QStringList({"a_Vantelo-1.jpg", "a_Vantelo.jpg"}));

  // The name pattern that gives back the source's own name, in replace mode.
  const SharedVtlImage self = photo("in/own.jpg");
  const QByteArray original = contents(path("in/own.jpg"));
  SaveDialogOptions options;
  // Pattern 2 with no custom text gives "own" plus nothing, which is the source's own name in the
  // source's own folder. The save has to take own-1.jpg, although replacing is the mode.
  options.presetFileNameOption = 2;
  result = run(makeTask({self}, options));
  EXPECT_EQ(result.savedPaths, QList<QString>({path("in/own-1.jpg")}));
  EXPECT_EQ(contents(path("in/own.jpg")), original);
}

TEST_F(VtlSaveFilesTaskTest, UnsafeFoldersAndNamesFailThePhoto) {
  struct Case {
    const char *name;
    int location;
    const char *folder;
    bool subFolder;
    const char *subfolder;
    int pattern;
    const char *custom;
  };
  // Each case breaks one rule: a sub-folder must be a single, non-empty name that is not "..", a
  // custom name may not contain a folder, a custom location needs a folder, and the location code
  // must be known. The photo then fails instead of being saved somewhere else.
  const Case cases[] = {
      {"parent sub-folder", 1, "out", true, "../x", 0, ""},
      {"absolute sub-folder", 1, "out", true, "/tmp/vantelo-outside", 0, ""},
      {"nested sub-folder", 1, "out", true, "a/b", 0, ""},
      {"dot-dot sub-folder", 1, "out", true, "..", 0, ""},
      {"empty sub-folder", 1, "out", true, "", 0, ""},
      {"custom name with a folder", 1, "out", false, "", 1, "../evil"},
      {"custom folder empty", 1, nullptr, false, "", 0, ""},
      {"unknown location", 7, "out", false, "", 0, ""},
  };
  for (const Case &c : cases) {
    SaveDialogOptions options;
    options.saveLocationOption = c.location;
    // A null entry becomes an empty QString, which stands for a custom location with no folder
    // chosen.
    options.customSaveLocation = c.folder != nullptr ? path(c.folder) : QString();
    options.subFolder = c.subFolder;
    options.subfolder = QString::fromUtf8(c.subfolder);
    options.presetFileNameOption = c.pattern;
    options.customName = QString::fromUtf8(c.custom);
    const SaveResult result = run(makeTask({photo("in/a.jpg")}, options));
    ASSERT_TRUE(result.finished) << c.name;
    EXPECT_EQ(result.failedCount, 1) << c.name;
    EXPECT_TRUE(result.savedPaths.isEmpty()) << c.name;
  }
  // Checked once after all cases, since no round may leave a file behind. The source folder holds
  // just a.jpg because every round writes the same source again.
  EXPECT_TRUE(filesIn(path("out")).isEmpty());
  EXPECT_EQ(filesIn(path("in")), QStringList({"a.jpg"}));
  // From "out", the sub-folder "../x" would end up here, directly under the test's root.
  EXPECT_FALSE(QFileInfo::exists(path("x")));
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/vantelo-outside")));
}

TEST_F(VtlSaveFilesTaskTest, PhotosThePlatformCouldNotWriteAreNamedInTheLog) {
  struct Case {
    const char *name;
    std::function<void(const QString &source, const QString &target)> spoil;
  };
  // Two ways to make a save fail after the photo has been opened: the source is gone, or the
  // target exists and may not be written. Both must lead to the same log line with source and
  // target.
  const Case cases[] = {
      {"source deleted after opening", [](const QString &source, const QString &) { QFile::remove(source); }},
      {"read-only file at the target",
       [this](const QString &, const QString &target) {
         writeMarker(target);
         QFile::setPermissions(target, QFile::ReadOwner);
       }},
  };
  for (const Case &c : cases) {
    const SharedVtlImage image = photo("in/a.jpg");
    const QString target = path("out/a_Vantelo.jpg");
    // Runs after the photo object is made, so the object exists while its file or target has
    // already changed.
    c.spoil(image->filePath(), target);
    // Created before the run, so that warnings from the whole save are collected.
    const MessageCollector log(QtWarningMsg);
    const SaveResult result = run(makeTask({image}, intoFolder(path("out"))));
    ASSERT_TRUE(result.finished) << c.name;
    EXPECT_EQ(result.failedCount, 1) << c.name;
    // The logged paths use the platform's separators, so the expected text is converted in the
    // same way.
    EXPECT_TRUE(log.messages().contains(
        QStringLiteral("Failed to save %1 to %2")
            .arg(QDir::toNativeSeparators(image->filePath()), QDir::toNativeSeparators(target))))
        << c.name << ": " << log.messages().join(QLatin1Char('|')).toStdString();
    // The read-only case leaves its file at the target, which is made writable again and removed.
    // In the other case no target exists and both calls simply fail.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(target);
  }
}

TEST_F(VtlSaveFilesTaskTest, SubFolderIsCreatedAndUsed) {
  // Neither "new" nor the sub-folder inside it exists, so the save has to create two levels.
  SaveDialogOptions options = intoFolder(path("out/new"));
  options.subFolder = true;
  options.subfolder = QStringLiteral("Corrected");
  const SaveResult result = run(makeTask({photo("in/a.jpg")}, options));
  EXPECT_EQ(result.savedPaths, QList<QString>({path("out/new/Corrected/a_Vantelo.jpg")}));
}

TEST_F(VtlSaveFilesTaskTest, CancelLeavesOnlyCompleteFilesAndCountsTheRest) {
  QList<SharedVtlImage> photos;
  // Forty larger photos give the cancel something to stop: it comes after the first report, when
  // most of them should still be waiting.
  for (int i = 0; i < 40; ++i)
    photos.append(photo(QStringLiteral("in/p%1.jpg").arg(i), 160, 120));
  const QSharedPointer<SaveFilesTask> task = makeTask(photos, intoFolder(path("out")));
  // The callback runs on the reporting job's own thread, so the cancel takes effect without
  // waiting for this thread's event loop.
  const SaveResult result = run(task, [&] { task->cancel(); });
  ASSERT_TRUE(result.finished);
  // Photos dropped by a cancel are counted as not saved, apart from failures. With no failures,
  // saved and not saved must add up to all 40.
  EXPECT_EQ(result.failedCount, 0);
  EXPECT_GT(result.notSavedCount, 0);
  EXPECT_EQ(result.savedPaths.size() + result.notSavedCount, 40);
  const QStringList written = filesIn(path("out"));
  // The listing includes hidden files, so equal numbers mean that no half-written or temporary
  // file stayed behind.
  EXPECT_EQ(written.size(), result.savedPaths.size());
  for (const QString &name : written) {
    EXPECT_TRUE(name.endsWith(QLatin1String("_Vantelo.jpg"))) << name.toStdString();
    EXPECT_TRUE(isCompleteImage(path("out/" + name))) << name.toStdString();
  }
}

TEST_F(VtlSaveFilesTaskTest, EmptyAndAllSkippedSaves) {
  // An empty list sends neither a start nor an end report, so run() always waits to its limit
  // here; 200 ms keeps that short.
  SaveResult result = run(makeTask({}, SaveDialogOptions()), {}, 200);
  EXPECT_EQ(result.started, -1);
  EXPECT_FALSE(result.finished);

  SaveDialogOptions nowhere;
  // A custom location without a folder gives no photo a target. No job runs, yet the task still
  // has to report the start with two photos and then the end, or a caller would wait forever.
  nowhere.saveLocationOption = 1;
  result = run(makeTask({photo("in/a.jpg"), photo("in/b.jpg")}, nowhere));
  EXPECT_EQ(result.started, 2);
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.failedCount, 2);
  EXPECT_TRUE(result.processedTargets.isEmpty());
}

TEST_F(VtlSaveFilesTaskTest, DroppedTaskWritesNothingMoreAndReportsNothing) {
  QList<SharedVtlImage> photos;
  for (int i = 0; i < 4; ++i)
    photos.append(photo(QStringLiteral("in/p%1.jpg").arg(i)));
  bool finished = false;
  {
    // Made without the deleteLater deleter of makeTask, so the closing brace destroys the task at
    // once, while its jobs may still be waiting or running.
    QSharedPointer<SaveFilesTask> task(new VtlSaveFilesTask(photos, intoFolder(path("out"))));
    QObject::connect(task.data(), &SaveFilesTask::saveFinished, [&] { finished = true; });
    task->start();
  }
  // Lets jobs still in the pool finish, then handles queued signals, so that an end report sent
  // late would be seen by the check below.
  QThreadPool::globalInstance()->waitForDone();
  QApplication::processEvents();
  EXPECT_FALSE(finished);
  // How many photos were done before the drop depends on timing, anything from none to four. The
  // test only asks that each file present is complete.
  for (const QString &name : filesIn(path("out")))
    EXPECT_TRUE(isCompleteImage(path("out/" + name))) << name.toStdString();
}

} // namespace
