/*
 * Checks that a user's step on a panel's slider reaches the photo's parameters once, and in the
 * place it was made, even when the panel is refilled before the event loop has run. An Owner holds
 * the photo's state and closes the loop: the panel reports, the owner fills a copy, compares,
 * stores and reloads. The table panelCases tells how to build an owner for one slider, and
 * SliderCommitsTest runs the same scenarios on its rows. The tests after it cover a side switch,
 * values set by code, the order across panels and a deleted panel. A step waits until the event
 * loop runs or an update of controls begins, so the tests look both before and after
 * processEvents.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "browsers/looks/looksmodel.h"
#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "panels/base/generictoolwidget.h"
#include "panels/beautify/eyeswidget.h"
#include "panels/beautify/facewidget.h"
#include "panels/beautify/makeupwidget.h"
#include "panels/beautify/skinwidget.h"
#include "panels/colour/colorwidget.h"
#include "panels/details/detailswidget.h"
#include "panels/finishing/finishingtoolswidget.h"
#include "panels/graduated/graduatedfilterwidget.h"
#include "panels/looks/lookswidget.h"
#include "panels/preprocess/preprocesswidget.h"
#include "panels/tone/tonewidget.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/vtlparams.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"
#include "widgets/slidercommits.h"
#include "widgets/sliderwrapper.h"
#include "widgets/strengthwidget.h"

namespace {

// Plays the window for one panel: commits the panel's reports into the photo, refills the panel
// whenever the photo changed (as the window does on every state change), and counts the commits.
class Owner {
public:
  // Tests hold owners as Owner pointers, so the destructor must be virtual for LooksOwner to
  // delete its panel, looks and group.
  virtual ~Owner() = default;
  virtual QWidget *panel() const = 0;
  // The owner refills the panel from the photo, for a reason of its own.
  virtual void reload() = 0;
  // The photo's value of the stepped slider's field, on the slider's scale.
  virtual int photoValue() const = 0;
  // Something other than the panel changes that field of the photo.
  virtual void setPhotoValue(int value) = 0;
  // The panel shows a value of its own making, as it does when it shows a detection or a side.
  virtual void showCodeValue() {}
  // Counts the panel's reports, including those that leave the photo as it was. SetUp puts it back
  // to zero after the first load, so a test counts just its own.
  int commits = 0;
};

using Field = std::function<int(const QVTLParams &)>;
using SetField = std::function<void(QVTLParams &, int)>;

// The owner for panels that edit a QVTLParams. Panel needs a changed signal, fillParams to write
// its controls into a block set and loadParams to show one.
template <typename Panel> class ParamsOwner : public Owner {
public:
  // The window owns the panel through its parent link and must already have a layout. Nothing is
  // loaded here: the prepared photo shows on the controls after the caller's first reload.
  ParamsOwner(QWidget *window, std::function<void(QVTLParams &)> prepare, Field field, SetField setField)
      : m_panel(new Panel(window)), m_field(std::move(field)), m_setField(std::move(setField)) {
    window->layout()->addWidget(m_panel);
    prepare(m_photo);
    QObject::connect(m_panel, &Panel::changed, m_panel, [this] {
      // The panel writes into a copy of the photo, so fields it leaves alone keep the photo's
      // values and the result can be compared with what was there before.
      QVTLParams next(4);
      next.copyValues(m_photo);
      m_panel->fillParams(&next);
      ++commits;
      // A report that changes nothing is counted but ends here, so the panel is refilled just for
      // a real change.
      if (next == m_photo)
        return;
      // The photo is stored before the reload, which shows m_photo. The other way round, the
      // reload would put the old value back over the user's step.
      m_photo.copyValues(next);
      reload();
    });
  }

  QWidget *panel() const override { return m_panel; }
  // The panel gets the photo by address, so a commit that the handler stores during the load is
  // already in the object being read.
  void reload() override { m_panel->loadParams(&m_photo); }
  int photoValue() const override { return m_field(m_photo); }
  // Changes the photo alone. The slider goes on showing the old value until reload is called.
  void setPhotoValue(int value) override { m_setField(m_photo, value); }
  Panel *typed() const { return m_panel; }
  QVTLParams &photo() { return m_photo; }

private:
  Panel *m_panel;
  QVTLParams m_photo{4};
  Field m_field;
  SetField m_setField;
};

class ToneOwner : public ParamsOwner<ToneWidget> {
public:
  using ParamsOwner::ParamsOwner;
  // An automatic exposure detected for the photo goes onto the exposure controls, never into the photo.
  void showCodeValue() override {
    // The tone row starts with ASSOn off, and a detection changes no control then. It is switched
    // on and loaded first, so that the 87 really lands on the exposure controls.
    photo().block(0).ASSOn = true;
    reload();
    VTLDetector detector;
    detector.autoStrengthValid = true;
    detector.autoStrength = 87;
    // The photo keeps its strength of 60 while the controls show 87. A panel that took this for a
    // user's change would raise the commit count.
    typed()->applyDetection(&photo(), &detector);
  }
};

class GraduatedOwner : public ParamsOwner<GraduatedFilterWidget> {
public:
  using ParamsOwner::ParamsOwner;
  // Showing the other side refills the controls from the working set.
  void showCodeValue() override {
    // With the row's values the slider goes from 20, held by block 2, to 10, held by block 1,
    // without any call to the owner's reload.
    typed()->findChild<QAbstractButton *>(QStringLiteral("insideButton"))->click();
  }
};

// The LOOKS panel with one look of its own ticked, so that its strength controls are live.
class LooksOwner : public ParamsOwner<LooksWidget> {
public:
  // The base class has connected the panel before this body runs, so reports caused by setting up
  // the look reach the owner too. SetUp clears the count afterwards.
  LooksOwner(QWidget *window, std::function<void(QVTLParams &)> prepare, Field field, SetField setField)
      : ParamsOwner(window, std::move(prepare), std::move(field), std::move(setField)) {
    const QString base = QString::fromStdString(m_folder.path().string());
    QDir().mkpath(base + QStringLiteral("/Mine"));
    QFile look(base + QStringLiteral("/Mine/Amber.cube"));
    EXPECT_TRUE(look.open(QIODevice::WriteOnly));
    look.write("LUT_3D_SIZE 2\n");
    // Closing flushes the line to disk before fromFolder goes through the folder.
    look.close();
    m_group = LookGroup::fromFolder(base, QStringLiteral("Mine"), QStringLiteral("user"));
    // The panel is the model's parent, so deleting the panel in the destructor takes the model
    // with it.
    auto *model = new LooksModel(typed());
    model->setGroups({m_group});
    typed()->setLooksModel(model);
    // The user picks the look in the browser, which the panel follows.
    model->setCurrentLook(model->index(0, 0, model->index(0, 0)));
  }
  ~LooksOwner() override {
    // The panel and its model go before the look they show.
    delete typed();
    // The looks are reached through the group's list, so they are deleted while the group still
    // exists.
    qDeleteAll(m_group->looks());
    delete m_group;
  }

private:
  TempDir m_folder;
  LookGroup *m_group = nullptr;
};

// The same cycle for StrengthWidget, whose state is one number: the signal brings the value
// itself, so there is no parameter copy to fill and compare.
class StrengthOwner : public Owner {
public:
  explicit StrengthOwner(QWidget *window) : m_panel(new StrengthWidget(window)) {
    window->layout()->addWidget(m_panel);
    // The second argument of the signal is ignored here: each report counts as a commit, and a
    // value equal to the stored one goes no further.
    QObject::connect(m_panel, &StrengthWidget::valueChanged, m_panel, [this](int value, bool) {
      ++commits;
      if (value == m_strength)
        return;
      m_strength = value;
      reload();
    });
  }
  QWidget *panel() const override { return m_panel; }
  void reload() override { m_panel->setValue(m_strength); }
  int photoValue() const override { return m_strength; }
  void setPhotoValue(int value) override { m_strength = value; }

private:
  StrengthWidget *m_panel;
  // The start lies well inside the widget's range of 0 to 200, which leaves room for a step up and
  // for the tests' shifts of three down and five up.
  int m_strength = 120;
};

int rounded(float value) {
  return static_cast<int>(std::lround(value));
}

// One row of the table: how to build the owner and which of the panel's sliders to step.
struct PanelCase {
  // Becomes the end of the test's name, so it must be unique and hold just letters, digits and
  // underscores. The graduated test also finds its row by it.
  std::string name;
  // The slider's object name inside the panel, as findChild looks it up. A wrong name stops SetUp
  // at its null check.
  const char *slider;
  std::function<std::unique_ptr<Owner>(QWidget *)> make;
};

// GoogleTest finds this overload through the namespace of PanelCase and prints the row's name in
// failure messages in place of its raw bytes.
void PrintTo(const PanelCase &row, std::ostream *out) {
  *out << row.name;
}

// Returns a factory and builds nothing yet, because the table is initialised before main, when
// there is no application object and no widget may be made. The lambda keeps copies of the
// functions, as the arguments are gone by the time it runs, and passes copies on, so one row can
// build several owners. O names a special owner where the plain one is not enough.
template <typename Panel, typename O = ParamsOwner<Panel>>
std::function<std::unique_ptr<Owner>(QWidget *)> params(std::function<void(QVTLParams &)> prepare,
                                                        Field field, SetField setField) {
  return [=](QWidget *window) { return std::make_unique<O>(window, prepare, field, setField); };
}

// The start values must leave room on the slider: for a step to the right, for three below the
// stepped value and for five above the start. The slider must also be enabled after the first
// load, which is why rows switch on a group and a feature; the looks row relies on the look its
// owner picks.
const PanelCase panelCases[] = {
    {"tone", "lightDiffusionSlider",
     params<ToneWidget, ToneOwner>(
         [](QVTLParams &p) {
           VTLParams &b = p.block(0);
           b.bGroupTone = b.exposureOn = b.lightDiffusionOn = true;
           // Starts from a strength set by hand. ToneOwner::showCodeValue switches to the
           // automatic one by itself.
           b.ASSOn = false;
           b.strength = 60;
           b.iLightDiffusion = 40;
         },
         [](const QVTLParams &p) { return p.block(0).iLightDiffusion; },
         [](QVTLParams &p, int v) { p.block(0).iLightDiffusion = v; })},
    {"colour", "fidelitySlider",
     params<ColorWidget>(
         [](QVTLParams &p) {
           VTLParams &b = p.block(0);
           b.bGroupColor = b.DCFOn = true;
           b.iFidelity = 40;
         },
         [](const QVTLParams &p) { return p.block(0).iFidelity; },
         [](QVTLParams &p, int v) { p.block(0).iFidelity = v; })},
    {"details", "sharpeningSlider",
     params<DetailsWidget>(
         [](QVTLParams &p) {
           VTLParams &b = p.block(0);
           b.bGroupDetails = b.sharpenOn = true;
           // Stored as a fraction and stepped as a percentage: 0.4 shows as 40, and a slider value
           // of 45 is stored as 0.45.
           b.shrp_scal_1 = 0.4f;
         },
         [](const QVTLParams &p) { return rounded(p.block(0).shrp_scal_1 * 100.0f); },
         [](QVTLParams &p, int v) { p.block(0).shrp_scal_1 = static_cast<float>(v) / 100.0f; })},
    {"finishing", "exposureSlider",
     params<FinishingToolsWidget>(
         [](QVTLParams &p) {
           VTLParams &b = p.block(3);
           b.bGroupFinishing = b.bFinishExposure = true;
           b.iFinishExposure = 10;
           p.mask(3).type = 1;
         },
         [](const QVTLParams &p) { return p.block(3).iFinishExposure; },
         [](QVTLParams &p, int v) { p.block(3).iFinishExposure = v; })},
    // The outside side is shown first; showing the inside side is the panel's own refill.
    {"graduated", "exposureSlider",
     params<GraduatedFilterWidget, GraduatedOwner>(
         [](QVTLParams &p) {
           p.setGradFilterEnabled(true);
           // The two layers get different values, 10 in block 1 and 20 in block 2, so a value that
           // lands on the wrong side is noticed. The row reads and writes block 2.
           for (int layer : {1, 2}) {
             VTLParams &b = p.block(layer);
             b.bGroupFinishing = b.bFinishExposure = true;
             b.iFinishExposure = 10 * layer;
           }
         },
         [](const QVTLParams &p) { return p.block(2).iFinishExposure; },
         [](QVTLParams &p, int v) { p.block(2).iFinishExposure = v; })},
    {"preprocess", "ndStrengthSlider",
     params<PreprocessWidget>(
         [](QVTLParams &p) {
           VTLParams &b = p.block(0);
           b.bGroupPreprocess = b.bNeutralDensity = true;
           b.iNeutralDensity = 70;
         },
         [](const QVTLParams &p) { return p.block(0).iNeutralDensity; },
         [](QVTLParams &p, int v) { p.block(0).iNeutralDensity = v; })},
    // The exposure slider's step reaches the photo through its decimal spin box.
    {"preprocess_ev", "evSlider",
     params<PreprocessWidget>(
         [](QVTLParams &p) {
           VTLParams &b = p.block(0);
           b.bGroupPreprocess = b.bPreprocessEV = true;
           // One slider unit is a twentieth of the shown exposure, so 0.5 stands at 10 on the
           // slider, and setting 15 stores the value for 0.75.
           b.iPreprocessEV = PreprocessWidget::storedEV(0.5);
         },
         [](const QVTLParams &p) {
           // Rounding is needed because the shown value is a decimal that has been through
           // storedEV and back.
           return static_cast<int>(std::lround(PreprocessWidget::shownEV(p.block(0).iPreprocessEV) * 20.0));
         },
         [](QVTLParams &p, int v) { p.block(0).iPreprocessEV = PreprocessWidget::storedEV(v / 20.0); })},
    {"makeup", "toningSlider",
     params<MakeupWidget>(
         [](QVTLParams &p) {
           VTLParams &b = p.block(0);
           b.bGroupMakeup = b.fbSkinToningOn = true;
           b.fbSkinToning = 40;
         },
         [](const QVTLParams &p) { return p.block(0).fbSkinToning; },
         [](QVTLParams &p, int v) { p.block(0).fbSkinToning = v; })},
    {"face", "contouringSlider",
     params<FaceWidget>(
         [](QVTLParams &p) {
           VTLParams &b = p.block(0);
           b.bGroupFace = b.fbFaceSlimOn = true;
           b.fbFaceSlim = 40;
         },
         [](const QVTLParams &p) { return p.block(0).fbFaceSlim; },
         [](QVTLParams &p, int v) { p.block(0).fbFaceSlim = v; })},
    {"eyes", "enhanceSlider",
     params<EyesWidget>(
         [](QVTLParams &p) {
           VTLParams &b = p.block(0);
           b.bGroupEyes = b.fbEyeEnhanceOn = true;
           b.fbEyeEnhance = 40;
         },
         [](const QVTLParams &p) { return p.block(0).fbEyeEnhance; },
         [](QVTLParams &p, int v) { p.block(0).fbEyeEnhance = v; })},
    {"skin", "smoothSlider",
     params<SkinWidget>(
         [](QVTLParams &p) {
           VTLParams &b = p.block(0);
           b.bGroupSkin = b.fbSmoothOn = true;
           b.fbSmooth = 40;
         },
         [](const QVTLParams &p) { return p.block(0).fbSmooth; },
         [](QVTLParams &p, int v) { p.block(0).fbSmooth = v; })},
    {"looks", "lookStrengthSliderOut",
     params<LooksWidget, LooksOwner>([](QVTLParams &p) { p.block(0).iOutLUTstrength = 60; },
                                     [](const QVTLParams &p) { return p.block(0).iOutLUTstrength; },
                                     [](QVTLParams &p, int v) { p.block(0).iOutLUTstrength = v; })},
    {"strength", "strengthSlider", [](QWidget *window) { return std::make_unique<StrengthOwner>(window); }},
};

// Runs each scenario on one row. A test body starts with an enabled slider that shows the photo's
// value, an idle event loop and a commit count of zero.
class SliderCommitsTest : public ::testing::TestWithParam<PanelCase> {
protected:
  void SetUp() override {
    // Comes before the panel is made, so that its constructor already meets the moved user
    // folders.
    moveUserFoldersInto(m_root);
    m_window = std::make_unique<QWidget>();
    // The owners add their panel to this layout, so it must exist before make is called.
    new QVBoxLayout(m_window.get());
    m_owner = GetParam().make(m_window.get());
    m_window->show();
    m_slider = m_owner->panel()->findChild<SliderWrapper *>(QString::fromLatin1(GetParam().slider));
    ASSERT_NE(m_slider, nullptr);
    m_owner->reload();
    // Delivers what building and loading have queued. Left in the queue, it could run inside the
    // test and be counted there.
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_slider->isEnabled());
    ASSERT_EQ(m_slider->value(), m_owner->photoValue());
    m_owner->commits = 0;
  }

  // A key step, as a user makes one on the focused slider.
  int userStep() {
    const int before = m_slider->value();
    QTest::keyClick(m_slider, Qt::Key_Right);
    // A slider at the end of its range would not move, and the checks that follow would then
    // compare the old value with itself.
    EXPECT_NE(m_slider->value(), before);
    return m_slider->value();
  }

  TempDir m_root;
  std::unique_ptr<QWidget> m_window;
  // Declared after m_window so that it is destroyed first. LooksOwner deletes its panel, which
  // also takes it out of the window; in the reverse order the window would have deleted that panel
  // already.
  std::unique_ptr<Owner> m_owner;
  SliderWrapper *m_slider = nullptr;
};

// The reload itself must commit the waiting step before it shows the photo. Otherwise the old
// value would replace the step on the slider, and the step would be lost or committed late.
TEST_P(SliderCommitsTest, AReloadBeforeTheStepCommitsKeepsTheStepInThePhotoAndOnTheSlider) {
  const int stepped = userStep();
  // Nothing has run from the event loop yet when the owner refills the panel.
  m_owner->reload();
  EXPECT_EQ(m_owner->photoValue(), stepped);
  EXPECT_EQ(m_slider->value(), stepped);
  QCoreApplication::processEvents();
  EXPECT_EQ(m_owner->photoValue(), stepped);
  EXPECT_EQ(m_slider->value(), stepped);

  // Once committed, a reload shows what the photo now holds, and nothing puts the step back over it.
  const int other = stepped - 3;
  m_owner->setPhotoValue(other);
  m_owner->reload();
  EXPECT_EQ(m_slider->value(), other);
  QCoreApplication::processEvents();
  EXPECT_EQ(m_owner->photoValue(), other);
  EXPECT_EQ(m_slider->value(), other);
}

TEST_P(SliderCommitsTest, AStepCommitsFromTheEventLoopWithoutAReload) {
  const int stepped = userStep();
  // The step is on the slider but has not been reported: the key event only queues it.
  EXPECT_EQ(m_owner->commits, 0);
  // Waits for the value and not for one turn of the loop, since a step may pass through another
  // control first, as the exposure slider's does.
  EXPECT_TRUE(QTest::qWaitFor([&] { return m_owner->photoValue() == stepped; }));
  EXPECT_EQ(m_slider->value(), stepped);
}

TEST_P(SliderCommitsTest, AReloadWithoutAStepCommitsNothing) {
  m_owner->setPhotoValue(m_slider->value() + 5);
  // Read back from the photo because the stored form may be a converted one. The comparisons then
  // use what the photo really gives.
  const int photo = m_owner->photoValue();
  m_owner->reload();
  // The second reload would commit a value that the first one had wrongly left waiting as a user's
  // step.
  m_owner->reload();
  QCoreApplication::processEvents();
  EXPECT_EQ(m_owner->commits, 0);
  EXPECT_EQ(m_owner->photoValue(), photo);
  EXPECT_EQ(m_slider->value(), photo);
}

// For rows whose owner does not override showCodeValue this comes down to a plain reload. For tone
// and graduated the panel has put a value on its controls that differs from the photo's, and the
// reload is the moment a waiting step would be committed.
TEST_P(SliderCommitsTest, AValueThePanelShowsItselfIsNeverCommitted) {
  const int photo = m_owner->photoValue();
  m_owner->showCodeValue();
  m_owner->reload();
  QCoreApplication::processEvents();
  EXPECT_EQ(m_owner->commits, 0);
  EXPECT_EQ(m_owner->photoValue(), photo);
}

// The generator ends each test's name with the row's name, such as tone, in place of an index.
INSTANTIATE_TEST_SUITE_P(Panels, SliderCommitsTest, ::testing::ValuesIn(panelCases),
                         [](const ::testing::TestParamInfo<PanelCase> &row) { return row.param.name; });

TEST(SliderCommits, AGraduatedStepWaitingWhenTheOtherSideIsShownGoesIntoTheSideItWasMadeOn) {
  TempDir root;
  moveUserFoldersInto(root);
  QWidget window;
  new QVBoxLayout(&window);
  const auto row = std::find_if(std::begin(panelCases), std::end(panelCases),
                                [](const PanelCase &c) { return c.name == "graduated"; });
  ASSERT_NE(row, std::end(panelCases));
  std::unique_ptr<Owner> made = row->make(&window);
  // The factory returns the base type, while this test needs the panel's current layer and both
  // blocks of the photo.
  auto *owner = dynamic_cast<GraduatedOwner *>(made.get());
  ASSERT_NE(owner, nullptr);
  window.show();
  owner->reload();
  auto *slider = owner->typed()->findChild<SliderWrapper *>(QStringLiteral("exposureSlider"));
  // The step has to be made on the outside side, layer 2, or the switch below would not change
  // sides.
  ASSERT_EQ(owner->typed()->currentLayer(), 2);
  QTest::keyClick(slider, Qt::Key_Right);
  const int stepped = slider->value();
  // Switching sides must commit the waiting step while layer 2 is still current. With a step of
  // one, block 2 becomes 21, block 1 stays 10 and the slider shows 10; a commit after the switch
  // would write into block 1.
  owner->showCodeValue();
  EXPECT_EQ(owner->typed()->currentLayer(), 1);
  EXPECT_EQ(owner->photo().block(2).iFinishExposure, stepped);
  EXPECT_EQ(owner->photo().block(1).iFinishExposure, 10);
  EXPECT_EQ(slider->value(), 10);
  // What the step left in the event queue must not commit again, now that the other side is
  // current.
  QCoreApplication::processEvents();
  EXPECT_EQ(owner->photo().block(2).iFinishExposure, stepped);
  EXPECT_EQ(owner->photo().block(1).iFinishExposure, 10);
}

// A panel that shows values through the slider's notifying setter, as any code of a panel might, and
// logs its commits under its name.
class NotifyingPanel : public GenericToolWidget {
public:
  SliderWrapper *slider = new SliderWrapper(this);

  NotifyingPanel(const QString &name, QStringList *log) {
    slider->setRange(0, 100);
    // The callback keeps the name by copy but the log by pointer, so the log must outlive the
    // panel. A commit of 1 on panel a is logged as a1.
    sliderCommits().watch(slider, [name, log](int value, bool) { *log << name + QString::number(value); });
  }
  void showValue(int value) {
    // Starting the update commits the waiting steps, and values set while it lives are not taken
    // for the user's. It needs a name: an unnamed temporary would end before the setter below
    // runs.
    const ControlsUpdate update(sliderCommits());
    // The qualified call goes to Qt's own setter, which emits valueChanged, so it is the update
    // guard that has to keep the value out of the commits.
    slider->QSlider::setValue(value);
  }
};

TEST(SliderCommits, AValueSetByCodeWhileThePanelUpdatesIsNotCommittedByALaterReload) {
  QStringList log;
  NotifyingPanel panel(QStringLiteral("a"), &log);
  // Had this value been recorded as a step, the next call would log a40 before showing 20.
  panel.showValue(40);
  // The reload that follows before the event loop runs finds nothing of the user's to commit.
  panel.showValue(20);
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(panel.slider->value(), 20);
}

TEST(SliderCommits, AnUpdateCommitsTheWaitingStepsOfEveryPanelInTheOrderTheyWereMade) {
  QStringList log;
  NotifyingPanel first(QStringLiteral("a"), &log);
  NotifyingPanel second(QStringLiteral("b"), &log);
  first.slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  second.slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // This makes a second step on the first panel with one of the other panel in between. The two
  // are not merged, as that would lose either a1 or the order.
  first.slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_TRUE(log.isEmpty());
  // Updating one panel commits the steps of both. The 50 is set by code, so it does not appear in
  // the log.
  second.showValue(50);
  EXPECT_EQ(log, (QStringList{"a1", "b1", "a2"}));
  QCoreApplication::processEvents();
  EXPECT_EQ(log, (QStringList{"a1", "b1", "a2"}));
}

TEST(SliderCommits, ADeletedPanelsWaitingStepIsDropped) {
  QStringList log;
  auto panel = std::make_unique<NotifyingPanel>(QStringLiteral("a"), &log);
  panel->slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // The slider dies with its step still waiting. A commit after this would read a destroyed
  // control.
  panel.reset();
  // Commits what is waiting at once, without an update. The event loop then runs as well, so both
  // ways to a commit are tried.
  SliderCommits::commitPending();
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.isEmpty());
}

} // namespace
