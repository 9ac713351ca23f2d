/*
 * Checks that the face, eyes, skin and makeup panels carry parameter values faithfully between a
 * block and their controls. A table describes three of the panels by control names and fields, and
 * the parametrised tests run the same load, edit and fill steps on each row. The field tests then
 * cover what does not fit the table: combo boxes, rounding, folding and a preset with values out
 * of range. Loading must come before filling or clicking, since the panels are judged by what the
 * last load showed. User folders are moved to a temporary place before settings are used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include "model/qvtlparams.h"
#include "panels/beautify/eyeswidget.h"
#include "panels/beautify/facewidget.h"
#include "panels/beautify/makeupwidget.h"
#include "panels/beautify/skinwidget.h"
#include "platform/params/vtlparams.h"
#include "presets/preset.h"
#include "tests/panels/beautifyfixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

namespace {

// One feature row: its controls and how the shown value maps to its field.
struct Feature {
  const char *checkBox;
  const char *slider;
  const char *spin;
  // A pointer to member, so one test body can read and write the switch of any feature in any
  // block.
  bool VTLParams::*on;
  // The two functions are inverses in units of the spin box, which lets a test store and compare
  // whole numbers even when the field is a float.
  std::function<void(VTLParams &, int)> store;
  std::function<int(const VTLParams &)> shown;
};

// Describes a feature whose field holds the shown number itself. The control names come from the
// prefix: "whitening" gives whiteningCheckBox, whiteningSlider and whiteningSpinBox.
Feature whole(const char *prefix, bool VTLParams::*on, int VTLParams::*value) {
  const std::string p(prefix);
  // A list keeps every name in place for the life of the test program.
  static std::list<std::string> names;
  // The pointers taken here go into Feature, so the strings must not move. A growing vector could
  // move them and leave the pointers dangling.
  const char *box = names.emplace_back(p + "CheckBox").c_str();
  const char *slider = names.emplace_back(p + "Slider").c_str();
  const char *spin = names.emplace_back(p + "SpinBox").c_str();
  return {box,
          slider,
          spin,
          on,
          [value](VTLParams &b, int v) { b.*value = v; },
          [value](const VTLParams &b) { return b.*value; }};
}

// Holds a factory and not a widget, so that each test builds a fresh panel inside its own window.
struct PanelCase {
  const char *name;
  std::function<GenericToolWidget *(QWidget *)> make;
  const char *objectName;
  const char *groupSwitch;
  bool VTLParams::*group;
  std::vector<Feature> features;
};

// The order of the features matters: the drag and double-click tests use the first of each panel,
// the greyed slider test the last.
std::vector<PanelCase> panelCases() {
  std::vector<PanelCase> cases;
  cases.push_back({"Face",
                   [](QWidget *p) { return new FaceWidget(p); },
                   "faceWidget",
                   "faceRadioButton",
                   &VTLParams::bGroupFace,
                   {whole("contouring", &VTLParams::fbFaceSlimOn, &VTLParams::fbFaceSlim),
                    whole("whitening", &VTLParams::fbTeethOn, &VTLParams::fbTeeth),
                    whole("sharpening", &VTLParams::fbLipSharpOn, &VTLParams::fbLipSharp)}});
  cases.push_back({"Eyes",
                   [](QWidget *p) { return new EyesWidget(p); },
                   "eyesWidget",
                   "eyesRadioButton",
                   &VTLParams::bGroupEyes,
                   {whole("enhance", &VTLParams::fbEyeEnhanceOn, &VTLParams::fbEyeEnhance),
                    whole("enlarge", &VTLParams::fbEyeEnlargeOn, &VTLParams::fbEyeEnlarge),
                    whole("darkCircles", &VTLParams::fbEyeCirclesOn, &VTLParams::fbEyeCircles),
                    whole("catchlights", &VTLParams::fbCatchlightOn, &VTLParams::fbCatchlight)}});
  // The field is a fraction and the control shows percent. 53 is stored as 0.53f, which is
  // slightly below 0.53, so reading it back needs rounding; cutting off the fraction would show
  // 52.
  Feature infrared{"infraredCheckBox",
                   "infraredSlider",
                   "infraredSpinBox",
                   &VTLParams::skinToneCorrectionOn,
                   [](VTLParams &b, int v) { b.skinToneScale = static_cast<float>(v / 100.0); },
                   [](const VTLParams &b) { return static_cast<int>(std::lround(b.skinToneScale * 100.0)); }};
  cases.push_back({"Skin",
                   [](QWidget *p) { return new SkinWidget(p); },
                   "skinWidget",
                   "skinRadioButton",
                   &VTLParams::bGroupSkin,
                   {whole("smooth", &VTLParams::fbSmoothOn, &VTLParams::fbSmooth),
                    whole("blemish", &VTLParams::fbBlemishOn, &VTLParams::fbBlemish), infrared,
                    whole("shine", &VTLParams::fbDeflashOn, &VTLParams::fbDeflash)}});
  return cases;
}

class BeautifyPanelTest : public ::testing::TestWithParam<PanelCase> {
protected:
  void SetUp() override {
    // Comes before the settings are cleared, so that the clearing does not touch the settings that
    // were in place before the move.
    moveUserFoldersInto(m_root);
    QSettings().clear();
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_panel = GetParam().make(m_window.get());
    m_panel->setObjectName(QString::fromLatin1(GetParam().objectName));
    layout->addWidget(m_panel);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    // The tests send mouse events, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  }

  // A missing control is recorded as a failure under its name, but the test is not stopped and
  // null is returned.
  template <typename T> T *child(const char *name) {
    T *found = m_panel->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // The panel is held as GenericToolWidget, while loading and filling belong to the VTLParamsFill
  // interface, hence the cast across.
  VTLParamsFill *fill() { return dynamic_cast<VTLParamsFill *>(m_panel); }

  // The group and every feature on, each with a value of its own.
  QVTLParams allOn() {
    QVTLParams params;
    VTLParams &block = params.block(0);
    block.*GetParam().group = true;
    // Four features get 21, 34, 47 and 60, so a panel that mixed up two of its fields would be
    // noticed.
    int value = 21;
    for (const Feature &feature : GetParam().features) {
      block.*feature.on = true;
      feature.store(block, value);
      value += 13;
    }
    return params;
  }

  // Declared before the window and therefore destroyed after it, so the folder still exists while
  // the panel is torn down.
  TempDir m_root;
  std::unique_ptr<QWidget> m_window;
  // Owned by the window through its parent, so it must not be deleted here.
  GenericToolWidget *m_panel = nullptr;
};

TEST_P(BeautifyPanelTest, LoadThenFillGivesTheSameFields) {
  const QVTLParams in = allOn();
  fill()->loadParams(&in);
  QVTLParams out;
  VTLParams &block = out.block(0);
  // The target starts with the opposite of what is expected, so the values found later must come
  // from fillParams and not from defaults.
  block.*GetParam().group = false;
  for (const Feature &feature : GetParam().features) {
    block.*feature.on = false;
    feature.store(block, 0);
  }
  fill()->fillParams(&out);
  EXPECT_TRUE(out.block(0).*GetParam().group);
  for (const Feature &feature : GetParam().features) {
    EXPECT_TRUE(out.block(0).*feature.on) << feature.checkBox;
    EXPECT_EQ(feature.shown(out.block(0)), feature.shown(in.block(0))) << feature.spin;
    EXPECT_EQ(child<SpinBoxWrapper>(feature.spin)->value(), feature.shown(in.block(0)));
    EXPECT_EQ(child<SliderWrapper>(feature.slider)->value(), feature.shown(in.block(0)));
    EXPECT_TRUE(child<SliderWrapper>(feature.slider)->isEnabled());
  }
}

TEST_P(BeautifyPanelTest, AFeatureSwitchedOffLeavesItsValueUntouched) {
  QVTLParams in = allOn();
  for (const Feature &feature : GetParam().features)
    in.block(0).*feature.on = false;
  fill()->loadParams(&in);
  // The target has its switches on, so the false found below must be written by the panel. The
  // value 77 differs from what the panel was loaded with (21, 34 and so on) and shows that a
  // feature that is off writes its switch but not its amount.
  QVTLParams out = allOn();
  for (const Feature &feature : GetParam().features)
    feature.store(out.block(0), 77);
  fill()->fillParams(&out);
  for (const Feature &feature : GetParam().features) {
    EXPECT_FALSE(out.block(0).*feature.on) << feature.checkBox;
    EXPECT_EQ(feature.shown(out.block(0)), 77) << feature.spin;
    EXPECT_FALSE(child<SliderWrapper>(feature.slider)->isEnabled());
  }
}

TEST_P(BeautifyPanelTest, LoadingEmitsNothing) {
  QSignalSpy changes(m_panel, SIGNAL(changed(bool)));
  const QVTLParams in = allOn();
  fill()->loadParams(&in);
  const QVTLParams off;
  // The second load moves the controls away from the first set, so changes in both directions are
  // covered.
  fill()->loadParams(&off);
  // Slider changes are delivered through the event loop, so without this a report still waiting
  // there would go unnoticed.
  QCoreApplication::processEvents();
  EXPECT_EQ(changes.count(), 0);
}

// The flag in changed tells a running edit (true) from a finished one (false). Sliders and spin
// boxes report true, check boxes and combo boxes false.
TEST_P(BeautifyPanelTest, SliderDragsReportMovingAndBoxesReportStillAtOnce) {
  const QVTLParams in = allOn();
  fill()->loadParams(&in);
  QSignalSpy changes(m_panel, SIGNAL(changed(bool)));
  const Feature &first = GetParam().features.front();
  dragHandle(child<SliderWrapper>(first.slider));
  EXPECT_EQ(changes.count(), 0) << "slider changes arrive through the event loop";
  QCoreApplication::processEvents();
  ASSERT_GE(changes.count(), 1);
  for (const QList<QVariant> &change : qAsConst(changes))
    EXPECT_TRUE(change.at(0).toBool());
  changes.clear();
  child<SpinBoxWrapper>(first.spin)->stepDown();
  QCoreApplication::processEvents();
  // The slider follows the spin box, yet the step must be reported once and not a second time by
  // the slider.
  ASSERT_EQ(changes.count(), 1);
  EXPECT_TRUE(changes.at(0).at(0).toBool()) << "a spin-box edit counts as moving";
  changes.clear();
  QTest::mouseClick(child<QCheckBox>(first.checkBox), Qt::LeftButton);
  // No events are processed before this check, since a click on the box has to report directly.
  ASSERT_EQ(changes.count(), 1);
  EXPECT_FALSE(changes.at(0).at(0).toBool());
  changes.clear();
  for (QComboBox *combo : m_panel->findChildren<QComboBox *>()) {
    if (!combo->isEnabled())
      continue;
    // Wraps from the last entry to the first, so the index changes in a box with two or more
    // entries: with three entries, 2 becomes 0. Setting the index already shown would emit
    // nothing.
    combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
    ASSERT_EQ(changes.count(), 1) << combo->objectName().toStdString();
    // Taking the report out empties the spy, so the count of 1 holds for the next box too.
    EXPECT_FALSE(changes.takeFirst().at(0).toBool());
  }
}

TEST_P(BeautifyPanelTest, ADoubleClickSetsTheDefaultOnce) {
  QVTLParams in = allOn();
  const Feature &first = GetParam().features.front();
  // Puts the slider at 10 so that the first double-click has a move to make.
  first.store(in.block(0), 10);
  fill()->loadParams(&in);
  QSignalSpy changes(m_panel, SIGNAL(changed(bool)));
  auto *slider = child<SliderWrapper>(first.slider);
  QTest::mouseDClick(slider, Qt::LeftButton);
  QCoreApplication::processEvents();
  const int expected = first.shown(defaultParams());
  EXPECT_EQ(child<SpinBoxWrapper>(first.spin)->value(), expected);
  ASSERT_FALSE(changes.isEmpty());
  // Just the last report is held to be a finished one, as the clicks that make up a double-click
  // may report on the way.
  EXPECT_FALSE(changes.last().at(0).toBool());
  const int after = changes.count();
  QTest::mouseDClick(slider, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(slider->value(), expected);
  // The copy still holds 10 in this field, so the default found below was written by the panel.
  QVTLParams out = in;
  fill()->fillParams(&out);
  EXPECT_EQ(first.shown(out.block(0)), expected);
  EXPECT_EQ(changes.count(), after) << "a double-click on the default reports nothing";
}

TEST_P(BeautifyPanelTest, AReleaseOnAGreyedSliderSwitchesTheGroupAndTheFeatureOn) {
  const QVTLParams off;
  QVTLParams in = off;
  // Group and features are all off, so one release has to switch on two levels before the slider
  // can be used.
  in.block(0).*GetParam().group = false;
  for (const Feature &feature : GetParam().features)
    in.block(0).*feature.on = false;
  fill()->loadParams(&in);
  const Feature &last = GetParam().features.back();
  auto *slider = child<SliderWrapper>(last.slider);
  ASSERT_FALSE(slider->isEnabled());
  releaseOn(slider);
  EXPECT_TRUE(child<QRadioButton>(GetParam().groupSwitch)->isChecked());
  EXPECT_TRUE(child<QCheckBox>(last.checkBox)->isChecked());
  EXPECT_TRUE(slider->isEnabled());
}

// The panel's name becomes the end of each test's name, so a failure reads as Face, Eyes or Skin
// instead of a number. The names must stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Panels, BeautifyPanelTest, ::testing::ValuesIn(panelCases()),
                         [](const ::testing::TestParamInfo<PanelCase> &row) {
                           return std::string(row.param.name);
                         });

// Unlike the panel tests, these build their widgets themselves and never show them. The settings
// start empty, so a fold state stored by another test cannot change the outcome.
class BeautifyFieldTest : public ::testing::Test {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    QSettings().clear();
  }
  TempDir m_root;
};

TEST_F(BeautifyFieldTest, LipGrainsAndCatchlightShapesShowTheirEntryAndOddValuesAreClamped) {
  FaceWidget face;
  EyesWidget eyes;
  auto *grains = face.findChild<QComboBox *>(QStringLiteral("sharpeningTypeComboBox"));
  auto *shapes = eyes.findChild<QComboBox *>(QStringLiteral("catchlightsComboBox"));
  struct Row {
    int stored;
    int index;
    int written;
  };
  // Lip grains are stored as the index itself, limited to 0 to 2: 7 selects entry 2 and is written
  // back as 2, and -3 becomes 0.
  for (const Row &row : {Row{0, 0, 0}, Row{1, 1, 1}, Row{2, 2, 2}, Row{7, 2, 2}, Row{-3, 0, 0}}) {
    QVTLParams in;
    in.block(0).fbLipSharpOn = true;
    in.block(0).fbLipSharpType = row.stored;
    face.loadParams(&in);
    EXPECT_EQ(grains->currentIndex(), row.index) << row.stored;
    QVTLParams out = in;
    face.fillParams(&out);
    EXPECT_EQ(out.block(0).fbLipSharpType, row.written) << row.stored;
  }
  EXPECT_EQ(grains->itemText(1), QStringLiteral("Medium"));
  // Catchlight shapes are stored counting from 1, so stored 3 is entry 2 and goes back as 3. Out
  // of range, 9 ends at entry 4 and is written as 5, and 0 becomes 1.
  for (const Row &row : {Row{1, 0, 1}, Row{3, 2, 3}, Row{5, 4, 5}, Row{9, 4, 5}, Row{0, 0, 1}}) {
    QVTLParams in;
    // On for the odd values, so the row with 0 runs with the feature off. The mode is still
    // written back there, unlike the amount of a feature that is off.
    in.block(0).fbCatchlightOn = row.stored % 2 == 1;
    in.block(0).fbCatchlightMode = row.stored;
    eyes.loadParams(&in);
    EXPECT_EQ(shapes->currentIndex(), row.index) << row.stored;
    QVTLParams out = in;
    eyes.fillParams(&out);
    EXPECT_EQ(out.block(0).fbCatchlightMode, row.written) << row.stored;
  }
  EXPECT_EQ(shapes->itemText(3), QStringLiteral("Beauty Dish"));
}

TEST_F(BeautifyFieldTest, AnyRedEyeValueTicksTheBoxAndIsWrittenBackAsOne) {
  EyesWidget eyes;
  QVTLParams in;
  // The field is a number but the control has two states, so 3 cannot survive the round trip and 1
  // stands for on.
  in.block(0).redeye = 3;
  eyes.loadParams(&in);
  EXPECT_TRUE(eyes.findChild<QCheckBox *>(QStringLiteral("autoRedeyeCheckBox"))->isChecked());
  QVTLParams out = in;
  eyes.fillParams(&out);
  EXPECT_EQ(out.block(0).redeye, 1);
}

TEST_F(BeautifyFieldTest, InfraredStrengthIsRoundedBothWays) {
  SkinWidget skin;
  auto *spin = skin.findChild<SpinBoxWrapper *>(QStringLiteral("infraredSpinBox"));
  // 0.53f and 0.29f lie just below their decimal values. Multiplied by 100 they give 52.99 and
  // 28.99 or so, which must show as 53 and 29.
  for (const float scale : {0.53f, 0.29f, 0.5f, 1.0f}) {
    QVTLParams in;
    in.block(0).skinToneCorrectionOn = true;
    in.block(0).skinToneScale = scale;
    skin.loadParams(&in);
    EXPECT_EQ(spin->value(), static_cast<int>(std::lround(scale * 100.0))) << scale;
    QVTLParams out;
    skin.fillParams(&out);
    EXPECT_FLOAT_EQ(out.block(0).skinToneScale, scale);
  }
  QVTLParams in;
  in.block(0).fbSmoothOn = true;
  // Mode and type are two separate fields, and both have to return from the panel along with the
  // caption.
  in.block(0).fbSmoothMode = 1;
  in.block(0).fbSmoothType = 2;
  skin.loadParams(&in);
  EXPECT_EQ(skin.findChild<QComboBox *>(QStringLiteral("typeComboBox"))->currentText(),
            QStringLiteral("Super Smooth"));
  QVTLParams out;
  skin.fillParams(&out);
  EXPECT_EQ(out.block(0).fbSmoothMode, 1);
  EXPECT_EQ(out.block(0).fbSmoothType, 2);
}

// Folding follows the group switch of the last load, so the panels are loaded before automatic
// collapse is touched.
TEST_F(BeautifyFieldTest, AutoCollapseFoldsExactlyThePanelsWhoseGroupIsOff) {
  FaceWidget face;
  EyesWidget eyes;
  SkinWidget skin;
  MakeupWidget makeup;
  QVTLParams in;
  in.block(0).bGroupFace = false;
  in.block(0).bGroupEyes = true;
  in.block(0).bGroupSkin = true;
  in.block(0).bGroupMakeup = false;
  struct Entry {
    GenericToolWidget *panel;
    bool expanded;
  };
  const Entry entries[] = {{&face, false}, {&eyes, true}, {&skin, true}, {&makeup, false}};
  for (const Entry &entry : entries)
    dynamic_cast<VTLParamsFill *>(entry.panel)->loadParams(&in);
  for (const Entry &entry : entries) {
    auto *show = entry.panel->findChild<QToolButton *>(QStringLiteral("showButton"));
    // Called while the option is off to show that it leaves even the panels with a switched-off
    // group open.
    entry.panel->applyAutoCollapse();
    EXPECT_TRUE(show->isChecked()) << "nothing moves while automatic collapse is off";
    // Switching the option on folds at once, without a further call to applyAutoCollapse.
    entry.panel->setAutoCollapse(true);
    EXPECT_EQ(show->isChecked(), entry.expanded) << entry.panel->metaObject()->className();
    EXPECT_EQ(show->arrowType(), entry.expanded ? Qt::DownArrow : Qt::LeftArrow);
  }
  // The fallback passed here is true, so reading false shows that the folded state was really
  // stored.
  EXPECT_FALSE(QSettings().value(QStringLiteral("ShowFaceTool"), true).toBool());
  EXPECT_FALSE(QSettings().value(QStringLiteral("ShowMakeupTool"), true).toBool());
  EXPECT_TRUE(QSettings().value(QStringLiteral("ShowSkinTool"), true).toBool());
}

} // namespace

namespace {

// Follows wild values from the preset's XML through the controls and back: an amount of 900 shows
// as 100, -30 as 0, and a scale of 35.5 as 100 percent.
TEST_F(BeautifyFieldTest, APresetWithOutOfRangeFaceFieldsLoadsClampedAndFillsValidValues) {
  const QString xml = QStringLiteral(
      "<profile><correction><bGroupFace>true</bGroupFace><fbLipSharpOn>true</fbLipSharpOn>"
      "<fbLipSharpType>40</fbLipSharpType><fbLipSharp>900</fbLipSharp><bGroupEyes>true</bGroupEyes>"
      "<fbCatchlightOn>true</fbCatchlightOn><fbCatchlightMode>-7</fbCatchlightMode>"
      "<fbCatchlight>-30</fbCatchlight><bGroupSkin>true</bGroupSkin><skinToneCorrectionOn>true"
      "</skinToneCorrectionOn><skinToneScale>35.5</skinToneScale><bGroupMakeup>true</bGroupMakeup>"
      "<fbSkinToningOn>true</fbSkinToningOn><fbSkinToningType>12</fbSkinToningType>"
      "<colorSkinToning>4280299584</colorSkinToning><fbSmoothType>99</fbSmoothType></correction></profile>");
  QXmlStreamReader reader(xml);
  // Moves the reader onto the profile element, which is where it stands when the preset is read.
  reader.readNextStartElement();
  const QSharedPointer<Preset> preset = Preset::fromXml(reader, false, false);
  ASSERT_TRUE(preset);
  const QVTLParams *params = preset->params();
  FaceWidget face;
  EyesWidget eyes;
  SkinWidget skin;
  MakeupWidget makeup;
  for (VTLParamsFill *panel : std::initializer_list<VTLParamsFill *>{&face, &eyes, &skin, &makeup})
    panel->loadParams(params);
  EXPECT_EQ(face.findChild<SpinBoxWrapper *>(QStringLiteral("sharpeningSpinBox"))->value(), 100);
  EXPECT_EQ(face.findChild<QComboBox *>(QStringLiteral("sharpeningTypeComboBox"))->currentIndex(), 2);
  // Qt uses -1 for a combo box without a selection, so this makes sure that a mode of -7 still
  // selects an entry.
  EXPECT_GE(eyes.findChild<QComboBox *>(QStringLiteral("catchlightsComboBox"))->currentIndex(), 0);
  EXPECT_EQ(eyes.findChild<SpinBoxWrapper *>(QStringLiteral("catchlightsSpinBox"))->value(), 0);
  EXPECT_EQ(skin.findChild<SpinBoxWrapper *>(QStringLiteral("infraredSpinBox"))->value(), 100);
  EXPECT_GE(skin.findChild<QComboBox *>(QStringLiteral("typeComboBox"))->currentIndex(), 0);
  QVTLParams out;
  // Starts from the preset's own values instead of defaults, so fields a panel does not write keep
  // what the preset gave them.
  out.copyValues(*params);
  for (VTLParamsFill *panel : std::initializer_list<VTLParamsFill *>{&face, &eyes, &skin, &makeup})
    panel->fillParams(&out);
  const VTLParams &block = out.block(0);
  EXPECT_GE(block.fbLipSharpType, 0);
  EXPECT_LE(block.fbLipSharpType, 2);
  // The lower limit is 1 and not 0, as the shapes are stored counting from 1.
  EXPECT_GE(block.fbCatchlightMode, 1);
  EXPECT_LE(block.fbCatchlightMode, 5);
  EXPECT_GE(block.fbSmoothType, 0);
  EXPECT_LE(block.fbSmoothType, 2);
  EXPECT_LE(block.skinToneScale, 1.0f);
  EXPECT_EQ(block.fbSkinToningType, 4);
  // 4280299584 in the XML is this same number in decimal, with the alpha byte first. It is above
  // the signed 32-bit range, so the field has to be read as unsigned.
  EXPECT_EQ(block.colorSkinToning, 0xFF203040u) << "the preset's own colour survives";
}

} // namespace
