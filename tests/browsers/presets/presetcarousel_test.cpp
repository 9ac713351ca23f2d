/*
 * Drives the preset carousel as a user does, with number keys, button clicks, arrows and the group
 * box, and checks which preset it asks to activate, which group it shows and which button is
 * checked. The fixture writes two groups, loads the manager, hands it to the carousel and waits
 * for an active window; the tests then change the carousel or the manager and read the result back
 * from the child widgets. Changes to a preset's names or descriptions are followed by
 * buildCarousel() before the buttons are read. Two tests also apply the program's look, to check
 * that names fit or are shortened once only.
 */
#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "browsers/presets/presetcarousel.h"
#include "tests/browsers/presets/presetviewsfixture.h"
#include "tests/support/programlook.h"

// Stands at global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void registerCarouselLookResources() {
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(stylesheet);
}

namespace {

// "Twelve" has more presets than there are number keys and more buttons than fit the width; "Pair"
// is small enough for tests that rename its presets.
class PresetCarouselTest : public PresetViewsFixture {
protected:
  void SetUp() override {
    PresetViewsFixture::SetUp();
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
      twelve << QStringLiteral("Look %1").arg(i);
    addUserGroup(QStringLiteral("Twelve"), twelve, 1);
    addUserGroup(QStringLiteral("Pair"), {QStringLiteral("Left"), QStringLiteral("Right")}, 40);
    loadManager();
    m_carousel = std::make_unique<PresetCarousel>();
    // Twelve buttons of 100 pixels need at least 1200, so at a width of 804 the larger group has
    // to scroll.
    m_carousel->resize(804, 83);
    m_carousel->setPresetManager(m_manager.get());
    m_carousel->show();
    // Qt gives keyboard focus only to an active window, and several tests send keys to the
    // carousel, so a window that never becomes active fails here rather than later as a missing
    // signal.
    QApplication::setActiveWindow(m_carousel.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_carousel.get()));
  }

  void TearDown() override {
    // The carousel holds a plain pointer to the manager, so it is destroyed before the base class
    // cleans up.
    m_carousel.reset();
    PresetViewsFixture::TearDown();
  }

  QComboBox *combo() const { return m_carousel->findChild<QComboBox *>(QStringLiteral("groupComboBox")); }
  QPushButton *arrow(const char *name) const {
    return m_carousel->findChild<QPushButton *>(QLatin1String(name));
  }
  QScrollBar *scrollBar() const {
    return m_carousel->findChild<QScrollArea *>(QStringLiteral("scrollArea"))->horizontalScrollBar();
  }
  // Collects the button labels in button order. A label can be shortened, so comparing it with a
  // preset's name works only for names that fit, such as "Look 3".
  QStringList checkedButtons() const {
    QStringList checked;
    for (const QToolButton *button : m_carousel->buttons()) {
      if (button->isChecked())
        checked << button->text();
    }
    return checked;
  }

  std::unique_ptr<PresetCarousel> m_carousel;
};

TEST_F(PresetCarouselTest, NumberKeysReachTheFirstTenPresets) {
  m_carousel->setCurrentPresetGroup(group(QStringLiteral("Twelve")));
  ASSERT_EQ(m_carousel->buttons().size(), 12);
  QSignalSpy spy(m_carousel.get(), &PresetCarousel::requestActivatePreset);
  // The order is that of the presets: 1 to 9 and then 0 for the tenth. "Look 11" and "Look 12"
  // have no key.
  const Qt::Key keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                          Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
  for (const Qt::Key key : keys)
    QTest::keyClick(m_carousel.get(), key);
  ASSERT_EQ(spy.count(), 10);
  // Signal i must carry preset i + 1; the last one, i = 9, was sent by the 0 key and carries "Look
  // 10".
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(spy.at(i).at(0).value<QSharedPointer<Preset>>()->name(), QStringLiteral("Look %1").arg(i + 1));
}

TEST_F(PresetCarouselTest, TheCurrentPresetsKeyEmitsNothingButItsButtonDoes) {
  const QSharedPointer<Preset> third = preset(QStringLiteral("Twelve"), QStringLiteral("Look 3"));
  // Setting the preset is enough to show its group, as no group has been chosen before.
  m_carousel->setCurrentPreset(third);
  EXPECT_EQ(m_carousel->currentGroup(), group(QStringLiteral("Twelve")));
  EXPECT_EQ(checkedButtons(), QStringList{QStringLiteral("Look 3")});
  QSignalSpy spy(m_carousel.get(), &PresetCarousel::requestActivatePreset);
  QTest::keyClick(m_carousel.get(), Qt::Key_3);
  EXPECT_EQ(spy.count(), 0);
  // Buttons count from 0, so index 2 is "Look 3", the preset that is already current. A click asks
  // for it again, although its key stayed silent.
  QTest::mouseClick(m_carousel->buttons().at(2), Qt::LeftButton);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<QSharedPointer<Preset>>(), third);
}

TEST_F(PresetCarouselTest, ANumberKeyWithNoGroupShownDoesNothing) {
  // The precondition of the test: handing over a manager with groups does not by itself choose
  // one.
  ASSERT_EQ(m_carousel->currentGroup(), nullptr);
  QSignalSpy spy(m_carousel.get(), &PresetCarousel::requestActivatePreset);
  QTest::keyClick(m_carousel.get(), Qt::Key_1);
  EXPECT_EQ(spy.count(), 0);
}

// The tool tip repeats the name only where the button cannot show it whole or where there is no
// description to show instead.
TEST_F(PresetCarouselTest, LongNamesAreElidedAndToolTipsTakeBothForms) {
  const QString longName = QStringLiteral("A remarkably long preset name for a button");
  struct Case {
    const char *name;
    QString presetName;
    QString description;
    QString toolTip;
  } cases[] = {
      {"short, no description", QStringLiteral("Soft"), QString(), QStringLiteral("<p>Soft</p>")},
      {"short, description", QStringLiteral("Soft"), QStringLiteral("Gentle"),
       QStringLiteral("<p>Gentle</p>")},
      {"long, description", longName, QStringLiteral("Gentle"),
       QStringLiteral("<p><b>%1</b></p><p>Gentle</p>").arg(longName)},
      {"long, no description", longName, QString(), QStringLiteral("<p>%1</p>").arg(longName)},
  };
  PresetGroup *pair = group(QStringLiteral("Pair"));
  m_carousel->setCurrentPresetGroup(pair);
  for (const Case &c : cases) {
    const QSharedPointer<Preset> left = pair->presets().first();
    // The cases share one preset, so each sets both names and descriptions. The last case follows
    // one with a description and relies on the empty map to clear "Gentle".
    left->setNames({{QStringLiteral("user"), c.presetName}});
    left->setDescriptions(c.description.isEmpty()
                              ? QMap<QString, QString>()
                              : QMap<QString, QString>{{QStringLiteral("user"), c.description}});
    m_carousel->buildCarousel();
    // The button is fetched anew after each rebuild instead of keeping a pointer from the case
    // before.
    const QToolButton *button = m_carousel->buttons().first();
    EXPECT_EQ(button->toolTip(), c.toolTip) << c.name;
    // elidedText returns a text that fits unchanged, so one expectation serves short and long
    // names. It uses the button's own font, which makes it independent of the machine's default.
    EXPECT_EQ(
        button->text(),
        QFontMetrics(button->font()).elidedText(c.presetName, Qt::ElideRight, PresetCarousel::labelWidth))
        << c.name;
    EXPECT_EQ(button->size(), QSize(100, 50)) << c.name;
  }
  // The last case leaves the long name on the first button. Without this check the test would
  // still pass if labelWidth were so large that nothing was ever shortened.
  EXPECT_NE(m_carousel->buttons().first()->text(), longName);
}

TEST_F(PresetCarouselTest, UnderTheProgramsLookNamesThatFitAreWhole) {
  registerCarouselLookResources();
  const ProgramLook look;
  ASSERT_TRUE(look.loaded());
  PresetGroup *pair = group(QStringLiteral("Pair"));
  pair->presets().at(0)->setNames({{QStringLiteral("user"), QStringLiteral("Intelligent Auto")}});
  pair->presets().at(1)->setNames({{QStringLiteral("user"), QStringLiteral("Rescue Dark Photos")}});
  m_carousel->setCurrentPresetGroup(pair);
  m_carousel->buildCarousel();
  ASSERT_EQ(m_carousel->buttons().size(), 2);
  for (const QToolButton *button : m_carousel->buttons()) {
    // 0x2026 is the ellipsis character that elidedText puts at the cut.
    EXPECT_FALSE(button->text().contains(QChar(0x2026))) << button->text().toStdString();
    EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width());
  }
  EXPECT_EQ(m_carousel->buttons().at(0)->text(), QStringLiteral("Intelligent Auto"));
}

// The ink of a button's name in its label row, from the first to the last lit column.
static int nameInkWidth(QToolButton *button) {
  const QImage picture = button->grab().toImage();
  // The bounds start crossed, so a picture without a lit pixel gives a negative width: 100 columns
  // yield -1 - 100 + 1 = -100, which fails the caller's minimum.
  int left = picture.width();
  int right = -1;
  // Starts below the middle to leave the icon out; in a picture 50 high the scan begins at row 33.
  for (int y = picture.height() / 2 + 8; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixelColor(x, y).red() > 110) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return right - left + 1;
}

// A name too long for its button shows as its start and one ellipsis, and a name that fits shows whole:
// the label draws the text as it is and never shortens it a second time, word by word.
TEST_F(PresetCarouselTest, UnderTheProgramsLookALongNameShowsItsStartAndOneEllipsis) {
  registerCarouselLookResources();
  const ProgramLook look;
  ASSERT_TRUE(look.loaded());
  PresetGroup *pair = group(QStringLiteral("Pair"));
  for (const QString &name : {QStringLiteral("Intelligente Automatik"),
                              QStringLiteral("A remarkably long preset name for a button"),
                              QStringLiteral("Rescue Dark Photos!")}) {
    pair->presets().at(0)->setNames({{QStringLiteral("user"), name}});
    m_carousel->setCurrentPresetGroup(pair);
    m_carousel->buildCarousel();
    QToolButton *button = m_carousel->buttons().first();
    const QString shown = button->text();
    const bool shortened = shown.endsWith(QChar(0x2026));
    // chopped(1) takes the ellipsis off, so the rest has to be a true beginning of the name.
    EXPECT_TRUE(shown == name || (shortened && name.startsWith(shown.chopped(1)))) << shown.toStdString();
    // An advance includes the blank margins of the first and last letters, which hold no ink,
    // hence the 3 pixels of slack. A label shortened a second time while drawing would be narrower
    // than that.
    EXPECT_GE(nameInkWidth(button), QFontMetrics(button->font()).horizontalAdvance(shown) - 3)
        << name.toStdString() << " is drawn as another text than " << shown.toStdString();
    // A shortened name must remain readable somewhere, and the tool tip is that place.
    if (shortened) {
      EXPECT_TRUE(button->toolTip().contains(name)) << name.toStdString();
    }
  }
}

TEST_F(PresetCarouselTest, ArrowsHideAtTheEnds) {
  m_carousel->setCurrentPresetGroup(group(QStringLiteral("Twelve")));
  EXPECT_FALSE(arrow("previousButton")->isVisible());
  EXPECT_TRUE(arrow("nextButton")->isVisible());
  QTest::mouseClick(arrow("nextButton"), Qt::LeftButton);
  // One click on the arrow moves the row by 100 pixels, the width of one button.
  EXPECT_EQ(scrollBar()->value(), 100);
  EXPECT_TRUE(arrow("previousButton")->isVisible());
  // Moves the bar directly instead of clicking on, so the arrows have to follow the scroll
  // position and not only their own clicks.
  scrollBar()->setValue(scrollBar()->maximum());
  EXPECT_FALSE(arrow("nextButton")->isVisible());
  EXPECT_TRUE(arrow("previousButton")->isVisible());
}

TEST_F(PresetCarouselTest, TheFavouritesRowStaysUntilAnotherGroupIsPicked) {
  auto *favorites = new PresetGroup(QStringLiteral("Favorites"));
  favorites->setReadOnly(true);
  auto copy = QSharedPointer<Preset>::create();
  copy->copyFrom(*preset(QStringLiteral("Pair"), QStringLiteral("Left")));
  // The copy is detached from any group before the favourites group takes it.
  copy->setGroup(nullptr);
  favorites->appendPreset(copy);
  ASSERT_TRUE(m_manager->insertGroup(favorites, 0));
  m_carousel->setCurrentPresetGroup(favorites);
  // While the favourites are shown, a group set from code is ignored; the choice in the group box
  // further down is what leaves them.
  m_carousel->setCurrentPresetGroup(group(QStringLiteral("Pair")));
  EXPECT_EQ(m_carousel->currentGroup(), favorites);

  // A preset of another group leaves the row shown, with nothing checked.
  m_carousel->setCurrentPreset(preset(QStringLiteral("Twelve"), QStringLiteral("Look 2")));
  EXPECT_EQ(m_carousel->currentGroup(), favorites);
  EXPECT_TRUE(checkedButtons().isEmpty());
  // Adding a favourite marks the current one again.
  m_carousel->setCurrentPreset(copy);
  auto second = QSharedPointer<Preset>::create();
  second->setNames({{QStringLiteral("user"), QStringLiteral("Second")}});
  // Appending changes the row of buttons, so the check mark on "Left" has to survive that change.
  favorites->appendPreset(second);
  EXPECT_EQ(checkedButtons(), QStringList{QStringLiteral("Left")});

  // The group box lists the groups in the manager's order, so an index into groups() picks the
  // entry.
  combo()->setCurrentIndex(m_manager->groups().indexOf(group(QStringLiteral("Pair"))));
  EXPECT_EQ(m_carousel->currentGroup(), group(QStringLiteral("Pair")));
  // A key that was never written also reads as false, so this only rules out a stored true.
  EXPECT_FALSE(QSettings().value(QStringLiteral("FavoritesGroupSelected")).toBool());
}

TEST_F(PresetCarouselTest, RemovingTheShownGroupShowsTheFirstRemainingOne) {
  m_carousel->setCurrentPresetGroup(group(QStringLiteral("Pair")));
  // A group inserted before the shown one keeps the shown group's entry selected.
  ASSERT_TRUE(m_manager->insertGroup(new PresetGroup(QStringLiteral("Early")), 0));
  // The insertion moves "Pair" one place down; a selection kept by number alone would now name its
  // neighbour.
  EXPECT_EQ(combo()->currentText(), QStringLiteral("Pair"));
  m_manager->removeGroup(group(QStringLiteral("Pair")));
  // "Early" was inserted at position 0, so it is the first group left.
  EXPECT_EQ(m_carousel->currentGroup(), m_manager->groups().first());
  EXPECT_EQ(combo()->currentText(), QStringLiteral("Early"));
  // Emptying the manager one group at a time takes the carousel through every remaining fallback,
  // down to having nothing to show.
  while (!m_manager->groups().isEmpty())
    m_manager->removeGroup(m_manager->groups().first());
  EXPECT_EQ(m_carousel->currentGroup(), nullptr);
  EXPECT_EQ(combo()->count(), 0);
  EXPECT_TRUE(m_carousel->buttons().isEmpty());
}

TEST_F(PresetCarouselTest, AReloadShowsTheCurrentPresetFromTheNewGroups) {
  m_carousel->setCurrentPreset(preset(QStringLiteral("Pair"), QStringLiteral("Right")));
  m_synchronizer->reloadNow();
  // Group and preset are looked up again after the reload, so a carousel that kept its old objects
  // would fail here even if the names agree.
  EXPECT_EQ(m_carousel->currentGroup(), group(QStringLiteral("Pair")));
  EXPECT_EQ(m_carousel->currentPreset(), preset(QStringLiteral("Pair"), QStringLiteral("Right")));
  EXPECT_EQ(checkedButtons(), QStringList{QStringLiteral("Right")});
}

} // namespace

namespace {

TEST_F(PresetCarouselTest, WhenFavouritesWereChosenLastAnInsertionShowsThem) {
  // Stored before the favourites group exists. Showing "Pair" from code must not clear the flag,
  // or the insertion below would leave "Pair" in place.
  QSettings().setValue(QStringLiteral("FavoritesGroupSelected"), true);
  m_carousel->setCurrentPresetGroup(group(QStringLiteral("Pair")));
  auto *favorites = new PresetGroup(QStringLiteral("Favorites"));
  favorites->setReadOnly(true);
  ASSERT_TRUE(m_manager->insertGroup(favorites, 0));
  EXPECT_EQ(m_carousel->currentGroup(), favorites);
  EXPECT_EQ(combo()->currentText(), QStringLiteral("Favorites"));
  // Removing the shown favourites group leaves it for the first remaining group.
  m_manager->removeGroup(favorites);
  EXPECT_EQ(m_carousel->currentGroup(), m_manager->groups().first());
}

} // namespace
