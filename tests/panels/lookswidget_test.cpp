/*
 * Runs the looks panel against a real looks browser, the two joined by one LooksModel. A click in
 * the browser's tree sets the model's current look, which the panel mirrors in its check box and
 * writes into block 0 on fillParams. loadParams goes the other way: it finds the look by its key
 * and makes it current in the model. The fixture puts cube files on disk, builds two groups from
 * them and gives them to the browser before the panel receives the model.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

#include "browsers/looks/looksmodel.h"
#include "browsers/looks/looksviewwidget.h"
#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "panels/looks/lookswidget.h"
#include "platform/params/lutkey.h"
#include "platform/params/vtlparams.h"
#include "tests/looks/looksfixture.h"

namespace {

class LooksWidgetTest : public LooksFixture {
protected:
  void SetUp() override {
    LooksFixture::SetUp();
    // Cleared first, so that the view setting written next is the only one the test starts with.
    QSettings().clear();
    QSettings().setValue(QStringLiteral("LooksPanelView"), 1);
    for (const QString &file : {QStringLiteral("Amber.cube"), QStringLiteral("Ice.cube")})
      touch(QStringLiteral("user/Mine/") + file);
    touch(QStringLiteral("user/Other/Dusk.cube"));
    m_mine = keep(LookGroup::fromFolder(path(), QStringLiteral("user/Mine"), QStringLiteral("user")));
    m_other = keep(LookGroup::fromFolder(path(), QStringLiteral("user/Other"), QStringLiteral("user")));
    // The order fixes the rows used below: Mine is top-level row 0 and Other is row 1.
    m_browser.setLookGroups({m_mine, m_other});
    m_panel.setLooksModel(m_browser.looksModel());
    m_browser.resize(260, 500);
    m_browser.show();
    // Row clicks are aimed at positions on the screen, so the browser has to be shown and laid out
    // before a test begins.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_browser));
  }

  template <typename T> T *child(QWidget &widget, const char *name) {
    return widget.findChild<T *>(QString::fromLatin1(name));
  }
  // Clicks a look's row through the viewport, as a user would. The parent is expanded and the row
  // scrolled to first: a row under a folded parent has no visual rectangle, and one scrolled away
  // lies outside the viewport, so the click would miss.
  void clickListRow(const QModelIndex &index) {
    auto *view = child<QTreeView>(m_browser, "looksTextView");
    view->expand(index.parent());
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
  }

  LookGroup *m_mine = nullptr;
  LookGroup *m_other = nullptr;
  LooksViewWidget m_browser;
  LooksWidget m_panel;
};

TEST_F(LooksWidgetTest, AListClickTicksTheLookAndTheFillWritesIt) {
  QSignalSpy changed(&m_panel, &LooksWidget::changed);
  LooksModel *model = m_browser.looksModel();
  // First look of the second group, Dusk in Other.
  const QModelIndex dusk = model->index(0, 0, model->index(1, 0));
  clickListRow(dusk);
  EXPECT_EQ(model->currentLook(), dusk);
  EXPECT_TRUE(child<QRadioButton>(m_panel, "looksRadioButton")->isChecked());
  EXPECT_TRUE(child<QCheckBox>(m_panel, "lookCheckBox")->isChecked());
  ASSERT_FALSE(changed.isEmpty());
  EXPECT_FALSE(changed.last().at(0).toBool());

  QVTLParams params;
  m_panel.fillParams(&params);
  EXPECT_TRUE(params.block(0).bGroupLooks);
  EXPECT_TRUE(params.block(0).boutLUT);
  // The block holds a binary key while a look's id is text, so the key is turned to hex for the
  // comparison.
  EXPECT_EQ(QString::fromStdString(guidToHex(params.block(0).outLUT)), m_other->looks().first()->id());
  EXPECT_EQ(params.block(0).iOutLUTstrength, 100);

  // A second click on the current look takes it off again. The same params are filled once more,
  // so boutLUT has to be actively written back from true to false.
  clickListRow(dusk);
  EXPECT_FALSE(model->currentLook().isValid());
  EXPECT_FALSE(child<QCheckBox>(m_panel, "lookCheckBox")->isChecked());
  m_panel.fillParams(&params);
  EXPECT_FALSE(params.block(0).boutLUT);
}

TEST_F(LooksWidgetTest, SetStrengthMovesSliderAndSpinBoxAndIsFilled) {
  QSignalSpy changed(&m_panel, &LooksWidget::changed);
  m_panel.setStrength(150, true);
  EXPECT_EQ(child<QSlider>(m_panel, "lookStrengthSliderOut")->value(), 150);
  EXPECT_EQ(child<QSpinBox>(m_panel, "strengthSpinBoxOut")->value(), 150);
  EXPECT_EQ(m_panel.strength(), 150);
  // Slider and spin box both move, yet the change is announced once, with the flag that was passed
  // in.
  ASSERT_EQ(changed.count(), 1);
  EXPECT_TRUE(changed.first().at(0).toBool());
  QVTLParams params;
  m_panel.fillParams(&params);
  EXPECT_EQ(params.block(0).iOutLUTstrength, 150);
}

TEST_F(LooksWidgetTest, LoadingFindsTheLookByKeyAndASetWithoutOutputLookUnticksIt) {
  QVTLParams params;
  VTLParams &layer = params.block(0);
  layer.bGroupLooks = true;
  layer.boutLUT = true;
  layer.outLUT = LooksModel::lookKey(m_mine->looks().last()->id());
  layer.iOutLUTstrength = 40;
  m_panel.loadParams(&params);
  LooksModel *model = m_browser.looksModel();
  EXPECT_EQ(LooksModel::lookAt(model->currentLook()), m_mine->looks().last());
  EXPECT_TRUE(child<QCheckBox>(m_panel, "lookCheckBox")->isChecked());
  EXPECT_EQ(m_panel.strength(), 40);

  // Only the switch is cleared; the key of the look stays in the block. The panel must therefore
  // go by boutLUT and not by finding a look for the key.
  layer.boutLUT = false;
  // Created after the first load, so it watches the second one alone.
  QSignalSpy changed(&m_panel, &LooksWidget::changed);
  m_panel.loadParams(&params);
  EXPECT_TRUE(changed.isEmpty());
  EXPECT_FALSE(child<QCheckBox>(m_panel, "lookCheckBox")->isChecked());
  QVTLParams out;
  m_panel.fillParams(&out);
  EXPECT_FALSE(out.block(0).boutLUT);
}

// Visiting a photo without looks and coming back: the ticked look's strength can be set again.
TEST_F(LooksWidgetTest, AfterAPhotoWithoutLooksTheTickedLooksStrengthIsEnabledAgain) {
  QVTLParams withLook;
  VTLParams &layer = withLook.block(0);
  layer.bGroupLooks = true;
  layer.boutLUT = true;
  layer.outLUT = LooksModel::lookKey(m_mine->looks().first()->id());
  const QVTLParams without;
  const char *const strengthControls[] = {"lookStrengthSliderOut", "strengthSpinBoxOut", "strengthLabelOut",
                                          "lookComboBox", "groupLookComboBox"};
  // The last load brings back the same key as the first, so enabling the controls cannot depend on
  // a different look being chosen.
  m_panel.loadParams(&withLook);
  m_panel.loadParams(&without);
  m_panel.loadParams(&withLook);
  ASSERT_TRUE(child<QCheckBox>(m_panel, "lookCheckBox")->isChecked());
  for (const char *name : strengthControls)
    EXPECT_TRUE(child<QWidget>(m_panel, name)->isEnabled()) << name;
}

TEST_F(LooksWidgetTest, TheSwitchAndStrengthComeBackAsTheyWereLoaded) {
  for (bool on : {true, false}) {
    QVTLParams params;
    params.block(0).bGroupLooks = on;
    params.block(0).iOutLUTstrength = on ? 170 : 30;
    m_panel.loadParams(&params);
    QVTLParams out;
    // Starts with the opposite switch, so a fill that leaves the field alone fails the check.
    out.block(0).bGroupLooks = !on;
    m_panel.fillParams(&out);
    EXPECT_EQ(out.block(0).bGroupLooks, on);
    EXPECT_EQ(out.block(0).iOutLUTstrength, params.block(0).iOutLUTstrength) << on;
  }
}

TEST_F(LooksWidgetTest, TheFavouritesGroupJoinsAndLeavesTheGroupBox) {
  auto *groups = child<QComboBox>(m_panel, "groupLookComboBox");
  EXPECT_EQ(groups->count(), 2);
  // The box follows the browser through the shared model: the first favourite adds a group at
  // index 0, making three, and taking the last one away brings the count back to two.
  m_browser.addLookToFavorites(m_other->looks().first(), true);
  EXPECT_EQ(groups->count(), 3);
  EXPECT_EQ(groups->itemText(0), QStringLiteral("Favorites"));
  m_browser.addLookToFavorites(m_other->looks().first(), false);
  EXPECT_EQ(groups->count(), 2);
}

} // namespace
