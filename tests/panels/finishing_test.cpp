/*
 * Tests the finishing tools, quick correct and job post-processing panels through their named
 * child widgets. For the first two, parameters go in with loadParams and come out with fillParams,
 * so most tests compare a block before and after that round trip. The finishing panel works on its
 * own layer, with a block and a mask, while quick correct works on block 0. The last tests follow
 * clicks outward to signals and actions.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "model/qvtlparams.h"
#include "panels/finishing/finishingtoolswidget.h"
#include "panels/finishing/jobpostprocessingwidget.h"
#include "panels/strength/quickcorrectwidget.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/vtlparams.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"
#include "views/modifierbutton.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

namespace {

// One index picks both the parameter block and the mask of the finishing layer.
constexpr int finishing = FinishingToolsWidget::layer;

class FinishingTest : public ::testing::Test {
protected:
  // Runs before a test body creates its panel, so the panels are built with the user folders
  // already moved.
  void SetUp() override { moveUserFoldersInto(m_root); }

  template <typename T> static T *child(QWidget *panel, const char *name) {
    T *found = panel->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  TempDir m_root;
};

TEST_F(FinishingTest, EveryBlendSurvivesFillAndLoad) {
  FinishingToolsWidget panel;
  auto *slider = child<SliderWrapper>(&panel, "strengthSlider");
  // Tries all 101 positions because the blend passes through a float fraction, where one that is
  // cut instead of rounded would come back one lower.
  for (int blend = 0; blend <= 100; ++blend) {
    slider->setValue(blend);
    QVTLParams stored;
    panel.fillParams(&stored);
    // Transparency runs against the blend: 30 on the slider is stored as 0.7.
    EXPECT_FLOAT_EQ(stored.mask(finishing).transparency, static_cast<float>(1.0 - blend / 100.0));
    // Moves the slider away first, or a load that did nothing would pass. At 50 it goes to 0
    // instead, as 50 would be no move.
    slider->setValue(blend == 50 ? 0 : 50);
    panel.loadParams(&stored);
    EXPECT_EQ(slider->value(), blend);
    EXPECT_EQ(child<SpinBoxWrapper>(&panel, "strengthSpinBox")->value(), blend);
  }
  QVTLParams out;
  slider->setValue(100);
  panel.fillParams(&out);
  EXPECT_EQ(out.mask(finishing).transparency, 0.0f);
  // Out of range transparencies are clamped by the controls.
  out.mask(finishing).transparency = -0.5f;
  // A transparency of -0.5 would mean a blend of 150, which the slider holds at 100.
  panel.loadParams(&out);
  EXPECT_EQ(slider->value(), 100);
}

TEST_F(FinishingTest, EveryRowIsWrittenAndTheMaskFollowsTheGroup) {
  FinishingToolsWidget panel;
  QVTLParams in;
  VTLParams &block = in.block(finishing);
  block.bGroupFinishing = false;
  block.bFinishTemp = true;
  block.iFinishTemp = -40;
  block.iFinishSaturation = 70;
  block.iFinishContrast = 12;
  block.iDeltaR = 9; // not a finishing field: reset by the next fill
  panel.loadParams(&in);
  // Starting from a copy puts the foreign iDeltaR of 9 into the target, so the 0 checked below is
  // the work of the fill.
  QVTLParams out = in;
  panel.fillParams(&out);
  const VTLParams &got = out.block(finishing);
  EXPECT_FALSE(got.bGroupFinishing);
  // The mask type follows the group switch: 0 while the group is off, 1 once it is on.
  EXPECT_EQ(out.mask(finishing).type, 0);
  EXPECT_TRUE(got.bFinishTemp);
  EXPECT_EQ(got.iFinishTemp, -40);
  EXPECT_EQ(got.iFinishSaturation, 70);
  EXPECT_EQ(got.iFinishContrast, 12);
  EXPECT_EQ(got.iDeltaR, 0);
  EXPECT_EQ(child<SpinBoxWrapper>(&panel, "saturationSpinBox")->value(), 70);
  // A group that is off disables its rows but still shows and writes their values, such as the 70
  // above.
  EXPECT_FALSE(child<SliderWrapper>(&panel, "saturationSlider")->isEnabled());

  child<QRadioButton>(&panel, "finishingToolsRadioButton")->setChecked(true);
  panel.fillParams(&out);
  EXPECT_EQ(out.mask(finishing).type, 1);
  EXPECT_TRUE(out.block(finishing).bGroupFinishing);
}

TEST_F(FinishingTest, LoadingOnlyTouchesRowsThatDiffer) {
  FinishingToolsWidget panel;
  QVTLParams in;
  in.block(finishing).iFinishWhites = 25;
  in.block(finishing).bFinishWhites = true;
  panel.loadParams(&in);
  // Taken from the panel itself, so it matches what the panel would write and the next load finds
  // no difference.
  QVTLParams same;
  panel.fillParams(&same);

  // A spin box out of step with its slider shows whether a load touched the row: the fill reads the
  // sliders only.
  auto *whites = child<SpinBoxWrapper>(&panel, "whitesSpinBox");
  auto *blendSpin = child<SpinBoxWrapper>(&panel, "strengthSpinBox");
  whites->setValue(3);
  blendSpin->setValue(3);
  // Created after the spin boxes were put out of step, so it records only what the loads cause.
  // Loading must not report a change.
  QSignalSpy changes(&panel, &FinishingToolsWidget::changed);
  panel.loadParams(&same);
  EXPECT_EQ(whites->value(), 3);
  EXPECT_EQ(blendSpin->value(), 3);

  // A transparency-only difference changes only the blend row.
  QVTLParams faded = same;
  faded.mask(finishing).transparency = 0.25f;
  panel.loadParams(&faded);
  EXPECT_EQ(whites->value(), 3);
  EXPECT_EQ(blendSpin->value(), 75);
  EXPECT_EQ(child<SliderWrapper>(&panel, "strengthSlider")->value(), 75);

  // A value under a switched-off row still counts as a difference: every row is loaded.
  QVTLParams other = faded;
  other.block(finishing).iFinishBlacks = -9;
  panel.loadParams(&other);
  // Whites was not the field that differed, yet it returns from 3 to 25, which shows that one
  // difference in the block reloads the other rows too.
  EXPECT_EQ(whites->value(), 25);
  EXPECT_EQ(child<SliderWrapper>(&panel, "blacksSlider")->value(), -9);
  // Gives a signal that was queued or delayed the chance to arrive before the spy is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(changes.isEmpty());
}

TEST_F(FinishingTest, QuickCorrectExposureIsClamped) {
  QuickCorrectWidget panel;
  auto *exposure = child<ModifierButton>(&panel, "exposureBigButton");
  // The type number selects the button. Only type 1, exposure, is limited, to -100 at the low end
  // and 150 at the high end; the others show 250 or -300 as given.
  struct Case {
    int type, value, shown;
    const char *button;
  };
  for (const Case &c : {Case{1, 200, 150, "exposureBigButton"}, Case{1, -150, -100, "exposureBigButton"},
                        Case{1, 40, 40, "exposureBigButton"}, Case{0, 250, 250, "strengthBigButton"},
                        Case{2, -300, -300, "redChannelButton"}, Case{4, 77, 77, "blueChannelButton"}}) {
    panel.setQuickCorrectValue(c.type, c.value);
    EXPECT_EQ(child<ModifierButton>(&panel, c.button)->value().toInt(), c.shown) << c.type << " " << c.value;
  }
  panel.setQuickCorrectValue(1, 40);
  // Type 9 belongs to no button, so the value is dropped and exposure keeps its 40. The strength
  // text still shows the 250 set in the loop.
  panel.setQuickCorrectValue(9, 5);
  EXPECT_EQ(exposure->value().toInt(), 40);
  EXPECT_EQ(child<ModifierButton>(&panel, "strengthBigButton")->text(), QStringLiteral("Strength: 250"));
}

TEST_F(FinishingTest, QuickCorrectDetectedExposureHoldsOnlyForItsPhoto) {
  QuickCorrectWidget panel;
  auto *exposure = child<ModifierButton>(&panel, "exposureBigButton");
  QVTLParams photo;
  // The stored strength of 60 and the detected 120 differ so that the button shows which one is in
  // use. The detected one is used while ASSOn is set.
  photo.block(0).ASSOn = true;
  photo.block(0).strength = 60;
  VTLDetector detector;
  detector.autoStrengthValid = true;
  detector.autoStrength = 120;
  panel.applyDetection(&photo, &detector);
  EXPECT_EQ(exposure->value().toInt(), 120);
  // Loading the same photo again must not fall back to its stored 60.
  panel.loadParams(&photo);
  EXPECT_EQ(exposure->value().toInt(), 120);

  // Another photo, analysed without a value: its own strength shows.
  QVTLParams next = photo;
  // The copy still has ASSOn set, so it is the missing detector, not the switch, that brings up
  // the stored 30.
  next.block(0).strength = 30;
  panel.applyDetection(&next, nullptr);
  EXPECT_EQ(exposure->value().toInt(), 30);
  panel.loadParams(&next);
  EXPECT_EQ(exposure->value().toInt(), 30);

  // The panel had moved on to the other photo, so the detection is given again before the switch
  // is tested.
  panel.applyDetection(&photo, &detector);
  photo.block(0).ASSOn = false;
  panel.loadParams(&photo);
  EXPECT_EQ(exposure->value().toInt(), 60);
}

TEST_F(FinishingTest, QuickCorrectFillsOnlyItsOwnFields) {
  QuickCorrectWidget panel;
  QVTLParams in;
  in.block(0).bGroupQuickCorrect = true;
  in.block(0).iDeltaR = 5;
  in.block(0).iDeltaG = -6;
  in.block(0).iDeltaB = 7;
  panel.loadParams(&in);
  QVTLParams out;
  // Strength is shown by this panel but not written by it, so the 33 must survive the fill.
  out.block(0).strength = 33;
  panel.fillParams(&out);
  EXPECT_TRUE(out.block(0).bGroupQuickCorrect);
  EXPECT_EQ(out.block(0).iDeltaR, 5);
  EXPECT_EQ(out.block(0).iDeltaG, -6);
  EXPECT_EQ(out.block(0).iDeltaB, 7);
  EXPECT_EQ(out.block(0).strength, 33);
}

TEST_F(FinishingTest, QuickCorrectReportsClicksAndTriggersActionsOnceGiven) {
  QuickCorrectWidget panel;
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  // Both signals write to one list, which keeps their order relative to each other; two separate
  // spies would lose it.
  QStringList order;
  QObject::connect(
      &panel, &QuickCorrectWidget::quickCorrectChanged, &panel,
      [&](QuickCorrectAction action, Qt::MouseButton button, Qt::KeyboardModifiers) {
        order << QStringLiteral("value %1 %2").arg(static_cast<int>(action)).arg(button == Qt::RightButton);
      });
  QObject::connect(&panel, &QuickCorrectWidget::changed, &panel,
                   [&](bool moving) { order << QStringLiteral("changed %1").arg(moving); });
  auto *green = child<ModifierButton>(&panel, "greenChannelButton");
  QTest::mouseClick(green, Qt::RightButton);
  EXPECT_GE(order.size(), 2);
  // Action 3 is the green channel and the 1 marks the right button. The value signal must come
  // before changed, and only these first two entries are compared, so later ones are allowed.
  EXPECT_EQ(order.mid(0, 2), QStringList({"value 3 1", "changed 0"}));
  EXPECT_EQ(green->value().toInt(), 0);

  const char *names[] = {"syncButton", "copyButton", "pasteButton", "skipButton"};
  QAction sync, copy, paste, skip;
  QAction *actions[] = {&sync, &copy, &paste, &skip};
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (QAction *action : actions)
    spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
  // Clicks before setActions must do nothing, so the counts below start from zero.
  for (const char *name : names)
    child<QPushButton>(&panel, name)->click();
  for (const auto &spy : spies)
    EXPECT_TRUE(spy->isEmpty());
  panel.setActions(&sync, &copy, &paste, &skip);
  for (int i = 0; i < 4; ++i) {
    child<QPushButton>(&panel, names[i])->click();
    // After click i the actions up to i have fired once and the later ones not at all: for i = 1
    // the counts are 1, 1, 0, 0. This catches swapped buttons as well as double triggers.
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(spies[static_cast<std::size_t>(j)]->count(), j <= i ? 1 : 0) << names[i];
  }
}

TEST_F(FinishingTest, EachJobButtonReportsExactlyItsAction) {
  JobPostprocessingWidget panel;
  // The spy keeps signal arguments as QVariant, so the enum type is registered before the spy is
  // created.
  qRegisterMetaType<JobPostrpocessAction>();
  QSignalSpy actions(&panel, &JobPostprocessingWidget::jobPostprocessingAction);
  // The order matters: the position of a name is the enum value its button must report, from 0 to
  // 5.
  const char *names[] = {"syncAllToCurrentButton", "syncAllToRGBButton", "syncAllToAverageButton",
                         "UnSyncAllButton",        "syncOneButton",      "unsyncOneButton"};
  for (int i = 0; i < 6; ++i) {
    child<QPushButton>(&panel, names[i])->click();
    ASSERT_EQ(actions.count(), 1) << names[i];
    // takeFirst also empties the spy, which is why the count must be exactly 1 in every round.
    EXPECT_EQ(static_cast<int>(actions.takeFirst().at(0).value<JobPostrpocessAction>()), i) << names[i];
  }
  // Style properties are names, never translated texts.
  EXPECT_EQ(child<QPushButton>(&panel, "UnSyncAllButton")->property("color").toString(),
            QStringLiteral("red"));
  EXPECT_EQ(child<QPushButton>(&panel, "syncOneButton")->property("buttonType").toString(),
            QStringLiteral("tertiary"));
}

} // namespace
