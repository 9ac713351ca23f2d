/*
 * Drives a real presets panel through clicks, key presses, menu actions and selection changes,
 * then checks its signals, stored settings and child widgets. The fixture has already loaded Built
 * In, Travel and Family when a test starts; the test stores any settings it needs, calls
 * makeWidget and acts on the result. Signal spies are attached after the panel exists and count
 * requests, while opened pages arrive in the fixture's list. Tests that check visibility or click
 * on tiles show the panel first, because a child of a hidden window never counts as visible.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "tests/browsers/presets/presetwidgetfixture.h"

namespace {

using PresetWidgetTest = PresetWidgetFixture;

// Of the values tried, just 1 opens the list; a missing value, 0 and the unknown 7 fall back to
// thumbnails.
TEST_F(PresetWidgetTest, TheStoredViewModeChoosesTheView) {
  const struct {
    const char *name;
    QVariant stored;
    bool list;
  } cases[] = {
      {"missing", QVariant(), false}, {"thumbnails", 0, false}, {"list", 1, true}, {"other", 7, true}};
  for (const auto &c : cases) {
    if (c.stored.isValid())
      QSettings().setValue(QStringLiteral("PresetPanelView"), c.stored);
    else
      QSettings().remove(QStringLiteral("PresetPanelView"));
    // The setting is written before this call, because each round needs a new panel that starts
    // from it.
    makeWidget()->show();
    EXPECT_EQ(list()->isVisible(), c.list) << c.name;
    EXPECT_EQ(thumbnails()->isVisible(), !c.list) << c.name;
    EXPECT_EQ(child<QPushButton>("listViewButton")->isChecked(), c.list) << c.name;
  }
  // The last round stored 7 and already shows the thumbnails, so this click is checked by the
  // setting it writes, 0, and not by a change of view.
  QTest::mouseClick(child<QPushButton>("thumbnailViewButton"), Qt::LeftButton);
  EXPECT_EQ(QSettings().value(QStringLiteral("PresetPanelView")).toInt(), 0);
}

// The stored false has to hide the group box, turn the arrow to the right and fix the height. One
// click on the title must then undo the collapse and save the new state.
TEST_F(PresetWidgetTest, OpensCollapsedWhenStoredSo) {
  QSettings().setValue(QStringLiteral("ShowPresetsPanel"), false);
  makeWidget()->show();
  m_widget->updateSizePolicy();
  EXPECT_FALSE(child<QWidget>("groupBox1")->isVisible());
  EXPECT_EQ(child<QToolButton>("showButton")->arrowType(), Qt::RightArrow);
  EXPECT_EQ(m_widget->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
  // The title expands it again and stores it.
  QTest::mouseClick(child<QPushButton>("pushButton"), Qt::LeftButton);
  EXPECT_TRUE(child<QWidget>("groupBox1")->isVisible());
  EXPECT_EQ(m_widget->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
  EXPECT_TRUE(QSettings().value(QStringLiteral("ShowPresetsPanel")).toBool());
}

// Follows the selection in the list from no current preset, through rows that must stay silent, to
// one that must send a request.
TEST_F(PresetWidgetTest, TheListActivatesOnlyAPresetThatDiffersInValue) {
  makeWidget();
  QSignalSpy spy(m_widget.get(), &PresetWidget::requestActivatePreset);
  // No current preset: nothing.
  selectInList(row(QStringLiteral("Travel"), QStringLiteral("City")));
  EXPECT_EQ(spy.count(), 0);

  m_widget->setCurrentPreset(preset(QStringLiteral("Travel"), QStringLiteral("Beach")));
  // Making a preset current moves the selection in both views, yet that move must not come back as
  // a request.
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(list()->currentIndex(), row(QStringLiteral("Travel"), QStringLiteral("Beach")));
  EXPECT_EQ(thumbnails()->selectionModel()->currentIndex(),
            row(QStringLiteral("Travel"), QStringLiteral("Beach")));

  // An equal copy elsewhere, a group row: nothing. Another preset: activated.
  auto equal = QSharedPointer<Preset>::create();
  // The copy is a separate object in its own row but holds the same values as the current Beach,
  // so a comparison by pointer would wrongly request it.
  equal->copyFrom(*preset(QStringLiteral("Travel"), QStringLiteral("Beach")));
  equal->setGroup(nullptr);
  group(QStringLiteral("Family"))->appendPreset(equal);
  selectInList(m_widget->model()->indexOfPreset(equal));
  selectInList(row(QStringLiteral("Family")));
  EXPECT_EQ(spy.count(), 0);
  // Kids has uid 11 and so exposure 11, against 1 for Beach, which makes the two differ in value.
  selectInList(row(QStringLiteral("Family"), QStringLiteral("Kids")));
  // Fatal on purpose: reading entry 0 of an empty spy would be out of range.
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<QSharedPointer<Preset>>(),
            preset(QStringLiteral("Family"), QStringLiteral("Kids")));

  // An edited preset belongs to no group: both selections are cleared.
  m_widget->setCurrentPreset(QSharedPointer<Preset>::create());
  EXPECT_FALSE(list()->currentIndex().isValid());
  EXPECT_TRUE(thumbnails()->selectionModel()->selectedIndexes().isEmpty());
}

// Compares three ways of choosing: setting the current preset sends no request, a click on a tile
// sends one, and the view's own signal sends another.
TEST_F(PresetWidgetTest, TilesActivateButSettingTheCurrentPresetDoesNot) {
  makeWidget()->show();
  // The group is expanded so that the City tile is visible and can take the click below.
  group(QStringLiteral("Travel"))->expand();
  QSignalSpy spy(m_widget.get(), &PresetWidget::requestActivatePreset);
  m_widget->setCurrentPreset(preset(QStringLiteral("Travel"), QStringLiteral("Beach")));
  EXPECT_EQ(spy.count(), 0);
  ThumbnailWidget *city =
      thumbnails()->thumbnailWidget(row(QStringLiteral("Travel"), QStringLiteral("City")));
  ASSERT_NE(city, nullptr);
  ASSERT_TRUE(city->isVisible());
  QTest::mouseClick(city, Qt::LeftButton);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<QSharedPointer<Preset>>(),
            preset(QStringLiteral("Travel"), QStringLiteral("City")));
  // The view's choice goes through even for the panel's current preset (the main window decides).
  m_widget->setCurrentPreset(preset(QStringLiteral("Travel"), QStringLiteral("Beach")));
  // Emitting the view's signal directly skips its click handling and tests just the forwarding.
  // The click gave one request and this gives the second, although Beach is already current.
  emit thumbnails()->presetSelected(preset(QStringLiteral("Travel"), QStringLiteral("Beach")));
  EXPECT_EQ(spy.count(), 2);
}

// Tries names in the add-group row both through the state of the OK button and through the Return
// key, because the key must not get past a disabled button.
TEST_F(PresetWidgetTest, TheAddGroupRowRefusesNamesInUse) {
  makeWidget()->show();
  menuAction(QStringLiteral("+ Add a group"))->trigger();
  auto *edit = child<QLineEdit>("groupNameEdit");
  auto *ok = child<QPushButton>("okAddGroupButton");
  EXPECT_TRUE(child<QWidget>("addGroupGroup")->isVisible());
  // The accepted name has to come last: it hides the row and clears the edit, which the checks
  // after the loop rely on.
  const struct {
    const char *name;
    QString text;
    bool accepted;
  } cases[] = {
      {"existing", QStringLiteral("Travel"), false},    {"built in", QStringLiteral("Built In"), false},
      {"reserved", QStringLiteral("Favorites"), false}, {"same file", QStringLiteral("Tra/vel"), false},
      {"blank", QStringLiteral("   "), false},          {"empty", QString(), false},
      {"new", QStringLiteral("Winter"), true},
  };
  for (const auto &c : cases) {
    edit->setText(c.text);
    EXPECT_EQ(ok->isEnabled(), c.accepted) << c.name;
    // Counted anew in each round, so that a refused name must leave the number unchanged and
    // Winter must raise it by exactly one.
    const int before = m_manager->groups().size();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(m_manager->groups().size(), before + (c.accepted ? 1 : 0)) << c.name;
  }
  EXPECT_NE(group(QStringLiteral("Winter")), nullptr);
  EXPECT_FALSE(child<QWidget>("addGroupGroup")->isVisible());
  EXPECT_TRUE(edit->text().isEmpty());
  // Keypad Enter adds too.
  menuAction(QStringLiteral("+ Add a group"))->trigger();
  edit->setText(QStringLiteral("Spring"));
  QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_NE(group(QStringLiteral("Spring")), nullptr);
}

// With the Family row selected the request carries that group. With the Kids row selected it
// carries a null group and an empty second argument. Each trigger also produces one application
// event, two in total.
TEST_F(PresetWidgetTest, AddOrEditPassesTheSelectedGroupOrNull) {
  makeWidget();
  QSignalSpy create(m_widget.get(), &PresetWidget::requestCreateNewPreset);
  QSignalSpy events(m_widget.get(), &PresetWidget::appEventGenerated);
  selectInList(row(QStringLiteral("Family")));
  menuAction(QStringLiteral("+ Add or edit a preset"))->trigger();
  selectInList(row(QStringLiteral("Family"), QStringLiteral("Kids")));
  menuAction(QStringLiteral("+ Add or edit a preset"))->trigger();
  ASSERT_EQ(create.count(), 2);
  EXPECT_EQ(create.at(0).at(0).value<PresetGroup *>(), group(QStringLiteral("Family")));
  EXPECT_EQ(create.at(1).at(0).value<PresetGroup *>(), nullptr);
  EXPECT_TRUE(create.at(1).at(1).toString().isEmpty());
  EXPECT_EQ(events.count(), 2);
}

// Both pages go through the openUrl hook, so the fixture's list holds them in the order of the
// clicks. Only the end of each path is compared, which leaves the base address open. Two pages
// open, but a single event is expected.
TEST_F(PresetWidgetTest, StoreAndHelpPagesGoToTheDesktop) {
  makeWidget();
  QSignalSpy events(m_widget.get(), &PresetWidget::appEventGenerated);
  menuAction(QStringLiteral("Buy More…"))->trigger();
  QTest::mouseClick(child<QPushButton>("helpButton"), Qt::LeftButton);
  ASSERT_EQ(m_openedUrls.size(), 2);
  EXPECT_TRUE(m_openedUrls.at(0).path().endsWith(QStringLiteral("/assets/redirect/V3-buy-presets.html")));
  EXPECT_TRUE(
      m_openedUrls.at(1).path().endsWith(QStringLiteral("/assets/redirect/v3-help-presetgroup.html")));
  EXPECT_EQ(events.count(), 1);
}

// While the list is showing, a new photo is held back from the thumbnail processor, and a later
// one replaces it. Switching to thumbnails hands over the second photo; the first is never seen
// there.
TEST_F(PresetWidgetTest, OnlyTheLastPhotoWaitsForTheHiddenThumbnails) {
  QSettings().setValue(QStringLiteral("PresetPanelView"), 1);
  makeWidget()->show();
  ASSERT_FALSE(thumbnails()->isVisible());
  m_widget->setThumbnailPhoto(tempPath(QStringLiteral("first.jpg")), nullptr);
  m_widget->setThumbnailPhoto(tempPath(QStringLiteral("second.jpg")), nullptr);
  EXPECT_TRUE(m_widget->model()->thumbnailProcessor()->imagePath().isEmpty());
  QTest::mouseClick(child<QPushButton>("thumbnailViewButton"), Qt::LeftButton);
  EXPECT_EQ(m_widget->model()->thumbnailProcessor()->imagePath(), tempPath(QStringLiteral("second.jpg")));
  // Handed over once: a later show changes nothing.
  m_widget->model()->setThumbnailImage(tempPath(QStringLiteral("third.jpg")), nullptr);
  thumbnails()->hide();
  thumbnails()->show();
  EXPECT_EQ(m_widget->model()->thumbnailProcessor()->imagePath(), tempPath(QStringLiteral("third.jpg")));
  // Shown: at once.
  m_widget->setThumbnailPhoto(tempPath(QStringLiteral("fourth.jpg")), nullptr);
  EXPECT_EQ(m_widget->model()->thumbnailProcessor()->imagePath(), tempPath(QStringLiteral("fourth.jpg")));
}

// The first reload finds the same files, so the current preset must match what a fresh lookup by
// name returns. The second finds Travel without City, so the current preset becomes null and the
// list loses its selection.
TEST_F(PresetWidgetTest, AReloadLooksTheCurrentPresetUpByName) {
  makeWidget();
  m_widget->setCurrentPreset(preset(QStringLiteral("Travel"), QStringLiteral("City")));
  m_synchronizer->reloadNow();
  EXPECT_EQ(m_widget->currentPreset(), preset(QStringLiteral("Travel"), QStringLiteral("City")));
  EXPECT_EQ(list()->currentIndex(), row(QStringLiteral("Travel"), QStringLiteral("City")));
  // Rewrites the file with Beach alone, which keeps its uid 1 because firstUid is left at its
  // default.
  writeText(presetFile(QStringLiteral("Travel.preset")),
            groupDocument(QStringLiteral("Travel"), {QStringLiteral("Beach")}));
  m_synchronizer->reloadNow();
  EXPECT_TRUE(m_widget->currentPreset().isNull());
  EXPECT_FALSE(list()->currentIndex().isValid());
}

} // namespace

namespace {

// Beach is given a description, so its tip has a bold name and a second paragraph; City has none
// and gets its plain name.
TEST_F(PresetWidgetTest, TilesCarryTheirPresetsToolTip) {
  // Changed in the loaded manager, not in the file, and before the panel is made, so the tiles are
  // built with the description in place.
  preset(QStringLiteral("Travel"), QStringLiteral("Beach"))
      ->setDescriptions({{QStringLiteral("user"), QStringLiteral("Warm sand")}});
  makeWidget()->show();
  EXPECT_EQ(thumbnails()->thumbnailWidget(row(QStringLiteral("Travel"), QStringLiteral("Beach")))->toolTip(),
            QStringLiteral("<p><b>Beach</b></p><p>Warm sand</p>"));
  EXPECT_EQ(thumbnails()->thumbnailWidget(row(QStringLiteral("Travel"), QStringLiteral("City")))->toolTip(),
            QStringLiteral("<p>City</p>"));
}

} // namespace
