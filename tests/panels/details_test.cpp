/*
 * Tests how the details panel carries sharpening and noise removal between a photo's parameters
 * and its widgets, and how a detection result changes what it offers. Tests load a block with both
 * features on, move widgets by object name and compare what fillParams writes. The panel remembers
 * the last detection, so the noise tests call detect before or after loading, and the outcome
 * depends on it. The window is shown only where keys and clicks are sent.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "model/qvtlparams.h"
#include "panels/details/detailswidget.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/vtlparams.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

namespace {

// The window owns the panel, and the temporary folder is declared first so that it outlives both.
class DetailsTest : public ::testing::Test {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_panel = new DetailsWidget(m_window.get());
    m_panel->setObjectName(QStringLiteral("detailsWidget"));
    layout->addWidget(m_panel);
  }

  // Logs the name of a missing child and still returns null, since ASSERT is not possible in a
  // function with a result.
  template <typename T> T *child(const char *name) {
    T *found = m_panel->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  static QVTLParams allOn() {
    QVTLParams params;
    VTLParams &block = params.block(0);
    block.bGroupDetails = true;
    block.sharpenOn = true;
    block.noiseRemovalOn = true;
    return params;
  }

  // The detector lives only for this call, so the panel has to take what it needs before
  // returning. No parameters are passed, which the panel must accept.
  void detect(bool noise) {
    VTLDetector detector;
    detector.noiseDetected = noise;
    m_panel->applyDetection(nullptr, &detector);
  }

  TempDir m_root;
  std::unique_ptr<QWidget> m_window;
  DetailsWidget *m_panel = nullptr;
};

TEST_F(DetailsTest, EverySharpeningValueSurvivesFillAndLoad) {
  auto *spin = child<SpinBoxWrapper>("sharpeningSpinBox");
  const QVTLParams on = allOn();
  m_panel->loadParams(&on);
  for (int value = 0; value <= 200; ++value) {
    spin->setValue(value);
    QVTLParams stored = allOn();
    m_panel->fillParams(&stored);
    EXPECT_EQ(stored.block(0).shrp_scal_1, static_cast<float>(value / 100.0)) << value;
    // Leaves the value under test, so that only a working load can bring it back.
    spin->setValue(value == 0 ? 1 : 0);
    m_panel->loadParams(&stored);
    EXPECT_EQ(spin->value(), value);
    EXPECT_EQ(child<SliderWrapper>("sharpeningSlider")->value(), value);
  }
  // Written-out constants check the result without repeating the division used in the loop.
  for (const auto &c : {std::make_pair(1, 0.01f), std::make_pair(29, 0.29f), std::make_pair(57, 0.57f)}) {
    spin->setValue(c.first);
    QVTLParams stored = allOn();
    m_panel->fillParams(&stored);
    EXPECT_EQ(stored.block(0).shrp_scal_1, c.second);
  }
  // Beyond the control's range: clamped, written back as the largest value.
  QVTLParams strong = allOn();
  // 2.5 would need a control value of 250, which is held at 200 and therefore written as 2.0.
  strong.block(0).shrp_scal_1 = 2.5f;
  m_panel->loadParams(&strong);
  EXPECT_EQ(spin->value(), 200);
  m_panel->fillParams(&strong);
  EXPECT_FLOAT_EQ(strong.block(0).shrp_scal_1, 2.0f);
}

// With noise removal off, preset 3 must survive the combo being moved to 1, while the offsets -12
// and 4 are stored all the same.
TEST_F(DetailsTest, NoiseOffsetsAreWrittenAlwaysAndThePresetOnlyWhileOn) {
  QVTLParams in = allOn();
  in.block(0).noiseRemovalOn = false;
  in.block(0).presetNumber = 3;
  m_panel->loadParams(&in);
  child<QComboBox>("noiseComboBox")->setCurrentIndex(1);
  child<SpinBoxWrapper>("strengthSpinBox")->setValue(-12);
  child<SpinBoxWrapper>("detailsSpinBox")->setValue(4);
  QVTLParams out = in;
  m_panel->fillParams(&out);
  EXPECT_EQ(out.block(0).presetNumber, 3);
  EXPECT_EQ(out.block(0).noiseStrength, -12);
  EXPECT_EQ(out.block(0).noiseDetail, 4);

  // With the switch on, the preset number is the combo's index: 4 shows the entry "Strongest", and
  // choosing entry 2 stores 2.
  QVTLParams on = allOn();
  on.block(0).presetNumber = 4;
  m_panel->loadParams(&on);
  EXPECT_EQ(child<QComboBox>("noiseComboBox")->currentText(), QStringLiteral("Strongest"));
  child<QComboBox>("noiseComboBox")->setCurrentIndex(2);
  m_panel->fillParams(&on);
  EXPECT_EQ(on.block(0).presetNumber, 2);
}

// Preset 7 has no entry, so the combo shows nothing and its index is -1. Filling must take that as
// no choice and leave the 7 in place.
TEST_F(DetailsTest, AnUnknownPresetIsKeptNotWrittenAsMinusOne) {
  QVTLParams in = allOn();
  in.block(0).presetNumber = 7;
  m_panel->loadParams(&in);
  EXPECT_EQ(child<QComboBox>("noiseComboBox")->currentIndex(), -1);
  QVTLParams out = in;
  m_panel->fillParams(&out);
  EXPECT_EQ(out.block(0).presetNumber, 7);
}

// The photo asks for noise removal in both cases, but without detected noise the box is disabled
// and unchecked, and the switch is written as off.
TEST_F(DetailsTest, NoiseRemovalIsOfferedOnlyAfterADetectionWithNoise) {
  auto *box = child<QCheckBox>("noiseCheckBox");
  auto *label = child<QLabel>("noiseDetectedLabel");
  const QVTLParams in = allOn();
  struct Case {
    bool noise;
    const char *text;
    bool checked;
    bool written;
  };
  for (const Case &c : {Case{false, "No noise has been detected.", false, false},
                        Case{true, "Noise has been detected.", true, true}}) {
    // Detecting before the load decides whether the box may be checked at all; repeating it after
    // the load must not change the outcome.
    detect(c.noise);
    m_panel->loadParams(&in);
    detect(c.noise);
    EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
    EXPECT_EQ(box->isEnabled(), c.noise);
    EXPECT_EQ(box->isChecked(), c.checked) << c.noise;
    EXPECT_EQ(child<QWidget>("groupBox")->isEnabled(), c.noise);
    // A child of a disabled widget also counts as disabled, so this holds in the first case only
    // while the combo sits outside groupBox.
    EXPECT_TRUE(child<QComboBox>("noiseComboBox")->isEnabled());
    QVTLParams out = in;
    m_panel->fillParams(&out);
    EXPECT_EQ(out.block(0).noiseRemovalOn, c.written) << c.noise;
  }
  // A null detector leaves the previous result on display instead of resetting it.
  m_panel->applyDetection(nullptr, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Noise has been detected."));
}

TEST_F(DetailsTest, TypingSharpeningMovesItsSliderAndUserChangesAreReported) {
  m_window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  QSignalSpy changes(m_panel, &DetailsWidget::changed);
  const QVTLParams in = allOn();
  m_panel->loadParams(&in);
  detect(true);
  // Delivers queued signals, so a late report from loading or detecting would be caught here.
  QCoreApplication::processEvents();
  EXPECT_TRUE(changes.isEmpty());

  auto *spin = child<SpinBoxWrapper>("sharpeningSpinBox");
  spin->setFocus();
  // Selects the old number so that the typed digits replace it instead of being added to it.
  spin->selectAll();
  QTest::keyClicks(spin, QStringLiteral("137"));
  EXPECT_EQ(child<SliderWrapper>("sharpeningSlider")->value(), 137);
  // Waits because the report may arrive some time after the last key.
  QTRY_VERIFY(!changes.isEmpty());
  // Sharpening was loaded as on, so this click turns it off: a finished change is reported and the
  // slider is disabled.
  QTest::mouseClick(child<QCheckBox>("sharpeningCheckBox"), Qt::LeftButton);
  EXPECT_FALSE(changes.last().at(0).toBool());
  EXPECT_FALSE(child<SliderWrapper>("sharpeningSlider")->isEnabled());
}

} // namespace
