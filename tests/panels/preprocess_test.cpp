/*
 * Checks how the preprocess panel carries exposure, neutral density and the input look between a
 * parameter block and its controls. loadParams shows a block and fillParams writes the controls
 * back, so most tests load, change a control and compare what is filled in. The exposure spin box
 * and slider show one value in two units and must stay in step, also while a user is typing.
 * Loading must stay silent, while a user's change is reported through the changed signal.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "panels/preprocess/preprocesswidget.h"
#include "platform/params/lutkey.h"
#include "platform/params/vtlparams.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"
#include "widgets/treecombobox.h"

namespace {

class PreprocessTest : public ::testing::Test {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    // The window owns the layout and the panel, so m_panel is a plain pointer that is valid as
    // long as m_window is.
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_panel = new PreprocessWidget(m_window.get());
    m_panel->setObjectName(QStringLiteral("preprocessWidget"));
    layout->addWidget(m_panel);
    m_input = std::make_unique<LookGroup>(QStringLiteral("Input"));
    m_input->setOwnsLooks(true);
    for (const char *file : {"Film.cube", "Slide.cube"})
      m_input->addLook(
          Look::fromFile(QString(), QStringLiteral("Input"), QString::fromLatin1(file), QString()));
  }

  template <typename T> T *child(const char *name) {
    T *found = m_panel->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // A block with its features switched on. The exposure and the look key are written back only
  // while their switch is on, so tests that compare those stored values start from here.
  static QVTLParams allOn() {
    QVTLParams params;
    VTLParams &block = params.block(0);
    block.bGroupPreprocess = true;
    block.bPreprocessEV = true;
    block.bNeutralDensity = true;
    block.binLUT = true;
    clearGuid(block.inLUT);
    return params;
  }

  TempDir m_root;
  std::unique_ptr<QWidget> m_window;
  PreprocessWidget *m_panel = nullptr;
  std::unique_ptr<LookGroup> m_input;
};

TEST_F(PreprocessTest, ExposureValuesAreStoredOneStopAwayWithTheOppositeSign) {
  auto *spin = child<QDoubleSpinBox>("evDoubleSpinBox");
  auto *slider = child<SliderWrapper>("evSlider");
  struct Fill {
    double ev;
    int stored;
  };
  // The stored number is the exposure times 20, moved 20 further from zero, with the sign turned.
  // For 0.5 that is 10 + 20 = 30, stored as -30; for -5.0 it is 100 + 20 = 120, stored as 120.
  // Zero is written as -20.
  for (const Fill &c : {Fill{0.5, -30}, Fill{-0.5, 30}, Fill{0.0, -20}, Fill{5.0, -120}, Fill{-5.0, 120}}) {
    QVTLParams params = allOn();
    m_panel->loadParams(&params);
    spin->setValue(c.ev);
    m_panel->fillParams(&params);
    EXPECT_EQ(params.block(0).iPreprocessEV, c.stored) << c.ev;
  }
  struct Load {
    int stored;
    double ev;
    int slider;
  };
  // Loading takes the 20 off again: -23 leaves 3 slider steps, and 3 / 20 is 0.15. Magnitudes
  // below 20, such as 19, -19 and 0, lie inside the offset and read as no exposure.
  for (const Load &c : {Load{-30, 0.5, 10}, Load{-23, 0.15, 3}, Load{-26, 0.30, 6}, Load{-19, 0.0, 0},
                        Load{19, 0.0, 0}, Load{0, 0.0, 0}, Load{30, -0.5, -10}}) {
    QVTLParams params = allOn();
    params.block(0).iPreprocessEV = c.stored;
    m_panel->loadParams(&params);
    EXPECT_DOUBLE_EQ(spin->value(), c.ev) << c.stored;
    EXPECT_EQ(slider->value(), c.slider) << c.stored;
  }
}

TEST_F(PreprocessTest, EverySliderPositionSurvivesTheSpinBox) {
  auto *spin = child<QDoubleSpinBox>("evDoubleSpinBox");
  auto *slider = child<SliderWrapper>("evSlider");
  // The slider has 20 steps to a stop, so v = 7 sets 0.35 and must bring the slider to 7 again,
  // over the whole range from -5 to 5 stops.
  for (int v = -100; v <= 100; ++v) {
    spin->setValue(v / 20.0);
    EXPECT_EQ(slider->value(), v);
  }
}

TEST_F(PreprocessTest, TypingAnExposureMovesTheSlider) {
  m_window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  QVTLParams params = allOn();
  m_panel->loadParams(&params);
  auto *spin = child<QDoubleSpinBox>("evDoubleSpinBox");
  spin->setFocus();
  // With the old text selected, the first typed key replaces it instead of adding to it.
  spin->selectAll();
  QTest::keyClicks(spin, QStringLiteral("0.33"));
  // 0.33 * 20 is 6.6, and the slider stands at 6, not 7. The stored value follows the slider step:
  // -(6 + 20) = -26.
  EXPECT_EQ(child<SliderWrapper>("evSlider")->value(), 6);
  m_panel->fillParams(&params);
  EXPECT_EQ(params.block(0).iPreprocessEV, -26);
}

// The window loads the panel back from the photo after every change, also between two typed digits.
TEST_F(PreprocessTest, AnExposureTypedWhileThePhotoFollowsKeepsItsDigits) {
  m_window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  QVTLParams params = allOn();
  m_panel->loadParams(&params);
  // Plays the window's part: each change is written to the parameters and loaded straight back
  // into the panel. Unfinished input such as "-1." must outlive that, or the following digits
  // would land in a rewritten text.
  QObject::connect(m_panel, &PreprocessWidget::changed, m_panel, [&] {
    m_panel->fillParams(&params);
    m_panel->loadParams(&params);
  });
  auto *spin = child<QDoubleSpinBox>("evDoubleSpinBox");
  spin->setFocus();
  spin->selectAll();
  QTest::keyClicks(spin, QStringLiteral("-1.25"));
  EXPECT_DOUBLE_EQ(spin->value(), -1.25);
  // 1.25 * 20 is 25, plus the offset of 20 makes 45, positive because the exposure is negative.
  EXPECT_EQ(params.block(0).iPreprocessEV, 45);
  EXPECT_EQ(child<SliderWrapper>("evSlider")->value(), -25);
}

TEST_F(PreprocessTest, SwitchedOffFeaturesKeepTheirValuesAndStrengthsAreAlwaysWritten) {
  m_panel->setLutGroups({m_input.get()});
  QVTLParams params;
  VTLParams &block = params.block(0);
  block.iPreprocessEV = -44;
  block.inLUT = guidFromHex(m_input->looks().at(1)->id().toStdString());
  block.iNeutralDensity = 150;
  block.iInLUTstrength = 30;
  m_panel->loadParams(&params);
  QVTLParams out = params;
  // No switch is turned on in this test, yet the new strength 11 replaces the loaded 150:
  // strengths do not wait for their switch.
  child<SpinBoxWrapper>("ndStrengthSpinBox")->setValue(11);
  m_panel->fillParams(&out);
  EXPECT_FALSE(out.block(0).bPreprocessEV);
  EXPECT_EQ(out.block(0).iPreprocessEV, -44);
  EXPECT_FALSE(out.block(0).binLUT);
  EXPECT_EQ(out.block(0).inLUT, block.inLUT);
  EXPECT_EQ(out.block(0).iNeutralDensity, 11);
  EXPECT_EQ(out.block(0).iInLUTstrength, 30);
}

TEST_F(PreprocessTest, InputLooksAreListedUnderTheirGroupAndALoadedLookIsSelected) {
  QSignalSpy changes(m_panel, &PreprocessWidget::changed);
  m_panel->setLutGroups({m_input.get()});
  auto *combo = child<TreeComboBox>("lutComboBox");
  ASSERT_EQ(combo->model()->rowCount(), 1);
  // The group is a parent row with the two looks as its children. The group row cannot be
  // selected, so a pick is a look.
  EXPECT_EQ(combo->model()->rowCount(combo->model()->index(0, 0)), 2);
  EXPECT_FALSE(combo->model()->flags(combo->model()->index(0, 0)) & Qt::ItemIsSelectable);

  // On with no look picked: the all-zero key.
  QVTLParams params = allOn();
  // A key that belongs to neither look. The copy in out starts with it too, so the empty key found
  // afterwards must have been written by fillParams.
  params.block(0).inLUT = guidFromHex("0102030405060708090a0b0c0d0e0f10");
  QVTLParams out = params;
  m_panel->loadParams(&params);
  m_panel->fillParams(&out);
  EXPECT_TRUE(out.block(0).binLUT);
  EXPECT_TRUE(out.block(0).inLUT.isNone());

  const QString id = m_input->looks().at(1)->id();
  params.block(0).inLUT = guidFromHex(id.toStdString());
  m_panel->loadParams(&params);
  EXPECT_EQ(combo->currentData(Qt::UserRole).toString(), id);
  m_panel->fillParams(&out);
  EXPECT_EQ(out.block(0).inLUT, params.block(0).inLUT);
  // Lets a report that was queued during loading arrive before the spy is judged.
  QCoreApplication::processEvents();
  EXPECT_TRUE(changes.isEmpty());

  // No groups: nothing to pick, the switch cannot be set.
  m_panel->setLutGroups({});
  m_panel->loadParams(&params);
  // The loaded block still has the look switched on, but without groups the panel does not show it
  // so.
  EXPECT_FALSE(child<QCheckBox>("lutCheckBox")->isChecked());
  EXPECT_EQ(combo->count(), 0);
}

TEST_F(PreprocessTest, OneGrooveClickReportsTheSpinBoxThenTheSlider) {
  m_window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  QVTLParams params = allOn();
  m_panel->loadParams(&params);
  auto *slider = child<SliderWrapper>("evSlider");
  QSignalSpy changes(m_panel, &PreprocessWidget::changed);
  // The slider's own style option is out of reach from outside the class, so one is built from its
  // public state to find where the style draws the handle.
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->value();
  const QRect handle =
      slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  // Ten pixels right of the handle, at half height, the click meets the groove and does not grab
  // the handle.
  const QPoint groove(handle.right() + 10, slider->height() / 2);
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, groove);
  // Waits for the count, as a report may come only from the event loop. The flag in the signal
  // tells the two apart: true for the first, false for the second.
  QTRY_COMPARE(changes.count(), 2);
  EXPECT_TRUE(changes.at(0).at(0).toBool());
  EXPECT_FALSE(changes.at(1).at(0).toBool());
  EXPECT_NE(slider->value(), 0);
}

} // namespace
