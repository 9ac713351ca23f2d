/*
 * Drives the RAW editor through its real widgets, over small DNG files written for each test. The
 * editor works on copies of the photos: a change goes into a copy's RAW record, adds an undo step
 * and starts a development in the background, whose end arrives as a load status. Tests therefore
 * change something, check the record at once, and wait in the event loop for what follows. Closing
 * is covered too: the copies go back only through Open, and a released editor has to let go of
 * them.
 */
#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QThreadPool>
#include <QToolButton>
#include <QUndoStack>

#include "app/raweditor/ui_raweditorwindow.h"
#include "document/imageloader.h"
#include "document/openfilemanager.h"
#include "panels/raw/rawwidget.h"
#include "platform/params/vtlrawparams.h"
#include "tests/app/raweditor/raweditorfixture.h"
#include "views/filmstripwidget.h"

namespace {

using Changes = QMap<SharedVtlImage, SharedVtlImage>;

// The four white balance fields are compared here as well, so the answer covers them whatever
// rawParamsEqual looks at.
bool sameRecord(const VTLRAWParams &a, const VTLRAWParams &b) {
  return rawParamsEqual(a, b) && a.tint == b.tint && a.temperature == b.temperature &&
         a.customWb1 == b.customWb1 && a.customWb2 == b.customWb2;
}

// Waits for the next finished development of the copy.
bool waitForDevelopment(const SharedVtlImage &copy, QSignalSpy &statuses) {
  // Searches all statuses recorded since the spy was made, not only the present one, because the
  // copy may still be CORRECTED from an earlier development. The spy must therefore be made just
  // before the change. The last check makes sure that no newer load has begun or failed since.
  return QTest::qWaitFor(
             [&] {
               for (const QList<QVariant> &arguments : qAsConst(statuses))
                 if (arguments.at(0).toInt() == CORRECTED)
                   return true;
               return false;
             },
             30000) &&
         copy->loadStatus() == CORRECTED;
}

TEST_F(RawEditorTest, CopiesAskForTheQuickDevelopmentAndLeaveTheOriginalsAlone) {
  const QList<SharedVtlImage> photos = originals(2);
  // Set before the editor opens, to show that a copy starts from its photo's own settings.
  photos[1]->rawParams()->exposure = 0.7f;
  RawEditorWindow *editor = openEditor(photos, 1);
  ASSERT_EQ(editor->openFileManager()->openImages().size(), 2);
  EXPECT_EQ(editor->openFileManager()->currentFileIndex(), 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(copyAt(i), photos[i]);
    EXPECT_EQ(copyAt(i)->filePath(), photos[i]->filePath());
    EXPECT_TRUE(copyAt(i)->rawParams()->editorSettings);
    EXPECT_FALSE(photos[i]->rawParams()->editorSettings);
    // Compares pointers: with a shared record, an edit in the editor would reach the original at
    // once.
    EXPECT_NE(copyAt(i)->rawParams(), photos[i]->rawParams());
  }
  EXPECT_FLOAT_EQ(copyAt(1)->rawParams()->exposure, 0.7f);
  // The panel shows the identified camera of the current copy.
  EXPECT_TRUE(editor->form()->RawWidget->isRaw());
  EXPECT_EQ(editor->form()->RawWidget->findChild<QLabel *>(QStringLiteral("RawCameraLabel"))->text(),
            QStringLiteral("Testmaker Cam 1"));
}

TEST_F(RawEditorTest, AnExposureChangeDevelopsWhenTheHandleIsReleased) {
  RawEditorWindow *editor = openEditor(originals(1));
  const SharedVtlImage copy = copyAt(0);
  auto *slider = editor->form()->RawWidget->findChild<QSlider *>(QStringLiteral("RawExposureSlider"));
  ASSERT_TRUE(slider->isEnabled());
  const int stepsBefore = copy->undoStack()->count();
  // Made before the slider moves, so that no status of this development is missed.
  QSignalSpy statuses(copy.data(), &VtlImage::requestLoadStatusChange);
  // Plays a drag: while the handle is held, the record keeps its 0.0, and only the release writes
  // the new value. The slider counts in hundredths, so 150 becomes an exposure of 1.5, and the
  // whole drag makes one undo step.
  slider->setSliderDown(true);
  slider->setSliderPosition(150);
  EXPECT_FLOAT_EQ(copy->rawParams()->exposure, 0.0f);
  slider->setSliderDown(false);
  EXPECT_FLOAT_EQ(copy->rawParams()->exposure, 1.5f);
  EXPECT_TRUE(copy->rawParams()->editorSettings);
  EXPECT_EQ(copy->undoStack()->count(), stepsBefore + 1);
  EXPECT_EQ(copy->undoStack()->text(copy->undoStack()->count() - 1), QStringLiteral("RAWParams"));
  EXPECT_TRUE(waitForDevelopment(copy, statuses));
}

// Each keystroke develops the copy again and the editor shows the copy's record: a box rewritten with it
// ("1" as "1.00") would refuse the digits that follow.
TEST_F(RawEditorTest, AnExposureTypedWhileTheCopyFollowsKeepsItsDigits) {
  RawEditorWindow *editor = openEditor(originals(1));
  const SharedVtlImage copy = copyAt(0);
  auto *box =
      editor->form()->RawWidget->findChild<QDoubleSpinBox *>(QStringLiteral("RawExposureDoubleSpinBox"));
  ASSERT_TRUE(box->isEnabled());
  box->setFocus();
  box->selectAll();
  // Types one key at a time, so the box passes through "1", "1." and "1.2" before it holds the
  // full number.
  QTest::keyClicks(box, QStringLiteral("1.25"));
  EXPECT_EQ(box->cleanText(), QStringLiteral("1.25"));
  EXPECT_FLOAT_EQ(copy->rawParams()->exposure, 1.25f);
}

TEST_F(RawEditorTest, ALightChosenByNameShowsItsTemperatureAndTint) {
  RawEditorWindow *editor = openEditor(originals(1));
  const SharedVtlImage copy = copyAt(0);
  RAWWidget *panel = editor->form()->RawWidget;
  auto *mode = panel->findChild<QComboBox *>(QStringLiteral("RawWBComboBox"));
  auto *temperature = panel->findChild<QSpinBox *>(QStringLiteral("RawTempSpinBox"));
  auto *tint = panel->findChild<QSpinBox *>(QStringLiteral("RawTintSpinBox"));
  ASSERT_TRUE(mode && temperature && tint);
  panel->findChild<QAbstractButton *>(QStringLiteral("RawRadioButton"))->setChecked(true);
  const int incandescent = mode->findText(QStringLiteral("Incandescent"));
  ASSERT_GE(incandescent, 0);
  QSignalSpy statuses(copy.data(), &VtlImage::requestLoadStatusChange);
  mode->setCurrentIndex(incandescent);
  ASSERT_EQ(copy->rawParams()->whiteBalance, 1);
  ASSERT_TRUE(waitForDevelopment(copy, statuses));
  // A tungsten light is far below daylight; the read-outs follow the development, and the choice stays.
  EXPECT_TRUE(QTest::qWaitFor([&] { return temperature->value() < 4000; }, 30000))
      << temperature->value() << " K, tint " << tint->value();
  // The development writes the temperature it found into the box. That must not be taken for a
  // user's entry, which would move the mode away from the chosen light.
  EXPECT_EQ(mode->currentIndex(), incandescent);
  EXPECT_EQ(copy->rawParams()->whiteBalance, 1);
  // Daylight by name reads warmer than tungsten.
  const int tungsten = temperature->value();
  // The margin of 1000 K keeps a small shift in the read-out from passing as the new light.
  mode->setCurrentIndex(mode->findText(QStringLiteral("Sunny")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return temperature->value() > tungsten + 1000; }, 30000))
      << temperature->value() << " K after " << tungsten << " K";
  EXPECT_EQ(copy->rawParams()->whiteBalance, 3);
}

TEST_F(RawEditorTest, PasteGivesTheTargetAnExactCopy) {
  RawEditorWindow *editor = openEditor(originals(2));
  EXPECT_FALSE(editor->form()->actionPasteSettings->isEnabled());
  // The changes are made on a separate record that is then set as a whole, so the copy goes from
  // old to new settings in one step.
  QSharedPointer<VTLRAWParams> edited(new VTLRAWParams(*copyAt(0)->rawParams()));
  edited->whiteBalance = 129;
  edited->tint = 33;
  edited->temperature = 4100;
  edited->exposure = -0.6f;
  edited->lensCorrection = false;
  copyAt(0)->setCorrectionParamsRaw(edited);
  editor->form()->actionCopySettings->trigger();
  EXPECT_TRUE(editor->form()->actionPasteSettings->isEnabled());

  // Paste works on the current copy, so the second one must be current and on display first.
  editor->openFileManager()->setCurrentFileIndex(1);
  ASSERT_TRUE(waitForCurrent(1));
  const int stepsBefore = copyAt(1)->undoStack()->count();
  editor->form()->actionPasteSettings->trigger();
  EXPECT_TRUE(sameRecord(*copyAt(1)->rawParams(), *edited));
  // Equal values in separate records: if both copies held the same one, a later edit of either
  // would change both.
  EXPECT_NE(copyAt(1)->rawParams(), copyAt(0)->rawParams());
  EXPECT_EQ(copyAt(1)->undoStack()->count(), stepsBefore + 1);
}

// With the first of three copies current, the other two take its settings. On the last copy
// nothing follows that could take them, so all three controls must be disabled.
TEST_F(RawEditorTest, SynchroniseCopiesTheCurrentRecordForward) {
  RawEditorWindow *editor = openEditor(originals(3));
  Ui::RawEditorWindow *form = editor->form();
  EXPECT_TRUE(form->syncButton->isEnabled() && form->syncTopButton->isEnabled() &&
              form->actionSync->isEnabled());
  QSharedPointer<VTLRAWParams> edited(new VTLRAWParams(*copyAt(0)->rawParams()));
  edited->highlights = 60;
  edited->whiteBalance = 4;
  copyAt(0)->setCorrectionParamsRaw(edited);
  form->syncTopButton->click();
  for (int i = 1; i < 3; ++i) {
    EXPECT_TRUE(sameRecord(*copyAt(i)->rawParams(), *edited)) << i;
    EXPECT_NE(copyAt(i)->rawParams(), edited) << i;
  }
  // The copy holds the very record it was given, not a duplicate, and synchronising leaves it in
  // place.
  EXPECT_EQ(copyAt(0)->rawParams(), edited);

  editor->openFileManager()->setCurrentFileIndex(2);
  EXPECT_FALSE(form->syncButton->isEnabled() || form->syncTopButton->isEnabled() ||
               form->actionSync->isEnabled());
}

// Closes the editor in four ways and looks at the map each one sends. Open maps every original to
// its edited copy; the other three send an empty map.
TEST_F(RawEditorTest, OnlyOpenHandsTheCopiesBack) {
  struct Case {
    const char *name;
    std::function<void(RawEditorWindow *)> close;
    bool accepted;
  };
  const Case cases[] = {
      {"open", [](RawEditorWindow *e) { e->form()->openButton->click(); }, true},
      {"cancel", [](RawEditorWindow *e) { e->form()->cancelButton->click(); }, false},
      {"escape", [](RawEditorWindow *e) { QTest::keyClick(e, Qt::Key_Escape); }, false},
      {"close button", [](RawEditorWindow *e) { e->close(); }, false},
  };
  const QList<SharedVtlImage> photos = originals(2);
  for (const Case &c : cases) {
    RawEditorWindow *editor = openEditor(photos);
    // The Escape key is sent to the window itself, so it is made active before any of the
    // closings.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor)) << c.name;
    QList<Changes> closed;
    // The lambda refers to a list local to this round. That holds because the editor, and the
    // connection with it, is deleted before the round ends.
    QObject::connect(editor, &RawEditorWindow::closed, editor,
                     [&closed](const Changes &changes) { closed.append(changes); });
    c.close(editor);
    // Exactly one signal: a button that also closes the window must not report twice.
    ASSERT_EQ(closed.size(), 1) << c.name;
    const Changes changes = closed.first();
    EXPECT_EQ(changes.size(), c.accepted ? 2 : 0) << c.name;
    if (c.accepted) {
      EXPECT_EQ(changes.value(photos[0]), copyAt(0));
      EXPECT_EQ(changes.value(photos[1]), copyAt(1));
    }
    EXPECT_FALSE(editor->isVisible()) << c.name;
    // The next round makes its own editor and stores it in m_editor, after which the fixture could
    // no longer delete this one.
    delete editor;
  }
}

TEST_F(RawEditorTest, TheDisplayGoesOnAfterALoadCutShort) {
  RawEditorWindow *editor = openEditor(originals(3));
  // With the pool's only worker held, the next photo's load stays queued, and unloading it cuts it short.
  QThreadPool *pool = QThreadPool::globalInstance();
  // The global pool is shared by the whole process, so its size is kept here and put back below.
  const int threads = pool->maxThreadCount();
  QSemaphore gate;
  pool->setMaxThreadCount(1);
  // Occupies the single worker until the gate is released; work started after it waits in the
  // queue.
  pool->start([&gate] { gate.acquire(); });
  editor->openFileManager()->setCurrentFileIndex(1);
  // The result is only asserted after the gate is open and the pool restored. Leaving the test
  // here would destroy the semaphore while the worker still waits on it.
  const bool queued = QTest::qWaitFor([&] { return copyAt(1)->visibilityStatus() == ABOUT_TO_SHOW; }, 30000);
  QFuture<void> load = editor->imageLoader()->loadFull(copyAt(1));
  editor->imageLoader()->unload(copyAt(1));
  editor->openFileManager()->setCurrentFileIndex(2);
  gate.release();
  pool->setMaxThreadCount(threads);
  ASSERT_TRUE(queued);
  // A load that was cut short must still finish its future, or whoever waits for it would wait
  // forever.
  EXPECT_TRUE(QTest::qWaitFor([&] { return load.isFinished(); }, 30000));
  EXPECT_TRUE(waitForCurrent(2));
}

TEST_F(RawEditorTest, TabHidesAndShowsBothSidePanels) {
  RawEditorWindow *editor = openEditor(originals(1));
  editor->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
  Ui::RawEditorWindow *form = editor->form();
  // Hides one panel beforehand so that the two differ. Tab must then hide the strip as well, not
  // swap the two, and the second Tab must bring back both.
  form->rightToolBarToggle->click();
  EXPECT_FALSE(form->rightToolBar->isVisible());
  EXPECT_EQ(form->rightToolBarToggle->arrowType(), Qt::LeftArrow);
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_FALSE(form->rightToolBar->isVisible());
  EXPECT_FALSE(form->filmStripWidget->isStripVisible());
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_TRUE(form->rightToolBar->isVisible());
  EXPECT_TRUE(form->filmStripWidget->isStripVisible());
  EXPECT_EQ(form->rightToolBarToggle->arrowType(), Qt::RightArrow);
}

TEST_F(RawEditorTest, ABrokenRawFileNeverBecomesEditable) {
  const QString good = dng(QStringLiteral("good.dng"));
  const std::vector<unsigned char> bytes = readFileBytes(good.toStdString());
  const QString broken = QString::fromStdString(m_root.file("broken.dng"));
  // Keeps the first third of a good file, so the start of the DNG is intact and the rest is
  // missing.
  ASSERT_TRUE(
      writeFileBytes(broken.toStdString(),
                     std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(bytes.size() / 3))));
  m_originals = {makeSharedVtlImage(new VtlImage(broken)), makeSharedVtlImage(new VtlImage(good))};
  // With -1 there is no start photo and no wait for one; the broken copy would never be shown, and
  // that wait would run to its timeout.
  RawEditorWindow *editor = openEditor(m_originals, -1);
  editor->openFileManager()->setCurrentFileIndex(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return copyAt(0)->loadStatus() == LOAD_FAILED; }, 30000));
  // Gives reactions still in the queue a chance to arrive, so that the check below does not pass
  // merely by being early.
  QApplication::processEvents();
  EXPECT_EQ(editor->currentImage(), SharedVtlImage());
  // With no current image there are no settings to copy, so Paste has to stay disabled.
  editor->form()->actionCopySettings->trigger();
  EXPECT_FALSE(editor->form()->actionPasteSettings->isEnabled());
  // The next photo still shows.
  editor->openFileManager()->setCurrentFileIndex(1);
  EXPECT_TRUE(waitForCurrent(1));
}

TEST_F(RawEditorTest, AReleasedEditorUnloadsItsCopiesAndGoes) {
  RawEditorWindow *editor = openEditor(originals(2));
  // A weak pointer, because a shared one would itself keep the copy alive and the last wait could
  // not succeed.
  const QWeakPointer<VtlImage> shown = copyAt(0).toWeakRef();
  // A development still running when the window closes.
  QSharedPointer<VTLRAWParams> edited(new VTLRAWParams(*copyAt(0)->rawParams()));
  edited->fillLight = 1.2;
  copyAt(0)->setCorrectionParamsRaw(edited);
  editor->form()->openButton->click();
  // From here the editor deletes itself once its work is done, so the plain pointer must not be
  // used again. The fixture's QPointer turns null at that moment.
  editor->releaseWhenSettled();
  EXPECT_TRUE(QTest::qWaitFor([&] { return m_editor.isNull(); }, 30000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, 30000));
}

} // namespace
