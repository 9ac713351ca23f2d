/*
 * Checks the save dialog through its named child widgets and through the settings it reads and
 * writes. Choices flow from stored settings into the widgets when a dialog is built, and from the
 * widgets into both the settings and the requestSaveImages signal when Save is pressed. Settings
 * for a test must therefore be in place before its dialog is built. The folder chooser is replaced
 * by a canned answer, so no system dialog opens. The last test covers the stored list of recent
 * entries on its own.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTranslator>

#include "save/recentlist.h"
#include "save/savefiledialog.h"
#include "tests/save/savefixture.h"

// Q_INIT_RESOURCE declares its function where it is called, which must not be an unnamed namespace.
static void registerTranslations() {
  // Makes the compiled-in translations known to Qt's resource system, so that paths starting with
  // ":/translations" can be loaded.
  Q_INIT_RESOURCE(translations);
}

namespace {

// The dialog with its folder chooser answered by the test.
class TestSaveDialog : public SaveFileDialog {
public:
  using SaveFileDialog::SaveFileDialog;
  // Left empty, this stands for a chooser closed without a choice.
  QString answer;
  // Counts the calls, so a test can tell a folder that was asked for from one that came from the
  // list.
  int asked = 0;

protected:
  QString chooseExistingFolder(const QString &) override {
    ++asked;
    return answer;
  }
};

class SaveDialogTest : public SaveTest {
protected:
  // Builds photo objects for names under "in" without writing any files, so what the dialog
  // concludes about their types has to come from the names.
  QList<SharedVtlImage> photos(const QStringList &names) {
    QList<SharedVtlImage> list;
    for (const QString &name : names)
      list.append(makeSharedVtlImage(new VtlImage(path("in/" + name))));
    return list;
  }
  // Gives null when no child has both this name and this type. The tests use the result directly,
  // so renaming a widget in the dialog means renaming it here too.
  template <typename T> static T *child(QWidget &dialog, const char *name) {
    return dialog.findChild<T *>(name);
  }
  static QStringList entries(QComboBox *combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
      texts.append(combo->itemText(i));
    return texts;
  }
};

TEST_F(SaveDialogTest, TypesOfferedByPhotoMix) {
  struct Case {
    QStringList names;
    int mix;
    QStringList types;
  };
  const QStringList plain = {"JPEG", "TIFF 8bpp"};
  const QStringList mixed = {"JPEG", "TIFF 8bpp", "RAW to TIFF 16bpp, others to JPEG",
                             "RAW to Tiff 8bpp, others to JPEG"};
  // The mix code tells which of three kinds occur: JPEG, RAW and other pictures. Alone they give
  // 0, 2 and 1; JPEG with other gives 3, JPEG with RAW 4, all three 5, RAW with other 6. The case
  // of the extension does not count, as "a.JPEG" shows. RAW alone puts TIFF 16bpp first, and the
  // two mixed types appear only when RAW files come with others.
  const Case cases[] = {
      {{"a.jpg"}, 0, plain},
      {{"a.png"}, 1, plain},
      {{"a.cr2", "b.nef"}, 2, {"TIFF 16bpp", "TIFF 8bpp", "JPEG"}},
      {{"a.jpg", "b.tif"}, 3, plain},
      {{"a.JPEG", "b.dng"}, 4, mixed},
      {{"a.jpg", "b.dng", "c.png"}, 5, mixed},
      {{"a.cr2", "b.png"}, 6, mixed},
  };
  for (const Case &c : cases) {
    TestSaveDialog dialog(photos(c.names), nullptr);
    EXPECT_EQ(SaveFileDialog::photoMix(photos(c.names)), c.mix) << c.mix;
    EXPECT_EQ(entries(child<QComboBox>(dialog, "saveFileType")), c.types) << c.mix;
  }
}

TEST_F(SaveDialogTest, StoredTypeIsSelectedOnlyWhenOffered) {
  // Code 0 means JPEG, which is the third entry for RAW photos. The stored number must be matched
  // with the entry's data and not used as a position, or TIFF 16bpp would be selected.
  QSettings().setValue("iSaveTypeOption", 0);
  TestSaveDialog offered(photos({"a.cr2"}), nullptr);
  EXPECT_EQ(child<QComboBox>(offered, "saveFileType")->currentText(), QStringLiteral("JPEG"));
  // Code 4 is one of the mixed types, which RAW photos alone do not offer, so the first entry
  // stays selected.
  QSettings().setValue("iSaveTypeOption", 4);
  TestSaveDialog missing(photos({"a.cr2"}), nullptr);
  EXPECT_EQ(child<QComboBox>(missing, "saveFileType")->currentText(), QStringLiteral("TIFF 16bpp"));
}

TEST_F(SaveDialogTest, ExampleNameFollowsPatternAndTheTaskExtension) {
  TestSaveDialog dialog(photos({"IMG_7.cr2", "b.png"}), nullptr);
  auto *example = child<QLabel>(dialog, "exampleFileName");
  auto *types = child<QComboBox>(dialog, "saveFileType");
  EXPECT_EQ(example->text(), QStringLiteral("IMG_7_Vantelo.jpg"));
  // Looks the type up by its code, because its position depends on the photo mix.
  types->setCurrentIndex(types->findData(3));
  // The first photo is a RAW file, which this type writes as TIFF.
  EXPECT_EQ(example->text(), QStringLiteral("IMG_7_Vantelo.tif"));
  child<QComboBox>(dialog, "fileNamePredefinedOptions")->setCurrentIndex(1);
  EXPECT_TRUE(child<QLineEdit>(dialog, "customFileName")->isEnabled());
  // Pattern 1 is the custom text followed by the photo's number, so the first photo becomes Trip1.
  QTest::keyClicks(child<QLineEdit>(dialog, "customFileName"), QStringLiteral("Trip"));
  EXPECT_EQ(example->text(), QStringLiteral("Trip1.tif"));
  // Pattern 2 puts the custom text behind the source's base name. The text typed for pattern 1 is
  // still in the field, so IMG_7 and Trip give IMG_7Trip.
  child<QComboBox>(dialog, "fileNamePredefinedOptions")->setCurrentIndex(2);
  EXPECT_EQ(example->text(), QStringLiteral("IMG_7Trip.tif"));
}

TEST_F(SaveDialogTest, NameFieldsRefuseFileNameSeparators) {
  TestSaveDialog dialog(photos({"a.jpg"}), nullptr);
  child<QComboBox>(dialog, "fileNamePredefinedOptions")->setCurrentIndex(1);
  auto *name = child<QLineEdit>(dialog, "customFileName");
  // Each of the eight characters between the letters is refused as it is typed, without stopping
  // the letters that follow.
  QTest::keyClicks(name, QStringLiteral("a:b/c\\d?e*f<g>h\"i"));
  EXPECT_EQ(name->text(), QStringLiteral("abcdefghi"));
  child<QCheckBox>(dialog, "putInSubFolder")->setChecked(true);
  auto *sub = child<QLineEdit>(dialog, "customSubfolderName");
  // The field starts with a default name, which would otherwise mix with the typed text.
  sub->clear();
  // Dots are allowed while typing and only the slash is dropped, which leaves a single folder
  // name.
  QTest::keyClicks(sub, QStringLiteral("../x"));
  EXPECT_EQ(sub->text(), QStringLiteral("..x"));
}

TEST_F(SaveDialogTest, CustomWithoutFolderAsksAndFallsBackWhenNoneIsChosen) {
  TestSaveDialog dialog(photos({"a.jpg"}), nullptr);
  auto *location = child<QComboBox>(dialog, "saveLocation");
  // Nothing is in the folder list yet, so choosing the custom location opens the chooser at once.
  // The empty answer puts the location back to its first entry and adds no folder, which keeps
  // Save enabled.
  location->setCurrentIndex(1);
  EXPECT_EQ(dialog.asked, 1);
  EXPECT_EQ(location->currentIndex(), 0);
  EXPECT_EQ(child<QComboBox>(dialog, "customSaveLocation")->count(), 0);
  EXPECT_TRUE(child<QPushButton>(dialog, "saveButton")->isEnabled());

  dialog.answer = path("out");
  // The list is still empty after the first try, so the same choice asks again, this time with a
  // folder as the answer.
  location->setCurrentIndex(1);
  EXPECT_EQ(child<QComboBox>(dialog, "customSaveLocation")->currentText(), path("out"));
  EXPECT_TRUE(child<QPushButton>(dialog, "choose")->isEnabled());
}

TEST_F(SaveDialogTest, StoredCustomFolderWithoutFoldersCannotBeSaved) {
  // The stored location asks for a custom folder, but neither a folder list nor a stored folder
  // exists. The dialog then opens with Save disabled, as there is no place to save to.
  QSettings().setValue("iSaveLocationOption", 1);
  TestSaveDialog dialog(photos({"a.jpg"}), nullptr);
  EXPECT_FALSE(child<QPushButton>(dialog, "saveButton")->isEnabled());
}

TEST_F(SaveDialogTest, StoredCustomFolderIsSelectedEvenWhenMissingFromTheList) {
  // The stored folder is in neither of these entries. If the selection came from the list alone,
  // one of the two would show instead.
  writeRecentList(10, {path("old"), path("newer")}, "customSaveLocations");
  QSettings().setValue("iSaveLocationOption", 1);
  QSettings().setValue("sCustomSaveLocation", path("stored"));
  TestSaveDialog dialog(photos({"a.jpg"}), nullptr);
  EXPECT_EQ(child<QComboBox>(dialog, "customSaveLocation")->currentText(), path("stored"));
  EXPECT_TRUE(child<QComboBox>(dialog, "customSaveLocation")->isEnabled());
}

TEST_F(SaveDialogTest, SaveStoresTheChoicesAndEmitsThem) {
  writeRecentList(10, {path("old")}, "customSaveLocations");
  TestSaveDialog dialog(photos({"a.jpg", "b.jpg"}), nullptr);
  dialog.answer = path("out");
  // With folders in the list, choosing "Custom" keeps the newest; Choose adds another.
  child<QComboBox>(dialog, "saveLocation")->setCurrentIndex(1);
  EXPECT_EQ(dialog.asked, 0);
  // Choose asks even though the list has a folder, and its answer becomes the selected one.
  child<QPushButton>(dialog, "choose")->click();
  EXPECT_EQ(dialog.asked, 1);
  child<QCheckBox>(dialog, "putInSubFolder")->setChecked(true);
  child<QRadioButton>(dialog, "radioStop")->setChecked(true);
  child<QComboBox>(dialog, "saveFileType")->setCurrentIndex(1);
  child<QComboBox>(dialog, "outputColorSpaceComboBox")->setCurrentIndex(4);
  child<QCheckBox>(dialog, "reduceSize")->setChecked(true);
  child<QComboBox>(dialog, "sizeReductionOptions")->setCurrentIndex(5);
  child<QCheckBox>(dialog, "saveSettings")->setChecked(true);
  // Both variables are filled by the signal handler during the click on Save, so they must exist
  // before the connection is made.
  SaveDialogOptions emitted;
  int photosEmitted = 0;
  QObject::connect(&dialog, &SaveFileDialog::requestSaveImages,
                   [&](const SaveDialogOptions &options, const QList<SharedVtlImage> &images) {
                     emitted = options;
                     photosEmitted = images.size();
                   });
  child<QPushButton>(dialog, "saveButton")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(photosEmitted, 2);
  const SaveDialogOptions stored = SaveFileDialog::loadSaveOptions();
  // The emitted options and those read back from the settings must agree. A field that is emitted
  // but not stored, or stored under a key that is not read, fails in the second round.
  for (const SaveDialogOptions &o : {emitted, stored}) {
    EXPECT_EQ(o.saveLocationOption, 1);
    EXPECT_EQ(o.customSaveLocation, path("out"));
    EXPECT_TRUE(o.subFolder);
    // The test never types a sub-folder name, so this is the default the field starts with.
    EXPECT_EQ(o.subfolder, QStringLiteral("Corrected"));
    EXPECT_EQ(o.overwriteMode, 2);
    EXPECT_EQ(o.saveTypeOption, 1);
    // One combo box feeds two fields: the dialog's own choice and the copy in the export options
    // that goes with it.
    EXPECT_EQ(o.saveColorSpaceOption, 4);
    EXPECT_EQ(o.exportOptions.colorSpaceOption, 4);
    EXPECT_TRUE(o.exportOptions.resize);
    EXPECT_EQ(o.exportOptions.sizeMode, 5);
    EXPECT_FLOAT_EQ(o.exportOptions.quality, 0.93f);
  }
  EXPECT_TRUE(QSettings().value("bShouldUsePreservedSettings").toBool());
  // The list runs from the oldest to the newest entry, so the folder just chosen comes last.
  EXPECT_EQ(readRecentList("customSaveLocations", 10), QList<QVariant>({path("old"), path("out")}));

  // Without the box the next Save asks again.
  TestSaveDialog again(photos({"a.jpg"}), nullptr);
  // This dialog has no answer of its own, so the folder can only come from what the first dialog
  // stored.
  EXPECT_EQ(child<QComboBox>(again, "customSaveLocation")->currentText(), path("out"));
  child<QCheckBox>(again, "saveSettings")->setChecked(false);
  child<QPushButton>(again, "saveButton")->click();
  EXPECT_FALSE(QSettings().value("bShouldUsePreservedSettings").toBool());
}

TEST_F(SaveDialogTest, NoSettingsGiveTheDefaults) {
  // The fixture clears the settings before each test, so these values come from the loader's
  // defaults. The quality is 0 here, while a save through the dialog stores 0.93.
  const SaveDialogOptions options = SaveFileDialog::loadSaveOptions();
  EXPECT_EQ(options.saveLocationOption, 0);
  EXPECT_FALSE(options.subFolder);
  EXPECT_EQ(options.presetFileNameOption, 0);
  EXPECT_EQ(options.overwriteMode, 0);
  EXPECT_EQ(options.saveTypeOption, 0);
  EXPECT_EQ(options.exportOptions.colorSpaceOption, 0);
  EXPECT_FALSE(options.exportOptions.resize);
  EXPECT_FLOAT_EQ(options.exportOptions.quality, 0.0f);
}

TEST_F(SaveDialogTest, PhotoCountUsesThePluralOfTheLanguage) {
  registerTranslations();
  // One photo needs the singular and three need the plural, so the two dialogs together show that
  // the count picks the form.
  QTranslator french;
  ASSERT_TRUE(french.load(QStringLiteral(":/translations/language_fr.qm")));
  QCoreApplication::installTranslator(&french);
  // The label gets its text while the dialog is built, so both dialogs are made while the
  // translator is installed. It is removed before the checks, so it cannot affect later tests.
  TestSaveDialog one(photos({"a.jpg"}), nullptr);
  TestSaveDialog three(photos({"a.jpg", "b.jpg", "c.jpg"}), nullptr);
  QCoreApplication::removeTranslator(&french);
  EXPECT_EQ(child<QLabel>(one, "fileCountLabel")->text(), QStringLiteral("Enregistrement de 1 photo :"));
  EXPECT_EQ(child<QLabel>(three, "fileCountLabel")->text(), QStringLiteral("Enregistrement de 3 photos :"));
}

TEST(RecentListTest, KeepsTheNewestDistinctEntriesAndDropsStaleKeys) {
  TempDir root;
  // This test does not use the fixture, so it sets up its own user folders. They are moved before
  // QSettings is touched, so that clear() works on the temporary settings.
  moveUserFoldersInto(root);
  QSettings().clear();
  const QList<QVariant> five = {"a", "b", "c", "d", "e"};
  writeRecentList(10, five, "list");
  EXPECT_EQ(readRecentList("list", 10), five);
  QList<QVariant> twelve;
  for (int i = 0; i < 12; ++i)
    twelve.append(QString::number(i));
  writeRecentList(10, twelve, "list");
  // Twelve entries with a limit of ten lose the two oldest, "0" and "1", so "2" to "11" remain.
  EXPECT_EQ(readRecentList("list", 10), twelve.mid(2));
  // A repeated entry keeps only its last place: x, y, x becomes y, x. Two entries use the keys
  // list-0 and list-1, so list-2, left over from the ten entries before, has to be gone.
  writeRecentList(10, {"x", "y", "x"}, "list");
  EXPECT_EQ(readRecentList("list", 10), QList<QVariant>({"y", "x"}));
  EXPECT_FALSE(QSettings().contains("list-2"));
}

} // namespace
