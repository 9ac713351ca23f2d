/*
 * Sends keys and clicks to the main window and checks the command that each one runs. Most
 * shortcuts are rows of a table: a row may prepare the window, names the key and where the focus
 * is, and brings its own check, which one parameterized test carries out. The zoom buttons have a
 * smaller table of the same kind. Commands that need several steps, such as undo, Escape, view
 * reset and saving, have tests of their own. Some commands take effect only after a timer, so
 * checks on the photo index are polled, not made once.
 */
#include <gtest/gtest-spi.h>

#include <functional>
#include <ostream>

#include <QAction>
#include <QSignalSpy>
#include <QUndoStack>

#include "document/openfilemanager.h"
#include "panels/base/globaloperationsmanager.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "tests/support/messagecollector.h"
#include "views/imagearea.h"
#include "views/pagegridview.h"
#include "views/pageitemwidget.h"
#include "widgets/strengthwidget.h"

namespace {

// Needs a page view with a current cell, so call it only once a photo is open.
ImageArea *currentArea(TestWindow *window) {
  return window->ui()->pageGridView->currentCell()->imageArea();
}

int currentIndex(TestWindow *window) {
  return window->openFileManager()->currentFileIndex();
}

// One shortcut and its expected effect, starting from three open photos with the first one
// current.
struct KeyRow {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char *name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // The focus is in the page view for this key, else on the window itself.
  bool focusInPageView;
  // Brings the window into the state the key needs; may be null.
  std::function<void(TestWindow *)> before;
  // Must be set, and should only look: the test runs it again and again until it passes.
  std::function<void(TestWindow *)> check;
};

// A step lands on a 100 ms timer; on a loaded machine it may land after the fixed wait.
void expectIndex(TestWindow *window, int index) {
  // The result is dropped on purpose: the EXPECT after it reports the index that was found instead
  // of a bare timeout.
  static_cast<void>(QTest::qWaitFor([&] { return currentIndex(window) == index; }, 30000));
  EXPECT_EQ(currentIndex(window), index);
}

// Goes straight to a photo, without the delay that a step by key has.
void atIndex(TestWindow *window, int index) {
  window->openFileManager()->setCurrentFileIndex(index);
}

// The indexes are 0 to 2 and steps wrap: right from 2 gives 0, left from 0 gives 2. Plain arrows
// step only with the focus in the page view; with Shift or Ctrl they work from the window.
// Strength starts at 100, so a bracket key gives 105 or 95, and with Alt 101 or 99.
const KeyRow kKeys[] = {
    {"RightInPageView", Qt::Key_Right, Qt::NoModifier, true, nullptr,
     [](TestWindow *w) { expectIndex(w, 1); }},
    {"RightElsewhere", Qt::Key_Right, Qt::NoModifier, false, nullptr,
     [](TestWindow *w) { expectIndex(w, 0); }},
    {"RightOnLastWraps", Qt::Key_Right, Qt::NoModifier, true, [](TestWindow *w) { atIndex(w, 2); },
     [](TestWindow *w) { expectIndex(w, 0); }},
    {"LeftOnFirstWraps", Qt::Key_Left, Qt::NoModifier, true, nullptr,
     [](TestWindow *w) { expectIndex(w, 2); }},
    {"LeftElsewhere", Qt::Key_Left, Qt::NoModifier, false, nullptr, [](TestWindow *w) { expectIndex(w, 0); }},
    {"ShiftRight", Qt::Key_Right, Qt::ShiftModifier, false, nullptr,
     [](TestWindow *w) { expectIndex(w, 1); }},
    {"ShiftLeft", Qt::Key_Left, Qt::ShiftModifier, false, nullptr, [](TestWindow *w) { expectIndex(w, 2); }},
    {"ShiftUp", Qt::Key_Up, Qt::ShiftModifier, false, [](TestWindow *w) { atIndex(w, 2); },
     [](TestWindow *w) { expectIndex(w, 0); }},
    {"ShiftDown", Qt::Key_Down, Qt::ShiftModifier, false, nullptr, [](TestWindow *w) { expectIndex(w, 2); }},
    {"CtrlRight", Qt::Key_Right, Qt::ControlModifier, false, nullptr,
     [](TestWindow *w) { expectIndex(w, 1); }},
    {"CtrlLeft", Qt::Key_Left, Qt::ControlModifier, false, nullptr, [](TestWindow *w) { expectIndex(w, 2); }},
    {"CtrlShiftRight", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, false, nullptr,
     [](TestWindow *w) { expectIndex(w, 2); }},
    {"CtrlShiftLeft", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, false,
     [](TestWindow *w) { atIndex(w, 2); }, [](TestWindow *w) { expectIndex(w, 0); }},
    {"ZFromFitGivesActualPixels", Qt::Key_Z, Qt::NoModifier, false,
     [](TestWindow *w) { currentArea(w)->setZoomMode(AbstractImageArea::ZoomMode(1)); },
     [](TestWindow *w) {
       // Mode 0 goes with a zoom set by hand or to actual pixels, mode 1 with a fitted photo.
       EXPECT_EQ(currentArea(w)->zoomMode(), AbstractImageArea::ZoomMode(0));
       // Zoom is counted in logical pixels, so one photo pixel per device pixel is 1 divided by
       // the ratio: 0.5 on a screen with ratio 2, 1.0 with ratio 1.
       EXPECT_FLOAT_EQ(currentArea(w)->zoom(), float(1.0 / w->devicePixelRatioF()));
     }},
    {"ZFromManualFits", Qt::Key_Z, Qt::NoModifier, false,
     [](TestWindow *w) { currentArea(w)->setZoom(2.0f); },
     [](TestWindow *w) { EXPECT_EQ(currentArea(w)->zoomMode(), AbstractImageArea::ZoomMode(1)); }},
    {"CtrlZeroFits", Qt::Key_0, Qt::ControlModifier, false,
     [](TestWindow *w) { currentArea(w)->setZoom(2.0f); },
     [](TestWindow *w) { EXPECT_EQ(currentArea(w)->zoomMode(), AbstractImageArea::ZoomMode(1)); }},
    {"CtrlOneActualPixels", Qt::Key_1, Qt::ControlModifier, false, nullptr,
     [](TestWindow *w) { EXPECT_FLOAT_EQ(currentArea(w)->zoom(), float(1.0 / w->devicePixelRatioF())); }},
    {"CtrlEqualZoomsIn", Qt::Key_Equal, Qt::ControlModifier, false,
     [](TestWindow *w) { currentArea(w)->setZoom(1.0f); },
     [](TestWindow *w) { EXPECT_GT(currentArea(w)->zoom(), 1.0f); }},
    {"CtrlPlusZoomsIn", Qt::Key_Plus, Qt::ControlModifier, false,
     [](TestWindow *w) { currentArea(w)->setZoom(1.0f); },
     [](TestWindow *w) { EXPECT_GT(currentArea(w)->zoom(), 1.0f); }},
    {"CtrlMinusZoomsOut", Qt::Key_Minus, Qt::ControlModifier, false,
     [](TestWindow *w) { currentArea(w)->setZoom(1.0f); },
     [](TestWindow *w) { EXPECT_LT(currentArea(w)->zoom(), 1.0f); }},
    {"BackquoteGoesFullScreen", Qt::Key_QuoteLeft, Qt::NoModifier, false, nullptr,
     [](TestWindow *w) {
       EXPECT_TRUE(w->windowState().testFlag(Qt::WindowFullScreen));
       EXPECT_FALSE(w->ui()->left_toolbar->isVisible());
       EXPECT_FALSE(w->ui()->right_toolbar->isVisible());
     }},
    {"TabHidesEveryPanel", Qt::Key_Tab, Qt::NoModifier, false, nullptr,
     [](TestWindow *w) {
       EXPECT_FALSE(w->ui()->left_toolbar->isVisible());
       EXPECT_FALSE(w->ui()->right_toolbar->isVisible());
       // The film strip is asked for its strip, not for the visibility of the widget as a whole.
       EXPECT_FALSE(w->ui()->filmStripWidget->isStripVisible());
     }},
    {"ShiftTabLeavesTheRightBar", Qt::Key_Backtab, Qt::ShiftModifier, false, nullptr,
     [](TestWindow *w) {
       // Qt reports Shift+Tab as Key_Backtab, which is why the row does not use Key_Tab.
       EXPECT_FALSE(w->ui()->left_toolbar->isVisible());
       EXPECT_TRUE(w->ui()->right_toolbar->isVisible());
     }},
    {"BracketRightAddsFive", Qt::Key_BracketRight, Qt::NoModifier, false, nullptr,
     [](TestWindow *w) { EXPECT_EQ(w->openFileManager()->currentImage()->uberParams()->uberStrength, 105); }},
    {"BracketLeftTakesFive", Qt::Key_BracketLeft, Qt::NoModifier, false, nullptr,
     [](TestWindow *w) { EXPECT_EQ(w->openFileManager()->currentImage()->uberParams()->uberStrength, 95); }},
    {"AltBracketRightAddsOne", Qt::Key_BracketRight, Qt::AltModifier, false, nullptr,
     [](TestWindow *w) { EXPECT_EQ(w->openFileManager()->currentImage()->uberParams()->uberStrength, 101); }},
    {"AltBracketLeftTakesOne", Qt::Key_BracketLeft, Qt::AltModifier, false, nullptr,
     [](TestWindow *w) { EXPECT_EQ(w->openFileManager()->currentImage()->uberParams()->uberStrength, 99); }},
    {"AltOneSingleView", Qt::Key_1, Qt::AltModifier, false,
     [](TestWindow *w) { w->ui()->doubleViewButton->click(); },
     [](TestWindow *w) {
       // The row starts by switching to the double view, so that the key has something to change
       // back.
       EXPECT_TRUE(w->ui()->singleViewButton->isChecked());
       EXPECT_EQ(QSettings().value("ViewMode").toInt(), 0);
     }},
    {"AltTwoDualView", Qt::Key_2, Qt::AltModifier, false, nullptr,
     [](TestWindow *w) {
       // The view choice is also stored: ViewMode is 1 for the double view and 0 for the single
       // one.
       EXPECT_TRUE(w->ui()->doubleViewButton->isChecked());
       EXPECT_EQ(QSettings().value("ViewMode").toInt(), 1);
     }},
    {"AltThreeDoesNothing", Qt::Key_3, Qt::AltModifier, false, nullptr,
     [](TestWindow *w) {
       // No view belongs to this key, so both the button and the stored mode must stay at the
       // single view.
       EXPECT_TRUE(w->ui()->singleViewButton->isChecked());
       EXPECT_EQ(QSettings().value("ViewMode").toInt(), 0);
     }},
    {"CtrlUFaceDetection", Qt::Key_U, Qt::ControlModifier, false, nullptr,
     [](TestWindow *w) { EXPECT_TRUE(w->ui()->actionShow_Face_Detection->isChecked()); }},
};

// Joins the window fixture with a table row as its parameter, so every row gets a window of its
// own.
class ShortcutTest : public WindowTest, public ::testing::WithParamInterface<KeyRow> {};

// The order is fixed: load, prepare, focus, key, check. Preparing before the first photo is ready
// would let its fitting overwrite the row's zoom.
TEST_P(ShortcutTest, KeyDoesItsCommand) {
  const KeyRow &row = GetParam();
  // Photos larger than the page, so that a fitted photo is below actual pixels.
  const QSize size(1600, 1200);
  TestWindow *window = showWindow({photo("a.jpg", size), photo("b.jpg", size), photo("c.jpg", size)});
  ASSERT_EQ(currentIndex(window), 0);
  // The first page is laid out and corrected first, so that its fitting does not undo a key's zoom.
  const SharedVtlImage first = window->openFileManager()->currentImage();
  // Both conditions count: the page view must hold just this photo, and the photo must be fully
  // corrected.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return window->ui()->pageGridView->images() == QList<SharedVtlImage>{first} &&
               first->loadStatus() == CORRECTED;
      },
      30000));
  if (row.before)
    row.before(window);
  // The key is sent to the widget that gets the focus, so a row tells apart keys bound to the page
  // view and keys bound to the window.
  QWidget *target = row.focusInPageView ? static_cast<QWidget *>(window->ui()->pageGridView) : window;
  target->setFocus();
  // Lets the focus change and whatever the row prepared take effect before the key arrives.
  QApplication::processEvents();
  QTest::keyClick(target, row.key, row.modifiers);
  // Steps between photos land 100 ms after the key, later on a loaded machine: the check is retried
  // until it holds (or a generous bound runs out), then made for the record.
  (void)QTest::qWaitFor(
      [&] {
        ::testing::TestPartResultArray failures;
        ::testing::ScopedFakeTestPartResultReporter quiet(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // Failures from this trial run go into the array and not into the test's result, so a
        // check that is merely too early does no harm.
        row.check(window);
        // An empty array means that every EXPECT in the check held. A failing index row is slow,
        // since expectIndex waits up to 30 seconds by itself.
        return failures.size() == 0;
      },
      30000);
  // Runs outside the interceptor, so this is the run whose failures count.
  row.check(window);
}

INSTANTIATE_TEST_SUITE_P(Keys, ShortcutTest, ::testing::ValuesIn(kKeys),
                         [](const ::testing::TestParamInfo<KeyRow> &param) {
                           // Names the test after its row instead of its number, so that one key
                           // can be picked with a test filter.
                           return std::string(param.param.name);
                         });

// One button of the zoom bar, the zoom to start from and what a click must do to it.
struct ZoomButtonRow {
  const char *name;
  // A function and not a pointer to the button, because the table is built before any window
  // exists.
  QAbstractButton *(*button)(TestWindow *);
  float zoomBefore;
  std::function<void(ImageArea *)> check;
};

// Zooming in and out start from 1.0 and must move to either side of it; the exact step is left
// open. The percent button starts from a manual 2.0 and must fit the photo.
const ZoomButtonRow kZoomButtons[] = {
    {"ZoomIn", [](TestWindow *w) -> QAbstractButton * { return w->ui()->zoomInButton; }, 1.0f,
     [](ImageArea *area) { EXPECT_GT(area->zoom(), 1.0f); }},
    {"ZoomOut", [](TestWindow *w) -> QAbstractButton * { return w->ui()->zoomOutButton; }, 1.0f,
     [](ImageArea *area) { EXPECT_LT(area->zoom(), 1.0f); }},
    {"PercentFitsFromManual", [](TestWindow *w) -> QAbstractButton * { return w->ui()->zoomIcon; }, 2.0f,
     [](ImageArea *area) { EXPECT_EQ(area->zoomMode(), AbstractImageArea::ZoomMode(1)); }},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of the row type.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const ZoomButtonRow &row, std::ostream *out) {
  *out << row.name;
}

class ZoomButtonTest : public WindowTest, public ::testing::WithParamInterface<ZoomButtonRow> {};

TEST_P(ZoomButtonTest, ClickRunsTheZoomAction) {
  const ZoomButtonRow &row = GetParam();
  TestWindow *window = showWindow({photo("a.jpg", QSize(1600, 1200))});
  const SharedVtlImage first = window->openFileManager()->currentImage();
  // As with the keys, the zoom is set only after the photo has been loaded and fitted, or the
  // fitting would replace it.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return window->ui()->pageGridView->images() == QList<SharedVtlImage>{first} &&
               first->loadStatus() == CORRECTED;
      },
      30000));
  ImageArea *area = currentArea(window);
  area->setZoom(row.zoomBefore);
  QTest::mouseClick(row.button(window), Qt::LeftButton);
  // Checked straight after the click: the zoom has to change within the click itself, not on a
  // later timer.
  row.check(area);
}

// The buttons must go through the zoom actions: with the action off, a click signal that still
// gets out must leave the zoom alone.
TEST_F(WindowTest, ZoomButtonsDoNothingWhileTheZoomActionsAreOff) {
  TestWindow *window = showWindow({photo("a.jpg", QSize(1600, 1200))});
  ImageArea *area = currentArea(window);
  area->setZoom(1.0f);
  QAction *zoomIn = nullptr;
  // The action is found by its Ctrl+= shortcut, so this test depends on that binding and stops at
  // the assertion if it is gone.
  for (QAction *action : window->actions())
    if (action->shortcuts().contains(QKeySequence(Qt::CTRL + Qt::Key_Equal)))
      zoomIn = action;
  ASSERT_NE(zoomIn, nullptr);
  zoomIn->setEnabled(false);
  // The click reaches the button, as it would if only the button were enabled again.
  emit window->ui()->zoomInButton->clicked();
  EXPECT_FLOAT_EQ(area->zoom(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ZoomButtonTest, ::testing::ValuesIn(kZoomButtons),
                         [](const ::testing::TestParamInfo<ZoomButtonRow> &param) {
                           return std::string(param.param.name);
                         });

// Both things that the reset restores are first moved away from their start, so that a reset of
// only one of them fails.
TEST_F(WindowTest, ViewResetFitsTheZoomAndPutsTheHandleAtItsStart) {
  TestWindow *window = showWindow({photo("a.jpg", QSize(1600, 1200))});
  const SharedVtlImage first = window->openFileManager()->currentImage();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->loadStatus() == CORRECTED; }, 30000));
  ImageArea *area = currentArea(window);
  // The split view is the mode whose dividing handle is moved below.
  area->setDisplayMode(AbstractImageArea::DISPLAY_SPLIT);
  const double start = area->sliderPosition();
  ASSERT_GE(start, -1.0);
  area->setZoom(2.0f);
  area->setSliderPosition(start + 120.0);
  // Confirms that the handle really moved; if it had been held at its start, the test could not
  // tell whether the reset did anything.
  ASSERT_NE(area->sliderPosition(), start);
  QTest::mouseClick(window->ui()->viewResetButton, Qt::LeftButton);
  // Fitting and handle are polled together. With a start of 0, a handle at 0 or -1 passes and one
  // at 120 does not.
  EXPECT_TRUE(QTest::qWaitFor(
      // A new view's handle starts at the left edge; the reset puts it there (or one pixel before).
      [&] { return area->zoomMode() == AbstractImageArea::ZOOM_FIT && area->sliderPosition() <= start; },
      30000))
      << area->zoomMode() << " " << area->sliderPosition() << " " << start;
}

// Two quick nudges must not merge into one undo step: 100 goes to 105 and then to 104, with one
// step for each key.
TEST_F(WindowTest, StrengthNudgeIsItsOwnUndoStepAndStaysInRange) {
  TestWindow *window = showWindow({photo("a.jpg")});
  const SharedVtlImage image = window->openFileManager()->currentImage();
  const int steps = image->undoStack()->count();
  QTest::keyClick(window, Qt::Key_BracketRight);
  EXPECT_EQ(image->uberParams()->uberStrength, 105);
  // The widget must follow the key as well, not just the photo's parameters.
  EXPECT_EQ(window->ui()->strengthWidget->value(), 105);
  EXPECT_EQ(image->undoStack()->count(), steps + 1);
  QTest::keyClick(window, Qt::Key_BracketLeft, Qt::AltModifier);
  EXPECT_EQ(image->uberParams()->uberStrength, 104);
  EXPECT_EQ(image->undoStack()->count(), steps + 2);

  // Photo and widget are set to the same value, so that the key starts from the upper end
  // whichever of them it reads.
  image->setUberValue(200, NEW_STEP, false);
  window->ui()->strengthWidget->setValue(200);
  QTest::keyClick(window, Qt::Key_BracketRight);
  // 200 plus 5 stays at 200, and further down 0 minus 5 stays at 0.
  EXPECT_EQ(image->uberParams()->uberStrength, 200);
  image->setUberValue(0, NEW_STEP, false);
  window->ui()->strengthWidget->setValue(0);
  QTest::keyClick(window, Qt::Key_BracketLeft);
  EXPECT_EQ(image->uberParams()->uberStrength, 0);
}

// With no photo open there are no parameters to change, so the widget must stay at its starting
// value of 100.
TEST_F(WindowTest, StrengthKeysDoNothingWithoutAPhoto) {
  TestWindow *window = showWindow();
  QTest::keyClick(window, Qt::Key_BracketRight);
  EXPECT_EQ(window->ui()->strengthWidget->value(), 100);
}

// A handler pushed by a tool gets Escape before the window does, and the window gets it again once
// that handler is removed.
TEST_F(WindowTest, EscapeGoesToThePushedHandlerFirst) {
  TestWindow *window = showWindow({photo("a.jpg")});
  GlobalOperationsManager *operations = window->ui()->cropWidget->globalOperationsManager();
  ASSERT_NE(operations, nullptr);
  int cropCancels = 0;
  // Only the second callback is filled in; it is the one that Escape must call.
  GlobalOperationsManager::Handler crop{nullptr, [&] { ++cropCancels; }, nullptr, nullptr};
  // Pushed by address, so the local handler has to be removed again before it goes out of scope.
  operations->pushHandler(&crop);
  QSignalSpy cancelled(window, &MainWindow::cancelActivated);
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(cropCancels, 1);
  // The window must not announce a cancel for an Escape that the handler has used up.
  EXPECT_EQ(cancelled.count(), 0);
  operations->removeHandler(&crop);
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(cropCancels, 1);
  EXPECT_EQ(cancelled.count(), 1);
}

// Qt runs no action when two share a shortcut and logs a warning instead, so the test checks for
// one save request and for the absence of that warning.
TEST_F(WindowTest, CtrlSSavesOnceWithoutAmbiguity) {
  TestWindow *window = showWindow({photo("a.jpg")});
  QSettings().setValue("bShouldUsePreservedSettings", true);
  QSignalSpy requests(window, &MainWindow::requestSaveFiles);
  QStringList warnings;
  {
    const MessageCollector log(QtWarningMsg);
    // The key is sent from inside the helper because saving opens a modal window, which has to be
    // closed for keyClick to return.
    closeNextModal([&] { QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier); });
    // Copied out while the collector still exists; the list is needed after the block ends.
    warnings = log.messages();
  }
  EXPECT_EQ(requests.count(), 1);
  EXPECT_EQ(window->tasksCreated, 1);
  EXPECT_TRUE(warnings.filter(QStringLiteral("Ambiguous")).isEmpty()) << warnings.join('\n').toStdString();
}

// Two photos are open, so a list with one entry shows that only the current one is saved and not
// all of them.
TEST_F(WindowTest, CtrlReturnSavesTheCurrentPhoto) {
  TestWindow *window = showWindow({photo("a.jpg"), photo("b.jpg")});
  QSettings().setValue("bShouldUsePreservedSettings", true);
  QList<SharedVtlImage> saved;
  // Replaces the window's way of making save tasks, which lets the test see the exact list of
  // photos handed over.
  window->taskFactory = [&](const QList<SharedVtlImage> &images) {
    saved = images;
    // With deleteLater as its deleter the task is destroyed from the event loop, not in the middle
    // of a call that still uses it.
    return QSharedPointer<VtlSaveFilesTask>(new VtlSaveFilesTask(images, {}), &QObject::deleteLater);
  };
  closeNextModal([&] { QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier); });
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved.first(), window->openFileManager()->currentImage());
}

} // namespace
