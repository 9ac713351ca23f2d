/*
 * Tests the looks panel as a whole, with its text list and its thumbnail view over one shared
 * model. Clicks go to the real child widgets, found by object name, and the tests check that the
 * model's current look and the selections of both views agree. Other tests pass parameters through
 * the panel in both directions and carry favorites from one panel to the next. The chosen view and
 * the stars are kept in the application's default settings, which the setup clears for each test.
 */
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QSettings>
#include <QTest>
#include <QTreeView>

#include "browsers/looks/looksfavoritesmanager.h"
#include "browsers/looks/looksmodel.h"
#include "browsers/looks/looksthumbnailcategoryview.h"
#include "browsers/looks/looksviewwidget.h"
#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "platform/params/lutkey.h"
#include "platform/params/vtlparams.h"
#include "tests/looks/looksfixture.h"
#include "widgets/thumbnailwidget.h"

namespace {

class LooksViewWidgetTest : public LooksFixture {
protected:
  void SetUp() override {
    LooksFixture::SetUp();
    // A view or stars left behind by an earlier test would otherwise change how the next panel
    // starts.
    QSettings().clear();
    for (const QString &file : {QStringLiteral("Amber.cube"), QStringLiteral("Ice.cube")})
      touch(QStringLiteral("user/Mine/") + file);
    m_group = keep(LookGroup::fromFolder(path(), QStringLiteral("user/Mine"), QStringLiteral("user")));
  }

  QTreeView *list(LooksViewWidget &panel) {
    return panel.findChild<QTreeView *>(QStringLiteral("looksTextView"));
  }
  LooksThumbnailCategoryView *tiles(LooksViewWidget &panel) {
    return panel.findChild<LooksThumbnailCategoryView *>(QStringLiteral("thumbnailCategoryView"));
  }
  void clickRow(LooksViewWidget &panel, const QModelIndex &index) {
    QTreeView *view = list(panel);
    // Rows are painted on the viewport, so the click goes there and not to the tree itself. The
    // row must be visible, as one inside a closed group has no rectangle to hit.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
  }

  LookGroup *m_group = nullptr;
};

TEST_F(LooksViewWidgetTest, FirstStartShowsTheThumbnailsAndWritesTheView) {
  LooksViewWidget panel;
  panel.show();
  EXPECT_TRUE(tiles(panel)->isVisible());
  EXPECT_FALSE(list(panel)->isVisible());
  EXPECT_EQ(QSettings().value(QStringLiteral("LooksPanelView")).toInt(), 0);
}

TEST_F(LooksViewWidgetTest, AListClickChoosesTheLookInBothViewsAndASecondClickTakesItOff) {
  // Written before the panel is built, because the panel picks its view at the start; 1 selects
  // the text list.
  QSettings().setValue(QStringLiteral("LooksPanelView"), 1);
  LooksViewWidget panel;
  panel.setLookGroups({m_group});
  panel.resize(260, 500);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  LooksModel *model = panel.looksModel();
  const QModelIndex groupRow = model->index(0, 0);
  // Opens the group in the list so that the row of Ice gets a place to click.
  list(panel)->expand(groupRow);
  const QModelIndex ice = model->index(1, 0, groupRow);

  // A group row can be clicked, but it must not become the current look.
  clickRow(panel, groupRow);
  EXPECT_FALSE(model->currentLook().isValid());

  clickRow(panel, ice);
  EXPECT_EQ(model->currentLook(), ice);
  EXPECT_TRUE(tiles(panel)->selectionModel()->isSelected(ice));
  EXPECT_TRUE(m_group->isExpanded());

  // The second click must clear the model and both selections; a selection left in one view would
  // show a look that is no longer applied.
  clickRow(panel, ice);
  EXPECT_FALSE(model->currentLook().isValid());
  EXPECT_FALSE(list(panel)->selectionModel()->isSelected(ice));
  EXPECT_FALSE(tiles(panel)->selectionModel()->isSelected(ice));
}

TEST_F(LooksViewWidgetTest, ATileClickChoosesTheLookAndAClickOnTheCurrentTileTakesItOff) {
  LooksViewWidget panel;
  panel.setLookGroups({m_group});
  panel.resize(260, 500);
  panel.show();
  // Opens the section so that its tiles are on show before one is clicked.
  m_group->setExpanded(true);
  LooksModel *model = panel.looksModel();
  const QModelIndex amber = model->index(0, 0, model->index(0, 0));
  ThumbnailWidget *tile = tiles(panel)->thumbnailWidget(amber);
  ASSERT_NE(tile, nullptr);
  QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
  EXPECT_EQ(model->currentLook(), amber);
  EXPECT_TRUE(list(panel)->selectionModel()->isSelected(amber));
  // Clicking the current tile works as a toggle, just as in the list.
  QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
  EXPECT_FALSE(model->currentLook().isValid());
}

TEST_F(LooksViewWidgetTest, StrengthFollowsTheLoadedLookAndIsFilledBack) {
  LooksViewWidget panel;
  panel.setLookGroups({m_group});
  LooksModel *model = panel.looksModel();
  model->setCurrentLook(model->index(0, 0, model->index(0, 0)));
  QVTLParams params;
  // The parameters name the look by GUID, made here from the hexadecimal id of the look already
  // chosen in the model.
  params.block(0).outLUT = guidFromHex(m_group->looks().first()->id().toStdString());
  params.block(0).iOutLUTstrength = 70;
  panel.loadParams(&params);
  auto *strength = panel.findChild<QWidget *>(QStringLiteral("lookStrength"));
  EXPECT_TRUE(strength->isEnabled());
  // A separate object, so that the 70 read below has to come from the panel and not from the
  // parameters that were loaded.
  QVTLParams out;
  panel.fillParams(&out);
  EXPECT_EQ(out.block(0).iOutLUTstrength, 70);

  // An empty GUID means that no look is applied, so there is no strength to adjust.
  clearGuid(params.block(0).outLUT);
  panel.loadParams(&params);
  EXPECT_FALSE(strength->isEnabled());
}

TEST_F(LooksViewWidgetTest, ASecondPanelOnTheSameSettingsRestoresTheStars) {
  {
    LooksViewWidget panel;
    panel.setLookGroups({m_group});
    panel.addLookToFavorites(m_group->looks().last(), true);
    // The user's group and the new favorites group make two rows.
    EXPECT_EQ(panel.looksModel()->rowCount(), 2);
    panel.saveFavorites();
  }
  // The Look outlives the first panel and keeps its flag, so it is reset to make the second panel
  // restore it from the settings.
  m_group->looks().last()->setFavorite(false);
  LooksViewWidget panel;
  panel.setLookGroups({m_group});
  // The groups have to be set first, because the stored ids are matched against the looks in the
  // model.
  panel.loadFavorites();
  EXPECT_TRUE(m_group->looks().last()->isFavorite());
  EXPECT_FALSE(m_group->looks().first()->isFavorite());
  ASSERT_NE(panel.favoritesManager()->favoritesGroup(), nullptr);
  EXPECT_EQ(panel.looksModel()->index(0, 0).data(Qt::UserRole + 1).value<LookGroup *>(),
            panel.favoritesManager()->favoritesGroup());
}

} // namespace
