/*
 * Drives the crop panel together with a real image area and operations manager, with the fixture
 * in the main window's role. Starting to crop puts an overlay on the photo and the panel's handler
 * on top of the manager; applying, cancelling or moving to another photo takes both away. The
 * panel reports settings through requestSettingsChange, and the fixture logs each report, keeps
 * those made by the user as the photo's crop and passes them all back to the panel. Tests call
 * loadPhoto first, then trigger actions and read either the log or the stored crop.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

#include "panels/base/globaloperationsmanager.h"
#include "panels/crop/cropwidget.h"
#include "tests/support/spontaneouswheel.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"
#include "views/imagearea.h"
#include "views/overlays/cropoverlay.h"

namespace {

// Frames are fractions of the photo, so one absolute tolerance of a millionth suits position and
// size alike. Exact comparison would trip over the rounding of turns and overlay conversions.
bool near(const QRectF &a, const QRectF &b) {
  const double e = 1e-6;
  return std::abs(a.x() - b.x()) < e && std::abs(a.y() - b.y()) < e && std::abs(a.width() - b.width()) < e &&
         std::abs(a.height() - b.height()) < e;
}

// Plays the main window: hosts an image area, lends its operations manager and hands display-only
// settings straight back, storing user changes as the photo's crop.
class CropTest : public ::testing::Test {
protected:
  // The manager and the image area are given to the panel before a photo is loaded, since cropping
  // needs both.
  void SetUp() override {
    moveUserFoldersInto(m_root);
    m_window = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(m_window.get());
    m_area = new ImageArea(m_window.get());
    m_area->setMinimumSize(600, 400);
    m_panel = new CropWidget(m_window.get());
    m_panel->setObjectName(QStringLiteral("cropWidget"));
    layout->addWidget(m_area);
    layout->addWidget(m_panel);
    m_panel->setGlobalOperationsManager(&m_operations);
    m_panel->setImageArea(m_area);
    // The slot runs directly inside the emit, so m_stored is up to date as soon as a triggered
    // action returns. It also means the panel has to cope with setCropSettings being called while
    // it is still emitting.
    QObject::connect(m_panel, &CropWidget::requestSettingsChange, m_panel,
                     [this](const CropSettings &settings, bool user) {
                       m_reports.append({settings, user});
                       // Display-only settings, such as the whole photo shown under the overlay,
                       // must not replace the photo's own crop.
                       if (user)
                         m_stored = settings;
                       m_panel->setCropSettings(settings);
                     });
    m_window->show();
  }

  // Stands for switching to a photo of 300 by 200 pixels, with the crop given in fractions of its
  // size. The stored crop is set directly here, while m_reports is not cleared, so earlier reports
  // stay in the log unless a test empties it.
  void loadPhoto(const QRectF &crop, bool enabled = true, double rotation = 0.0) {
    CropSettings settings;
    settings.enabled = enabled;
    settings.cropRect = crop;
    settings.rotation = rotation;
    m_stored = settings;
    m_panel->imageChanged(QSize(300, 200), settings);
  }

  // A missing child is logged by name and returned as null, so callers that dereference the result
  // depend on the object names staying as they are.
  template <typename T> T *child(const char *name) {
    T *found = m_panel->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // One emission of requestSettingsChange. The log keeps them in order, so last() is what the
  // panel asked for most recently.
  struct Report {
    CropSettings settings;
    bool user;
  };

  // Declared first and so destroyed last, after everything that may still use the folders in it.
  TempDir m_root;
  // Outlives the window, as the main window's manager outlives its panels.
  GlobalOperationsManager m_operations;
  std::unique_ptr<QWidget> m_window;
  ImageArea *m_area = nullptr;
  CropWidget *m_panel = nullptr;
  QList<Report> m_reports;
  CropSettings m_stored;
};

// Entry 0 follows the photo (300 by 200 gives 1.5) and entry 2 is its inverse, while -1 marks
// entries without a ratio of their own. The way back is strict: 1.5 plus a billionth no longer
// matches and lands on entry 1, the free choice.
TEST(CropRatios, EntriesAndMatches) {
  const QSizeF photo(300, 200);
  struct Case {
    int index;
    double ratio;
  };
  for (const Case &c : {Case{0, 1.5}, Case{1, -1}, Case{2, 2.0 / 3.0}, Case{3, -1}, Case{4, 1.6},
                        Case{5, 16.0 / 9.0}, Case{10, 1.0}, Case{15, 0.5625}, Case{16, 0.625}, Case{17, -1}})
    EXPECT_DOUBLE_EQ(CropWidget::aspectRatioForIndex(c.index, photo), c.ratio) << c.index;
  // An empty photo size gives 1, which avoids a division by zero.
  EXPECT_DOUBLE_EQ(CropWidget::aspectRatioForIndex(0, QSizeF()), 1.0);

  // A 3:2 photo reports "Original" for 3:2 and "Transposed" for 2:3, never the fixed entries.
  for (const Case &c : {Case{0, 1.5}, Case{2, 2.0 / 3.0}, Case{4, 1.6}, Case{10, 1.0}, Case{14, 5.0 / 7.0},
                        Case{1, 1.37}, Case{1, 1.5 + 1e-9}})
    EXPECT_EQ(CropWidget::indexForAspectRatio(c.ratio, photo), c.index) << c.ratio;
  // On a square photo 1.5 is no longer the photo's own ratio, so the fixed entry 9 is found
  // instead.
  EXPECT_EQ(CropWidget::indexForAspectRatio(1.5, QSizeF(1000, 1000)), 9);
}

TEST_F(CropTest, ApplyStoresAFrameOfAtLeastOneHundredth) {
  loadPhoto(QRectF(0, 0, 1, 1));
  child<QPushButton>("startCroppingButton")->click();
  ASSERT_NE(m_panel->overlay(), nullptr);
  EXPECT_EQ(m_operations.top(), m_panel->operationHandler());
  auto *combo = child<QComboBox>("aspectRatioComboBox");
  // Entry 1 sets no ratio, so the overlay has no reason to reshape the frames given below.
  combo->setCurrentIndex(1);

  m_panel->overlay()->setCropRect(QRectF(0.2, 0.2, 0.0099, 0.5));
  // Read back because the width the overlay really holds decides whether a rejection is expected.
  const QRectF tiny = m_panel->overlay()->cropRect();
  // Drops the report made when cropping started, so an empty log means that applying stored
  // nothing.
  m_reports.clear();
  m_operations.apply();
  if (tiny.width() < 0.0099999) {
    // Rejected: the frame is reset and cropping goes on.
    EXPECT_NE(m_panel->overlay(), nullptr);
    EXPECT_TRUE(m_reports.isEmpty());
  }

  // Half the photo in each direction is well above the limit, so this apply has to end cropping
  // and report a user change.
  m_panel->overlay()->setCropRect(QRectF(0.25, 0.0, 0.5, 0.5));
  m_operations.apply();
  EXPECT_EQ(m_panel->overlay(), nullptr);
  EXPECT_EQ(m_operations.top(), nullptr);
  ASSERT_FALSE(m_reports.isEmpty());
  EXPECT_TRUE(m_reports.last().user);
  EXPECT_TRUE(near(m_stored.cropRect, QRectF(0.25, 0.0, 0.5, 0.5))) << m_stored.cropRect.width();
}

// Cancelling must drop the frame drawn meanwhile and bring back the crop the photo had before.
TEST_F(CropTest, EscapeRestoresTheCropInForce) {
  const QRectF leftHalf(0, 0, 0.5, 1);
  loadPhoto(leftHalf);
  child<QPushButton>("startCroppingButton")->click();
  ASSERT_NE(m_panel->overlay(), nullptr);
  // The photo shows whole under the overlay, and nothing is stored for it.
  EXPECT_FALSE(m_reports.last().user);
  EXPECT_TRUE(near(m_reports.last().settings.cropRect, QRectF(0, 0, 1, 1)));
  m_panel->overlay()->setCropRect(QRectF(0.1, 0.1, 0.3, 0.3));

  m_operations.cancel();
  EXPECT_EQ(m_panel->overlay(), nullptr);
  EXPECT_EQ(m_operations.top(), nullptr);
  EXPECT_FALSE(child<QCheckBox>("cropModeCheckBox")->isChecked());
  // Asks the panel and not m_stored, which has held the left half since loading and would hide a
  // panel that lost it.
  EXPECT_TRUE(near(m_panel->currentSettings().cropRect, leftHalf));
}

// A quarter turn clockwise moves the left edge to the top, so the left half (0, 0, 0.5, 1) becomes
// the top half (0, 0, 1, 0.5). Three more turns reach 360 degrees, which must be stored as 0, with
// the first frame back in place.
TEST_F(CropTest, QuarterTurnsCarryTheCropAlong) {
  loadPhoto(QRectF(0, 0, 0.5, 1));
  m_panel->rotateAction()->trigger();
  EXPECT_EQ(m_stored.rotation, 90.0);
  EXPECT_TRUE(near(m_stored.cropRect, QRectF(0, 0, 1, 0.5)))
      << m_stored.cropRect.x() << " " << m_stored.cropRect.y() << " " << m_stored.cropRect.width();
  for (int i = 0; i < 3; ++i)
    m_panel->rotateAction()->trigger();
  EXPECT_EQ(m_stored.rotation, 0.0);
  EXPECT_TRUE(near(m_stored.cropRect, QRectF(0, 0, 0.5, 1)));
}

// While cropping, the panel displays the whole photo, but a turn has to be worked out from the
// saved left half. Using the displayed frame would report (0, 0, 1, 1) as a user change and lose
// the crop.
TEST_F(CropTest, TurningWhileCroppingReportsTheSavedCrop) {
  loadPhoto(QRectF(0, 0, 0.5, 1));
  child<QPushButton>("startCroppingButton")->click();
  ASSERT_NE(m_panel->overlay(), nullptr);
  m_panel->rotateAction()->trigger();
  EXPECT_TRUE(m_reports.last().user);
  EXPECT_TRUE(near(m_reports.last().settings.cropRect, QRectF(0, 0, 1, 0.5)));
}

// The flip flags apply to the photo before it is turned. At 90 or 270 degrees a flip that looks
// horizontal is therefore stored as flipV and a vertical one as flipH; at 0 and 180 degrees the
// axes agree.
TEST_F(CropTest, FlipsFollowTheDisplayedPhoto) {
  struct Case {
    double rotation;
    bool horizontal;
    bool flipH;
    bool flipV;
  };
  for (const Case &c :
       {Case{0, true, true, false}, Case{0, false, false, true}, Case{90, true, false, true},
        Case{90, false, true, false}, Case{270, true, false, true}, Case{180, true, true, false}}) {
    // Loading anew clears the flip of the previous case, so flips do not add up.
    loadPhoto(QRectF(0, 0, 1, 1), true, c.rotation);
    (c.horizontal ? m_panel->horizontalFlipAction() : m_panel->verticalFlipAction())->trigger();
    EXPECT_EQ(m_stored.flipH, c.flipH) << c.rotation << c.horizontal;
    EXPECT_EQ(m_stored.flipV, c.flipV) << c.rotation << c.horizontal;
    EXPECT_EQ(m_stored.rotation, c.rotation);
  }
}

// Entry 3 opens a modal dialog from inside setCurrentIndex, which returns only once the dialog is
// closed. Rejecting it must leave the frame and its free ratio alone, although the list stays on
// entry 3.
TEST_F(CropTest, CancelledCustomRatioKeepsTheFrame) {
  loadPhoto(QRectF(0, 0, 1, 1));
  child<QPushButton>("startCroppingButton")->click();
  ASSERT_NE(m_panel->overlay(), nullptr);
  auto *combo = child<QComboBox>("aspectRatioComboBox");
  combo->setCurrentIndex(1);
  m_panel->overlay()->setCropRect(QRectF(0.1, 0.1, 0.5, 0.3));
  const QRectF before = m_panel->overlay()->cropRect();
  bool sawDialog = false;
  // Queued beforehand because the next index change blocks; the timer then fires in the dialog's
  // own event loop and closes it. Without it the test would hang.
  QTimer::singleShot(0, [&sawDialog] {
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
      sawDialog = true;
      dialog->reject();
    }
  });
  combo->setCurrentIndex(3);
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(combo->currentIndex(), 3);
  EXPECT_TRUE(near(m_panel->overlay()->cropRect(), before));
  EXPECT_FALSE(m_panel->overlay()->isFixedAspectRatio());
}

// Scrolling the tool bar over the ratio list must not reshape the frame being drawn.
TEST_F(CropTest, AWheelOverTheUnfocusedRatioListKeepsTheRatioAndTheFrame) {
  loadPhoto(QRectF(0, 0, 1, 1));
  child<QPushButton>("startCroppingButton")->click();
  ASSERT_NE(m_panel->overlay(), nullptr);
  auto *elsewhere = new QCheckBox(m_window.get());
  m_window->layout()->addWidget(elsewhere);
  elsewhere->show();
  // Needed for hasFocus, which is false for widgets outside the active window.
  QApplication::setActiveWindow(m_window.get());
  elsewhere->setFocus();
  ASSERT_TRUE(elsewhere->hasFocus());
  auto *combo = child<QComboBox>("aspectRatioComboBox");
  // Taken after cropping has started, so the values belong to the frame that a stray wheel step
  // could reshape.
  const int ratio = combo->currentIndex();
  const QRectF frame = m_panel->overlay()->cropRect();
  spontaneousWheel(combo);
  EXPECT_FALSE(combo->hasFocus());
  EXPECT_EQ(combo->currentIndex(), ratio);
  EXPECT_TRUE(near(m_panel->overlay()->cropRect(), frame));
}

// Leaving a photo removes the overlay and the handler, but the panel remembers that it was
// cropping. The next photo gets an overlay at once if its crop is on, and none if it is off.
// imageWillChange has to come before the new photo is loaded.
TEST_F(CropTest, CropModeFollowsToPhotosWhoseCropIsOn) {
  loadPhoto(QRectF(0, 0, 1, 1));
  child<QPushButton>("startCroppingButton")->click();
  ASSERT_NE(m_panel->overlay(), nullptr);
  m_panel->imageWillChange();
  EXPECT_EQ(m_panel->overlay(), nullptr);
  EXPECT_EQ(m_operations.top(), nullptr);
  loadPhoto(QRectF(0, 0, 0.5, 0.5));
  EXPECT_NE(m_panel->overlay(), nullptr);
  m_panel->imageWillChange();
  loadPhoto(QRectF(0, 0, 1, 1), false);
  EXPECT_EQ(m_panel->overlay(), nullptr);
}

// Taking the image area away removes the overlay first. A later cancel then has no frame to drop,
// but it must still take the handler off the manager and clear the crop mode box, or the keys
// would stay captured.
TEST_F(CropTest, LeavingWithoutAnOverlayGivesTheKeysBack) {
  loadPhoto(QRectF(0, 0, 1, 1));
  child<QPushButton>("startCroppingButton")->click();
  ASSERT_EQ(m_operations.top(), m_panel->operationHandler());
  m_panel->setImageArea(nullptr);
  EXPECT_EQ(m_panel->overlay(), nullptr);
  m_operations.cancel();
  EXPECT_EQ(m_operations.top(), nullptr);
  EXPECT_FALSE(child<QCheckBox>("cropModeCheckBox")->isChecked());
}

// Pins the shortcuts: opening the panel has none, C starts cropping and R turns the photo only
// together with Alt.
TEST_F(CropTest, ExpandActionLeavesTheKeyRToTheRawPanel) {
  EXPECT_TRUE(m_panel->expandAction()->shortcut().isEmpty());
  EXPECT_EQ(m_panel->startCroppingAction()->shortcut(), QKeySequence(Qt::Key_C));
  EXPECT_EQ(m_panel->rotateAction()->shortcut(), QKeySequence(Qt::ALT + Qt::Key_R));
}

} // namespace
