/*
 * Checks the two RAW panels, the compact one of the main window and the editor's, against the
 * parameter record they show. The usual path is setRawImageInfo, which decides what is offered for
 * the photo, then readRawParams to load a record and writeRawParams to get the controls' state
 * back. Loading must not emit changed, while a user's edit on a RAW photo must do so once.
 * Settings are emptied before each test, because the compact panel keeps its menu choice and its
 * folding there.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

#include "panels/raw/rawadjustmentswidget.h"
#include "panels/raw/rawwidget.h"
#include "platform/params/vtlrawparams.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

namespace {

// Hands out a new record with reset values at each call, so what a panel writes into one never
// mixes with the record it was loaded from.
QSharedPointer<VTLRAWParams> record() {
  QSharedPointer<VTLRAWParams> params(new VTLRAWParams());
  resetRawParams(*params);
  return params;
}

// Both the type and the object name have to match. The check is an EXPECT because googletest's
// ASSERT macros work only in functions that return void.
template <typename T> T *child(QWidget *panel, const char *name) {
  T *found = panel->findChild<T *>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

class RawAdjustmentsTest : public ::testing::Test {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    // The folders are moved first, so that the settings emptied here are those of the sandbox.
    QSettings().clear();
  }
  // Replaces the panel of an earlier call, which is deleted, so pointers into the old panel end
  // here. The new one reads the settings as they are now: a test that needs a stored value has to
  // write it before this call.
  RAWAdjustmentsWidget *makePanel() {
    m_panel = std::make_unique<RAWAdjustmentsWidget>();
    m_panel->show();
    return m_panel.get();
  }
  TempDir m_root;
  std::unique_ptr<RAWAdjustmentsWidget> m_panel;
};

TEST_F(RawAdjustmentsTest, RawImageInfoDecidesWhatShowsAndWhatIsEnabled) {
  struct Case {
    const char *name;
    bool raw;
    bool customSettings;
  };
  const Case cases[] = {{"raw", true, true},
                        {"raw, switch stored off", true, false},
                        {"not raw", false, false},
                        {"not raw, switch stored on", false, true}};
  for (const Case &c : cases) {
    RAWAdjustmentsWidget *panel = makePanel();
    QSignalSpy changed(panel, &RAWAdjustmentsWidget::changed);
    panel->setRawImageInfo(c.raw, QStringLiteral("Testmaker Cam 1"), QStringLiteral("Test 50mm"));
    QSharedPointer<VTLRAWParams> params = record();
    params->customSettings = c.customSettings;
    panel->readRawParams(params);
    // On a RAW photo the switch is always on; elsewhere it shows the record as it is.
    const bool switchOn = c.raw || c.customSettings;
    EXPECT_EQ(child<QRadioButton>(panel, "RawRadioButton")->isChecked(), switchOn) << c.name;
    EXPECT_EQ(child<QWidget>(panel, "groupBox")->isEnabled(), c.raw) << c.name;
    EXPECT_EQ(child<QLabel>(panel, "RawNotSupportedLabel")->isVisibleTo(panel), !c.raw) << c.name;
    for (const char *name :
         {"RawCameraLabel", "RawLensLabel", "RawLensCheckBox", "reprocessButton", "reprocessAllButton"})
      EXPECT_EQ(child<QWidget>(panel, name)->isVisibleTo(panel), c.raw) << c.name << " " << name;
    EXPECT_EQ(panel->autoEnable(), c.raw) << c.name;
    if (c.raw) {
      EXPECT_EQ(child<QLabel>(panel, "RawCameraLabel")->text(), QStringLiteral("Testmaker Cam 1"));
    }
    EXPECT_EQ(changed.count(), 0) << c.name;
    QSharedPointer<VTLRAWParams> written = record();
    // Starts from the opposite value, so that a panel that writes nothing fails the next check.
    written->customSettings = !switchOn;
    panel->writeRawParams(written);
    EXPECT_EQ(written->customSettings, switchOn) << c.name;
  }
}

TEST_F(RawAdjustmentsTest, TheSwitchOnANonRawPhotoReportsNothing) {
  RAWAdjustmentsWidget *panel = makePanel();
  panel->setRawImageInfo(false, QString(), QString());
  QSignalSpy changed(panel, &RAWAdjustmentsWidget::changed);
  // Two clicks try the switch in both directions; neither may report while the photo is not RAW.
  child<QRadioButton>(panel, "RawRadioButton")->click();
  child<QRadioButton>(panel, "RawRadioButton")->click();
  EXPECT_EQ(changed.count(), 0);

  panel->setRawImageInfo(true, QString(), QString());
  auto *lens = child<QCheckBox>(panel, "RawLensCheckBox");
  // The state is read first, so the test does not depend on which way the correction is set by
  // default.
  const bool before = lens->isChecked();
  lens->click();
  EXPECT_EQ(changed.count(), 1);
  QSharedPointer<VTLRAWParams> written = record();
  panel->writeRawParams(written);
  EXPECT_EQ(written->lensCorrection, !before);
  // The switch cannot be turned off on a RAW photo.
  child<QRadioButton>(panel, "RawRadioButton")->click();
  EXPECT_TRUE(child<QRadioButton>(panel, "RawRadioButton")->isChecked());
}

TEST_F(RawAdjustmentsTest, TheLensCorrectionComesBackAsItWasLoadedWithoutReporting) {
  RAWAdjustmentsWidget *panel = makePanel();
  panel->setRawImageInfo(true, QString(), QString());
  QSignalSpy changed(panel, &RAWAdjustmentsWidget::changed);
  // The sequence covers the change to on and the change back to off, so a value left over from the
  // round before would show.
  for (bool lens : {false, true, false}) {
    QSharedPointer<VTLRAWParams> loaded = record();
    loaded->lensCorrection = lens;
    panel->readRawParams(loaded);
    QSharedPointer<VTLRAWParams> back = record();
    // The opposite value again, so only a real write can pass.
    back->lensCorrection = !lens;
    panel->writeRawParams(back);
    EXPECT_EQ(back->lensCorrection, lens);
  }
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(RawAdjustmentsTest, ReprocessButtonsAskForTheEditorOnce) {
  RAWAdjustmentsWidget *panel = makePanel();
  panel->setRawImageInfo(true, QString(), QString());
  QList<EditorMode> requests;
  QObject::connect(panel, &RAWAdjustmentsWidget::requestEditor, panel,
                   [&requests](EditorMode mode) { requests.append(mode); });
  QTest::mouseClick(child<QPushButton>(panel, "reprocessButton"), Qt::LeftButton);
  QTest::mouseClick(child<QPushButton>(panel, "reprocessAllButton"), Qt::LeftButton);
  // Comparing the whole list proves one request per click as well as the right mode for each
  // button.
  EXPECT_EQ(requests, QList<EditorMode>({CurrentImage, AllRawImages}));
}

TEST_F(RawAdjustmentsTest, GearMenuShowsAndStoresTheRawOpenChoice) {
  struct Case {
    const char *name;
    QVariant stored;
    int checked; // -1: none
  };
  // A missing key counts as choice 2, while a stored number outside 0 to 2, here 7, checks none of
  // the actions.
  const Case cases[] = {
      {"missing key", QVariant(), 2}, {"editor", 0, 0}, {"main window", 1, 1}, {"unknown value", 7, -1}};
  for (const Case &c : cases) {
    // Takes away the value of the case before; the missing key case relies on there being none.
    QSettings().clear();
    if (c.stored.isValid())
      QSettings().setValue(QStringLiteral("AlwaysOpenRawEditor"), c.stored);
    RAWAdjustmentsWidget *panel = makePanel();
    for (int value = 0; value < 3; ++value)
      EXPECT_EQ(panel->rawOpenAction(value)->isChecked(), value == c.checked) << c.name << " " << value;
  }
  // The last case left 7 in the settings, so this panel starts with nothing checked and the first
  // trigger has to set the choice from there.
  RAWAdjustmentsWidget *panel = makePanel();
  EXPECT_EQ(child<QToolButton>(panel, "rawMenuButton")->menu(), panel->rawMenu());
  EXPECT_EQ(panel->rawMenu()->objectName(), QStringLiteral("rawMenu"));
  for (int value : {1, 0, 2}) {
    panel->rawOpenAction(value)->trigger();
    EXPECT_EQ(QSettings().value(QStringLiteral("AlwaysOpenRawEditor")).toInt(), value);
    // The three actions exclude each other: checking one must uncheck the one before.
    for (int other = 0; other < 3; ++other)
      EXPECT_EQ(panel->rawOpenAction(other)->isChecked(), other == value);
  }
}

TEST_F(RawAdjustmentsTest, AutoCollapseFollowsTheLoadedSwitch) {
  RAWAdjustmentsWidget *panel = makePanel();
  auto *show = child<QToolButton>(panel, "showButton");
  panel->setAutoCollapse(true);
  panel->setRawImageInfo(false, QString(), QString());
  panel->readRawParams(record());
  EXPECT_FALSE(show->isChecked());
  EXPECT_FALSE(QSettings().value(QStringLiteral("ShowRawTool")).toBool());
  panel->setRawImageInfo(true, QString(), QString());
  // Knowing that the photo is RAW does not open the panel yet. It opens with the record, which is
  // why callers give the photo's info first and the record second.
  EXPECT_FALSE(show->isChecked());
  panel->readRawParams(record());
  EXPECT_TRUE(show->isChecked());
  EXPECT_EQ(panel->expandAction()->shortcut(), QKeySequence(Qt::Key_R));
}

class RawWidgetTest : public ::testing::Test {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    QSettings().clear();
    m_panel = std::make_unique<RAWWidget>();
    m_panel->show();
    m_panel->activateWindow();
    // Key events and focus need an active window. A failed ASSERT in SetUp makes googletest skip
    // the test body, so no test runs without it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_panel.get()));
    m_panel->setRawImageInfo(true, QStringLiteral("Testmaker Cam 1"), QStringLiteral("Test 50mm"));
  }

  // What the panel would store now, put into a reset record. Fields the panel leaves alone
  // therefore show their reset values, not those last loaded.
  QSharedPointer<VTLRAWParams> written() const {
    QSharedPointer<VTLRAWParams> params = record();
    m_panel->writeRawParams(params);
    return params;
  }
  template <typename T> T *find(const char *name) { return child<T>(m_panel.get(), name); }
  QComboBox *combo() { return find<QComboBox>("RawWBComboBox"); }

  TempDir m_root;
  std::unique_ptr<RAWWidget> m_panel;
};

TEST_F(RawWidgetTest, TintMovedUnderAPresetBecomesTheCustomPair) {
  QSharedPointer<VTLRAWParams> sunny = record();
  sunny->whiteBalance = 3;
  m_panel->readRawParams(sunny);
  ASSERT_EQ(combo()->currentIndex(), 3);
  QSignalSpy changed(m_panel.get(), &RAWWidget::changed);
  auto *tint = find<QSlider>("RawTintSlider");
  ASSERT_TRUE(tint->isEnabled());
  // A page step on the tint slider is a user's edit. It changes the tint and moves the combo box
  // from the preset to custom, yet only one change may be reported.
  QTest::keyClick(tint, Qt::Key_PageUp);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(combo()->currentIndex(), RAWWidget::CustomIndex);
  const QSharedPointer<VTLRAWParams> moved = written();
  // 129 is the mode written for the custom entry, which is at CustomIndex in the combo box.
  EXPECT_EQ(moved->whiteBalance, 129);
  EXPECT_EQ(moved->tint, tint->value());
  EXPECT_NE(moved->tint, 0);
  // The temperature shown under the preset is taken over, so moving one half of the pair does not
  // reset the other.
  EXPECT_EQ(moved->temperature, sunny->temperature);

  combo()->setCurrentIndex(4);
  // Puts another pair in the controls while a preset is chosen. It must not replace the remembered
  // custom pair, which the return to custom brings back.
  m_panel->updateTintTemperatureControls(-40, 3000);
  combo()->setCurrentIndex(RAWWidget::CustomIndex);
  EXPECT_EQ(written()->tint, moved->tint);
  EXPECT_EQ(written()->temperature, moved->temperature);
}

TEST_F(RawWidgetTest, CustomBeforeAnyEditRestoresTheDefaultPair) {
  QSharedPointer<VTLRAWParams> cloudy = record();
  cloudy->whiteBalance = 4;
  cloudy->tint = 30;
  cloudy->temperature = 7000;
  m_panel->readRawParams(cloudy);
  // The loaded pair, 30 and 7000, belongs to a preset. As no custom pair was edited or loaded,
  // custom falls back to tint 0 and 6500 and does not adopt it.
  combo()->setCurrentIndex(RAWWidget::CustomIndex);
  EXPECT_EQ(written()->tint, 0);
  EXPECT_EQ(written()->temperature, 6500);
}

TEST_F(RawWidgetTest, LoadingShowsTheRecordWithoutReporting) {
  struct Case {
    const char *name;
    int whiteBalance;
    int shownIndex;
    int writtenMode;
  };
  // An empty selection is the camera's balance: the RAW library has no mode -1.
  const Case cases[] = {
      {"custom", 129, 7, 129}, {"custom pair", 128, 7, 129}, {"flash", 6, 6, 6}, {"negative", -1, -1, 0}};
  // Modes 128 and 129 share entry 7, and both are written back as 129. The negative mode selects
  // nothing and is written as 0.
  for (const Case &c : cases) {
    QSharedPointer<VTLRAWParams> params = record();
    params->whiteBalance = c.whiteBalance;
    params->tint = 12;
    params->temperature = 4800;
    params->exposure = 1.5f;
    params->highlights = 100;
    // Back to the reset values, so each case has to bring about its own changes and cannot pass on
    // what the last one left.
    m_panel->readRawParams(record());
    // The focus sits on a spin box whose value the load changes to 100. The new value has to
    // appear there although the box is in use, and the focus has to stay.
    auto *focus = find<QSpinBox>("RawHighlightSpinBox");
    focus->setFocus();
    ASSERT_EQ(m_panel->focusWidget(), focus);
    QSignalSpy changed(m_panel.get(), &RAWWidget::changed);
    m_panel->readRawParams(params);
    EXPECT_EQ(changed.count(), 0) << c.name;
    EXPECT_EQ(combo()->currentIndex(), c.shownIndex) << c.name;
    EXPECT_EQ(find<QSpinBox>("RawTintSpinBox")->value(), 12) << c.name;
    EXPECT_EQ(find<QSpinBox>("RawTempSpinBox")->value(), 4800) << c.name;
    // The slider counts hundredths, so an exposure of 1.5 is position 150.
    EXPECT_EQ(find<QSlider>("RawExposureSlider")->value(), 150) << c.name;
    EXPECT_EQ(find<QSlider>("RawHighlightsSlider")->value(), 100) << c.name;
    EXPECT_EQ(m_panel->focusWidget(), focus) << c.name;
    const QSharedPointer<VTLRAWParams> back = written();
    EXPECT_EQ(back->whiteBalance, c.writtenMode) << c.name;
    EXPECT_FLOAT_EQ(back->exposure, 1.5f) << c.name;
    EXPECT_EQ(back->highlights, 100) << c.name;
    EXPECT_TRUE(back->customSettings) << c.name;
  }
}

TEST_F(RawWidgetTest, SpinValuesLandOnTheNearestSliderPosition) {
  m_panel->readRawParams(record());
  auto *exposure = find<QDoubleSpinBox>("RawExposureDoubleSpinBox");
  auto *exposureSlider = find<QSlider>("RawExposureSlider");
  for (double value : {0.29, -0.29, 0.57, 2.01, -3.0}) {
    exposure->setValue(value);
    // Rounding matters here: in binary, 0.29 * 100 comes out just below 29, and cutting it off
    // would give 28.
    EXPECT_EQ(exposureSlider->value(), static_cast<int>(std::lround(value * 100))) << value;
  }
  // Fill light: slider 3 shows 0.1 and settles on 4; exposure slider 150 shows 1.50.
  auto *fill = find<QSlider>("RawFillSlider");
  // The fill slider has 40 positions to one unit. Position 3 is 0.075, which the spin box shows
  // with one decimal as 0.1, and 0.1 * 40 moves the slider on to 4.
  fill->QAbstractSlider::setValue(3);
  EXPECT_DOUBLE_EQ(find<QDoubleSpinBox>("RawFillDoubleSpinBox")->value(), 0.1);
  EXPECT_EQ(fill->value(), 4);
  exposureSlider->QAbstractSlider::setValue(150);
  EXPECT_DOUBLE_EQ(exposure->value(), 1.5);
}

TEST_F(RawWidgetTest, ResetCorrectionsIsOneChange) {
  QSharedPointer<VTLRAWParams> params = record();
  params->whiteBalanceOn = false;
  params->whiteBalance = 5;
  params->exposure = -1.2f;
  params->fillLight = 1.5;
  params->highlights = 40;
  params->lensCorrection = false;
  m_panel->readRawParams(params);
  QSignalSpy changed(m_panel.get(), &RAWWidget::changed);
  // The reset touches many controls at once, but listeners must see a single change, or each
  // control would set off its own update.
  QTest::mouseClick(find<QPushButton>("resetRawButton"), Qt::LeftButton);
  EXPECT_EQ(changed.count(), 1);
  const QSharedPointer<VTLRAWParams> reset = written();
  EXPECT_FLOAT_EQ(reset->exposure, 0.0f);
  EXPECT_DOUBLE_EQ(reset->fillLight, 0.0);
  EXPECT_EQ(reset->highlights, 0);
  EXPECT_TRUE(reset->exposureOn && reset->fillLightOn && reset->highlightsOn && reset->lensCorrection);
  // The white balance switch is the exception: it stays off as loaded, while the other switches
  // come on. Its mode still goes back to 0, and the tint slider stays disabled.
  EXPECT_FALSE(reset->whiteBalanceOn);
  EXPECT_EQ(reset->whiteBalance, 0);
  EXPECT_FALSE(find<QSlider>("RawTintSlider")->isEnabled());
}

TEST_F(RawWidgetTest, ANonRawPhotoOffersNothing) {
  m_panel->readRawParams(record());
  // The record is loaded while the photo still counts as RAW. The info alone must then withdraw
  // the controls and clear the camera name given in SetUp.
  m_panel->setRawImageInfo(false, QString(), QString());
  EXPECT_TRUE(find<QLabel>("RawNotSupportedLabel")->isVisibleTo(m_panel.get()));
  EXPECT_FALSE(find<QPushButton>("resetRawButton")->isVisibleTo(m_panel.get()));
  EXPECT_FALSE(find<QWidget>("groupBox")->isEnabled());
  EXPECT_TRUE(find<QLabel>("RawCameraLabel")->text().isEmpty());
  EXPECT_FALSE(m_panel->autoEnable());
  QSignalSpy changed(m_panel.get(), &RAWWidget::changed);
  find<QRadioButton>("RawRadioButton")->click();
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(RawWidgetTest, EveryBoundFieldComesBackAsItWasLoaded) {
  struct Case {
    const char *name;
    bool on;
    float exposure;
    int highlights;
    double fill;
    int whiteBalance;
    int tint;
    int temperature;
  };
  // Values off the defaults, the second at the ends of the ranges.
  const Case cases[] = {{"switches off", false, 1.25f, 37, 1.5, 129, -40, 4200},
                        {"switches on", true, -3.0f, 100, 2.5, 5, 150, 10000}};
  for (const Case &c : cases) {
    QSharedPointer<VTLRAWParams> loaded = record();
    // All five switches get the same value, so the two cases together see each of them off and on.
    loaded->lensCorrection = loaded->exposureOn = loaded->highlightsOn = loaded->fillLightOn =
        loaded->whiteBalanceOn = c.on;
    loaded->exposure = c.exposure;
    loaded->highlights = c.highlights;
    loaded->fillLight = c.fill;
    loaded->whiteBalance = c.whiteBalance;
    loaded->tint = c.tint;
    loaded->temperature = c.temperature;
    m_panel->readRawParams(loaded);
    // Slider positions follow from the scales: 1.25 gives 125 and -3.0 gives -300 for the
    // exposure, a fill of 1.5 gives 60 and 2.5 gives 100. The temperature is used as it is.
    EXPECT_EQ(find<QSlider>("RawExposureSlider")->value(), std::lround(c.exposure * 100.0f)) << c.name;
    EXPECT_EQ(find<QSlider>("RawFillSlider")->value(), std::lround(c.fill * 40.0)) << c.name;
    EXPECT_EQ(find<QSlider>("RawTempSlider")->value(), c.temperature) << c.name;
    const QSharedPointer<VTLRAWParams> back = written();
    EXPECT_TRUE(back->customSettings) << c.name;
    // Pointers to members let one check run over the five switches; a new switch in the panel has
    // to be added here and in the assignment above.
    for (bool VTLRAWParams::*on :
         {&VTLRAWParams::lensCorrection, &VTLRAWParams::exposureOn, &VTLRAWParams::highlightsOn,
          &VTLRAWParams::fillLightOn, &VTLRAWParams::whiteBalanceOn})
      EXPECT_EQ((*back).*on, c.on) << c.name;
    EXPECT_FLOAT_EQ(back->exposure, c.exposure) << c.name;
    EXPECT_EQ(back->highlights, c.highlights) << c.name;
    EXPECT_DOUBLE_EQ(back->fillLight, c.fill) << c.name;
    EXPECT_EQ(back->whiteBalance, c.whiteBalance) << c.name;
    // Tint and temperature come back under preset 5 as well, so loading a preset does not put its
    // own pair in their place.
    EXPECT_EQ(back->tint, c.tint) << c.name;
    EXPECT_EQ(back->temperature, c.temperature) << c.name;
  }
}

TEST_F(RawWidgetTest, CameraBalanceShowsUnlessTheRecordIsCustom) {
  m_panel->readRawParams(record());
  QSharedPointer<VTLRAWParams> shot = record();
  shot->whiteBalance = 3;
  shot->tint = 7;
  shot->temperature = 5300;
  // The panel's own record is not custom, so the camera's values may be shown.
  m_panel->showCameraWhiteBalance(shot);
  EXPECT_EQ(find<QSpinBox>("RawTempSpinBox")->value(), 5300);
  shot->whiteBalance = 129;
  shot->temperature = 9000;
  // Now the record passed in carries the custom mode, and its 9000 is ignored: the spin box keeps
  // the 5300 of the call before.
  m_panel->showCameraWhiteBalance(shot);
  EXPECT_EQ(find<QSpinBox>("RawTempSpinBox")->value(), 5300);
}

} // namespace
