/*
 * Drives the main window and the RAW editor window with generated DNG files, and checks where RAW
 * files end up and what an edit leaves behind. Files passed to openFiles raise a modal question or
 * follow the choice stored in QSettings, and are then shown in the main window alone or in an
 * editor as well. The editor works on copies, so the tests compare undo counts and parameters of
 * the window's own photos before and after. Loading and developing finish later than the calls
 * that start them, so results are polled with qWaitFor.
 */
#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUndoStack>

#include "app/raweditor/raweditorwindow.h"
#include "app/raweditor/ui_raweditorwindow.h"
#include "document/openfilemanager.h"
#include "platform/params/vtlrawparams.h"
#include "platform/raw/vtlrawengine.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "widgets/thumbnailwidget.h"
#include "tests/platform/fixtures/raw_fixtures.h"
#include "tests/support/messagecollector.h"

namespace {

// The stored choice: 0 sends RAW files to the editor, 1 keeps them in the main window. Tests that
// write it up front skip the question.
const QString rawOpenKey = QStringLiteral("AlwaysOpenRawEditor");

// Only a visible editor counts: a closed one stays among the top-level widgets until it has been
// deleted. Returns null when there is none.
RawEditorWindow *openEditor() {
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *editor = qobject_cast<RawEditorWindow *>(widget))
      if (editor->isVisible())
        return editor;
  return nullptr;
}

// A null image is simply not corrected, so this can be polled before a current image exists.
bool corrected(const SharedVtlImage &image) {
  return image && image->loadStatus() == CORRECTED && image->platform() != nullptr;
}

// Gives each test a RAW engine and takes it back afterwards. The order in TearDown matters,
// because background work may still use the editors, the photos and the engine.
class RawWindowTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    Environment::setRawEngineHandle(processRawLibrary(VTL_PLUGIN_DIR));
  }
  // Editors go first, then the photos are unloaded, then the thread pool runs dry, and only then
  // do the base fixture and the engine handle go.
  void TearDown() override {
    // Guarded pointers, because editors delete themselves while this function still holds the
    // list; each entry turns null when its editor is gone.
    QList<QPointer<RawEditorWindow>> editors;
    // Hidden editors are collected too: one that a test has closed may still be waiting for its
    // work to settle.
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (auto *editor = qobject_cast<RawEditorWindow *>(widget))
        editors.append(editor);
    // Closed editors unload their copies before they go; deleting one mid-development would not.
    for (const QPointer<RawEditorWindow> &editor : editors)
      if (editor && editor->isVisible())
        editor->close();
    // With no editors the list is empty, all_of is true and the wait ends at once.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(editors.begin(), editors.end(), [](const auto &e) { return e.isNull(); }); },
        30000));
    // As the program does at its end: no development may outlive the photos it works on.
    if (m_window)
      m_window->unloadAllImages();
    // Waits without a time limit, so a job that never ends would hang the run here.
    QThreadPool::globalInstance()->waitForDone();
    WindowTest::TearDown();
    // Cleared last, so that the handle is still set while the base fixture is torn down.
    Environment::setRawEngineHandle(nullptr);
  }

  // Writes a DNG with the default spec into the test's photo folder. A failed write is recorded
  // with EXPECT, since ASSERT cannot be used in a function that returns a value; the path comes
  // back either way.
  QString dng(const QString &name) {
    const QString folder = QString::fromStdString(m_root.file("photos"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(rawtest::writeDng(path.toStdString(), rawtest::DngSpec()));
    return path;
  }

  // Makes a DNG that starts correctly and then breaks off: a whole file is written, and its first
  // third is saved under the wanted name.
  QString truncatedDng(const QString &name) {
    const QString whole = dng(QStringLiteral("whole-") + name);
    const std::vector<unsigned char> bytes = readFileBytes(whole.toStdString());
    const QString path = QFileInfo(whole).absolutePath() + QLatin1Char('/') + name;
    // The division rounds down: of 10000 bytes the first 3333 are kept.
    EXPECT_TRUE(
        writeFileBytes(path.toStdString(),
                       std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(bytes.size() / 3))));
    // The whole file is removed, so that only the cut one is left in the folder.
    QFile::remove(whole);
    return path;
  }

  // Opens the files while answering the RAW question; returns how often it was asked.
  int openAnswering(TestWindow *window, const QStringList &files, bool develop, bool remember) {
    // The question is modal, so openFiles does not return while it is up. The timer keeps firing
    // inside the box's own event loop and answers it from there.
    int asked = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      // Most ticks find no box, before the question appears or when none is asked; they must not
      // be counted.
      if (box == nullptr)
        return;
      // Counts ticks that find a box. The click below closes it, so one question is counted once;
      // a box without the wanted button would be counted again at every tick.
      ++asked;
      EXPECT_EQ(box->objectName(), QStringLiteral("largeMessageBox"));
      // Ticked before the click, because the click ends the box.
      if (remember)
        box->checkBox()->setChecked(true);
      for (QAbstractButton *button : box->buttons())
        if (button->text() == (develop ? QStringLiteral("Develop") : QStringLiteral("Open")))
          button->click();
    });
    answer.start(20);
    window->openFiles(files, true);
    return asked;
  }

  // Waits until the editor's start copy can be edited.
  static bool editable(RawEditorWindow *editor) {
    // Both must be there: the tests read the parameters of currentImage, and shownImage tells that
    // the editor has a picture up. False after 30 seconds.
    return QTest::qWaitFor([&] { return editor->currentImage() && editor->shownImage(); }, 30000);
  }
};

// Three files in one call must give one question and one editor holding all three, with the first
// file current.
TEST_F(RawWindowTest, OpeningRawFilesAsksOnceAndRemembersDevelop) {
  TestWindow *window = showWindow();
  const QStringList files = {dng(QStringLiteral("a.dng")), dng(QStringLiteral("b.dng")),
                             dng(QStringLiteral("c.dng"))};
  EXPECT_EQ(openAnswering(window, files, true, true), 1);
  EXPECT_EQ(QSettings().value(rawOpenKey).toInt(), 0);
  RawEditorWindow *editor = openEditor();
  ASSERT_NE(editor, nullptr);
  // The main window is disabled for as long as the editor is open, and enabled again as soon as it
  // is cancelled.
  EXPECT_FALSE(window->isEnabled());
  ASSERT_EQ(editor->openFileManager()->openImages().size(), 3);
  EXPECT_EQ(editor->openFileManager()->currentFileIndex(), 0);
  EXPECT_EQ(editor->openFileManager()->currentImage()->filePath(), files[0]);
  editor->form()->cancelButton->click();
  EXPECT_TRUE(window->isEnabled());

  // The remembered choice goes straight to the editor.
  EXPECT_EQ(openAnswering(window, {dng(QStringLiteral("d.dng"))}, false, false), 0);
  // The cancelled editor may already be deleted, so its pointer is only compared here, never
  // followed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return openEditor() != nullptr && openEditor() != editor; }, 30000));
  EXPECT_EQ(openEditor()->openFileManager()->openImages().size(), 1);
}

// Dismissing the question with Escape counts as the answer to open in the window, and the ticked
// box makes even that answer stick.
TEST_F(RawWindowTest, EscapeWithRememberKeepsRawFilesInTheWindow) {
  TestWindow *window = showWindow();
  int asked = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      ++asked;
      box->checkBox()->setChecked(true);
      // The key goes to the box itself, so the result does not depend on which of its buttons has
      // the focus.
      QTest::keyClick(box, Qt::Key_Escape);
    }
  });
  answer.start(20);
  window->openFiles({dng(QStringLiteral("a.dng"))}, true);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(QSettings().value(rawOpenKey).toInt(), 1);
  EXPECT_EQ(openEditor(), nullptr);
  EXPECT_TRUE(window->isEnabled());
}

// A RAW extension alone does not raise the question: neither 5000 equal bytes nor a cut DNG is
// offered for development, and both still join the open photos.
TEST_F(RawWindowTest, UnidentifiedAndBrokenRawFilesOpenLikeAnyPhoto) {
  TestWindow *window = showWindow({photo(QStringLiteral("a.jpg"))});
  // The JPEG must be finished before its undo steps are counted, so that the later comparison is
  // against a settled photo.
  ASSERT_TRUE(QTest::qWaitFor([&] { return corrected(window->openFileManager()->currentImage()); }, 30000));
  const SharedVtlImage jpeg = window->openFileManager()->currentImage();
  const int jpegSteps = jpeg->undoStack()->count();
  const QString garbage = QString::fromStdString(m_root.file("photos/noise.dng"));
  ASSERT_TRUE(writeFileBytes(garbage.toStdString(), std::vector<unsigned char>(5000, 0x5a)));
  const QString truncated = truncatedDng(QStringLiteral("cut.dng"));

  // Installed before the files are opened, so that warnings from opening and from showing them are
  // both caught.
  const MessageCollector log(QtWarningMsg);
  // Set to answer Develop if asked; the count of 0 below therefore means that no question came up.
  const int asked = openAnswering(window, {garbage, truncated}, true, false);
  const QList<SharedVtlImage> open = window->openFileManager()->openImages();
  ASSERT_EQ(open.size(), 3);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(openEditor(), nullptr);
  // Showing the broken photo fails with a warning and leaves the other photo as it was.
  window->openFileManager()->setCurrentFileIndex(2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return open[2]->loadStatus() == LOAD_FAILED; }, 30000));
  EXPECT_FALSE(log.messages().isEmpty());
  EXPECT_EQ(jpeg->undoStack()->count(), jpegSteps);
  EXPECT_TRUE(window->isEnabled());
}

// A RAW file that cannot be developed, shown after one that was: the RAW panel and the navigator must
// not go on describing the photo shown before it.
TEST_F(RawWindowTest, ABrokenRawFileShownAfterARawPhotoKeepsNothingOfIt) {
  const QString good = dng(QStringLiteral("a.dng"));
  const QString garbage = QString::fromStdString(m_root.file("photos/noise.cr2"));
  ASSERT_TRUE(writeFileBytes(garbage.toStdString(), std::vector<unsigned char>(5000, 0x5a)));
  const QString truncated = truncatedDng(QStringLiteral("cut.dng"));
  TestWindow *window = showWindow({good, garbage, truncated});
  const QList<SharedVtlImage> open = window->openFileManager()->openImages();
  ASSERT_EQ(open.size(), 3);
  auto *camera = window->ui()->RawAdjustmentsWidget->findChild<QLabel *>(QStringLiteral("RawCameraLabel"));
  ASSERT_NE(camera, nullptr);
  // The navigator counts as empty when every pixel equals the top left one, that is, when it shows
  // one flat colour.
  const auto navigatorEmpty = [&] {
    const QImage grab = window->ui()->navigator->grab().toImage();
    for (int y = 0; y < grab.height(); ++y)
      for (int x = 0; x < grab.width(); ++x)
        if (grab.pixel(x, y) != grab.pixel(0, 0))
          return false;
    return true;
  };
  // The panel and the navigator must first have something to show; otherwise the checks for
  // emptiness below would prove nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return corrected(open[0]) && camera->isVisible(); }, 30000));
  ASSERT_EQ(camera->text(), QStringLiteral("Testmaker Cam 1"));
  ASSERT_FALSE(navigatorEmpty());

  // Goes from the good photo to the garbage, on to the cut file, and back to the garbage, which by
  // then has already failed once.
  for (int index : {1, 2, 1}) {
    SCOPED_TRACE(index);
    window->openFileManager()->setCurrentFileIndex(index);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // Waits until the page view has really moved to this photo and its load has failed.
          // Checking earlier could still see the state of the photo before it.
          return window->ui()->pageGridView->images() == QList<SharedVtlImage>{open[index]} &&
                 open[index]->visibilityStatus() == VISIBLE && open[index]->loadStatus() == LOAD_FAILED;
        },
        30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !camera->isVisible(); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor(navigatorEmpty, 30000));
  }
}

// Two photos go to the editor and one is edited there: the open button must add exactly one undo
// step to that photo and none to the other.
TEST_F(RawWindowTest, OpenTakesEachChangedPhotoOverAsOneStep) {
  QSettings().setValue(rawOpenKey, 0);
  TestWindow *window = showWindow();
  window->openFiles({dng(QStringLiteral("a.dng")), dng(QStringLiteral("b.dng"))}, true);
  RawEditorWindow *editor = openEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editable(editor));
  const QList<SharedVtlImage> photos = window->openFileManager()->openImages();
  const int steps[] = {photos[0]->undoStack()->count(), photos[1]->undoStack()->count()};
  const SharedVtlImage copy = editor->openFileManager()->openImages().first();
  // Edits a fresh copy of the parameters and hands it over whole; changing the shared object in
  // place would bypass the setter.
  QSharedPointer<VTLRAWParams> edited(new VTLRAWParams(*copy->rawParams()));
  edited->exposure = 0.8f;
  edited->whiteBalance = 2;
  copy->setCorrectionParamsRaw(edited);
  // The editor deletes itself some time after the click, so the last check needs a pointer that
  // notices.
  const QPointer<RawEditorWindow> guard(editor);
  editor->form()->openButton->click();
  EXPECT_TRUE(window->isEnabled());
  EXPECT_EQ(photos[0]->undoStack()->count(), steps[0] + 1);
  // Undo commands are numbered from 0, so the old count is the index of the new step: with 2 steps
  // before, the new one is at index 2.
  EXPECT_EQ(photos[0]->undoStack()->text(steps[0]), QStringLiteral("RAWParams"));
  EXPECT_FLOAT_EQ(photos[0]->rawParams()->exposure, 0.8f);
  EXPECT_EQ(photos[0]->rawParams()->whiteBalance, 2);
  EXPECT_FALSE(photos[0]->rawParams()->editorSettings);
  EXPECT_EQ(photos[1]->undoStack()->count(), steps[1]);
  EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 30000));
}

// Each way out is tried after a real edit, and the photo in the main window must keep both its
// undo count and its parameters.
TEST_F(RawWindowTest, LeavingTheEditorOtherwiseChangesNothing) {
  struct Case {
    const char *name;
    std::function<void(RawEditorWindow *)> leave;
  };
  const Case cases[] = {
      {"cancel", [](RawEditorWindow *e) { e->form()->cancelButton->click(); }},
      {"escape", [](RawEditorWindow *e) { QTest::keyClick(e, Qt::Key_Escape); }},
      {"close button", [](RawEditorWindow *e) { e->close(); }},
      {"gone without closing", [](RawEditorWindow *e) { e->releaseWhenSettled(); }},
  };
  QSettings().setValue(rawOpenKey, 0);
  TestWindow *window = showWindow();
  window->openFiles({dng(QStringLiteral("a.dng"))}, true);
  const SharedVtlImage photo = window->openFileManager()->currentImage();
  for (const Case &c : cases) {
    RawEditorWindow *editor = openEditor();
    // The first case uses the editor that openFiles brought up. Each later case finds it gone and
    // asks for a new one from the RAW panel.
    if (editor == nullptr) {
      window->ui()->RawAdjustmentsWidget->requestEditor(CurrentImage);
      editor = openEditor();
    }
    ASSERT_NE(editor, nullptr) << c.name;
    ASSERT_TRUE(editable(editor)) << c.name;
    // The Escape case sends a key, so the editor is made the active window first, as it would be
    // for a user.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor)) << c.name;
    const int steps = photo->undoStack()->count();
    const QSharedPointer<VTLRAWParams> before = photo->rawParams();
    QSharedPointer<VTLRAWParams> edited(new VTLRAWParams(*editor->currentImage()->rawParams()));
    // There must be an unsaved change for leaving to throw away.
    edited->fillLight = 1.2;
    editor->currentImage()->setCorrectionParamsRaw(edited);
    const QPointer<RawEditorWindow> guard(editor);
    c.leave(editor);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 30000)) << c.name;
    EXPECT_TRUE(window->isEnabled()) << c.name;
    EXPECT_EQ(photo->undoStack()->count(), steps) << c.name;
    // Compares the shared pointers, not the values: the photo must still hold the very same
    // parameter object.
    EXPECT_EQ(photo->rawParams(), before) << c.name;
  }
}

// One click on the lens check box must change the parameter, add one undo step and develop the
// photo again; undo must bring back the parameter and the check box.
TEST_F(RawWindowTest, ThePanelShowsTheCameraAndSwitchesLensCorrectionWithUndo) {
  QSettings().setValue(rawOpenKey, 1);
  TestWindow *window = showWindow({dng(QStringLiteral("a.dng"))});
  const SharedVtlImage photo = window->openFileManager()->currentImage();
  ASSERT_TRUE(QTest::qWaitFor([&] { return corrected(photo) && window->ui()->RawAdjustmentsWidget->isRaw(); },
                              30000));
  RAWAdjustmentsWidget *panel = window->ui()->RawAdjustmentsWidget;
  EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("RawCameraLabel"))->text(),
            QStringLiteral("Testmaker Cam 1"));
  auto *lens = panel->findChild<QCheckBox *>(QStringLiteral("RawLensCheckBox"));
  const bool before = photo->rawParams()->lensCorrection;
  const int steps = photo->undoStack()->count();
  // Set up before the click, so that no status change is missed.
  QSignalSpy statuses(photo.data(), &VtlImage::requestLoadStatusChange);
  lens->click();
  EXPECT_EQ(photo->rawParams()->lensCorrection, !before);
  EXPECT_EQ(photo->undoStack()->count(), steps + 1);
  // The photo was already corrected before the click, so its state alone would pass at once. The
  // spy shows that a new development ran and ended.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !statuses.isEmpty() && statuses.last().at(0).toInt() == CORRECTED && corrected(photo); },
      30000));
  photo->undoStack()->undo();
  EXPECT_EQ(photo->rawParams()->lensCorrection, before);
  EXPECT_TRUE(QTest::qWaitFor([&] { return lens->isChecked() == before; }, 30000));
}

TEST_F(RawWindowTest, ARawPhotoFillsThePresetAndLookThumbnails) {
  QSettings().setValue(rawOpenKey, 1);
  TestWindow *window = showWindow({dng(QStringLiteral("a.dng"))});
  const SharedVtlImage photo = window->openFileManager()->currentImage();
  ASSERT_TRUE(QTest::qWaitFor([&] { return corrected(photo); }, 30000));
  // One visible tile that has a picture and is no longer loading is enough; the others may still
  // be on their way.
  const auto filled = [](QWidget *browser) {
    for (const ThumbnailWidget *tile : browser->findChildren<ThumbnailWidget *>())
      if (tile->isVisible() && tile->imageCacheKey() != 0 && !tile->isLoading())
        return true;
    return false;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return filled(window->ui()->presetWidget); }, 30000)) << "presets";
  EXPECT_TRUE(QTest::qWaitFor([&] { return filled(window->ui()->looksViewWidget); }, 30000)) << "looks";
}

// Two actions on the same key make it ambiguous in Qt, and then neither runs. The list must
// therefore hold the panel's action and nothing else.
TEST_F(RawWindowTest, TheKeyRBelongsToTheRawPanelAlone) {
  TestWindow *window = showWindow();
  QList<QAction *> bound;
  for (QAction *action : window->findChildren<QAction *>())
    if (action->shortcuts().contains(QKeySequence(Qt::Key_R)))
      bound.append(action);
  EXPECT_EQ(bound, QList<QAction *>({window->ui()->RawAdjustmentsWidget->expandAction()}));
}

} // namespace
