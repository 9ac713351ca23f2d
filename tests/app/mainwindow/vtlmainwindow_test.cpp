/*
 * Drives the main window through opening, dropping, saving, closing and start-up, and checks what
 * the user would see. The fixture gives each test its own window and small photos in a temporary
 * folder. Actions that bring up a dialog run inside closeNextModal, which answers it and returns
 * its text, informative text and buttons joined by '|', or the class name for other dialogs. Many
 * tests replace the real save by a scripted task through taskFactory. These first turn on the
 * stored save options, so that a save goes straight to its result box.
 */
#include <ostream>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTranslator>
#include <QUndoGroup>
#include <QUndoStack>
#include <QUrl>

#include "document/openfilemanager.h"
#include "views/imagearea.h"
#include "views/pagegridview.h"
#include "views/pageitemwidget.h"
#include "tests/app/mainwindow/windowfixture.h"

namespace {

// Keeps the manager's order, so comparing the result with a list checks the order of the photos
// too.
QStringList openPaths(TestWindow *window) {
  QStringList paths;
  for (const SharedVtlImage &image : window->openFileManager()->openImages())
    paths.append(image->filePath());
  return paths;
}

bool dragAccepted(TestWindow *window, QMimeData *data) {
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  // Cleared first, so that a true result can only come from the window's handler.
  enter.setAccepted(false);
  window->dragEnterEvent(&enter);
  return enter.isAccepted();
}

void drop(TestWindow *window, QMimeData *data) {
  QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  window->dropEvent(&event);
}

TEST_F(WindowTest, DataWithoutUrlsIsRefused) {
  TestWindow *window = showWindow();
  QMimeData text;
  text.setText(QStringLiteral("a photo"));
  EXPECT_FALSE(dragAccepted(window, &text));
  QMimeData image;
  image.setImageData(QImage(4, 4, QImage::Format_RGB32));
  EXPECT_FALSE(dragAccepted(window, &image));
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(photo("a.jpg"))});
  EXPECT_TRUE(dragAccepted(window, &files));
}

// With one photo open at index 0, the three dropped ones take 1 to 3, and index 1 becomes current.
TEST_F(WindowTest, DroppedFilesAreAppendedTheFirstCurrent) {
  const QString open = photo("open.jpg");
  TestWindow *window = showWindow({open});
  const QStringList dropped = {photo("a.jpg"), photo("b.png"), photo("c.jpg")};
  QMimeData data;
  data.setUrls(
      {QUrl::fromLocalFile(dropped[0]), QUrl::fromLocalFile(dropped[1]), QUrl::fromLocalFile(dropped[2])});
  drop(window, &data);
  EXPECT_EQ(openPaths(window), QStringList({open}) + dropped);
  EXPECT_EQ(window->openFileManager()->currentFileIndex(), 1);
}

TEST_F(WindowTest, DroppedFolderOpensItsFiles) {
  TestWindow *window = showWindow();
  // Called only to put the files in the folder; the window learns of them through the drop.
  photo("a.jpg");
  photo("b.png");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(m_root.file("photos")))});
  drop(window, &data);
  QStringList names;
  for (const QString &path : openPaths(window))
    names.append(QFileInfo(path).fileName());
  // Sorted because the test makes no demand on the order in which a folder's files are opened.
  names.sort();
  EXPECT_EQ(names, QStringList({"a.jpg", "b.png"}));
  EXPECT_TRUE(window->ui()->homeScreen->isHidden());
}

TEST_F(WindowTest, UnsupportedFilesAmongDroppedOnesAreReported) {
  TestWindow *window = showWindow();
  const QString text = QString::fromStdString(m_root.file("notes.txt"));
  // Opening for writing creates an empty file, and the temporary QFile closes it at the end of the
  // statement.
  QFile(text).open(QIODevice::WriteOnly);
  const QString seen = closeNextModal([&] { window->openFiles({photo("a.jpg"), text}, true); });
  EXPECT_TRUE(seen.startsWith(QStringLiteral("One or more files are in unsupported format|")))
      << seen.toStdString();
  EXPECT_TRUE(seen.contains(QStringLiteral("JPEG TIF bmp png"))) << seen.toStdString();
  // The unsupported file does not hold back the photo given with it.
  EXPECT_EQ(openPaths(window).size(), 1);
}

TEST_F(WindowTest, PathsHandedOverWithinABatchOpenInOneCall) {
  TestWindow *window = showWindow();
  QSignalSpy lists(window->openFileManager(), &OpenFileManager::openImagesChanged);
  window->openFile(photo("a.jpg"));
  // A turn of the event loop between the two, as between two hand-overs; a fixed wait could outlast the
  // batch's own timer on a loaded machine.
  QCoreApplication::processEvents();
  window->openFile(photo("b.jpg"));
  // Still empty right after the second call: openFile only queues the path, and the list changes
  // later from the event loop.
  EXPECT_TRUE(openPaths(window).isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return openPaths(window).size() == 2; }, 30000));
  // Two photos but one change of the list, which shows that they were opened together.
  EXPECT_EQ(lists.count(), 1);
  // A path after the batch was opened starts a batch of its own.
  window->openFile(photo("c.jpg"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return openPaths(window).size() == 3; }, 30000));
  // The spy goes on counting from the first batch, so the second batch brings the total to 2.
  EXPECT_EQ(lists.count(), 2);
}

// A save task that reports what a test tells it, from its own thread like the pool jobs.
class ScriptedSaveTask : public VtlSaveFilesTask {
public:
  // failedIndexes are positions in images, counted from 0.
  ScriptedSaveTask(const QList<SharedVtlImage> &images, QList<int> failedIndexes)
      : VtlSaveFilesTask(images, {}), m_failed(std::move(failedIndexes)) {}

  // Runs after each processed photo, once pending events are handled, so it can look at the
  // progress dialog or cancel the save.
  std::function<void()> afterEach;

  // Goes through all photos before it returns. A photo skipped after a cancel is neither in saved
  // nor in failed, so the receiver has to work out the skipped count: 4 photos with 1 saved and 0
  // failed leave 3.
  void start() override {
    emit saveStarted(images().size());
    QList<SharedVtlImage> saved;
    int failed = 0;
    for (int i = 0; i < images().size(); ++i) {
      if (isCancelled())
        continue;
      const bool fails = m_failed.contains(i);
      emit fileProcessed(fails ? 1 : 0, images()[i]->filePath(), QString());
      // Lets queued signals and the timer of closeNextModal run between photos, as they would
      // during a real save.
      QApplication::processEvents();
      if (afterEach)
        afterEach();
      if (fails)
        ++failed;
      else
        saved.append(images()[i]);
    }
    emit saveFinished(saved, {}, failed);
  }

private:
  QList<int> m_failed;
};

struct SaveOutcome {
  QString message;
  // Stays -1 when no progress dialog was found during the save.
  int progressMaximum = -1;
  QList<int> progressValues;
};

// Runs one scripted save to its end and answers the result box with the given button. The factory
// left in the window refers to this call's locals, so a later save needs a new runSave or another
// factory.
SaveOutcome runSave(TestWindow *window, const QList<int> &failed, bool cancel, const QString &button,
                    const std::function<void()> &trigger) {
  SaveOutcome outcome;
  window->taskFactory = [&](const QList<SharedVtlImage> &images) {
    auto *task = new ScriptedSaveTask(images, failed);
    task->afterEach = [&] {
      // Looked up again for each photo, since the dialog belongs to the window and a new save
      // replaces it.
      if (auto *progress = window->findChild<QProgressDialog *>()) {
        outcome.progressMaximum = progress->maximum();
        outcome.progressValues.append(progress->value());
        // The user's Cancel on the progress dialog after the first photo.
        if (cancel && outcome.progressValues.size() == 1)
          QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
      }
    };
    // With deleteLater the task is destroyed from the event loop, not while it may still be inside
    // one of its own signals.
    return QSharedPointer<VtlSaveFilesTask>(task, &QObject::deleteLater);
  };
  // closeNextModal passes over progress dialogs, so the text returned is that of the result box.
  outcome.message = WindowTest::closeNextModal(trigger, button);
  return outcome;
}

TEST_F(WindowTest, SaveOfThreeWithOneFailedSaysSoAndClosesOnlyTheSaved) {
  TestWindow *window = showWindow({photo("a.jpg"), photo("b.jpg"), photo("c.jpg")});
  // Without the stored options the save would first ask in its own dialog, and closing that starts
  // no task.
  QSettings().setValue("bShouldUsePreservedSettings", true);
  const QStringList before = openPaths(window);
  // Index 1 fails, so a.jpg and c.jpg are saved and b.jpg is the one left open.
  const SaveOutcome outcome = runSave(window, {1}, false, QStringLiteral("Close Photos"),
                                      [&] { window->ui()->actionSaveAll->trigger(); });
  // The message is the box's text, informative text and buttons. closeNextModal sorts the buttons
  // by name but puts accept-role ones last, which is why "Close Photos" follows "Leave photos
  // open".
  EXPECT_EQ(outcome.message,
            QStringLiteral(
                "Corrections complete, 2 photos saved.\n1 photo not saved.|Warning: 1 photo was not saved.  "
                "Click 'Leave photo Open' and save again - and verify the folder where the image will be "
                "saved.|Leave photos open|Close Photos"));
  EXPECT_EQ(outcome.progressMaximum, 3);
  // One step per photo; reaching the maximum resets the dialog.
  EXPECT_EQ(outcome.progressValues, QList<int>({1, 2, -1}));
  EXPECT_EQ(openPaths(window), QStringList({before[1]}));
}

// The photo that failed stays where it was while the saved ones after it close: no new current index
// follows, and the window must still edit it.
TEST_F(WindowTest, ClosingTheSavedPhotosAfterTheCurrentOneKeepsItEditable) {
  TestWindow *window = showWindow({photo("a.jpg"), photo("b.jpg"), photo("c.jpg")});
  QSettings().setValue("bShouldUsePreservedSettings", true);
  const SharedVtlImage current = window->openFileManager()->openImages().first();
  // The edit below needs a photo that is shown and corrected. The wait ends as soon as this holds;
  // 30 seconds is only the limit.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return window->ui()->pageGridView->images() == QList<SharedVtlImage>{current} &&
               current->visibilityStatus() == VISIBLE && current->loadStatus() == CORRECTED;
      },
      30000));
  // Index 0 is the current photo. It fails and stays, while the two after it are saved and closed.
  runSave(window, {0}, false, QStringLiteral("Close Photos"), [&] { window->ui()->actionSaveAll->trigger(); });
  ASSERT_EQ(window->openFileManager()->openImages(), QList<SharedVtlImage>{current});
  ASSERT_EQ(window->openFileManager()->currentFileIndex(), 0);

  const int steps = current->undoStack()->count();
  // Emitted by hand in place of a user moving the control; the window has to pass the value on to
  // the current photo.
  emit window->ui()->strengthWidget->valueChanged(150, false);
  EXPECT_EQ(current->uberParams()->uberStrength, 150);
  // Exactly one new undo step: the edit reached the photo, and reached it once.
  EXPECT_EQ(current->undoStack()->count(), steps + 1);
}

TEST_F(WindowTest, SaveOfOnePhotoOffersDoneAndClosePhoto) {
  TestWindow *window = showWindow({photo("a.jpg")});
  QSettings().setValue("bShouldUsePreservedSettings", true);
  const SaveOutcome done =
      runSave(window, {}, false, QStringLiteral("Done"), [&] { window->ui()->actionSave->trigger(); });
  EXPECT_EQ(done.message,
            QStringLiteral("Corrections complete, 1 photo saved.|Click below to close the photo you just "
                           "saved, or click 'Done' to leave it open in Vantelo Tessara v3.|Done|Close "
                           "Photo"));
  EXPECT_EQ(openPaths(window).size(), 1);
  // The photo is still open after "Done", so the same window can save it again and take the other
  // answer.
  runSave(window, {}, false, QStringLiteral("Close Photo"), [&] { window->ui()->actionSave->trigger(); });
  EXPECT_TRUE(openPaths(window).isEmpty());
}

TEST_F(WindowTest, CancelledSaveSaysSoAndCountsTheSkipped) {
  TestWindow *window = showWindow({photo("a.jpg"), photo("b.jpg"), photo("c.jpg"), photo("d.jpg")});
  QSettings().setValue("bShouldUsePreservedSettings", true);
  // Cancel comes after the first of four photos: one is saved and closed, three are skipped and
  // stay open. With one photo saved the button reads "Close Photo", in the singular.
  const SaveOutcome outcome = runSave(window, {}, true, QStringLiteral("Close Photo"),
                                      [&] { window->ui()->actionSaveAll->trigger(); });
  EXPECT_TRUE(
      outcome.message.startsWith(QStringLiteral("Saving was cancelled, 1 photo saved.\n3 photos skipped.|")))
      << outcome.message.toStdString();
  EXPECT_FALSE(outcome.message.contains(QStringLiteral("Corrections complete")));
  // The skipped photos stay open.
  EXPECT_EQ(openPaths(window).size(), 3);
}

TEST_F(WindowTest, StoredOptionsSkipTheDialogForSaveButNotForSaveAs) {
  TestWindow *window = showWindow({photo("a.jpg")});
  window->taskFactory = [](const QList<SharedVtlImage> &images) {
    return QSharedPointer<VtlSaveFilesTask>(new ScriptedSaveTask(images, {}), &QObject::deleteLater);
  };
  QSettings().setValue("bShouldUsePreservedSettings", true);
  // No button is named, so the result box is simply closed.
  QString seen = closeNextModal([&] { window->ui()->actionSave->trigger(); });
  EXPECT_TRUE(seen.startsWith(QStringLiteral("Corrections complete"))) << seen.toStdString();
  EXPECT_EQ(window->tasksCreated, 1);
  // Save As always asks; closing the dialog starts nothing.
  seen = closeNextModal([&] { window->ui()->actionSaveAs->trigger(); });
  // A dialog that is not a message box is reported by its class name.
  EXPECT_EQ(seen, QStringLiteral("SaveFileDialog"));
  // The count still stands at 1 from the first save, so no task was created for the dismissed
  // dialog.
  EXPECT_EQ(window->tasksCreated, 1);
  // With the stored options turned off, plain Save asks as well.
  QSettings().setValue("bShouldUsePreservedSettings", false);
  seen = closeNextModal([&] { window->ui()->actionSave->trigger(); });
  EXPECT_EQ(seen, QStringLiteral("SaveFileDialog"));
  EXPECT_EQ(window->tasksCreated, 1);
}

TEST_F(WindowTest, SecondSaveReplacesTheProgressDialog) {
  TestWindow *window = showWindow({photo("a.jpg"), photo("b.jpg")});
  QSettings().setValue("bShouldUsePreservedSettings", true);
  runSave(window, {}, false, QStringLiteral("Done"), [&] { window->ui()->actionSaveAll->trigger(); });
  // The dialog outlives its save as a child of the window. QPointer turns null when it is deleted,
  // which is how the replacement is noticed.
  QPointer<QProgressDialog> first = window->findChild<QProgressDialog *>();
  runSave(window, {}, false, QStringLiteral("Done"), [&] { window->ui()->actionSaveAll->trigger(); });
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(window->findChildren<QProgressDialog *>().size(), 1);
}

// One way of closing the window: what was changed, what is answered, and what must follow.
struct CloseRow {
  const char *name;
  bool edited;
  // The button clicked in the question; empty when no question is expected.
  const char *answer;
  // Positions in the list handed to the save task, which need not match positions in the window.
  QList<int> failedSaves;
  bool closes;
  // Save tasks the window is expected to have created by the end.
  int tasks;
};

// Google Test calls this to show the row in its output; without it the row would appear as raw
// bytes.
void PrintTo(const CloseRow &row, std::ostream *out) {
  *out << row.name;
}

class CloseTest : public WindowTest, public ::testing::WithParamInterface<CloseRow> {};

TEST_P(CloseTest, ClosingAsksOnlyWhenChangesWouldBeLost) {
  const CloseRow &row = GetParam();
  TestWindow *window = showWindow({photo("a.jpg"), photo("b.jpg")});
  QSettings().setValue("bShouldUsePreservedSettings", true);
  window->taskFactory = [&](const QList<SharedVtlImage> &images) {
    return QSharedPointer<VtlSaveFilesTask>(new ScriptedSaveTask(images, row.failedSaves),
                                            &QObject::deleteLater);
  };
  // Only the second photo is edited, so one unsaved photo among several is enough to bring up the
  // question.
  if (row.edited)
    window->openFileManager()->openImages().at(1)->setUberValue(110, NEW_STEP, false);
  // The same button text serves for every box that comes up. After "Save" a result box may follow;
  // it has no such button, so it is closed, and its text replaces that of the question.
  const QString seen = closeNextModal([&] { window->close(); }, QString::fromUtf8(row.answer));
  if (row.edited) {
    // Either the question was the last box seen, or a save ran after it and its result box was.
    EXPECT_TRUE(seen.contains(QStringLiteral("|Cancel|Don't save|Save")) ||
                seen.startsWith(QStringLiteral("Corrections complete")))
        << seen.toStdString();
  } else {
    // An empty string means that no dialog came up at all.
    EXPECT_EQ(seen, QString());
  }
  if (row.closes) {
    // Waits because the window may close only after close() has returned, once a save has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 30000));
  } else {
    EXPECT_TRUE(window->isVisible());
  }
  EXPECT_EQ(window->tasksCreated, row.tasks);
}

// In the last row the save is chosen but its first photo fails: one task is created and the window
// stays open, so the unsaved change is not lost.
const CloseRow kCloseRows[] = {
    {"Unchanged", false, "", {}, true, 0},
    {"Cancel", true, "Cancel", {}, false, 0},
    {"DontSave", true, "Don't save", {}, true, 0},
    {"SaveSucceeds", true, "Save", {}, true, 1},
    {"SaveFails", true, "Save", {0}, false, 1},
};

INSTANTIATE_TEST_SUITE_P(Answers, CloseTest, ::testing::ValuesIn(kCloseRows),
                         [](const ::testing::TestParamInfo<CloseRow> &param) {
                           // Becomes part of the test's name, so a row's name may hold only
                           // letters, digits and underscores.
                           return std::string(param.param.name);
                         });

TEST_F(WindowTest, QuestionNamesTheUnsavedAndSavedPhotosCloseQuietly) {
  TestWindow *window = showWindow({photo("a.jpg"), photo("b.jpg")});
  QSettings().setValue("bShouldUsePreservedSettings", true);
  window->taskFactory = [&](const QList<SharedVtlImage> &images) {
    return QSharedPointer<VtlSaveFilesTask>(new ScriptedSaveTask(images, {}), &QObject::deleteLater);
  };
  const QList<SharedVtlImage> images = window->openFileManager()->openImages();
  images[0]->setUberValue(110, NEW_STEP, false);
  images[1]->setUberValue(90, NEW_STEP, false);
  // "Cancel" keeps the window open, which the save and the second close below depend on.
  EXPECT_TRUE(closeNextModal([&] { window->close(); }, QStringLiteral("Cancel"))
                  .startsWith(QStringLiteral("2 photos have changes that are not saved.|")));
  // A save that ended well leaves nothing to ask about.
  closeNextModal([&] { window->ui()->actionSaveAll->trigger(); }, QStringLiteral("Done"));
  // Both photos were changed before the save, so an empty result shows that the save cleared the
  // unsaved state of each.
  EXPECT_EQ(closeNextModal([&] { window->close(); }), QString());
  EXPECT_FALSE(window->isVisible());
}

// A push button with the focus takes a space as a click. After a click on Save All the focus must
// therefore be elsewhere, or the next space would ask to save again instead of showing the
// original.
TEST_F(WindowTest, SpaceAfterSaveAllShowsTheOriginalAndSavesNothing) {
  TestWindow *window = showWindow({photo("a.jpg"), photo("b.jpg")});
  QPushButton *saveAll = window->ui()->saveAllButton;
  ASSERT_EQ(saveAll->text(), QStringLiteral("Save All"));
  QSignalSpy requests(window, &MainWindow::requestSaveFiles);
  EXPECT_EQ(closeNextModal([&] { QTest::mouseClick(saveAll, Qt::LeftButton); }),
            QStringLiteral("SaveFileDialog"));
  // The request is emitted even though the dialog is then dismissed; this is the count the space
  // must not raise.
  ASSERT_EQ(requests.count(), 1);
  // The window manager gives the window back its activation, and Qt its focus widget, once the dialog ends.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QWidget *focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_NE(focus, saveAll);
  ImageArea *area = window->ui()->pageGridView->currentCell()->imageArea();
  // Press and release are sent apart because the original shows only while the key is held.
  QTest::keyPress(focus, Qt::Key_Space);
  EXPECT_EQ(area->displayMode(), AbstractImageArea::DISPLAY_ORIGINAL);
  EXPECT_EQ(closeNextModal([&] { QTest::keyRelease(focus, Qt::Key_Space); }), QString());
  EXPECT_EQ(area->displayMode(), AbstractImageArea::DISPLAY_SPLIT);
  EXPECT_EQ(requests.count(), 1);
}

TEST_F(WindowTest, OnlyUnsupportedStartupFilesDecline) {
  const QString text = QString::fromStdString(m_root.file("notes.txt"));
  QFile(text).open(QIODevice::WriteOnly);
  TestWindow *window = nullptr;
  // The message comes up while the window is being constructed, so the construction itself has to
  // run inside closeNextModal.
  const QString seen = closeNextModal([&] { window = makeWindow({text}); });
  EXPECT_TRUE(
      seen.startsWith(QStringLiteral("Files are in unsupported format, the application will close|")));
  // Construction ends normally even when the window declines; the caller has to ask canStart().
  EXPECT_FALSE(window->canStart());
}

TEST_F(WindowTest, FolderAmongStartupPathsIsReportedAndThePhotoOpens) {
  TestWindow *window = nullptr;
  // Must come before the window is made, since photo() also creates the folder named in the
  // start-up paths.
  const QString photoPath = photo("a.jpg");
  const QString seen = closeNextModal([&] {
    window = makeWindow({QString::fromStdString(m_root.file("photos")), photoPath});
  });
  // A folder given at start-up counts as unsupported, unlike a dropped folder, whose files are
  // opened.
  EXPECT_TRUE(seen.startsWith(QStringLiteral("One or more files are in unsupported format|")));
  EXPECT_TRUE(window->canStart());
  EXPECT_EQ(openPaths(window), QStringList({photoPath}));
}

TEST_F(WindowTest, NoPresetAtAllDeclinesWithAMessage) {
  // Done after SetUp has registered the resources and before the window is built, which is when
  // presets are loaded.
  unregisterBuiltinPresets();
  TestWindow *window = nullptr;
  const QString seen = closeNextModal([&] { window = makeWindow({photo("a.jpg")}); });
  // Resources belong to the whole process, so they are put back before anything is checked.
  registerProgramResources();
  EXPECT_TRUE(seen.startsWith(QStringLiteral("No preset could be loaded"))) << seen.toStdString();
  EXPECT_FALSE(window->canStart());
  EXPECT_TRUE(openPaths(window).isEmpty());
}

TEST_F(WindowTest, UnknownStartPresetFallsBackToTheFirst) {
  StartupOptions *options = standaloneOptions({photo("a.jpg")});
  options->startPresetName = QStringLiteral("No Such Preset");
  // Built directly because makeWindow always uses the standard options.
  m_window = std::make_unique<TestWindow>(options);
  EXPECT_TRUE(m_window->canStart());
  ASSERT_TRUE(m_window->openFileManager()->currentImage());
  EXPECT_TRUE(m_window->openFileManager()->currentPreset());
}

TEST_F(WindowTest, DestructionStoresStateAndExportsUsage) {
  showWindow();
  // Runs the destructor, which is what stores the state and writes the export.
  m_window.reset();
  const QSettings settings;
  // The key is spelled as the window stores it; a different spelling here would read an empty
  // value.
  EXPECT_FALSE(settings.value("WindowGemetry").toByteArray().isEmpty());
  EXPECT_FALSE(settings.value("WindowState").toByteArray().isEmpty());
  const QStringList exported = QDir(Environment::appTrackFolder()).entryList({"*.json"}, QDir::Files);
  EXPECT_EQ(exported.size(), 1);
  // The export folder is the only usage folder made in the cache.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(m_root.file("cache")) + "/morvask"));
}

TEST_F(WindowTest, HomeScreenClickOpensTheOpenDialog) {
  TestWindow *window = showWindow();
  const QString seen = closeNextModal([&] {
    // Sent to the viewport, the child widget that receives the mouse events of a scroll area.
    QTest::mouseClick(window->ui()->homeScreen->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  });
  EXPECT_EQ(seen, QStringLiteral("QFileDialog"));
  // Cancelled: the remembered folder stays as it was.
  EXPECT_FALSE(QSettings().contains("LastOpenPath"));
}

TEST_F(WindowTest, UndoGroupHoldsTheOpenPhotosStacks) {
  TestWindow *window = showWindow({photo("a.jpg"), photo("b.jpg")});
  auto *group = window->findChild<QUndoGroup *>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->stacks().size(), 2);
  // Closing a photo must also take its stack out of the group, leaving that of the photo now
  // current.
  window->ui()->actionClose->trigger();
  EXPECT_EQ(group->stacks().size(), 1);
  EXPECT_EQ(group->stacks().first(), window->openFileManager()->currentImage()->undoStack());
}

TEST_F(WindowTest, StoredGeometryIsRestoredElseMaximized) {
  // The settings were cleared in SetUp, so this first window finds no stored geometry.
  EXPECT_TRUE(makeWindow()->windowState().testFlag(Qt::WindowMaximized));
  TestWindow *window = showWindow({}, QSize(1100, 700));
  window->move(40, 30);
  // Lets the move and resize take effect before the size is read and stored.
  QApplication::processEvents();
  const QSize size = window->size();
  m_window.reset();
  // Only made, not shown through showWindow, which would reset the state and size that are to be
  // checked.
  TestWindow *next = makeWindow();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  // The test screen is smaller than the window can be, so the stored size is kept only where it fits.
  if (available.width() >= size.width() && available.height() >= size.height()) {
    EXPECT_FALSE(next->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(next->size(), size);
  } else {
    EXPECT_TRUE(next->windowState().testFlag(Qt::WindowMaximized));
  }
}

// Expected texts are UTF-8; '&' marks the letter used as keyboard shortcut.
struct LanguageRow {
  const char *locale;
  const char *file;
  const char *save;
};

TEST_F(WindowTest, MenusFollowTheSelectedLanguage) {
  const LanguageRow rows[] = {
      {"fr", "&Fichier", "&Enregistrer"}, {"de", "&Datei", "&Speichern"}, {"es", "&Archivo", "&Guardar"}};
  for (const LanguageRow &row : rows) {
    SCOPED_TRACE(row.locale);
    // The language is read from settings kept under another application name than the one the
    // tests run as.
    QSettings launcher(QStringLiteral("Morvask"), QStringLiteral("Morvask Pellumo"));
    launcher.setValue("SelectedLocale", row.locale);
    launcher.sync();
    std::unique_ptr<QTranslator> translator(Environment::appTranslator(Environment::selectedLocale()));
    ASSERT_TRUE(translator);
    // Installed before the window is made, so that its texts are set in this language. Qt asks the
    // translator installed last first, so it goes before the fixture's English one.
    QCoreApplication::installTranslator(translator.get());
    TestWindow *window = makeWindow();
    EXPECT_EQ(window->ui()->menuFile->title(), QString::fromUtf8(row.file));
    EXPECT_EQ(window->ui()->actionSave->text(), QString::fromUtf8(row.save));
    // The window goes before its translator, so it does not have to handle the language change
    // that the removal announces.
    m_window.reset();
    QCoreApplication::removeTranslator(translator.get());
  }
}

TEST_F(WindowTest, OpenDialogStartsFromAPlaceThatExists) {
  const QString home = QString::fromStdString(m_root.file("home"));
  ASSERT_TRUE(QDir().mkpath(home));
  const QByteArray previousHome = qgetenv("HOME");
  // No pictures folder in this home.
  qputenv("HOME", home.toUtf8());
  const QString existing = photo("a.jpg");
  const QString photos = QFileInfo(existing).absolutePath();
  struct Row {
    const char *name;
    QString lastOpenPath;
    QString start;
  };
  // In the second row both b.jpg and its folder "gone" are missing, so the nearest folder that
  // exists, photos, is expected. In the third the file itself is passed on, not its folder.
  const Row rows[] = {{"NoPicturesFolder", QString(), home},
                      {"FolderOfTheLastFileGone", photos + "/gone/b.jpg", photos},
                      {"LastFileThere", existing, existing}};
  // The dialog functions are shared by all windows, so the previous one is kept and put back at
  // the end.
  const auto previousChooser = MainWindow::dialogs().openFileNames;
  QString start;
  // Stands in for the file dialog: it notes the start folder and returns no files, as a cancelled
  // dialog does.
  MainWindow::dialogs().openFileNames = [&](QWidget *, const QString &, const QString &folder,
                                            const QString &) {
    start = folder;
    return QStringList();
  };
  TestWindow *window = showWindow();
  // One window serves all rows, so the start folder has to be worked out at each click, not once
  // at construction.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    if (row.lastOpenPath.isEmpty())
      QSettings().remove("LastOpenPath");
    else
      QSettings().setValue("LastOpenPath", row.lastOpenPath);
    window->ui()->actionOpen->trigger();
    EXPECT_EQ(start, row.start);
  }
  MainWindow::dialogs().openFileNames = previousChooser;
  qputenv("HOME", previousHome);
}

TEST_F(WindowTest, LocalesWithoutACatalogueReadTheEnglishPlurals) {
  struct Row {
    const char *locale;
    const char *one;
    const char *two;
  };
  // The first two locales must give the English forms; French shows that a locale with a catalogue
  // still gets its own.
  const Row rows[] = {{"C", "Next Image", "Next Images"},
                      {"ja_JP", "Next Image", "Next Images"},
                      {"fr_FR", "Image suivante", "Images suivantes"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.locale);
    std::unique_ptr<QTranslator> translator(
        Environment::appTranslator(QLocale(QString::fromLatin1(row.locale))));
    ASSERT_TRUE(translator);
    // The last argument is the count that selects the plural form: 1 here, 2 below.
    EXPECT_EQ(translator->translate("MainWindow", "Next Image(s)", nullptr, 1), QString::fromUtf8(row.one));
    EXPECT_EQ(translator->translate("MainWindow", "Next Image(s)", nullptr, 2), QString::fromUtf8(row.two));
  }
}

TEST_F(WindowTest, WindowIsGrabbedAt1600By1000) {
  // Styled as the program styles itself.
  QFile sheet(QStringLiteral(":/Style/stylesheet.css"));
  ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
  qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
  // addApplicationFont returns -1 when the font cannot be loaded.
  ASSERT_GE(QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/OpenSans-Regular.ttf")), 0);
  const QFont previousFont = QApplication::font();
  QApplication::setFont(QFont(QStringLiteral("Open Sans"), 12));
  TestWindow *window = showWindow({}, QSize(1600, 1000));
  QApplication::processEvents();
  // Saving an image does not create missing folders.
  QDir().mkpath(VTL_GRAB_DIR);
  const QImage grab = window->grab().toImage();
  // A grab is measured in device pixels, so this holds at a device pixel ratio of 1.
  EXPECT_EQ(grab.size(), QSize(1600, 1000));
  EXPECT_TRUE(grab.save(QStringLiteral(VTL_GRAB_DIR "/mainwindow-1600x1000.png")));
  // Style sheet and font apply to the whole application, so both are reset for the tests that
  // follow, once the window is gone.
  m_window.reset();
  qApp->setStyleSheet(QString());
  QApplication::setFont(previousFont);
}

} // namespace
