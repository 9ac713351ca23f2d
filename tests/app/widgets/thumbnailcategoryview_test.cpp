/*
 * Drives the tile widgets with small stand-alone models and synthetic input, checking what each
 * one shows or signals afterwards. The view fixture fills a two-level item model, where top rows
 * carry an ExpandableGroup and child rows become tiles, then changes rows, expansion or the
 * current index and reads the result back from the view. The widget and line edit tests send mouse
 * and key events straight to one widget and count signals with spies. The last test pairs rows
 * with copies in a favorites group and asks the manager to resolve either side.
 */
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include "app/widgets/acceptablelineedit.h"
#include "app/widgets/favoritesmanager.h"
#include "app/widgets/thumbnailcategoryview.h"
#include "app/widgets/thumbnailgroup.h"
#include "app/widgets/thumbnailwidget.h"
#include "model/expandablegroup.h"

namespace {

class Section : public ExpandableGroup {
public:
  explicit Section(const QString &name) : m_name(name) {}
  QString localizedName(const QString &) const override { return m_name; }

private:
  QString m_name;
};

// Makes a tile per child row, as the preset and look views do.
class TileView : public ThumbnailCategoryView {
protected:
  // The section is looked up by the parent index, so a row whose parent has no entry in m_groups
  // makes no tile. Registering the tile in m_thumbnails is what ties it to its row; adding it to
  // the section places it.
  void createThumbnailWidget(const QModelIndex &index) override {
    ThumbnailGroup *section = m_groups.value(index.parent());
    if (!section)
      return;
    auto *tile = new ThumbnailWidget(index.data().toString(), section);
    section->addThumbnail(tile);
    m_thumbnails.insert(index, tile);
  }
};

class ThumbnailCategoryViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char *name : {"One", "Two"}) {
      auto *group = new QStandardItem(QString::fromLatin1(name));
      auto *section = new Section(QString::fromLatin1(name));
      m_sections << section;
      // Role 257 holds a plain QObject pointer, so a reader of the model needs no knowledge of
      // Section.
      group->setData(QVariant::fromValue<QObject *>(section), Qt::UserRole + 1);
      for (int i = 0; i < 3; ++i)
        group->appendRow(new QStandardItem(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i)));
      m_model.appendRow(group);
    }
    // The model is already full here, so the first sections come from setModel itself; the tests
    // then cover later row changes.
    m_view.setModel(&m_model);
    m_view.resize(320, 480);
    m_view.show();
  }
  // The items keep raw pointers in their variants and free nothing, so the fixture deletes the
  // sections. This runs while the model and the view still exist.
  void TearDown() override { qDeleteAll(m_sections); }

  // The group must have a section in the view, because the widget is used without a null check.
  QStringList tileNames(int groupRow) const {
    QStringList names;
    for (const ThumbnailWidget *tile : m_view.groupWidget(m_model.index(groupRow, 0))->thumbnails())
      names << tile->name();
    return names;
  }

  QStandardItemModel m_model;
  QList<Section *> m_sections;
  // Declared after the model so that it is destroyed before the model it shows.
  TileView m_view;
};

TEST_F(ThumbnailCategoryViewTest, SectionsAndTilesFollowTheModel) {
  EXPECT_EQ(tileNames(0),
            (QStringList{QStringLiteral("One 0"), QStringLiteral("One 1"), QStringLiteral("One 2")}));
  // The order becomes One 0, Inserted, One 1, One 2; removing row 0 below then leaves Inserted
  // first.
  m_model.item(0)->insertRow(1, new QStandardItem(QStringLiteral("Inserted")));
  EXPECT_EQ(tileNames(0).at(1), QStringLiteral("Inserted"));
  m_model.item(0)->removeRow(0);
  EXPECT_EQ(tileNames(0).first(), QStringLiteral("Inserted"));
  // Takes away the whole group Two, so the index asked for next is invalid and must give no
  // section.
  m_model.removeRow(1);
  EXPECT_EQ(m_view.groupWidget(m_model.index(1, 0)), nullptr);
  m_model.clear();
  EXPECT_EQ(m_view.groupWidget(m_model.index(0, 0)), nullptr);
}

TEST_F(ThumbnailCategoryViewTest, SectionsStayInStepWithTheirGroup) {
  ThumbnailGroup *section = m_view.groupWidget(m_model.index(0, 0));
  EXPECT_FALSE(section->isExpanded());
  // Expansion has to travel both ways: from the group object to the widget here, and from the
  // widget back to the group below.
  m_sections.first()->expand();
  EXPECT_TRUE(section->isExpanded());
  section->setExpanded(false);
  EXPECT_FALSE(m_sections.first()->isExpanded());
}

TEST_F(ThumbnailCategoryViewTest, ArrowKeysWalkTheTilesOfOpenSections) {
  m_sections.at(0)->expand();
  m_sections.at(1)->expand();
  QItemSelectionModel *selection = m_view.selectionModel();
  // Starts on the last tile of section One, so Right has to cross into section Two.
  selection->setCurrentIndex(m_model.index(2, 0, m_model.index(0, 0)), QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(&m_view, Qt::Key_Right);
  EXPECT_EQ(selection->currentIndex(), m_model.index(0, 0, m_model.index(1, 0)));
  EXPECT_TRUE(m_view.thumbnailWidget(selection->currentIndex())->isSelected());
  QTest::keyClick(&m_view, Qt::Key_Up);
  // Counted through both open sections, Two 0 is tile 3 and One 1 is tile 1, so Up goes back two
  // tiles here, not to the one just before.
  EXPECT_EQ(selection->currentIndex(), m_model.index(1, 0, m_model.index(0, 0)));
  EXPECT_FALSE(m_view.thumbnailWidget(m_model.index(0, 0, m_model.index(1, 0)))->isSelected());
}

TEST(ThumbnailWidgetTest, KeepsAnImageOfTheSameCacheKeyAndFollowsItsAspect) {
  ThumbnailWidget tile(QStringLiteral("Tile"));
  QImage wide(200, 100, QImage::Format_RGB32);
  wide.fill(Qt::gray);
  tile.setImage(wide);
  // Copies of a QImage share their cache key until one is modified, so equal keys show that the
  // tile kept the picture unaltered.
  EXPECT_EQ(tile.imageCacheKey(), wide.cacheKey());
  // A 200 by 100 picture needs 100 pixels of height at width 200 and 50 at width 100. Subtracting
  // cancels the height that does not depend on the width.
  EXPECT_EQ(tile.heightForWidth(200) - tile.heightForWidth(100), 50);
  QSignalSpy starred(&tile, &ThumbnailWidget::favorite);
  QSignalSpy picked(&tile, &ThumbnailWidget::selected);
  tile.resize(200, tile.heightForWidth(200));
  tile.show();
  QTest::mouseClick(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTest::mouseClick(tile.findChild<QToolButton *>(QStringLiteral("favoriteButton")), Qt::LeftButton);
  // Still one after both clicks: the click on the star must not count as picking the tile.
  EXPECT_EQ(picked.count(), 1);
  ASSERT_EQ(starred.count(), 1);
  EXPECT_TRUE(starred.at(0).at(0).toBool());
}

TEST(AcceptableLineEditTest, ReportsTheKeypadEnterOnRelease) {
  AcceptableLineEdit edit;
  QSignalSpy accepted(&edit, &AcceptableLineEdit::accepted);
  QTest::keyPress(&edit, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(accepted.count(), 0);
  QTest::keyRelease(&edit, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(&edit, Qt::Key_Return);
  QTest::keyClick(&edit, Qt::Key_A);
  // One signal for the three keys: the keypad Enter on its release, and none for Return or the
  // letter, which still reaches the text.
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_EQ(edit.text(), QStringLiteral("a"));
}

// Copies into the last group row and remembers what it removed.
class CopyingManager : public FavoritesManager {
public:
  explicit CopyingManager(QStandardItemModel *model) : m_model(model) {}
  QModelIndex addFavorite(const QModelIndex &index) override {
    // The favorites group must be the last top-level row of the model.
    QStandardItem *favorites = m_model->item(m_model->rowCount() - 1);
    favorites->appendRow(new QStandardItem(index.data().toString()));
    const QModelIndex copy = favorites->child(favorites->rowCount() - 1)->index();
    // Maps the own row to its copy; the base class resolves pairs through this map.
    m_favorites.insert(index, copy);
    return copy;
  }
  void removeFavorite(const QModelIndex &index) override {
    // The text is read before the row goes, as the index no longer refers to it afterwards.
    removed << index.data().toString();
    m_model->removeRow(index.row(), index.parent());
  }
  QStringList removed;

private:
  QStandardItemModel *m_model;
};

TEST(FavoritesManagerTest, EitherRowOfAPairRemovesTheCopyAndGivesTheOwnRow) {
  QStandardItemModel model;
  auto *group = new QStandardItem(QStringLiteral("Group"));
  group->appendRow(new QStandardItem(QStringLiteral("A")));
  group->appendRow(new QStandardItem(QStringLiteral("B")));
  model.appendRow(group);
  model.appendRow(new QStandardItem(QStringLiteral("Favorites")));
  CopyingManager manager(&model);
  const QModelIndex a = model.index(0, 0, model.index(0, 0));
  const QModelIndex b = model.index(1, 0, model.index(0, 0));
  manager.addFavorite(a);
  // Persistent because removing the copy of A moves the copy of B from row 1 to row 0, where a
  // plain index would be stale.
  const QPersistentModelIndex copyOfB = manager.addFavorite(b);
  EXPECT_EQ(manager.favoriteIndex(a), a);
  EXPECT_EQ(manager.favoriteIndex(copyOfB), b);
  EXPECT_EQ(manager.removed, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  EXPECT_EQ(model.rowCount(model.index(1, 0)), 0);
  // The first call already dissolved the pair, so asking again finds nothing.
  EXPECT_FALSE(manager.favoriteIndex(a).isValid());
}

} // namespace
