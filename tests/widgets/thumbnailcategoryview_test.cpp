/*
 * Tests the thumbnail browser: a category view that turns the top-level rows of an item model into
 * groups and their child rows into tiles. Its tests change the model, the section objects, the
 * selection or the keys pressed, and check that the other sides follow. Tiles and groups are also
 * driven alone, without a model, partly by comparing rendered pixels. The remaining tests cover
 * the line edit that reports the keypad's Enter, the pairing of favourites with their originals,
 * and the icons of the file dialogs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include "model/expandablegroup.h"
#include "widgets/acceptablelineedit.h"
#include "widgets/favoritesmanager.h"
#include "widgets/fileiconstyle.h"
#include "widgets/thumbnailcategoryview.h"
#include "widgets/thumbnailgroup.h"
#include "widgets/thumbnailwidget.h"

namespace {

// A section with one fixed name, returned whatever the argument asks for.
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
  // The group of the parent row must already be in m_groups; a row without one gets no tile. The
  // tile is entered in both the group and m_thumbnails.
  void createThumbnailWidget(const QModelIndex &index) override {
    ThumbnailGroup *section = m_groups.value(index.parent());
    if (!section)
      return;
    auto *tile = new ThumbnailWidget(index.data().toString(), section);
    section->addThumbnail(tile);
    m_thumbnails.insert(index, tile);
    // A persistent index follows its row when rows before it come or go, so a later click still
    // chooses this tile's own row. A plain index kept in the lambda would go stale.
    const QPersistentModelIndex row(index);
    connect(tile, &ThumbnailWidget::selected, this, [this, row]() {
      selectionModel()->setCurrentIndex(row,
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    });
  }
};

// Two groups of three tiles. The model holds only bare pointers to the sections, so the fixture
// owns them and deletes them itself.
class ThumbnailCategoryViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char *name : {"One", "Two"}) {
      auto *group = new QStandardItem(QString::fromLatin1(name));
      auto *section = new Section(QString::fromLatin1(name));
      m_sections << section;
      // The section travels with its row under this role and is set before the row joins the
      // model.
      group->setData(QVariant::fromValue<QObject *>(section), Qt::UserRole + 1);
      for (int i = 0; i < 3; ++i)
        group->appendRow(new QStandardItem(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i)));
      m_model.appendRow(group);
    }
    m_view.setModel(&m_model);
    m_view.resize(320, 480);
    m_view.show();
  }
  // Runs before the members are destroyed, so the sections go while the model and the view still
  // stand.
  void TearDown() override { qDeleteAll(m_sections); }

  // Lists the names in the order of the group widget, not of the model, so that a difference
  // between the two shows. The row must have a group widget.
  QStringList tileNames(int groupRow) const {
    QStringList names;
    for (const ThumbnailWidget *tile : m_view.groupWidget(m_model.index(groupRow, 0))->thumbnails())
      names << tile->name();
    return names;
  }

  // Declared before the view and so destroyed after it: the view does not outlive its model.
  QStandardItemModel m_model;
  QList<Section *> m_sections;
  TileView m_view;
};

TEST_F(ThumbnailCategoryViewTest, SectionsAndTilesFollowTheModel) {
  EXPECT_EQ(tileNames(0),
            (QStringList{QStringLiteral("One 0"), QStringLiteral("One 1"), QStringLiteral("One 2")}));
  // Row 1 lies between "One 0" and "One 1", so the new tile has to be put in the middle, not at
  // the end.
  m_model.item(0)->insertRow(1, new QStandardItem(QStringLiteral("Inserted")));
  EXPECT_EQ(tileNames(0).at(1), QStringLiteral("Inserted"));
  // With "One 0" gone the inserted tile moves up to first place.
  m_model.item(0)->removeRow(0);
  EXPECT_EQ(tileNames(0).first(), QStringLiteral("Inserted"));
  m_model.removeRow(1);
  // The row is gone, so the index is invalid, and the view answers null for it.
  EXPECT_EQ(m_view.groupWidget(m_model.index(1, 0)), nullptr);
  // Clearing resets the model in one go instead of removing row after row, a separate path for the
  // view.
  m_model.clear();
  EXPECT_EQ(m_view.groupWidget(m_model.index(0, 0)), nullptr);
}

TEST_F(ThumbnailCategoryViewTest, SectionsStayInStepWithTheirGroup) {
  ThumbnailGroup *section = m_view.groupWidget(m_model.index(0, 0));
  EXPECT_FALSE(section->isExpanded());
  // The state is kept on two sides, the section and its widget. Here the section leads, and below
  // the widget does.
  m_sections.first()->expand();
  EXPECT_TRUE(section->isExpanded());
  section->setExpanded(false);
  EXPECT_FALSE(m_sections.first()->isExpanded());
}

// The title chooses the group, the arrow and a double click fold it; a right click does neither.
TEST_F(ThumbnailCategoryViewTest, TheTitleChoosesTheGroupAndTheArrowFoldsIt) {
  const QModelIndex second = m_model.index(1, 0);
  ThumbnailGroup *section = m_view.groupWidget(second);
  // The buttons are found by object name; renaming them in the widget makes these look-ups return
  // null.
  auto *title = section->findChild<QToolButton *>(QStringLiteral("thumbnailGroupHeader"));
  auto *arrow = section->findChild<QToolButton *>(QStringLiteral("thumbnailGroupIndicator"));
  ASSERT_NE(title, nullptr);
  ASSERT_NE(arrow, nullptr);
  QItemSelectionModel *selection = m_view.selectionModel();

  // Done while nothing is current, so that a right click that chose the group would be noticed.
  QTest::mouseClick(title, Qt::RightButton);
  EXPECT_FALSE(selection->currentIndex().isValid());
  EXPECT_FALSE(m_sections[1]->isExpanded());

  QTest::mouseClick(title, Qt::LeftButton);
  EXPECT_EQ(selection->currentIndex(), second);
  EXPECT_TRUE(selection->isSelected(second));
  EXPECT_TRUE(section->isSelected());
  EXPECT_FALSE(m_sections[1]->isExpanded()) << "a single click on the title does not fold";

  QTest::mouseClick(arrow, Qt::LeftButton);
  EXPECT_TRUE(m_sections[1]->isExpanded());
  EXPECT_TRUE(section->isExpanded());
  // The arrow has just opened the group, so the double click must close it. Folding twice would
  // leave it open.
  QTest::mouseDClick(title, Qt::LeftButton);
  EXPECT_FALSE(m_sections[1]->isExpanded());

  // The arrow of another group folds that one and leaves the current group alone.
  ThumbnailGroup *first = m_view.groupWidget(m_model.index(0, 0));
  QTest::mouseClick(first->findChild<QToolButton *>(QStringLiteral("thumbnailGroupIndicator")),
                    Qt::LeftButton);
  EXPECT_TRUE(m_sections[0]->isExpanded());
  // Folding is separate from choosing: the second group stays current although the first one's
  // arrow was used.
  EXPECT_EQ(selection->currentIndex(), second);
  EXPECT_FALSE(first->isSelected());
}

TEST_F(ThumbnailCategoryViewTest, ARightClickChoosesTheTileUnderIt) {
  // The tile has to be visible for a click to make sense, so its group is opened and the window
  // waited for first.
  m_sections[0]->expand();
  const QModelIndex item = m_model.index(2, 0, m_model.index(0, 0));
  ThumbnailWidget *tile = m_view.thumbnailWidget(item);
  ASSERT_NE(tile, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
  QTest::mouseClick(tile, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(m_view.selectionModel()->currentIndex(), item);
  EXPECT_TRUE(tile->isSelected());
}

// Groups of 4 and 5 tiles and an empty one, for the arrow keys over the two-column grid.
class ArrowKeyView : public ::testing::Test {
protected:
  void SetUp() override {
    for (int count : {4, 5, 0}) {
      auto *group = new QStandardItem(QString::number(count));
      auto *section = new Section(QString::number(count));
      m_sections << section;
      group->setData(QVariant::fromValue<QObject *>(section), Qt::UserRole + 1);
      // The names tell the place: "4.2" is the third tile of the group of four.
      for (int i = 0; i < count; ++i)
        group->appendRow(new QStandardItem(QStringLiteral("%1.%2").arg(count).arg(i)));
      m_model.appendRow(group);
    }
    m_view.setModel(&m_model);
    m_view.resize(320, 480);
    m_view.show();
  }
  void TearDown() override { qDeleteAll(m_sections); }

  // Group g, item i; i = -1 is the group row; g = -1 is no index.
  QModelIndex at(int g, int i) const {
    if (g < 0)
      return QModelIndex();
    const QModelIndex group = m_model.index(g, 0);
    return i < 0 ? group : m_model.index(i, 0, group);
  }

  QStandardItemModel m_model;
  QList<Section *> m_sections;
  TileView m_view;
};

// One key press: the start row, whether the groups of four and five are open, the key, and the row
// expected to be current afterwards. Rows are written as for at(), with -1 for a group row or for
// no index.
struct ArrowCase {
  const char *name;
  int group, item;
  bool open4, open5;
  Qt::Key key;
  int toGroup, toItem;
};

// With two tiles to a row, Up and Down move by two: in the group of five, Down from 1 gives 3 and
// Up from 4 gives 2. Down from 3 would give 5, which does not exist, but a last row still lies
// below, so it lands on 4. In the group of four, item 2 is already in the last row, so Down leaves
// for the next group. Right from the last tile of five goes on to the row of the empty group.
const ArrowCase kArrowCases[] = {
    {"LeftFromFirstTileToItsGroup", 0, 0, true, true, Qt::Key_Left, 0, -1},
    {"LeftToThePreviousTile", 1, 3, true, true, Qt::Key_Left, 1, 2},
    {"RightToTheNextTile", 0, 2, true, true, Qt::Key_Right, 0, 3},
    {"RightFromLastTileToTheNextGroup", 0, 3, true, true, Qt::Key_Right, 1, -1},
    {"RightFromTheLastTileOfTheLastGroupStays", 1, 4, true, true, Qt::Key_Right, 2, -1},
    {"UpFromTheFirstRowToTheGroup", 1, 1, true, true, Qt::Key_Up, 1, -1},
    {"UpToTheTileAbove", 1, 4, true, true, Qt::Key_Up, 1, 2},
    {"DownToTheTileBelow", 1, 1, true, true, Qt::Key_Down, 1, 3},
    {"DownFromSecondToLastOfFiveToTheLast", 1, 3, true, true, Qt::Key_Down, 1, 4},
    {"DownFromSecondToLastOfFourToTheNextGroup", 0, 2, true, true, Qt::Key_Down, 1, -1},
    {"DownFromTheLastTileToTheNextGroup", 0, 3, true, true, Qt::Key_Down, 1, -1},
    {"DownOnAnOpenGroupToItsFirstTile", 1, -1, true, true, Qt::Key_Down, 1, 0},
    {"DownOnAClosedGroupToTheNextGroup", 0, -1, false, true, Qt::Key_Down, 1, -1},
    {"UpOnAGroupAfterAnOpenOneToItsLastTile", 1, -1, true, true, Qt::Key_Up, 0, 3},
    {"UpOnAGroupAfterAClosedOneToThatGroup", 1, -1, false, true, Qt::Key_Up, 0, -1},
    {"UpOnTheFirstGroupStays", 0, -1, true, true, Qt::Key_Up, 0, -1},
    {"RightOnAnOpenGroupToItsFirstTile", 0, -1, true, true, Qt::Key_Right, 0, 0},
    {"UpOnTheEmptyGroupAfterAnOpenOne", 2, -1, true, true, Qt::Key_Up, 1, 4},
    {"HomeDoesNothing", 1, 2, true, true, Qt::Key_Home, 1, 2},
    {"PageUpDoesNothing", 1, 2, true, true, Qt::Key_PageUp, 1, 2},
    {"WithoutACurrentIndexNothingMoves", -1, -1, true, true, Qt::Key_Down, -1, -1},
};

// A parameterised test needs a fixture that is both a test and a source of parameters; this one
// adds the second to the shared model.
class ArrowKeyTable : public ArrowKeyView, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowKeyTable, MovesTheCurrentIndex) {
  const ArrowCase &c = GetParam();
  // The folding is set before the start row is chosen, because choosing a tile opens its group by
  // itself.
  m_sections[0]->setExpanded(c.open4);
  m_sections[1]->setExpanded(c.open5);
  QItemSelectionModel *selection = m_view.selectionModel();
  // A negative group leaves the view without a current index, which is what the last case needs.
  if (c.group >= 0)
    selection->setCurrentIndex(at(c.group, c.item), QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(&m_view, c.key);
  EXPECT_EQ(selection->currentIndex(), at(c.toGroup, c.toItem));
  // Only tiles can be looked up here; a group row or no index has none.
  if (c.toItem >= 0) {
    EXPECT_TRUE(m_view.thumbnailWidget(selection->currentIndex())->isSelected());
  }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, ArrowKeyTable, ::testing::ValuesIn(kArrowCases),
                         [](const ::testing::TestParamInfo<ArrowCase> &row) { return row.param.name; });

TEST_F(ArrowKeyView, LeftAndRightOnAGroupRowCloseAndOpenIt) {
  QItemSelectionModel *selection = m_view.selectionModel();
  selection->setCurrentIndex(at(0, -1), QItemSelectionModel::ClearAndSelect);
  // The group starts closed, so this first Right only opens it and stays on its row. On an open
  // group the same key would go to the first tile.
  QTest::keyClick(&m_view, Qt::Key_Right);
  EXPECT_TRUE(m_sections[0]->isExpanded());
  EXPECT_EQ(selection->currentIndex(), at(0, -1));
  QTest::keyClick(&m_view, Qt::Key_Left);
  EXPECT_FALSE(m_sections[0]->isExpanded());
  // On a closed first group Left finds nothing left to close and must not move.
  QTest::keyClick(&m_view, Qt::Key_Left);
  EXPECT_EQ(selection->currentIndex(), at(0, -1));
  // The empty group opens but offers no tile to go to.
  selection->setCurrentIndex(at(2, -1), QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(&m_view, Qt::Key_Right);
  // The first Right has opened the group; this one looks for a first tile, finds none and stays.
  QTest::keyClick(&m_view, Qt::Key_Right);
  EXPECT_EQ(selection->currentIndex(), at(2, -1));
}

TEST_F(ArrowKeyView, ChoosingATileOfAClosedGroupOpensItAndRemovingItClosesTheGap) {
  QItemSelectionModel *selection = m_view.selectionModel();
  // The group starts closed, and making one of its tiles current has to open it, or the chosen
  // tile would be out of sight.
  selection->setCurrentIndex(at(1, 2), QItemSelectionModel::ClearAndSelect);
  EXPECT_TRUE(m_sections[1]->isExpanded());
  m_model.item(1)->removeRow(2);
  // After the removal this index names "5.3", which moved up from row 3. The selection must not
  // pass to it.
  EXPECT_FALSE(selection->isSelected(at(1, 2)));
  ThumbnailGroup *section = m_view.groupWidget(at(1, -1));
  QStringList names;
  for (const ThumbnailWidget *tile : section->thumbnails())
    names << tile->name();
  EXPECT_EQ(names, QStringList({"5.0", "5.1", "5.3", "5.4"}));
  // Packed again two to a row, without a hole where the removed tile stood.
  auto *grid = section->findChild<QGridLayout *>();
  ASSERT_NE(grid, nullptr);
  for (int i = 0; i < 4; ++i) {
    int row = -1, column = -1, rows = 0, columns = 0;
    // The order of items inside the layout need not be that of the tiles, so each position is
    // looked up by widget. Tile 2, "5.3", must stand in column 0 of row 1.
    grid->getItemPosition(grid->indexOf(section->thumbnails()[i]), &row, &column, &rows, &columns);
    EXPECT_EQ(QPoint(column, row), QPoint(i % 2, i / 2)) << i;
  }
}

// A group name is shown as it is written: an ampersand in it is no shortcut mark.
TEST(ThumbnailGroupTest, ShowsAnAmpersandOfItsTitle) {
  ThumbnailGroup section(QStringLiteral("Black & White"));
  auto *header = section.findChild<QToolButton *>(QStringLiteral("thumbnailGroupHeader"));
  ASSERT_NE(header, nullptr);
  // A single ampersand marks the next character as a shortcut, while a doubled one is shown as a
  // plain ampersand and gives no mnemonic. title() must still return the text as it was set.
  EXPECT_TRUE(QKeySequence::mnemonic(header->text()).isEmpty());
  EXPECT_EQ(section.title(), QStringLiteral("Black & White"));
  // Here a letter follows the ampersand directly: taken as a mark it would make Alt+D a shortcut.
  section.setTitle(QStringLiteral("R&D"));
  EXPECT_TRUE(QKeySequence::mnemonic(header->text()).isEmpty());
  EXPECT_EQ(section.title(), QStringLiteral("R&D"));
}

TEST(ThumbnailWidgetTest, KeepsAnImageOfTheSameCacheKeyAndFollowsItsAspect) {
  ThumbnailWidget tile(QStringLiteral("Tile"));
  QImage wide(200, 100, QImage::Format_RGB32);
  wide.fill(Qt::gray);
  tile.setImage(wide);
  // Copies of a QImage share their data and key, so equal keys show that the tile still refers to
  // this very image.
  EXPECT_EQ(tile.imageCacheKey(), wide.cacheKey());
  // The difference cancels the part of the height that does not depend on the picture. At 2:1,
  // widths of 200 and 100 need heights of 100 and 50, which leaves 50.
  EXPECT_EQ(tile.heightForWidth(200) - tile.heightForWidth(100), 50);
  QSignalSpy starred(&tile, &ThumbnailWidget::favorite);
  QSignalSpy picked(&tile, &ThumbnailWidget::selected);
  tile.resize(200, tile.heightForWidth(200));
  tile.show();
  QTest::mouseClick(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  // The star is a button of its own: its click emits favorite but must not choose the tile, so
  // picked stays at 1.
  QTest::mouseClick(tile.findChild<QToolButton *>(QStringLiteral("favoriteButton")), Qt::LeftButton);
  EXPECT_EQ(picked.count(), 1);
  // Asserted, since the next line reads the first recorded signal.
  ASSERT_EQ(starred.count(), 1);
  EXPECT_TRUE(starred.at(0).at(0).toBool());
}

TEST(ThumbnailWidgetTest, WithoutAPictureComingTheTileIsItsNameAlone) {
  struct Row {
    const char *name;
    bool image;
    bool loading;
    bool framed;
  };
  // A frame is expected when there is a picture or one is loading; only without both does the tile
  // shrink to its name.
  const Row rows[] = {{"NoPhoto", false, false, false},
                      {"Loading", false, true, true},
                      {"Picture", true, false, true},
                      {"PictureWhileLoading", true, true, true}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    ThumbnailWidget tile(QStringLiteral("Warm Fade"));
    if (row.image) {
      QImage picture(120, 80, QImage::Format_RGB32);
      picture.fill(QColor(200, 120, 60));
      tile.setImage(picture);
    }
    tile.setLoading(row.loading);
    const int height = tile.heightForWidth(120);
    tile.resize(120, height);
    tile.show();
    QCoreApplication::processEvents();
    // 40 pixels separate the two shapes: the name alone stays at or below it, while the 120 x 80
    // picture needs 80 at this width before the name is added.
    EXPECT_EQ(height > 40, row.framed) << height;
    auto *star = tile.findChild<QToolButton *>(QStringLiteral("favoriteButton"));
    ASSERT_NE(star, nullptr);
    // Even a tile as low as its name must hold the whole star.
    EXPECT_TRUE(tile.rect().contains(star->geometry()));
    if (!row.framed) {
      // No empty frame: none of the picture's grey is painted.
      const QImage shot = tile.grab().toImage();
      int grey = 0;
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
          grey += shot.pixelColor(x, y) == QColor(45, 45, 45) ? 1 : 0;
      // Some pixels may have this grey by chance, so up to two rows' worth is tolerated: fewer
      // than 240 on a shot 120 wide. A filled frame would give far more.
      EXPECT_LT(grey, shot.width() * 2);
    }
  }
  // A photo arriving later gives the tile its frame back.
  ThumbnailWidget tile(QStringLiteral("Matte"));
  // Measured at the same width as below, so only the loading state can change the height.
  const int bare = tile.heightForWidth(120);
  tile.setLoading(true);
  EXPECT_GT(tile.heightForWidth(120), bare);
}

TEST(ThumbnailWidgetTest, AGroupShrinksItsTilesWhenTheirPicturesAreGone) {
  ThumbnailGroup group(QStringLiteral("Film"));
  auto *first = new ThumbnailWidget(QStringLiteral("Warm Fade"));
  auto *second = new ThumbnailWidget(QStringLiteral("Matte"));
  group.addThumbnail(first);
  group.addThumbnail(second);
  group.setExpanded(true);
  group.resize(300, 400);
  group.show();
  first->setLoading(true);
  second->setLoading(true);
  // The new height reaches the tiles through the event loop, so it is polled for up to 5 seconds
  // instead of being checked at once. Above 40 a tile has its frame; at 24 or less it is the name
  // alone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->height() > 40; }, 5000));
  first->setLoading(false);
  second->setLoading(false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return first->height() <= 24 && second->height() <= 24; }, 5000))
      << first->height();
}

// Tiles stand two per row in their order, and the room below the last row takes the stretch, whether
// they came in at the end, in the middle or were placed where they already stood.
TEST(ThumbnailGroupTest, KeepsTilesTwoPerRowInOrderWhateverWayTheyArePlaced) {
  ThumbnailGroup group(QStringLiteral("Film"));
  QList<ThumbnailWidget *> tiles;
  for (int i = 0; i < 7; ++i)
    tiles << new ThumbnailWidget(QString::number(i));
  for (int i = 0; i < 5; ++i)
    group.addThumbnail(tiles[i]);
  // The position counts after the tile has been taken out of its old place. From 0 1 2 3 4 the
  // calls give 0 5 1 2 3 4, then 0 5 1 2 3 4 6, then 0 5 2 1 3 4 6, then 5 2 1 3 4 6 0, and at
  // last 4 5 2 1 3 6 0.
  group.placeThumbnail(tiles[5], 1);
  // A position past the end puts the tile last.
  group.placeThumbnail(tiles[6], 99);
  group.placeThumbnail(tiles[2], 2);
  group.placeThumbnail(tiles[0], 6);
  group.placeThumbnail(tiles[4], 0);
  const QList<ThumbnailWidget *> expected{tiles[4], tiles[5], tiles[2], tiles[1], tiles[3], tiles[6], tiles[0]};
  ASSERT_EQ(group.thumbnails(), expected);
  auto *grid = qobject_cast<QGridLayout *>(tiles[0]->parentWidget()->layout());
  ASSERT_NE(grid, nullptr);
  // One layout item per tile: placing a tile again must not leave its old item behind.
  ASSERT_EQ(grid->count(), 7);
  for (int i = 0; i < expected.size(); ++i) {
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(expected[i]), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, i / 2) << i;
    EXPECT_EQ(column, i % 2) << i;
  }
  // Seven tiles fill rows 0 to 3, so row 4 takes the stretch. The other rows must have none, or
  // the room would open up between the tiles.
  for (int row = 0; row < grid->rowCount(); ++row)
    EXPECT_EQ(grid->rowStretch(row), row == 4 ? 1 : 0) << row;
}

TEST(AcceptableLineEditTest, ReportsTheKeypadEnterOnRelease) {
  AcceptableLineEdit edit;
  QSignalSpy accepted(&edit, &AcceptableLineEdit::accepted);
  QTest::keyPress(&edit, Qt::Key_Enter, Qt::KeypadModifier);
  // The press alone reports nothing; the signal comes with the release.
  EXPECT_EQ(accepted.count(), 0);
  QTest::keyRelease(&edit, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(&edit, Qt::Key_Return);
  QTest::keyClick(&edit, Qt::Key_A);
  // Still one: neither the main Return key nor a letter adds a report, and the letter is typed as
  // usual.
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_EQ(edit.text(), QStringLiteral("a"));
}

// Copies into the last group row and remembers what it removed.
class CopyingManager : public FavoritesManager {
public:
  explicit CopyingManager(QStandardItemModel *model) : m_model(model) {}
  QModelIndex addFavorite(const QModelIndex &index) override {
    // The last row is taken anew at each call, so the favourites group must stay at the end of the
    // model.
    QStandardItem *favorites = m_model->item(m_model->rowCount() - 1);
    favorites->appendRow(new QStandardItem(index.data().toString()));
    const QModelIndex copy = favorites->child(favorites->rowCount() - 1)->index();
    // Records the pair from the original to its copy in the base class's map, the link that
    // favoriteIndex needs to get from one row to the other.
    m_favorites.insert(index, copy);
    return copy;
  }
  void removeFavorite(const QModelIndex &index) override {
    // The name is read first, because the index is no longer valid once its row is removed.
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
  // Persistent because the copy of A is removed first, which moves the copy of B from row 1 to row
  // 0.
  const QPersistentModelIndex copyOfB = manager.addFavorite(b);
  // More than a look-up: the call has the copy removed through removeFavorite and returns the
  // original's row, whether it is given the original or the copy.
  EXPECT_EQ(manager.favoriteIndex(a), a);
  EXPECT_EQ(manager.favoriteIndex(copyOfB), b);
  EXPECT_EQ(manager.removed, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  EXPECT_EQ(model.rowCount(model.index(1, 0)), 0);
  // The pair is gone after the first call, so the same original now gives an invalid index.
  EXPECT_FALSE(manager.favoriteIndex(a).isValid());
}

} // namespace

namespace {

// How much of the name strip the name covers, whatever its colour: the strip's grey levels summed in
// units of its brightest one (the text colour) on a black ground.
double nameCoverage(ThumbnailWidget &tile) {
  QImage picture(tile.size(), QImage::Format_RGB32);
  picture.fill(Qt::black);
  // Without the flag for the window background the ground stays black and adds nothing to the sum.
  tile.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  double sum = 0.0;
  int brightest = 0;
  // Only the lowest 20 rows are counted, where the name stands, so the tile must be at least that
  // high.
  for (int y = picture.height() - 20; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const int grey = qGray(picture.pixel(x, y));
      sum += grey;
      brightest = std::max(brightest, grey);
    }
  }
  return brightest > 0 ? sum / brightest : 0.0;
}

} // namespace

// A chosen tile shows its name in bold.
TEST(ThumbnailWidgetTest, TheChosenTileShowsItsNameInBold) {
  ThumbnailWidget tile(QStringLiteral("Warm"));
  tile.resize(120, tile.heightForWidth(120));
  const double plain = nameCoverage(tile);
  tile.setSelected(true);
  const double chosen = nameCoverage(tile);
  // Makes sure that a name was painted at all before the two are compared.
  ASSERT_GT(plain, 0.0);
  // Bold strokes are wider and cover more. The margin of a fifth keeps slight differences in
  // rendering from passing as bold.
  EXPECT_GT(chosen, plain * 1.2) << "plain " << plain << ", chosen " << chosen;
}

// A panorama or a tall strip gets a tile of a photo's proportions, filled with its middle, rather than a
// line a few pixels high (or a tile taller than the browser).
TEST(ThumbnailWidgetTest, APanoramaOrATallStripFillsATileOfAPhotosProportions) {
  const struct {
    const char *name;
    QSize size;
  } cases[] = {{"panorama", QSize(1500, 100)}, {"tall strip", QSize(60, 1200)}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Its middle red, its ends blue: a tile showing the whole strip squeezed would show blue at its edges.
    QImage image(c.size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const bool wide = c.size.width() > c.size.height();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        // Measured along the longer side, so one loop serves both shapes. In the panorama of 1500
        // the columns 376 to 1124 turn red, and a centred cut of up to about half the length shows
        // no blue.
        const int along = wide ? x : y;
        const int length = wide ? image.width() : image.height();
        if (along > length / 4 && along < 3 * length / 4)
          image.setPixel(x, y, qRgb(255, 0, 0));
      }
    ThumbnailWidget tile(QStringLiteral("Look"));
    tile.setImage(image);
    const int height = tile.heightForWidth(120);
    // Following the picture's own shape at a width of 120, the panorama would be 8 pixels high and
    // the tall strip 2400.
    EXPECT_GE(height, 60);
    EXPECT_LE(height, 200);
    tile.resize(120, height);
    const QImage shown = tile.grab().toImage();
    // The picture's corners, just inside, show the strip's middle.
    for (const QPoint &p : {QPoint(2, 2), QPoint(117, 2), QPoint(2, height - 24), QPoint(117, height - 24)}) {
      // The points lie two pixels in from the left, right and upper edges, and height - 24 stays
      // above the name. The limits are loose to allow for smoothing when the picture is scaled.
      const QColor colour = shown.pixelColor(p);
      EXPECT_GT(colour.red(), 200) << p.x() << "," << p.y();
      EXPECT_LT(colour.blue(), 60) << p.x() << "," << p.y();
    }
  }
}

// The embedded icons (with the font) of the programs.
static void initIconResources() {
  Q_INIT_RESOURCE(fonts);
}

// The file dialogs' lists and side bar show our pictures of files, folders and places, also where the
// application's style sheet stands over the style.
TEST(FileIconStyleTest, FileDialogsListsShowOurFileAndFolderIcons) {
  initIconResources();
  // The style sheet belongs to the whole application, so it is kept and put back at the end for
  // the tests that follow.
  const QString sheet = qApp->styleSheet();
  // The application takes ownership of the style, so it is not deleted here.
  QApplication::setStyle(new FileIconStyle);
  // With a sheet set, Qt puts a style of its own over the application's, and icon requests have to
  // pass through it. The sheet's content does not matter for that.
  qApp->setStyleSheet(QStringLiteral("QWidget { color: rgb(200, 200, 200); }"));
  const QFileIconProvider provider;
  const struct {
    const char *name;
    QFileIconProvider::IconType type;
    const char *icon;
  } cases[] = {{"folder", QFileIconProvider::Folder, "filedialog-folder"},
               {"file", QFileIconProvider::File, "filedialog-file"},
               {"computer", QFileIconProvider::Computer, "filedialog-computer"},
               {"drive", QFileIconProvider::Drive, "filedialog-drive"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QImage ours =
        QIcon(QStringLiteral(":/icons/mainwindow/%1.svg").arg(QLatin1String(c.icon))).pixmap(16).toImage();
    // Without this check a missing resource could go unnoticed, since two null images compare
    // equal.
    ASSERT_FALSE(ours.isNull());
    // Both sides are brought to one format, because images of different formats do not compare as
    // equal.
    EXPECT_TRUE(provider.icon(c.type).pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32) ==
                ours.convertToFormat(QImage::Format_ARGB32));
  }
  // A folder on disk, as the dialog's list asks for it.
  const QImage folder = provider.icon(QFileInfo(QDir::tempPath())).pixmap(16).toImage();
  EXPECT_TRUE(folder.convertToFormat(QImage::Format_ARGB32) ==
              QIcon(QStringLiteral(":/icons/mainwindow/filedialog-folder.svg"))
                  .pixmap(16)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32));
  qApp->setStyleSheet(sheet);
  // Replaces the style under test, which the application then deletes.
  QApplication::setStyle(QStringLiteral("Fusion"));
}
