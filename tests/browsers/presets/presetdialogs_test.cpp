/*
 * Exercises the dialogs around saving and importing presets: the new-preset dialog, the one for
 * names that collide, the icon chooser and the warning box. Most tests type into child widgets
 * found by object name, then read the state of a button, a getter or the dialog's result. The
 * new-preset tests depend on the groups their fixture loads, while the collision tests build their
 * own group or file. The icon tests read the chooser's model and compare painted pictures, and the
 * warning is inspected from a timer while it is open.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "browsers/presets/dropnamecollisiondialog.h"
#include "browsers/presets/newpresetdialog.h"
#include "browsers/presets/presetdialogs.h"
#include "browsers/presets/preseticonchooserdelegate.h"
#include "browsers/presets/preseticonchooserwidget.h"
#include "presets/presetfile.h"
#include "tests/browsers/presets/presetviewsfixture.h"

namespace {

// The groups cover what the dialog has to tell apart: a read-only one, two of the user's with
// presets, and "Travel2018", whose file stands in the way of another group name.
class NewPresetDialogTest : public PresetViewsFixture {
protected:
  void SetUp() override {
    PresetViewsFixture::SetUp();
    addBuiltinGroup(QStringLiteral("Built In"), {QStringLiteral("Auto")});
    addUserGroup(QStringLiteral("Travel"), {QStringLiteral("Beach")}, 1);
    addUserGroup(QStringLiteral("Family"), {QStringLiteral("Kids")}, 10);
    addUserGroup(QStringLiteral("Travel2018"), {}, 20);
    loadManager();
  }

  static QPushButton *button(const QDialog &dialog, const char *name) {
    return dialog.findChild<QPushButton *>(QLatin1String(name));
  }
  // setEditText only types into the combo box and picks no entry, so the dialog has to match the
  // text with the existing groups itself.
  static void enter(NewPresetDialog &dialog, const QString &name, const QString &groupName) {
    dialog.findChild<QLineEdit *>(QStringLiteral("nameLineEdit"))->setText(name);
    dialog.findChild<QComboBox *>(QStringLiteral("newGroupComboBox"))->setEditText(groupName);
  }
};

TEST_F(NewPresetDialogTest, SaveIsEnabledOnlyForInputThatCanBeStored) {
  NewPresetDialog dialog(m_manager.get(), true);
  // One dialog goes through all cases, so Save has to go on and off again as the input changes.
  // "Beach" exists in "Travel": saving it there is an update, while any other group would give two
  // presets the same name. "Travel/2018" is a new group name, but its file name clashes with that
  // of "Travel2018".
  const struct {
    const char *name;
    QString preset;
    QString group;
    bool save;
  } cases[] = {
      {"new preset, own group", QStringLiteral("Sunset"), QStringLiteral("Travel"), true},
      {"new preset, new group", QStringLiteral("Sunset"), QStringLiteral("Winter"), true},
      {"name in this group updates it", QStringLiteral("Beach"), QStringLiteral("Travel"), true},
      {"name in another group", QStringLiteral("Beach"), QStringLiteral("Family"), false},
      {"name in another group, new group", QStringLiteral("Beach"), QStringLiteral("Winter"), false},
      {"built-in name, its group", QStringLiteral("Auto"), QStringLiteral("Built In"), false},
      {"built-in name, user group", QStringLiteral("Auto"), QStringLiteral("Travel"), false},
      {"read-only group", QStringLiteral("Sunset"), QStringLiteral("Built In"), false},
      {"empty name", QString(), QStringLiteral("Travel"), false},
      {"name of spaces", QStringLiteral("   "), QStringLiteral("Travel"), false},
      {"group of spaces", QStringLiteral("Sunset"), QStringLiteral("   "), false},
      {"group named with extra spaces", QStringLiteral("Sunset"), QStringLiteral("  Travel  "), true},
      {"reserved group", QStringLiteral("Sunset"), QStringLiteral("Favorites"), false},
      {"new group whose file is taken", QStringLiteral("Sunset"), QStringLiteral("Travel/2018"), false},
  };
  for (const auto &c : cases) {
    enter(dialog, c.preset, c.group);
    EXPECT_EQ(button(dialog, "okButton")->isEnabled(), c.save) << c.name;
  }
}

TEST_F(NewPresetDialogTest, OffersTheWritableGroupsOrMyPresets) {
  NewPresetDialog dialog(m_manager.get(), false);
  auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("newGroupComboBox"));
  // Four groups are loaded and "Built In" is read-only, which leaves three to offer.
  ASSERT_EQ(combo->count(), 3);
  // The read-only group is at position 0 of the manager's list, so the first entry of the box is
  // the manager's group 1.
  EXPECT_EQ(combo->itemText(0), m_manager->groups().at(1)->name(QString()));
  // A read-only group has no entry in the box, so asking for it leaves the selection where it was.
  dialog.setCurrentGroup(group(QStringLiteral("Built In")));
  EXPECT_EQ(combo->currentIndex(), 0);
  dialog.setCurrentGroup(group(QStringLiteral("Family")));
  EXPECT_EQ(dialog.groupName(), QStringLiteral("Family"));
  // Nothing in a dialog is visible before the dialog is, so without show() the next check would
  // pass whatever the constructor's flag had done.
  dialog.show();
  EXPECT_FALSE(button(dialog, "exportToAPIButton")->isVisible());
  // A group added meanwhile is offered at once.
  ASSERT_TRUE(m_manager->appendGroup(new PresetGroup(QStringLiteral("Winter"))));
  EXPECT_EQ(combo->count(), 4);

  // From here on the user has no group: the user's files are deleted, the built-in list is
  // replaced, and the manager is loaded again.
  m_builtinFiles.clear();
  addBuiltinGroup(QStringLiteral("Only Built In"), {QStringLiteral("Auto")});
  for (const QString &file : QDir(presetsFolder()).entryList(QDir::Files))
    QFile::remove(presetFile(file));
  loadManager();
  NewPresetDialog fresh(m_manager.get(), true);
  auto *freshCombo = fresh.findChild<QComboBox *>(QStringLiteral("newGroupComboBox"));
  ASSERT_EQ(freshCombo->count(), 1);
  EXPECT_EQ(freshCombo->currentText(), QStringLiteral("My Presets"));
  // A name is enough to enable Save, because the proposed group already fills the group box.
  fresh.setName(QStringLiteral("Mine"));
  EXPECT_TRUE(button(fresh, "okButton")->isEnabled());
}

TEST_F(NewPresetDialogTest, ReturnAcceptsOnReleaseOutsideTheDescriptionAndKeypadEnterNever) {
  const struct {
    const char *name;
    QString preset;
    const char *focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool accepted;
  } cases[] = {
      {"Return, Save enabled", QStringLiteral("Sunset"), "nameLineEdit", Qt::Key_Return, Qt::NoModifier,
       true},
      {"Return, Save disabled", QStringLiteral("Beach"), "nameLineEdit", Qt::Key_Return, Qt::NoModifier,
       false},
      {"keypad Enter", QStringLiteral("Sunset"), "nameLineEdit", Qt::Key_Enter, Qt::KeypadModifier, false},
      {"Return in the description", QStringLiteral("Sunset"), "descriptionPlainTextEdit", Qt::Key_Return,
       Qt::NoModifier, false},
  };
  for (const auto &c : cases) {
    // Each case gets a dialog of its own, because an accepted one has closed.
    NewPresetDialog dialog(m_manager.get(), true);
    // With "Family" chosen, the name "Beach" from "Travel" is refused; that is how the second case
    // gets a disabled Save.
    dialog.setCurrentGroup(group(QStringLiteral("Family")));
    dialog.show();
    // setFocus takes effect only in an active window.
    QApplication::setActiveWindow(&dialog);
    dialog.setName(c.preset);
    auto *focus = dialog.findChild<QWidget *>(QLatin1String(c.focus));
    focus->setFocus();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::keyPress(focus, c.key, c.modifiers);
    // The press alone must not close the dialog; where Return is accepted at all, it is on the
    // release.
    EXPECT_EQ(accepted.count(), 0) << c.name << " (on press)";
    QTest::keyRelease(focus, c.key, c.modifiers);
    EXPECT_EQ(accepted.count(), c.accepted ? 1 : 0) << c.name;
  }
}

TEST_F(NewPresetDialogTest, GettersGiveTheEnteredValues) {
  NewPresetDialog dialog(m_manager.get(), true);
  QSignalSpy exportRequests(&dialog, &NewPresetDialog::requestExportToAPI);
  dialog.setName(QStringLiteral("  Sunset "));
  dialog.setDescription(QStringLiteral("Warm light\nlate   in the day"));
  dialog.setSelectedIcon(QStringLiteral(":/Style/preset_icons/726-star-selected.svg"));
  enter(dialog, QStringLiteral("  Sunset "), QStringLiteral("  Golden   Hour "));
  // The name comes back exactly as typed, spaces included, whereas group name and description have
  // their white space reduced to single spaces. Callers that store the name have to allow for
  // this.
  EXPECT_EQ(dialog.name(), QStringLiteral("  Sunset "));
  EXPECT_EQ(dialog.groupName(), QStringLiteral("Golden Hour"));
  EXPECT_EQ(dialog.description(), QStringLiteral("Warm light late in the day"));
  EXPECT_EQ(dialog.selectedIcon(), QStringLiteral(":/Style/preset_icons/726-star-selected.svg"));
  QTest::mouseClick(button(dialog, "exportToAPIButton"), Qt::LeftButton);
  ASSERT_EQ(exportRequests.count(), 1);
  // The signal carries the dialog itself as a widget.
  EXPECT_EQ(exportRequests.at(0).at(0).value<QWidget *>(), &dialog);
}

using DropNameCollisionDialogTest = PresetViewsFixture;

TEST_F(DropNameCollisionDialogTest, ProposesAFreeNameAndLetsOnlyAFreeOneThrough) {
  // Declared before the dialog, so it outlives the plain pointer the dialog is given.
  PresetGroup target(QStringLiteral("Studio"));
  for (const QString &name : {QStringLiteral("Portrait"), QStringLiteral("Portrait 1")}) {
    auto p = QSharedPointer<Preset>::create();
    p->setNames({{QStringLiteral("user"), name}});
    target.appendPreset(p);
  }
  auto arriving = QSharedPointer<Preset>::create();
  arriving->setNames({{QStringLiteral("user"), QStringLiteral("Portrait")}});
  DropNameCollisionDialog dialog(arriving, &target);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Duplicated preset"));
  // "Portrait" and "Portrait 1" are both taken, so counting up stops at 2.
  EXPECT_EQ(dialog.newName(), QStringLiteral("Portrait 2"));
  auto *saveAs = dialog.findChild<QPushButton *>(QStringLiteral("saveAsButton"));
  auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("newNameLineEdit"));
  EXPECT_TRUE(saveAs->isEnabled());
  const struct {
    const char *name;
    QString text;
    bool enabled;
  } cases[] = {{"taken", QStringLiteral("Portrait 1"), false},
               {"free", QStringLiteral("Portrait 9"), true},
               {"other case is free", QStringLiteral("portrait"), true},
               {"empty", QString(), false},
               {"blank", QStringLiteral("  "), false}};
  // Names are compared with regard to case, so "portrait" is free beside "Portrait". Blank text is
  // refused like empty text.
  for (const auto &c : cases) {
    edit->setText(c.text);
    EXPECT_EQ(saveAs->isEnabled(), c.enabled) << c.name;
  }
  // Each button closes with its result; Escape is Cancel.
  const struct {
    const char *button;
    int result;
  } buttons[] = {{"cancelButton", 0}, {"overwriteButton", 1}, {"saveAsButton", 2}};
  // The last case left blank text behind, and a disabled button ignores clicks, so a free name is
  // needed before "saveAsButton" is tried.
  edit->setText(QStringLiteral("Portrait 9"));
  for (const auto &b : buttons) {
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QLatin1String(b.button)), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), b.result) << b.button;
  }
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), 0);
  // Enter is the default button's: Change name.
  dialog.show();
  // The key goes to the line edit and not to a button; the dialog passes it to its default button,
  // which ends with the same 2 as a click on "saveAsButton".
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), 2);
}

TEST_F(DropNameCollisionDialogTest, OnImportTheFileNamesAreChecked) {
  PresetFile file;
  auto imported = QSharedPointer<Preset>::create();
  imported->setNames({{QStringLiteral("user"), QStringLiteral("Beach")}});
  auto other = QSharedPointer<Preset>::create();
  other->setNames({{QStringLiteral("user"), QStringLiteral("Beach 1")}});
  file.setPresets({imported, other});
  // This form takes a name and the file it came from. "Beach" itself and "Beach 1" are both in the
  // file, so the proposal is "Beach 2".
  DropNameCollisionDialog dialog(QStringLiteral("Beach"), &file);
  EXPECT_EQ(dialog.newName(), QStringLiteral("Beach 2"));
  dialog.findChild<QLineEdit *>(QStringLiteral("newNameLineEdit"))->setText(QStringLiteral("Beach 1"));
  EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("saveAsButton"))->isEnabled());
}

using PresetIconChooserTest = PresetViewsFixture;

TEST_F(PresetIconChooserTest, StartsOnTheInitialsAndSelectsByPath) {
  PresetIconChooserWidget chooser;
  QListView *list = chooser.iconList();
  // Row 0 stands for the initials and rows 1 to 46 for the icons, which makes 47.
  ASSERT_EQ(list->model()->rowCount(), 47);
  EXPECT_EQ(list->currentIndex().row(), 0);
  EXPECT_TRUE(chooser.selectedIcon().isEmpty());
  // Sorted by name as text: 1086 before 352.
  EXPECT_EQ(list->model()->index(1, 0).data(Qt::UserRole).toString(),
            QStringLiteral(":/Style/preset_icons/1086-basketball-selected.svg"));
  EXPECT_EQ(list->model()->index(46, 0).data(Qt::UserRole).toString(),
            QStringLiteral(":/Style/preset_icons/973-user-selected.svg"));

  const QString star = QStringLiteral(":/Style/preset_icons/726-star-selected.svg");
  chooser.setSelectedIcon(star);
  EXPECT_EQ(chooser.selectedIcon(), star);
  // An unknown path changes nothing, but an empty one is valid and leads back to the initials.
  chooser.setSelectedIcon(QStringLiteral(":/Style/preset_icons/no-such.svg"));
  EXPECT_EQ(chooser.selectedIcon(), star);
  chooser.setSelectedIcon(QString());
  EXPECT_TRUE(chooser.selectedIcon().isEmpty());
  // Starts at 1 because row 0 has no icon file behind it.
  for (int row = 1; row < list->model()->rowCount(); ++row)
    EXPECT_FALSE(qvariant_cast<QIcon>(list->model()->index(row, 0).data(Qt::DecorationRole)).isNull()) << row;
}

TEST_F(PresetIconChooserTest, OnlyTheSelectedIconIsPaintedInItsOnState) {
  PresetIconChooserWidget chooser;
  const QModelIndex star = chooser.iconList()->model()->index(26, 0);
  // The row number depends on the set of icons and their order; a change there fails here instead
  // of comparing the wrong pictures.
  ASSERT_TRUE(star.data(Qt::UserRole).toString().endsWith(QStringLiteral("726-star-selected.svg")));
  const QIcon icon = qvariant_cast<QIcon>(star.data(Qt::DecorationRole));
  PresetIconChooserDelegate delegate;
  auto painted = [&](QStyle::State state) {
    QImage image(36, 36, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 36, 36);
    option.state = QStyle::State_Enabled | state;
    delegate.paint(&painter, option, star);
    return image;
  };
  auto expected = [&](QIcon::State state) {
    QImage image(36, 36, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, 36, 36), Qt::AlignCenter, QIcon::Normal, state);
    return image;
  };
  // Both pictures start transparent and have the same size, so they are equal only if the delegate
  // paints the icon in the same place and state and adds nothing of its own.
  EXPECT_EQ(painted(QStyle::State_Selected), expected(QIcon::On));
  EXPECT_EQ(painted(QStyle::State_None), expected(QIcon::Off));
  // If the icon looked the same in both states, the two comparisons above could not tell a wrong
  // state from the right one.
  EXPECT_NE(expected(QIcon::On), expected(QIcon::Off));
}

TEST(PresetWarningTest, ShowsNoStockIconAndTheAccentButton) {
  PresetDialogs::restoreDefaults();
  // Starts with a value other than the expected one, so a callback that never ran cannot pass for
  // a correct box.
  QMessageBox::Icon icon = QMessageBox::Warning;
  QString buttonType;
  bool seen = false;
  // warning() does not return until the box is closed, so the checks are queued beforehand and run
  // inside the box's own event loop. The locals captured by reference are still alive then.
  QTimer::singleShot(0, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (box == nullptr)
      return;
    seen = true;
    icon = box->icon();
    buttonType = box->button(QMessageBox::Ok)->property("buttonType").toString();
    // Everything needed has been copied out by now, since Return closes the box and lets warning()
    // go on.
    QTest::keyClick(box, Qt::Key_Return);
  });
  PresetDialogs::warning(nullptr, QStringLiteral("Import Presets"),
                         QStringLiteral("broken.preset holds no presets"));
  // Without a box the values below would mean nothing, so the test stops here.
  ASSERT_TRUE(seen);
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(buttonType, QStringLiteral("messageAccent"));
}

} // namespace
