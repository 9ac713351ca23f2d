/*
 * Tests the colour panel as a translator between a photo's parameter block and its widgets. A
 * typical test loads parameters, reads or moves widgets found by object name, and lets fillParams
 * write into another QVTLParams that is then compared field by field. The fixture hosts the panel
 * in a window that stays hidden unless a test needs focus, mouse input or visibility. The look
 * groups belong to the fixture and reach the panel only through withLooks, which has to run before
 * loadParams wherever a stored look key must be matched to a combo entry.
 */
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "panels/colour/colorwidget.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/lutkey.h"
#include "platform/params/vtlparams.h"
#include "tests/support/spontaneouswheel.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

namespace {

// Hands back a raw pointer that the caller must take over; SetUp puts each one in a unique_ptr.
// The looks are handed to the group's ownership, so nobody else has to keep them. The order of the
// file names is the order of the looks, which the tests rely on when they ask for one by index.
LookGroup *lookGroup(const QString &folder, std::initializer_list<const char *> files) {
  auto *group = new LookGroup(folder);
  group->setOwnsLooks(true);
  for (const char *file : files)
    group->addLook(Look::fromFile(QString(), folder, QString::fromLatin1(file), QString()));
  return group;
}

// Owns a window with one ColorWidget in it and three small look groups. The panel is a child of
// the window, so m_panel is a plain pointer that stays valid only as long as m_window does.
class ColourTest : public ::testing::Test {
protected:
  // The user folders are redirected before the panel is built, so that its constructor already
  // finds the temporary ones.
  void SetUp() override {
    moveUserFoldersInto(m_root);
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_panel = new ColorWidget(m_window.get());
    m_panel->setObjectName(QStringLiteral("colorWidget"));
    layout->addWidget(m_panel);
    m_sky.reset(lookGroup(QStringLiteral("sky"), {"Blue.cube", "Dusk.cube"}));
    m_green.reset(lookGroup(QStringLiteral("green"), {"Lush.cube", "Moss.cube"}));
    m_brown.reset(lookGroup(QStringLiteral("brown"), {"Autumn.cube"}));
  }

  // Kept out of SetUp because some tests need a panel without looks, and one must attach its
  // signal spy before the combos are filled.
  void withLooks() {
    m_panel->setSkyLookGroups({m_sky.get()});
    m_panel->setFoliageLookGroups({m_green.get()}, {m_brown.get()});
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A misspelt or
  // renamed object therefore logs its name first, and the caller still gets the null pointer.
  template <typename T> T *child(const char *name) {
    T *found = m_panel->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // Turns on the feature switches of block 0 and leaves the other fields at their defaults. Tests
  // need this because fillParams leaves the values of a switched-off feature alone, so a changed
  // widget would not show in the output.
  static QVTLParams allOn() {
    QVTLParams params;
    VTLParams &block = params.block(0);
    block.bGroupColor = true;
    block.TCCOn = true;
    block.DCFOn = true;
    block.tintOn = true;
    block.bBuiltinOutLutVibrancy = true;
    block.bBuiltinInLutSky = true;
    block.bBuiltinInLutFoliage = true;
    return params;
  }

  // The output starts as a copy of the input, so a field the panel does not write comes back as it
  // went in. A test that must prove a field was written has to start from different values
  // instead.
  QVTLParams roundTrip(const QVTLParams &in) {
    m_panel->loadParams(&in);
    QVTLParams out = in;
    m_panel->fillParams(&out);
    return out;
  }

  // The index counts looks in the group, not entries in a combo. In the green foliage combo entry
  // 0 is the empty choice, so look 0 sits at entry 1.
  std::string idOf(const LookGroup &group, int index) const {
    return group.looks().at(index)->id().toStdString();
  }

  TempDir m_root;
  std::unique_ptr<QWidget> m_window;
  ColorWidget *m_panel = nullptr;
  std::unique_ptr<LookGroup> m_sky, m_green, m_brown;
};

// The strengths are all different (57, 33, 71, 44, 12, 88), so two controls wired to each other's
// fields would fail here.
TEST_F(ColourTest, EveryControlSurvivesLoadAndFill) {
  withLooks();
  QVTLParams in = allOn();
  VTLParams &block = in.block(0);
  block.TCC = 57;
  block.DCF = 1;
  block.iFidelity = 33;
  block.tintScale = 0.6f;
  block.tintMethod = 3;
  block.iBuiltinOutLutVibrancy = 71;
  // The second look is chosen, so a combo that merely falls back to its first look does not pass.
  block.guidBuiltinInlutSky = guidFromHex(idOf(*m_sky, 1));
  block.iBuiltinInLutSky = 44;
  block.guidBuiltinInlutFoliageGreen = guidFromHex(idOf(*m_green, 1));
  block.iBuiltinInLutFoliageGreen = 12;
  block.guidBuiltinInlutFoliageBrown = guidFromHex(idOf(*m_brown, 0));
  block.iBuiltinInLutFoliageBrown = 88;

  // Start the output from zeros, so every written field is really the panel's.
  m_panel->loadParams(&in);
  QVTLParams out;
  m_panel->fillParams(&out);
  const VTLParams &got = out.block(0);
  EXPECT_TRUE(got.bGroupColor && got.TCCOn && got.DCFOn && got.tintOn && got.bBuiltinOutLutVibrancy &&
              got.bBuiltinInLutSky && got.bBuiltinInLutFoliage);
  EXPECT_EQ(got.TCC, 57);
  EXPECT_EQ(got.DCF, 1);
  EXPECT_EQ(got.iFidelity, 33);
  EXPECT_FLOAT_EQ(got.tintScale, 0.6f);
  EXPECT_EQ(got.tintMethod, 3);
  EXPECT_EQ(got.iBuiltinOutLutVibrancy, 71);
  EXPECT_EQ(got.guidBuiltinInlutSky, block.guidBuiltinInlutSky);
  EXPECT_EQ(got.iBuiltinInLutSky, 44);
  EXPECT_EQ(got.guidBuiltinInlutFoliageGreen, block.guidBuiltinInlutFoliageGreen);
  EXPECT_EQ(got.iBuiltinInLutFoliageGreen, 12);
  EXPECT_EQ(got.guidBuiltinInlutFoliageBrown, block.guidBuiltinInlutFoliageBrown);
  EXPECT_EQ(got.iBuiltinInLutFoliageBrown, 88);
  // Two null keys would also compare equal above, so this makes sure a real key made the trip.
  EXPECT_FALSE(got.guidBuiltinInlutSky.isNone());
}

// The controls run one above the stored number and stop at 200. Stored 199 shows as 200 and
// returns as 199; stored 200 would need 201, is held at 200 and so also returns as 199. At the low
// end, stored -1 shows as 0 and comes back as -1.
TEST_F(ColourTest, ColourRestoreIsShownOneAboveTheStoredValue) {
  struct Case {
    int stored, shown, written;
  };
  for (const Case &c : {Case{0, 1, 0}, Case{-1, 0, -1}, Case{199, 200, 199}, Case{200, 200, 199}}) {
    QVTLParams in = allOn();
    in.block(0).TCC = c.stored;
    const QVTLParams out = roundTrip(in);
    EXPECT_EQ(child<SpinBoxWrapper>("vibrancySpinBox")->value(), c.shown) << c.stored;
    EXPECT_EQ(child<SliderWrapper>("vibrancySlider")->value(), c.shown) << c.stored;
    EXPECT_EQ(out.block(0).TCC, c.written) << c.stored;
  }
}

// One step of the control is 0.015 of stored strength, so 40 is stored as 0.6 and 100 as 1.5. The
// comparison is exact: the panel must multiply in double and narrow to float once, as the expected
// value does.
TEST_F(ColourTest, EveryTintStrengthComesBackUnchanged) {
  auto *spin = child<SpinBoxWrapper>("tintCorrectionSpinBox");
  // The temporary dies at the end of this statement, so the panel must be done with the pointer
  // when loadParams returns.
  m_panel->loadParams(&static_cast<const QVTLParams &>(allOn()));
  for (int value = 0; value <= 100; ++value) {
    spin->setValue(value);
    QVTLParams stored = allOn();
    m_panel->fillParams(&stored);
    EXPECT_EQ(stored.block(0).tintScale, static_cast<float>(value * 0.015)) << value;
    // Moves the control off the value under test, so the check below passes only if loading really
    // sets it again.
    spin->setValue(value == 0 ? 1 : 0);
    m_panel->loadParams(&stored);
    EXPECT_EQ(spin->value(), value);
    EXPECT_EQ(child<SliderWrapper>("tintCorrectionSlider")->value(), value);
  }
}

// The list order differs from the stored numbers: methods 2, 1, 0 and 3 sit at entries 0, 1, 2 and
// 3. A number outside that range, such as 7 or -4, selects entry 1 and is written back as method
// 1.
TEST_F(ColourTest, TintMethodsMapBothWays) {
  auto *combo = child<QComboBox>("comboBoxTint");
  ASSERT_EQ(combo->count(), 4);
  struct Case {
    int method, index, written;
  };
  for (const Case &c :
       {Case{2, 0, 2}, Case{1, 1, 1}, Case{0, 2, 0}, Case{3, 3, 3}, Case{7, 1, 1}, Case{-4, 1, 1}}) {
    QVTLParams in = allOn();
    in.block(0).tintMethod = c.method;
    const QVTLParams out = roundTrip(in);
    EXPECT_EQ(combo->currentIndex(), c.index) << c.method;
    EXPECT_EQ(out.block(0).tintMethod, c.written) << c.method;
  }
  // Ties the fallback entry to its caption, so reordering the list without adapting the mapping is
  // noticed.
  EXPECT_EQ(combo->itemText(1), QStringLiteral("Default"));
}

// Only the group switch is set here; the feature switches keep their defaults. Moving the tint box
// to 3 would store 0.045 and moving colour restore to 150 would store 149, yet 0.9 and 20 must
// stay. The look strengths 66 and 5 are written regardless of their switch.
TEST_F(ColourTest, SwitchedOffFeaturesKeepTheirValuesButLookStrengthsAreAlwaysWritten) {
  withLooks();
  QVTLParams in;
  VTLParams &block = in.block(0);
  block.bGroupColor = true;
  block.TCC = 20;
  block.tintScale = 0.9f;
  block.tintMethod = 0;
  block.iFidelity = 12;
  block.DCF = 1;
  m_panel->loadParams(&in);
  child<SpinBoxWrapper>("tintCorrectionSpinBox")->setValue(3);
  child<QComboBox>("comboBoxTint")->setCurrentIndex(3);
  child<SpinBoxWrapper>("vibrancySpinBox")->setValue(150);
  child<SliderWrapper>("skyEnhancementSlider")->setValue(66);
  child<SliderWrapper>("foliageEnhancementSliderBrown")->setValue(5);
  QVTLParams out = in;
  m_panel->fillParams(&out);
  EXPECT_FLOAT_EQ(out.block(0).tintScale, 0.9f);
  EXPECT_EQ(out.block(0).tintMethod, 0);
  EXPECT_EQ(out.block(0).TCC, 20);
  EXPECT_EQ(out.block(0).iBuiltinInLutSky, 66);
  EXPECT_EQ(out.block(0).iBuiltinInLutFoliageBrown, 5);

  // Fidelity on with neither mode picked keeps the stored mode.
  ColorWidget fresh;
  // The fixture's panel has already loaded mode 1, so a new panel is used here. Mode 5 must come
  // back as 5 instead of being replaced by one of the modes on offer.
  QVTLParams fidelity = allOn();
  fidelity.block(0).DCF = 5;
  fresh.loadParams(&fidelity);
  fresh.fillParams(&fidelity);
  EXPECT_EQ(fidelity.block(0).DCF, 5);
}

// The photo starts with a real key, so finding the null key afterwards proves that choosing entry
// 0 overwrites it and is not just skipped.
TEST_F(ColourTest, NoneInTheGreenFoliageComboWritesTheNullKey) {
  withLooks();
  auto *green = child<QComboBox>("comboBoxFoliage");
  EXPECT_EQ(green->currentIndex(), 0);
  QVTLParams in = allOn();
  in.block(0).guidBuiltinInlutFoliageGreen = guidFromHex(idOf(*m_green, 0));
  m_panel->loadParams(&in);
  EXPECT_EQ(green->currentIndex(), 1);
  green->setCurrentIndex(0);
  QVTLParams out = in;
  m_panel->fillParams(&out);
  EXPECT_TRUE(out.block(0).guidBuiltinInlutFoliageGreen.isNone());
}

// The photo asks for both look features, but with empty groups the boxes stay unchecked and both
// switches are written as off. The stored sky key survives, so the photo does not lose its choice
// because the looks are absent.
TEST_F(ColourTest, WithoutLooksTheLookBoxesCannotBeChecked) {
  m_panel->setSkyLookGroups({});
  m_panel->setFoliageLookGroups({}, {});
  QVTLParams in = allOn();
  in.block(0).guidBuiltinInlutSky = guidFromHex("0102030405060708090a0b0c0d0e0f10");
  m_panel->loadParams(&in);
  EXPECT_FALSE(child<QCheckBox>("skyEnhancementCheckBox")->isChecked());
  EXPECT_FALSE(child<QCheckBox>("foliageEnhancementCheckBox")->isChecked());
  QVTLParams out = in;
  m_panel->fillParams(&out);
  EXPECT_FALSE(out.block(0).bBuiltinInLutSky);
  EXPECT_FALSE(out.block(0).bBuiltinInLutFoliage);
  EXPECT_EQ(out.block(0).guidBuiltinInlutSky, in.block(0).guidBuiltinInlutSky);
}

// The second call rebuilds combos that already have entries, which moves their current index. None
// of that may be reported as a change, or refilling the lists would write to the photo being
// shown.
TEST_F(ColourTest, RebuildingTheLookCombosReachesNoPhoto) {
  QSignalSpy changes(m_panel, &ColorWidget::changed);
  withLooks();
  withLooks();
  // Lets queued signals arrive before the spy is read; otherwise a delayed report would go
  // unnoticed.
  QCoreApplication::processEvents();
  EXPECT_TRUE(changes.isEmpty());
  EXPECT_TRUE(child<QCheckBox>("skyEnhancementCheckBox")->isCheckable());
}

// The same detection result has two outcomes: it takes the check box away while the panel is
// hidden and leaves it usable once the panel is shown. The first half therefore has to run before
// the window is shown.
TEST_F(ColourTest, DetectionShowsTheTintFlagAndGatesTintCorrectionWhileCollapsed) {
  auto *label = child<QLabel>("tintDetectionLabel");
  auto *box = child<QCheckBox>("tintCorrectionCheckBox");
  const QVTLParams in = allOn();
  m_panel->loadParams(&in);
  ASSERT_TRUE(box->isChecked());
  // Hidden: a detection without tint takes the feature away.
  VTLDetector detector;
  detector.tintDetected = false;
  m_panel->applyDetection(&in, &detector);
  EXPECT_EQ(label->text(), QStringLiteral("No tint detected."));
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(box->isCheckable());
  detector.tintDetected = true;
  m_panel->applyDetection(&in, &detector);
  EXPECT_EQ(label->text(), QStringLiteral("Tint has been detected"));
  // Only the ability to check the box is expected back; whether it is checked again is left open.
  EXPECT_TRUE(box->isCheckable());

  // Shown and expanded, the user may still correct a tint nobody found.
  m_window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  detector.tintDetected = false;
  m_panel->applyDetection(&in, &detector);
  EXPECT_TRUE(box->isCheckable());
  // A null detector makes the label read the same as a detection without tint.
  m_panel->applyDetection(&in, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("No tint detected."));
}

// Loading moves many widgets whose signals normally mean a user change, so the panel has to keep
// quiet while it does so. The second half proves that the silence ends with the load.
TEST_F(ColourTest, LoadAndDetectionEmitNothingButUserChangesDo) {
  withLooks();
  m_window->show();
  QSignalSpy changes(m_panel, &ColorWidget::changed);
  QVTLParams in = allOn();
  in.block(0).TCC = 90;
  in.block(0).tintMethod = 2;
  in.block(0).guidBuiltinInlutFoliageBrown = guidFromHex(idOf(*m_brown, 0));
  m_panel->loadParams(&in);
  VTLDetector detector;
  detector.tintDetected = true;
  m_panel->applyDetection(&in, &detector);
  QCoreApplication::processEvents();
  EXPECT_TRUE(changes.isEmpty());

  // Enabled states follow the loaded switches.
  EXPECT_TRUE(child<QWidget>("groupBox")->isEnabled());
  EXPECT_TRUE(child<QWidget>("comboBoxFoliageBrown")->isEnabled());

  QTest::mouseClick(child<QCheckBox>("fidelityCheckBox"), Qt::LeftButton);
  ASSERT_EQ(changes.count(), 1);
  // The argument tells whether a control is still being dragged; a click on a check box is a
  // finished change.
  EXPECT_FALSE(changes.at(0).at(0).toBool());
  // Setting the index from code counts as a change too, because the panel is not loading at this
  // point.
  child<QComboBox>("comboBoxSky")->setCurrentIndex(1);
  EXPECT_EQ(changes.count(), 2);
}

// The comparison is made on the stored value, so it also covers the step of one between the slider
// and the field.
TEST_F(ColourTest, DoubleClickRestoresTheDefaultColourRestore) {
  QVTLParams in = allOn();
  in.block(0).TCC = 150;
  m_panel->loadParams(&in);
  m_window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  auto *slider = child<SliderWrapper>("vibrancySlider");
  QTest::mouseDClick(slider, Qt::LeftButton);
  QVTLParams out = in;
  m_panel->fillParams(&out);
  EXPECT_EQ(out.block(0).TCC, defaultParams().TCC);
}

// Scrolling the tool bar over a combo or a number box must not change the photo.
TEST_F(ColourTest, AWheelOverAnUnfocusedComboOrNumberBoxChangesNothing) {
  withLooks();
  QVTLParams in = allOn();
  in.block(0).tintMethod = 1;
  m_panel->loadParams(&in);
  // Gives the focus a place outside the panel, so that each control is wheeled while unfocused.
  auto *elsewhere = new QCheckBox(m_window.get());
  m_window->layout()->addWidget(elsewhere);
  m_window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  // hasFocus is true only inside the active window, so the focus checks below depend on this.
  QApplication::setActiveWindow(m_window.get());
  QSignalSpy changes(m_panel, &ColorWidget::changed);
  // What the panel writes before any wheel is the reference, not the loaded photo, since filling
  // may itself alter some fields.
  QVTLParams before = in;
  m_panel->fillParams(&before);

  const QList<QWidget *> controls = m_panel->findChildren<QWidget *>();
  int wheeled = 0;
  for (QWidget *control : controls) {
    if (!control->isEnabled() || !control->isVisible() ||
        (qobject_cast<QComboBox *>(control) == nullptr &&
         qobject_cast<QAbstractSpinBox *>(control) == nullptr))
      continue;
    // Set again on every pass, so a control that wrongly took the focus does not spoil the check
    // of the next one.
    elsewhere->setFocus();
    ASSERT_TRUE(elsewhere->hasFocus());
    spontaneousWheel(control);
    EXPECT_FALSE(control->hasFocus()) << control->objectName().toStdString();
    ++wheeled;
  }
  // Guards against the filter skipping everything, which would let the test pass without wheeling
  // over a single control.
  ASSERT_GT(wheeled, 3);
  QCoreApplication::processEvents();
  EXPECT_TRUE(changes.isEmpty());
  // Starts from the same photo as the reference, so any difference can only come from a control
  // that moved.
  QVTLParams after = in;
  m_panel->fillParams(&after);
  EXPECT_EQ(after, before);
}

} // namespace
