/*
 * Checks how the tone panel moves values between its controls and block 0 of the parameters. A
 * test usually loads a block, works a control and fills a copy to see what the panel would write.
 * Much of it concerns who sets the exposure strength: with ASSOn on it is automatic and a
 * detection may be shown, and a drag or a typed value turns ASSOn off. The rest covers clamping,
 * silent loading, reports through the event loop, and the collapsed state kept in the settings.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

#include "model/qvtlparams.h"
#include "panels/tone/tonewidget.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/vtlparams.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

namespace {

// Plays the main window: owns the panel under the form's name and keeps the parameters it fills.
class ToneTest : public ::testing::Test {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    makePanel();
  }

  // Also used in mid-test to stand for a restart. Assigning the new window destroys the old one
  // together with its panel, so child pointers fetched earlier must be looked up again.
  void makePanel() {
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_panel = new ToneWidget(m_window.get());
    // The accessible names of the children begin with this name.
    m_panel->setObjectName(QStringLiteral("toneWidget"));
    layout->addWidget(m_panel);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing child
  // is reported by name, and null is returned.
  template <typename T> T *child(const char *name) {
    T *found = m_panel->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // A block with the tone group and every tone feature on.
  static QVTLParams toneOn() {
    QVTLParams params;
    VTLParams &block = params.block(0);
    block.bGroupTone = true;
    block.exposureOn = true;
    block.contrastOn = true;
    block.skinDepthOn = true;
    block.lightDiffusionOn = true;
    // Starts from a strength set by hand with face aware off. Tests that need the automatic
    // strength switch ASSOn on themselves.
    block.ASSOn = false;
    block.bFAE = false;
    return params;
  }

  // Works on a copy, so the caller's block stays as it was unless the result is assigned back.
  // Fields the panel does not write come out as they went in.
  QVTLParams filled(QVTLParams params) {
    m_panel->fillParams(&params);
    return params;
  }

  // Drags the handle 20 pixels to the right. The events are sent directly, so the slider has
  // handled all three when this returns.
  void pressHandle(SliderWrapper *slider) {
    // The style finds the handle from these values, so they must match the slider's state, or the
    // press would miss the handle and not start a drag.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QPoint at =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    QMouseEvent move(QEvent::MouseMove, at + QPoint(20, 0), slider->mapToGlobal(at + QPoint(20, 0)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, at + QPoint(20, 0),
                        slider->mapToGlobal(at + QPoint(20, 0)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(slider, &release);
  }

  TempDir m_root;
  std::unique_ptr<QWidget> m_window;
  ToneWidget *m_panel = nullptr;
};

TEST_F(ToneTest, MedWritesItsLevelAndGovernorOnceThenDepthLeavesTheGovernor) {
  QVTLParams params = toneOn();
  // A value different from the 100 that the Med button writes, so the write can be seen.
  params.block(0).governor = 33;
  m_panel->loadParams(&params);
  QSignalSpy changes(m_panel, &ToneWidget::changed);
  QTest::mouseClick(child<QRadioButton>("medButton"), Qt::LeftButton);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_FALSE(changes.at(0).at(0).toBool());
  params = filled(params);
  EXPECT_EQ(params.block(0).aggressive, 1);
  EXPECT_TRUE(params.block(0).ASSOn);
  EXPECT_EQ(params.block(0).governor, 100);

  // The governor belongs to the click on the level, not to later fills. The 77 put here must
  // survive a fill caused by a depth step; a panel that kept writing its level's governor would
  // turn it back to 100.
  params.block(0).governor = 77;
  child<SpinBoxWrapper>("depthSpinBox")->stepUp();
  QCoreApplication::processEvents();
  params = filled(params);
  EXPECT_EQ(params.block(0).governor, 77);
  EXPECT_EQ(params.block(0).aggressive, 1);
}

// Plays the main window around a drag: every change is filled into the photo's parameters, which are
// loaded back into the panel, as the window does after each change of the photo's state.
TEST_F(ToneTest, ADragSetsTheStrengthByHandAndKeepsTheLevelAndFaceAware) {
  QVTLParams params = toneOn();
  params.block(0).ASSOn = true;
  params.block(0).aggressive = 2;
  params.block(0).governor = 150;
  params.block(0).bFAE = true;
  params.block(0).strength = 40;
  m_panel->loadParams(&params);
  // The handler can load without comparing first, because loading reports no change and so cannot
  // call it again.
  QObject::connect(m_panel, &ToneWidget::changed, m_panel, [&] {
    params = filled(params);
    m_panel->loadParams(&params);
  });
  pressHandle(child<SliderWrapper>("exposureToneSlider"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(child<QRadioButton>("highButton")->isChecked());
  EXPECT_TRUE(child<QRadioButton>("FAEOn")->isChecked());
  EXPECT_FALSE(params.block(0).ASSOn) << "the strength set by hand applies";
  EXPECT_EQ(params.block(0).aggressive, 2);
  EXPECT_TRUE(params.block(0).bFAE);
  // The drag goes to the right, so the strength must have risen from 40. The exact value depends
  // on the slider's width.
  EXPECT_GT(params.block(0).strength, 40);
  EXPECT_EQ(params.block(0).strength, child<SpinBoxWrapper>("exposureSpinBox")->value());

  // Face aware can be changed while the strength is the user's; a level gives it back to the automatic choice.
  QTest::mouseClick(child<QRadioButton>("FAEOff"), Qt::LeftButton);
  EXPECT_FALSE(params.block(0).bFAE);
  EXPECT_FALSE(params.block(0).ASSOn);
  // Med is level 1 with governor 100. Face aware stays off, as it was switched just before.
  QTest::mouseClick(child<QRadioButton>("medButton"), Qt::LeftButton);
  EXPECT_TRUE(params.block(0).ASSOn);
  EXPECT_EQ(params.block(0).aggressive, 1);
  EXPECT_EQ(params.block(0).governor, 100);
  EXPECT_TRUE(child<QRadioButton>("FAEOff")->isChecked());
}

// Passing through the exposure box leaves the automatic strength alone; a typed value takes over.
TEST_F(ToneTest, OnlyATypedExposureSetsTheStrengthByHand) {
  QVTLParams params = toneOn();
  params.block(0).ASSOn = true;
  params.block(0).aggressive = 1;
  params.block(0).strength = 60;
  m_panel->loadParams(&params);
  auto *spin = child<SpinBoxWrapper>("exposureSpinBox");
  spin->setFocus();
  // Return and the change of focus both finish editing without a new value, so ASSOn must stay on.
  QTest::keyClick(spin, Qt::Key_Return);
  child<QWidget>("depthSpinBox")->setFocus();
  EXPECT_TRUE(filled(params).block(0).ASSOn);
  spin->setFocus();
  // Selecting the text makes the typed 90 replace the 60 and not join it.
  spin->selectAll();
  QTest::keyClicks(spin, QStringLiteral("90"));
  QTest::keyClick(spin, Qt::Key_Return);
  const VTLParams typed = filled(params).block(0);
  EXPECT_FALSE(typed.ASSOn);
  EXPECT_EQ(typed.strength, 90);
  EXPECT_EQ(typed.aggressive, 1);
  EXPECT_TRUE(child<QRadioButton>("medButton")->isChecked());
}

TEST_F(ToneTest, ExposureOffKeepsTheExposureFieldsButWritesTheOthers) {
  QVTLParams params = toneOn();
  VTLParams &block = params.block(0);
  block.exposureOn = false;
  block.strength = 90;
  block.ASSOn = true;
  block.aggressive = 2;
  block.governor = 150;
  block.bFAE = true;
  block.iLightDiffusion = 20;
  block.iBlackEnhance = 5;
  m_panel->loadParams(&params);
  // Each field gets a value different from the loaded one, so the result tells where it came from:
  // a strength of 11 was left alone, while 90 would have come from the panel.
  QVTLParams stored = params;
  stored.block(0).strength = 11;
  stored.block(0).ASSOn = false;
  stored.block(0).aggressive = 0;
  stored.block(0).governor = 50;
  stored.block(0).bFAE = false;
  stored.block(0).iLightDiffusion = 0;
  stored.block(0).iBlackEnhance = 0;
  const VTLParams out = filled(stored).block(0);
  EXPECT_EQ(out.strength, 11);
  EXPECT_FALSE(out.ASSOn);
  EXPECT_EQ(out.aggressive, 0);
  EXPECT_EQ(out.governor, 50);
  // Face aware is written even with exposure off, unlike the strength, level and governor.
  EXPECT_TRUE(out.bFAE);
  EXPECT_EQ(out.iLightDiffusion, 20);
  EXPECT_EQ(out.iBlackEnhance, 5);
}

TEST_F(ToneTest, EveryDepthSurvivesFillAndLoad) {
  for (int depth = 0; depth <= 100; ++depth) {
    QVTLParams params = toneOn();
    child<SpinBoxWrapper>("depthSpinBox")->setValue(depth);
    params.block(0).contrastOn = true;
    m_panel->loadParams(&params);
    // Set again because the load has just replaced the depth with the block's contrast.
    child<SpinBoxWrapper>("depthSpinBox")->setValue(depth);
    params = filled(params);
    EXPECT_FLOAT_EQ(params.block(0).contrast, static_cast<float>(depth / 100.0));
    // Moves the controls away first, so the depth read below must come from the load.
    child<SpinBoxWrapper>("depthSpinBox")->setValue(0);
    m_panel->loadParams(&params);
    EXPECT_EQ(child<SpinBoxWrapper>("depthSpinBox")->value(), depth);
    EXPECT_EQ(child<SliderWrapper>("depthSlider")->value(), depth);
  }
}

TEST_F(ToneTest, OutOfRangeStoredValuesAreShownAndWrittenClamped) {
  QVTLParams params = toneOn();
  params.block(0).strength = 200;
  params.block(0).aggressive = 7;
  params.block(0).skinDepthBias = 9;
  m_panel->loadParams(&params);
  EXPECT_EQ(child<SpinBoxWrapper>("exposureSpinBox")->value(), 150);
  EXPECT_EQ(child<SliderWrapper>("exposureToneSlider")->value(), 150);
  // The fill writes what the controls hold, so a stored 200 comes back as 150 even though the user
  // touched nothing.
  EXPECT_EQ(filled(params).block(0).strength, 150);
}

TEST_F(ToneTest, LoadAndDetectionNeverReportAChange) {
  QSignalSpy changes(m_panel, &ToneWidget::changed);
  QVTLParams params = toneOn();
  params.block(0).ASSOn = true;
  params.block(0).contrast = 0.4f;
  m_panel->loadParams(&params);
  VTLDetector detector;
  detector.autoStrengthValid = true;
  detector.autoStrength = 87;
  m_panel->applyDetection(&params, &detector);
  // The second load switches the group and depth off, so the buttons change state. That too must
  // stay silent.
  QVTLParams off;
  off.block(0).bGroupTone = false;
  off.block(0).contrastOn = false;
  m_panel->loadParams(&off);
  // Reports are queued, so the spy proves nothing until the loop has run.
  QCoreApplication::processEvents();
  EXPECT_TRUE(changes.isEmpty());
  EXPECT_FALSE(child<QWidget>("groupBox")->isEnabled());
  EXPECT_FALSE(child<QWidget>("depthSlider")->isEnabled());
}

TEST_F(ToneTest, TheDetectedExposureHoldsOnlyForThePhotoItCameFrom) {
  QVTLParams first = toneOn();
  first.block(0).ASSOn = true;
  first.block(0).strength = 60;
  m_panel->loadParams(&first);
  VTLDetector detected;
  detected.autoStrengthValid = true;
  detected.autoStrength = 87;
  m_panel->applyDetection(&first, &detected);
  EXPECT_EQ(child<SpinBoxWrapper>("exposureSpinBox")->value(), 87);
  // Loading the same photo again must not bring back the stored 60 over the detected 87.
  m_panel->loadParams(&first);
  EXPECT_EQ(child<SpinBoxWrapper>("exposureSpinBox")->value(), 87);
  EXPECT_EQ(filled(first).block(0).strength, 87);

  // Another photo becomes current; its detector has no value yet.
  QVTLParams second = toneOn();
  second.block(0).ASSOn = true;
  second.block(0).strength = 45;
  m_panel->loadParams(&second);
  // A detector without a valid value must not leave the first photo's 87 standing. The second
  // photo's own 45 is shown and written.
  const VTLDetector empty;
  m_panel->applyDetection(&second, &empty);
  EXPECT_EQ(child<SpinBoxWrapper>("exposureSpinBox")->value(), 45);
  EXPECT_EQ(child<SliderWrapper>("exposureToneSlider")->value(), 45);
  m_panel->loadParams(&second);
  EXPECT_EQ(child<SpinBoxWrapper>("exposureSpinBox")->value(), 45);
  EXPECT_EQ(filled(second).block(0).strength, 45);

  // A detection on a manual block changes no control.
  QVTLParams manual = toneOn();
  manual.block(0).ASSOn = false;
  manual.block(0).strength = 30;
  m_panel->loadParams(&manual);
  // The detector does hold a valid 87, but ASSOn is off, so the 30 set by hand stays.
  m_panel->applyDetection(&manual, &detected);
  EXPECT_EQ(child<SpinBoxWrapper>("exposureSpinBox")->value(), 30);
}

TEST_F(ToneTest, ASliderMoveIsReportedOnceAfterBothControlsFollowed) {
  QVTLParams params = toneOn();
  m_panel->loadParams(&params);
  auto *slider = child<SliderWrapper>("lightDiffusionSlider");
  auto *spin = child<SpinBoxWrapper>("lightDiffusionSpin");
  QList<int> seen;
  // Reads the spin box at the moment of the report. A report sent before the spin box followed
  // would record its old value, and a doubled one would add a second entry.
  QObject::connect(m_panel, &ToneWidget::changed, [&] { seen << spin->value(); });
  slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_TRUE(seen.isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(seen, (QList<int>{slider->value()}));
}

TEST_F(ToneTest, AReleaseOnAGreyedDepthSliderSwitchesToneAndDepthOn) {
  QVTLParams params;
  params.block(0).bGroupTone = false;
  params.block(0).contrastOn = false;
  m_panel->loadParams(&params);
  auto *slider = child<SliderWrapper>("depthSlider");
  // The release may switch things on but must not move the slider, since there was no press before
  // it.
  const int before = slider->value();
  QSignalSpy changes(m_panel, &ToneWidget::changed);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QSpontaneKeyEvent::setSpontaneous(&release);
  QApplication::sendEvent(slider, &release);
  EXPECT_TRUE(child<QRadioButton>("toneRadioButton")->isChecked());
  EXPECT_TRUE(child<QCheckBox>("depthCheckBox")->isChecked());
  EXPECT_TRUE(slider->isEnabled());
  EXPECT_EQ(slider->value(), before);
  EXPECT_FALSE(changes.isEmpty());
}

TEST_F(ToneTest, TheTKeyTheArrowAndTheSettingAgreeAcrossARestart) {
  auto *show = child<QToolButton>("showButton");
  auto *body = child<QWidget>("groupBox");
  // Takes show and body by reference, so once they are pointed at the second panel's children the
  // same check applies to that panel.
  auto agree = [&](bool expanded) {
    EXPECT_EQ(m_panel->expandAction()->isChecked(), expanded);
    EXPECT_EQ(show->isChecked(), expanded);
    EXPECT_EQ(show->arrowType(), expanded ? Qt::DownArrow : Qt::LeftArrow);
    EXPECT_EQ(body->isVisibleTo(m_panel), expanded);
  };
  agree(true);
  // The T shortcut works only in an active window, so the test stops here if activation fails.
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
  QTest::keyClick(m_window.get(), Qt::Key_T);
  agree(false);
  EXPECT_FALSE(QSettings().value(QStringLiteral("ShowToneTool")).toBool());
  QTest::mouseClick(show, Qt::LeftButton);
  agree(true);
  EXPECT_TRUE(QSettings().value(QStringLiteral("ShowToneTool")).toBool());
  // Leaves the panel collapsed, so the new panel must take that state from the setting and not
  // from its default, which is expanded.
  QTest::keyClick(m_window.get(), Qt::Key_T);

  makePanel();
  show = child<QToolButton>("showButton");
  body = child<QWidget>("groupBox");
  agree(false);
}

TEST_F(ToneTest, AutoCollapseFollowsTheGroupSwitchWhenTurnedOn) {
  QVTLParams params;
  params.block(0).bGroupTone = false;
  m_panel->loadParams(&params);
  // Turning the option on applies the group's state once: the group is off, so the panel collapses
  // and the setting follows.
  m_panel->setAutoCollapse(true);
  EXPECT_FALSE(child<QToolButton>("showButton")->isChecked());
  EXPECT_FALSE(QSettings().value(QStringLiteral("ShowToneTool")).toBool());
  // Later switches of the group do not re-apply it; turning it off changes nothing.
  child<QRadioButton>("toneRadioButton")->setChecked(true);
  EXPECT_FALSE(child<QToolButton>("showButton")->isChecked());
  m_panel->setAutoCollapse(false);
  EXPECT_FALSE(child<QToolButton>("showButton")->isChecked());
  // The group is on by now, so turning the option on again expands the panel.
  m_panel->setAutoCollapse(true);
  EXPECT_TRUE(child<QToolButton>("showButton")->isChecked());
}

TEST_F(ToneTest, ChildrenAreNamedAfterThePanelAndTheHelpIconFollowsTheGroup) {
  for (const char *name : {"exposureToneSlider", "normalButton", "helpButton", "lightDiffusionSpin"})
    EXPECT_EQ(child<QWidget>(name)->accessibleName(), QStringLiteral("toneWidget/") + QLatin1String(name));
  EXPECT_EQ(m_panel->width(), 305);
  EXPECT_EQ(child<QRadioButton>("normalButton")->text(), QStringLiteral("Normal"));
  auto *help = child<QPushButton>("helpButton");
  // The cache key identifies an icon's contents, so a different key shows that the icon was
  // replaced.
  const qint64 off = help->icon().cacheKey();
  child<QRadioButton>("toneRadioButton")->setChecked(true);
  EXPECT_NE(help->icon().cacheKey(), off);
  // An icon whose image failed to load would also have a new key, but its pixmap would be null.
  EXPECT_FALSE(help->icon().pixmap(16, 16).isNull());
}

} // namespace
