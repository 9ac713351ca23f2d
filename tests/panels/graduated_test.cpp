/*
 * Drives the graduated filter panel through its child controls and checks the parameters it
 * writes, the signals it emits and what it shows after a reload. The fixture closes the loop: a
 * control emits changed, the handler fills a copy of the photo's set and hands it to the photo,
 * and the photo's state change loads the set back into the panel. Layer 1 is the inside or top of
 * the filter and layer 2 the outside or bottom, while layers 0 and 3 and the crop must come
 * through untouched. Tests that edit parameters directly have to call loadParams themselves, since
 * nothing else tells the panel.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "document/vtlimage.h"
#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "panels/base/imagepointselectionwidget.h"
#include "panels/graduated/graduatedfilterwidget.h"
#include "platform/looks/builtinlooks.h"
#include "platform/params/lutkey.h"
#include "platform/params/paramfield.h"
#include "platform/params/paramoperations.h"
#include "platform/params/vtlparams.h"
#include "presets/gradfilterpresets.h"
#include "presets/preset.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

namespace {

// The built-in looks as the window finds them: each under the digest of its path in the plug-in folder.
LookGroup *lookGroup(const QString &folder, const QString &prefix,
                     std::initializer_list<const char *> files) {
  // The caller takes ownership of the group. Files stay in the order given here, and tests rely on
  // that when they compare a combo row with looks().at(n).
  auto *group = new LookGroup(folder);
  group->setOwnsLooks(true);
  for (const char *file : files)
    group->addLook(Look::fromFile(QString(), folder, QString::fromUtf8(file), prefix));
  return group;
}

// Used both as the text the combo must show and as the sourceCaption of the preset found
// afterwards. The two agree because this fixture installs no translator.
const char *const presetCaptions[] = {
    "Heavy Portrait Vignette", "Light Portrait Vignette",   "Brighten Edges Vignette",
    "Edge Depth Vignette",     "Center Boost Vignette",     "Reset Vignette",
    "Blue Sky Field Gradient", "Desert Landscape Gradient", "Amber Field Gradient",
    "Waterfront Gradient",     "Shadow Floor Gradient",     "Reset Linear Gradient"};

// Plays the main window: a change is filled into a four-layer copy of the photo's parameters and set on
// the photo as a whole set; every state change of the photo reloads the panel.
class GraduatedTest : public ::testing::Test {
protected:
  // The user folders are moved first, because the panel keeps its fold state in QSettings and must
  // not read or write the real ones. The preset follows, since params() dereferences it, and the
  // looks are handed over before the first load so that stored keys can be matched to rows.
  void SetUp() override {
    moveUserFoldersInto(m_root);
    m_image.setPreset(QSharedPointer<Preset>(new Preset()), QString(), NO_UNDO);
    VTLParams &whole = params().block(0);
    // A marker outside the filter's own layers: a fill that spilled into block 0 would change it
    // and be caught by the comparison of whole-photo values.
    whole.iFinishExposure = 33;
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_panel = new GraduatedFilterWidget(m_window.get());
    m_panel->setObjectName(QStringLiteral("graduatedFilterWidget"));
    layout->addWidget(m_panel);
    m_sky.reset(lookGroup(QStringLiteral("sky"), QString(), {"Clear Sky.cube", "Deep Blue Sky.cube"}));
    m_green.reset(lookGroup(QStringLiteral("green"), QStringLiteral("foliage/"),
                            {"Fresh Green.cube", "Lush Green.cube", "Spring Green.cube"}));
    m_brown.reset(lookGroup(QStringLiteral("brown"), QStringLiteral("foliage/"),
                            {"Autumn Brown.cube", "Golden Brown.cube"}));
    m_panel->setSkyLookGroups({m_sky.get()});
    m_panel->setFoliageLookGroups({m_green.get()}, {m_brown.get()});
    // The copy starts from the photo's current values because fillParams writes only the regional
    // layers, while the photo takes a complete set; without copyValues the crop and the other
    // layers would fall back to defaults. A moving change is mergeable, so a whole drag becomes
    // one undo step, and a still one opens a new step.
    QObject::connect(m_panel, &GraduatedFilterWidget::changed, m_window.get(), [this](bool moving) {
      QVTLParams copy(4);
      copy.copyValues(*m_image.preset()->params());
      m_panel->fillParams(&copy);
      m_image.setCorrectionParamsGF(copy, QStringLiteral("settings"), moving ? MERGEABLE : NEW_STEP);
    });
    QObject::connect(&m_image, &VtlImage::requestStateChange, m_window.get(),
                     [this] { m_panel->loadParams(m_image.preset()->params()); });
    // The first load is made by hand, as no state change has been requested yet.
    m_panel->loadParams(m_image.preset()->params());
    m_window->show();
    // Mouse events and the isVisible checks need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  }

  QVTLParams &params() { return *m_image.preset()->params(); }
  int steps() const { return m_image.undoStack()->count(); }

  // The check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
  // value. The name is logged, so a renamed widget can be told from the output even when the
  // caller then fails on the null pointer.
  template <typename T> T *child(const char *name) {
    T *found = m_panel->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  void applyPreset(const QString &caption) {
    // Calls the slot by name, so it must stay invokable with one QString. The combo's index is not
    // touched here, which means that the caption it shows afterwards was set by the panel and not
    // by the test.
    ASSERT_TRUE(QMetaObject::invokeMethod(m_panel, "on_presetComboBox_activated", Q_ARG(QString, caption)));
    QCoreApplication::processEvents();
  }

  // Sets both halves of a control pair. The spin box name is derived from the slider's:
  // "sizeSlider" gives "sizeSpinBox", so the two widgets have to keep that naming.
  void setSlider(const char *name, int value) {
    child<SliderWrapper>(name)->setValue(value);
    child<SpinBoxWrapper>(QByteArray(name).replace("Slider", "SpinBox").constData())->setValue(value);
  }

  // A drag of the handle in small steps, delivered as the window delivers it.
  static void drag(SliderWrapper *slider, int steps) {
    // The style is asked where the handle is, since a press beside it may page the slider instead
    // of grabbing it. initFrom fills in only general widget state, so the range and the position
    // are copied by hand; without them the handle would be computed for the wrong place.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QPoint start =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= steps; ++step) {
      // Each move goes 4 pixels further with the left button held, so 6 steps end 24 pixels from
      // the start, where the release also happens. Handling events after each move delivers
      // whatever one step queued before the next step arrives.
      QMouseEvent move(QEvent::MouseMove, start + QPoint(4 * step, 0), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
      QCoreApplication::sendEvent(slider, &move);
      QCoreApplication::processEvents();
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, start + QPoint(4 * steps, 0));
    QCoreApplication::processEvents();
  }

  TempDir m_root;
  VtlImage m_image{QStringLiteral("/photos/a.jpg")};
  std::unique_ptr<QWidget> m_window;
  GraduatedFilterWidget *m_panel = nullptr;
  std::unique_ptr<LookGroup> m_sky, m_green, m_brown;
};

// Uses a panel of its own, because the fixture's has already been loaded with parameters and would
// not show the constructor's defaults.
TEST_F(GraduatedTest, ANewPanelEditsTheOuterSideWithNoFilterChosen) {
  GraduatedFilterWidget fresh;
  EXPECT_EQ(fresh.currentLayer(), 2);
  EXPECT_EQ(fresh.findChild<QComboBox *>(QStringLiteral("presetComboBox"))->currentIndex(), -1);
  EXPECT_FALSE(fresh.findChild<QRadioButton *>(QStringLiteral("graduatedFilterRadioButton"))->isChecked());
  EXPECT_TRUE(fresh.findChild<QPushButton *>(QStringLiteral("radialGradientButton"))->isChecked());
  EXPECT_EQ(fresh.findChild<SliderWrapper *>(QStringLiteral("sizeSlider"))->value(), 100);
  EXPECT_EQ(fresh.findChild<SliderWrapper *>(QStringLiteral("skyEnhancementStrengthSlider"))->value(), 100);
  // The combo lists six vignettes, a separator and six gradients.
  auto *combo = fresh.findChild<QComboBox *>(QStringLiteral("presetComboBox"));
  ASSERT_EQ(combo->count(), 13);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("Heavy Portrait Vignette"));
  // Qt's combo delegate recognises a separator by this text in the accessible description role.
  // The row takes index 6, so the gradients run from 7 to 12.
  EXPECT_EQ(combo->itemData(6, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
  EXPECT_FALSE(combo->model()->flags(combo->model()->index(6, 0)) & Qt::ItemIsSelectable);
  EXPECT_EQ(combo->view()->sizeHintForIndex(combo->model()->index(6, 0)).height(), 2);
  EXPECT_EQ(combo->itemText(12), QStringLiteral("Reset Linear Gradient"));
}

TEST_F(GraduatedTest, EveryBuiltInFilterShowsItsCaptionAgainAfterTheReload) {
  auto *combo = child<QComboBox>("presetComboBox");
  // A copy and not a reference, so that it keeps the values from before the first preset is
  // applied.
  const VTLParams whole = params().block(0);
  for (const char *caption : presetCaptions) {
    // Markers in layer 3 and in the crop, set again on each round. They go straight into the
    // photo's set and add no undo step, so the count taken next rises only through the preset.
    params().block(3).iFinishTint = 21;
    params().cropFrame().width = 0.25f;
    const int before = steps();
    applyPreset(QString::fromLatin1(caption));
    EXPECT_EQ(steps(), before + 1) << caption;
    EXPECT_EQ(combo->currentText(), QString::fromLatin1(caption));
    EXPECT_TRUE(child<QRadioButton>("graduatedFilterRadioButton")->isChecked()) << caption;
    // The fill hands over the regional layers alone.
    EXPECT_FALSE(paramsDiffer(params().block(0), whole)) << caption;
    EXPECT_EQ(params().block(3).iFinishTint, 21) << caption;
    EXPECT_EQ(params().cropFrame().width, 0.25f) << caption;
    EXPECT_TRUE(params().isGradFilterEnabled());
    // The search gets only the parameters, not the caption. Two built-in filters that could not be
    // told apart by their values would therefore fail here for one of them.
    const GradFilterPreset *found = findGradFilterPreset(builtInGradFilterPresets(), &params());
    ASSERT_NE(found, nullptr) << caption;
    EXPECT_EQ(found->sourceCaption, QString::fromLatin1(caption));
  }
}

TEST_F(GraduatedTest, APresetsLooksAreFoundAndKeptThroughLaterEdits) {
  applyPreset(QStringLiteral("Blue Sky Field Gradient"));
  child<QPushButton>("insideButton")->click();
  // The preset names the sky by its fixed id; the combo lists the file's digest.
  EXPECT_EQ(child<QComboBox>("skyEnhancementComboBox")->currentText(), QStringLiteral("Deep Blue Sky"));
  EXPECT_TRUE(child<QCheckBox>("skyEnhancementCheckbox")->isChecked());
  // A later edit keeps the preset's key, so the filter is still recognised.
  setSlider("strengthSlider", 60);
  QCoreApplication::processEvents();
  EXPECT_EQ(guidToHex(params().block(1).guidBuiltinInlutSky), BuiltinLookIds::SkyDeepBlue);
  EXPECT_EQ(child<QComboBox>("presetComboBox")->currentText(), QStringLiteral("Blue Sky Field Gradient"));
  child<QPushButton>("outsideButton")->click();
  EXPECT_EQ(child<QComboBox>("foliageEnhancement1ComboBox")->currentText(), QStringLiteral("Lush Green"));
  // The user's own choice is stored as the combo lists it.
  child<QComboBox>("foliageEnhancement1ComboBox")->setCurrentIndex(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(QString::fromStdString(guidToHex(params().block(2).guidBuiltinInlutFoliageGreen)),
            m_green->looks().at(0)->id());
}

TEST_F(GraduatedTest, ALookThatIsNotInstalledKeepsItsKeyAndShowsAsMissing) {
  const LutKey unknown = guidFromHex("0123456789abcdef0123456789abcdef");
  VTLParams &outer = params().block(2);
  // The layer is cleared first, so that the unknown sky look and its strength of 70 are the
  // settings that matter. Both masks then get the same geometry, and the set is loaded by hand
  // because the photo was bypassed.
  resetLayerParams(outer);
  outer.bGroupFinishing = true;
  outer.bBuiltinInLutSky = true;
  outer.guidBuiltinInlutSky = unknown;
  outer.iBuiltinInLutSky = 70;
  params().setGradFilterEnabled(true);
  buildLayerMask(&params().mask(1), 1, false, 0, 100, 50, 0, 0.5f, 0.5f, 100);
  buildLayerMask(&params().mask(2), 2, false, 0, 100, 50, 0, 0.5f, 0.5f, 100);
  m_panel->loadParams(&params());
  auto *sky = child<QComboBox>("skyEnhancementComboBox");
  EXPECT_EQ(sky->currentIndex(), -1);
  EXPECT_EQ(sky->placeholderText(), QStringLiteral("Look not installed"));
  // Edits of other controls leave the stored look alone.
  QTest::mouseClick(child<QCheckBox>("contrastCheckbox"), Qt::LeftButton);
  QCoreApplication::processEvents();
  // Acts like a user's page step and takes the strength from 70 to 80. The new value proves that
  // the layer was written again, so the unchanged key below was kept on purpose and not merely
  // left alone by a fill that never ran.
  child<SliderWrapper>("skyEnhancementStrengthSlider")->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QCoreApplication::processEvents();
  EXPECT_TRUE(params().block(2).bFinishContrast);
  EXPECT_EQ(params().block(2).iBuiltinInLutSky, 80);
  EXPECT_EQ(params().block(2).guidBuiltinInlutSky, unknown);
  // Until the user picks an installed look.
  sky->setCurrentIndex(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(QString::fromStdString(guidToHex(params().block(2).guidBuiltinInlutSky)),
            m_sky->looks().at(1)->id());
}

TEST_F(GraduatedTest, FillWritesOnlyTheRegionalLayersAndResetsTheirOtherFields) {
  applyPreset(QStringLiteral("Light Portrait Vignette"));
  QVTLParams target(4);
  // The first four values lie outside the filter and must survive. The last two lie in its layers
  // but are not set by the preset, so they must return to their defaults: iDeltaR from 9 to 0 and
  // vtOpacity from 40 to 100.
  target.block(0).iFinishExposure = 44;
  target.block(3).iFinishTint = 12;
  target.mask(3).type = 1;
  target.cropFrame().height = 0.5f;
  target.block(1).iDeltaR = 9;
  target.block(2).vtOpacity = 40;
  m_panel->fillParams(&target);
  EXPECT_EQ(target.block(0).iFinishExposure, 44);
  EXPECT_EQ(target.block(3).iFinishTint, 12);
  EXPECT_EQ(target.mask(3).type, 1);
  EXPECT_EQ(target.cropFrame().height, 0.5f);
  EXPECT_EQ(target.block(1).iDeltaR, 0);
  EXPECT_EQ(target.block(2).vtOpacity, 100);
  EXPECT_TRUE(target.block(1).bGroupFinishing);
  EXPECT_TRUE(target.block(2).bGroupFinishing);
  // A radial filter uses type 2 for both layers and marks the outer one with invert, whereas a
  // linear filter has a type for each side.
  EXPECT_EQ(target.mask(1).type, 2);
  EXPECT_TRUE(target.mask(2).invert);
  EXPECT_TRUE(target.isGradFilterEnabled());
  // Null is a permitted argument for both calls, and reaching the end of the test is the check.
  m_panel->fillParams(nullptr);
  m_panel->loadParams(nullptr);
}

TEST_F(GraduatedTest, InvertTwiceGivesBackTheLayersAndSidesEmitNothing) {
  applyPreset(QStringLiteral("Heavy Portrait Vignette"));
  const QVTLParams before = params();
  QSignalSpy changes(m_panel, &GraduatedFilterWidget::changed);
  // The side buttons only choose which layer the controls show, so they must not emit changed;
  // otherwise looking at the other side would add an undo step.
  child<QPushButton>("insideButton")->click();
  child<QPushButton>("outsideButton")->click();
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(m_panel->currentLayer(), 2);
  const int shownExposure = child<SliderWrapper>("exposureSlider")->value();
  // The value must differ from the neutral 0, or the comparison after the inversion would prove
  // nothing.
  ASSERT_EQ(shownExposure, -50);

  auto *invert = child<QPushButton>("invertButton");
  // Inverting swaps the layers' values and also the side being edited. The exposure of -50 moves
  // from layer 2 to layer 1 and currentLayer goes from 2 to 1, so the slider still reads -50. Each
  // click emits changed twice, which gives 2 and then 4.
  invert->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(m_panel->currentLayer(), 1);
  EXPECT_EQ(child<SliderWrapper>("exposureSlider")->value(), shownExposure);
  EXPECT_EQ(params().block(1).iFinishExposure, -50);
  EXPECT_FALSE(params().block(2).bFinishExposure);
  // The masks stay where they are.
  EXPECT_EQ(params().mask(1), before.mask(1));

  invert->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(changes.count(), 4);
  EXPECT_EQ(m_panel->currentLayer(), 2);
  EXPECT_FALSE(paramsDiffer(params().block(1), before.block(1)));
  EXPECT_FALSE(paramsDiffer(params().block(2), before.block(2)));
}

TEST_F(GraduatedTest, ASizeDragShowsTheMaskPerStepAndHidesItOnRelease) {
  QTest::mouseClick(child<QRadioButton>("graduatedFilterRadioButton"), Qt::LeftButton);
  ASSERT_TRUE(child<QRadioButton>("graduatedFilterRadioButton")->isChecked());
  child<QPushButton>("radialGradientButton")->click();
  QStringList events;
  QObject::connect(m_panel, &GraduatedFilterWidget::maskChanging, m_window.get(), [&] { events << "mask"; });
  QObject::connect(m_panel, &GraduatedFilterWidget::maskChangeFinished, m_window.get(),
                   [&] { events << "done"; });
  QObject::connect(m_panel, &GraduatedFilterWidget::changed, m_window.get(),
                   [&](bool moving) { events << (moving ? "moving" : "still"); });
  const int before = steps();
  auto *size = child<SliderWrapper>("sizeSlider");
  const int start = size->value();
  drag(size, 6);
  ASSERT_NE(size->value(), start);
  ASSERT_GE(events.size(), 3);
  EXPECT_EQ(events.last(), QStringLiteral("done"));
  // The record must be pairs of mask and moving, closed by one done. If all 6 moves changed the
  // value there would be 13 entries, and the loop would check indexes 0 to 11 and leave 12 to the
  // check above. An even length would bring the final done into a pair and fail.
  for (int i = 0; i + 1 < events.size(); i += 2) {
    EXPECT_EQ(events[i], QStringLiteral("mask")) << i;
    EXPECT_EQ(events[i + 1], QStringLiteral("moving")) << i;
  }
  // One merged step, holding the size the slider shows.
  EXPECT_EQ(steps(), before + 1);
  // The mask's diagonal grows linearly with the size, from 0.1 at 0 to 2.0 at 200. At 100 it is
  // 0.1 + 0.95 = 1.05, so the squares of width and height add up to 1.1025.
  EXPECT_NEAR(params().mask(1).width * params().mask(1).width +
                  params().mask(1).height * params().mask(1).height,
              std::pow(0.1 + 1.9 * size->value() / 200.0, 2), 1e-4);

  // A typed size and a finishing drag never show the mask.
  events.clear();
  auto *typed = child<SpinBoxWrapper>("sizeSpinBox");
  typed->setFocus();
  // Selects the old number so that the digits replace it instead of being added to it.
  QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(typed, QStringLiteral("40"));
  QCoreApplication::processEvents();
  EXPECT_EQ(size->value(), 40);
  EXPECT_FALSE(events.contains(QStringLiteral("mask")));
  EXPECT_TRUE(events.contains(QStringLiteral("moving")));
  events.clear();
  // Switches the shadows on before the drag; this click is the source of the still event expected
  // first.
  QTest::mouseClick(child<QCheckBox>("shadowsCheckbox"), Qt::LeftButton);
  drag(child<SliderWrapper>("shadowsSlider"), 3);
  EXPECT_FALSE(events.contains(QStringLiteral("mask")));
  EXPECT_EQ(events.first(), QStringLiteral("still"));
}

TEST_F(GraduatedTest, TheMaskControlsRoundTripThroughTheirMasks) {
  struct Case {
    const char *name;
    bool radial;
    int shape, size, feather, rotation, blend;
    QPointF center;
  };
  // The cases reach both ends of shape and size and the lower end of strength, where a conversion
  // to mask geometry and back is most likely to lose the value.
  const Case cases[] = {
      {"radial small wide", true, 100, 0, 10, 30, 40, {0.3, 0.7}},
      {"radial round", true, 0, 100, 50, 0, 100, {0.5, 0.5}},
      {"radial large tall", true, -100, 200, 90, -90, 0, {0.9, 0.1}},
      {"linear low centre", false, 0, 150, 20, 45, 70, {0.5, 0.2}},
      {"linear high centre", false, 0, 37, 80, -10, 100, {0.4, 0.8}},
  };
  child<QRadioButton>("graduatedFilterRadioButton")->click();
  for (const Case &c : cases) {
    child<QPushButton>(c.radial ? "radialGradientButton" : "linearGradientButton")->click();
    setSlider("shapeSlider", c.shape);
    setSlider("sizeSlider", c.size);
    setSlider("featherSlider", c.feather);
    setSlider("rotationSlider", c.rotation);
    setSlider("strengthSlider", c.blend);
    child<ImagePointSelectionWidget>("centerButton")->setPoint(c.center);
    QCoreApplication::processEvents();
    EXPECT_EQ(params().mask(1).type, c.radial ? 2 : 3) << c.name;
    EXPECT_EQ(params().mask(2).type, c.radial ? 2 : 4) << c.name;

    // A second panel that has seen nothing but the photo's parameters. The values it shows must
    // have been worked out from the masks, not remembered by the widgets set above.
    GraduatedFilterWidget other;
    other.loadParams(&params());
    auto value = [&](const char *name) {
      return other.findChild<SliderWrapper *>(QString::fromLatin1(name))->value();
    };
    EXPECT_EQ(other.findChild<QPushButton *>(QStringLiteral("radialGradientButton"))->isChecked(), c.radial);
    EXPECT_EQ(value("shapeSlider"), c.radial ? c.shape : 0) << c.name;
    EXPECT_EQ(value("sizeSlider"), c.size) << c.name;
    EXPECT_EQ(value("featherSlider"), c.feather) << c.name;
    EXPECT_EQ(value("rotationSlider"), c.rotation) << c.name;
    EXPECT_EQ(value("strengthSlider"), c.blend) << c.name;
    EXPECT_NEAR(other.findChild<ImagePointSelectionWidget *>(QStringLiteral("centerButton"))->point().y(),
                c.center.y(), 1e-6);
  }
}

TEST_F(GraduatedTest, TheDefaultMaskLoadsAsAMediumLinearFilter) {
  QVTLParams fresh(4);
  // Switched on, so that the mode buttons take clicks.
  fresh.setGradFilterEnabled(true);
  m_panel->loadParams(&fresh);
  EXPECT_TRUE(child<QPushButton>("linearGradientButton")->isChecked());
  EXPECT_EQ(child<QPushButton>("insideButton")->text(), QStringLiteral("TOP"));
  EXPECT_EQ(child<QPushButton>("outsideButton")->text(), QStringLiteral("BOTTOM"));
  EXPECT_FALSE(child<SliderWrapper>("shapeSlider")->isVisible());
  EXPECT_EQ(child<SliderWrapper>("sizeSlider")->value(), 100);
  EXPECT_EQ(child<SpinBoxWrapper>("sizeSpinBox")->value(), 100);
  EXPECT_EQ(child<SliderWrapper>("featherSlider")->value(), 50);
  EXPECT_EQ(child<SliderWrapper>("strengthSlider")->value(), 100);
  EXPECT_EQ(child<ImagePointSelectionWidget>("centerButton")->point(), QPointF(0.5, 0.5));

  // A user's switch to radial shows the shape row and is one step.
  QSignalSpy changes(m_panel, &GraduatedFilterWidget::changed);
  // The panel holds a set that did not come from the photo, so this click also carries the filter
  // into the photo through the fixture's handler. The argument false makes it a new undo step.
  child<QPushButton>("radialGradientButton")->click();
  ASSERT_EQ(changes.count(), 1);
  EXPECT_FALSE(changes.first().at(0).toBool());
  EXPECT_TRUE(child<SliderWrapper>("shapeSlider")->isVisible());
  EXPECT_EQ(child<QPushButton>("insideButton")->text(), QStringLiteral("INSIDE"));
}

TEST_F(GraduatedTest, TheSwitchIsOneStepAndSkyOffKeepsItsKeyAndStrength) {
  applyPreset(QStringLiteral("Desert Landscape Gradient"));
  child<QPushButton>("insideButton")->click();
  const int before = steps();
  QTest::mouseClick(child<QCheckBox>("skyEnhancementCheckbox"), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(steps(), before + 1);
  const VTLParams &top = params().block(1);
  EXPECT_FALSE(top.bBuiltinInLutSky);
  // With the sky off, no other look keeps the colour group of this layer switched on. The key and
  // the strength stay, so switching the sky on again can restore the same look.
  EXPECT_FALSE(top.bGroupColor);
  EXPECT_EQ(guidToHex(top.guidBuiltinInlutSky), BuiltinLookIds::SkyClear);
  EXPECT_EQ(top.iBuiltinInLutSky, 50);

  QSignalSpy changes(m_panel, &GraduatedFilterWidget::changed);
  // A lone radio button normally stays checked when clicked; this one works as an on/off switch.
  // Turning it off clears the group flags of both layers but not the single switches beneath them.
  child<QRadioButton>("graduatedFilterRadioButton")->click();
  EXPECT_EQ(changes.count(), 1);
  EXPECT_FALSE(params().isGradFilterEnabled());
  EXPECT_FALSE(params().block(1).bGroupFinishing);
  EXPECT_FALSE(params().block(2).bGroupFinishing);
  // The layers keep their values while the filter is off.
  EXPECT_TRUE(params().block(2).bFinishContrast);
}

TEST_F(GraduatedTest, AClickOnAGreyedOutControlSwitchesTheFilterOn) {
  ASSERT_FALSE(child<QRadioButton>("graduatedFilterRadioButton")->isChecked());
  // A real mouse event is needed, since click() does nothing on a disabled button. One press has
  // to do both jobs: switch the filter on and tick the tint.
  QTest::mouseClick(child<QCheckBox>("tintCheckbox"), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(child<QRadioButton>("graduatedFilterRadioButton")->isChecked());
  EXPECT_TRUE(params().block(2).bFinishTint);
  EXPECT_TRUE(params().isGradFilterEnabled());
}

TEST_F(GraduatedTest, APresetChosenFromTheComboIsAppliedOnce) {
  auto *combo = child<QComboBox>("presetComboBox");
  // The first click on the greyed-out list switches the filter on.
  QTest::mouseClick(combo, Qt::LeftButton);
  ASSERT_TRUE(child<QRadioButton>("graduatedFilterRadioButton")->isChecked());
  // Row 5 is the last vignette. Setting the index from code does not emit activated, so no preset
  // is applied and the step count taken next is a true baseline.
  combo->setCurrentIndex(5);
  const int before = steps();
  QSignalSpy changes(m_panel, &GraduatedFilterWidget::changed);
  // The keyboard steps over the separator, as the list does.
  combo->setFocus();
  // Down goes from row 5 past the separator at 6 to row 7. The reload that follows sets the combo
  // again and must not apply the preset a second time.
  QTest::keyClick(combo, Qt::Key_Down);
  QCoreApplication::processEvents();
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(steps(), before + 1);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Blue Sky Field Gradient"));
  EXPECT_EQ(params().mask(1).type, 3);
}

// Every field the panel binds, with a value for each side that no default has and the other side lacks.
TEST_F(GraduatedTest, EveryBoundFieldOfBothSidesComesBackThroughTheControls) {
  auto key = [](LookGroup *group, int row) {
    return guidFromHex(group->looks().at(row)->id().toStdString());
  };
  struct Field {
    const char *name;
    ParamMember member;
    ParamValue inside;
    ParamValue outside;
  };
  std::vector<Field> fields;
  int k = 0;
  for (const char *level : {"Temp", "Tint", "Exposure", "Contrast", "Highlights", "Shadows", "Whites",
                            "Blacks", "Vibrancy", "Saturation"}) {
    // Looks the field up by name, so each level has to exist in the table as iFinish plus that
    // word; the entry also supplies the matching on-switch.
    const ParamField &value =
        *std::find_if(paramFields().begin(), paramFields().end(), [&](const ParamField &f) {
          return QByteArray(f.name) == QByteArray("iFinish") + level;
        });
    // Exposure has k = 2 and gets 24 inside and -31 outside. The values run to 73 and -87, and
    // each level has its own, so two crossed controls would show. The outer switch is on only for
    // even k, which tests both states.
    fields.push_back({value.name, value.member, 10 + 7 * k, -15 - 8 * k});
    fields.push_back({"switch", value.onSwitch, true, k % 2 == 0});
    ++k;
  }
  fields.push_back({"sky", &VTLParams::bBuiltinInLutSky, true, true});
  fields.push_back({"sky look", &VTLParams::guidBuiltinInlutSky, key(m_sky.get(), 1), key(m_sky.get(), 0)});
  fields.push_back({"sky strength", &VTLParams::iBuiltinInLutSky, 130, 20});
  fields.push_back({"foliage", &VTLParams::bBuiltinInLutFoliage, true, true});
  fields.push_back(
      {"green look", &VTLParams::guidBuiltinInlutFoliageGreen, key(m_green.get(), 2), key(m_green.get(), 0)});
  fields.push_back(
      {"brown look", &VTLParams::guidBuiltinInlutFoliageBrown, key(m_brown.get(), 1), key(m_brown.get(), 0)});
  fields.push_back({"green strength", &VTLParams::iBuiltinInLutFoliageGreen, 170, 60});
  fields.push_back({"brown strength", &VTLParams::iBuiltinInLutFoliageBrown, 90, 200});

  QVTLParams set(4);
  set.setGradFilterEnabled(true);
  buildLayerMask(&set.mask(1), 1, true, 30, 120, 40, 10, 0.4f, 0.6f, 80);
  buildLayerMask(&set.mask(2), 2, true, 30, 120, 40, 10, 0.4f, 0.6f, 80);
  for (const Field &field : fields) {
    paramField(field.member).setValue(set.block(1), field.inside);
    paramField(field.member).setValue(set.block(2), field.outside);
  }
  // The panel alone: no photo takes its changes.
  QObject::disconnect(m_panel, &GraduatedFilterWidget::changed, m_window.get(), nullptr);
  m_panel->loadParams(&set);
  // Each side is shown, then written back from its controls by a change of one of them and back.
  auto *tint = child<QCheckBox>("tintCheckbox");
  for (const char *side : {"insideButton", "outsideButton"}) {
    child<QPushButton>(side)->click();
    // Two clicks leave the tint switch as it was loaded, yet make the panel take the side's values
    // from its controls.
    tint->click();
    tint->click();
  }
  QCoreApplication::processEvents();
  QVTLParams out(4);
  m_panel->fillParams(&out);
  for (const Field &field : fields) {
    for (int layer : {1, 2})
      EXPECT_TRUE(paramField(field.member).sameIn(out.block(layer), set.block(layer)))
          << field.name << " of layer " << layer;
  }
  // The test never sets this flag itself; the panel derives it from the sky and foliage switches.
  EXPECT_TRUE(out.block(1).bGroupColor && out.block(2).bGroupColor);
}

} // namespace

namespace {

TEST(GraduatedExpand, TheFinishingSectionRemembersWhetherItIsFolded) {
  TempDir root;
  moveUserFoldersInto(root);
  // Without a stored value the section starts unfolded, which the check below depends on.
  QSettings().remove(QStringLiteral("ShowGraduatedFilterFinishingToolsTool"));
  {
    // The first panel is destroyed before the second is built, so the folded state can reach the
    // second only through the settings.
    GraduatedFilterWidget panel;
    panel.show();
    panel.findChild<QRadioButton *>(QStringLiteral("graduatedFilterRadioButton"))->click();
    auto *fold = panel.findChild<QToolButton *>(QStringLiteral("finishingToolsShowButton"));
    ASSERT_TRUE(fold->isChecked());
    fold->click();
    EXPECT_FALSE(panel.findChild<QWidget *>(QStringLiteral("groupControls"))->isVisible());
    EXPECT_FALSE(panel.findChild<QWidget *>(QStringLiteral("groupSkyFoliage"))->isVisible());
    EXPECT_FALSE(QSettings().value(QStringLiteral("ShowGraduatedFilterFinishingToolsTool")).toBool());
  }
  GraduatedFilterWidget next;
  next.show();
  EXPECT_FALSE(next.findChild<QToolButton *>(QStringLiteral("finishingToolsShowButton"))->isChecked());
  EXPECT_FALSE(next.findChild<QWidget *>(QStringLiteral("groupControls"))->isVisible());
  // Only the finishing groups fold away; the rest of the panel stays in view.
  EXPECT_TRUE(next.findChild<QWidget *>(QStringLiteral("groupBox"))->isVisible());
}

} // namespace
