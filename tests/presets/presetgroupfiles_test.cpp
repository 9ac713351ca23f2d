/*
 * Checks how a group's name becomes a file name and how user groups are saved to, deleted from and
 * loaded out of the presets folder. The tests work on real files in the temporary folder of the
 * fixture, written either by the code under test or as hand-made documents. Groups built here are
 * held by unique_ptr, while groups read through PresetFile or PresetFolderLoader belong to the
 * caller and are freed with qDeleteAll.
 */
#include <memory>

#include <QSet>

#include "presets/presetfile.h"
#include "presets/presetfolderloader.h"
#include "presets/presetgroupfiles.h"
#include "tests/presets/presetsdiskfixture.h"

namespace {

class PresetGroupFilesTest : public PresetsDiskFixture {};

// Refused characters vanish without a replacement, runs of white space shrink to one space and the
// ends are trimmed. Double quotes and inner dots stay. Leading dots go, since a dot at the front
// hides a file on Unix.
TEST_F(PresetGroupFilesTest, FileNamesDropRefusedCharactersAndNeverHideTheFile) {
  const struct {
    QString groupName;
    QString fileName;
  } cases[] = {
      {QStringLiteral("My: Presets?"), QStringLiteral("My Presets.preset")},
      {QStringLiteral("  Travel \t  2018 "), QStringLiteral("Travel 2018.preset")},
      {QStringLiteral("a'!*,?|\u00a1\u00bf<>\\/:;^b"), QStringLiteral("ab.preset")},
      {QStringLiteral("Say \"cheese\". Now"), QStringLiteral("Say \"cheese\". Now.preset")},
      {QStringLiteral("..Dots"), QStringLiteral("Dots.preset")},
  };
  for (const auto &c : cases)
    EXPECT_EQ(presetGroupFileName(c.groupName), c.fileName) << c.groupName.toStdString();

  // When no character is left, the file still needs a base name. It has to be the same on every
  // call, so the group finds its file again, and differ between "?!*", "::" and an empty name, so
  // these groups do not share a file.
  const QString onlyRemoved = presetGroupFileName(QStringLiteral("?!*"));
  EXPECT_FALSE(onlyRemoved.startsWith(QLatin1Char('.')));
  EXPECT_TRUE(onlyRemoved.endsWith(QStringLiteral(".preset")));
  EXPECT_GT(onlyRemoved.size(), QStringLiteral(".preset").size());
  EXPECT_EQ(onlyRemoved, presetGroupFileName(QStringLiteral("?!*")));
  EXPECT_NE(onlyRemoved, presetGroupFileName(QStringLiteral("::")));
  EXPECT_NE(onlyRemoved, presetGroupFileName(QString()));
}

TEST_F(PresetGroupFilesTest, LongNamesGetFilesThatCanBeWrittenAndStayApart) {
  // Names whose plain file name would pass the 255 bytes a file system allows.
  const QString latin = QString(300, QLatin1Char('x'));
  // File system limits count bytes: this character takes three in UTF-8, so 100 of them make 300.
  // The emoji below takes four, and 80 of them make 320.
  const QString cjk = QString(100, QChar(0x65E5));
  const QString emoji = QString::fromUtf8("\xF0\x9F\x8C\x8D").repeated(80);
  const QStringList names = {latin, latin + QStringLiteral("y"), cjk, emoji};
  QStringList fileNames;
  for (const QString &name : names) {
    const QString fileName = presetGroupFileName(name);
    // The tested limit is 240 bytes with the extension, which leaves 15 to spare below 255.
    EXPECT_LE(fileName.toUtf8().size(), 240) << fileName.size();
    EXPECT_TRUE(fileName.endsWith(QStringLiteral(".preset")));
    // A cut in the middle of a UTF-8 sequence would decode to the replacement character.
    EXPECT_FALSE(fileName.contains(QChar(QChar::ReplacementCharacter)));
    EXPECT_EQ(presetGroupFileName(name), fileName);
    fileNames << fileName;
    std::unique_ptr<PresetGroup> group(makeGroup(name, {QStringLiteral("Kept")}));
    EXPECT_TRUE(saveUserPresetGroups({group.get()}));
  }
  // The first two names share their first 300 characters, so shortening alone would send both to
  // one file and the second save would overwrite the first.
  EXPECT_EQ(QSet<QString>(fileNames.begin(), fileNames.end()).size(), names.size());
  EXPECT_TRUE(fileNames[0].startsWith(QString(100, QLatin1Char('x'))));

  // The full names must come back from inside the files, since the shortened file names no longer
  // hold them. Both lists are sorted because the load order does not matter here.
  PresetFolderLoader loader;
  loader.load();
  const QList<PresetGroup *> groups = loader.groups();
  QStringList read = groupNames(groups);
  read.sort();
  QStringList expected = names;
  expected.sort();
  EXPECT_EQ(read, expected);
  qDeleteAll(groups);
}

// Built-in and read-only groups are passed over. The last two names both lead to "Travel
// 2018.preset"; the first of them gets the file, the other is not written, and the call reports
// false.
TEST_F(PresetGroupFilesTest, SavingWritesUserGroupsOnlyAndNeverTwoIntoOneFile) {
  std::unique_ptr<PresetGroup> builtIn(makeGroup(QStringLiteral("Built"), {QStringLiteral("B")}));
  builtIn->setBuiltIn(true);
  std::unique_ptr<PresetGroup> favorites(makeGroup(QStringLiteral("Favorites"), {}, true));
  std::unique_ptr<PresetGroup> travel(makeGroup(QStringLiteral("Travel 2018"), {QStringLiteral("First")}));
  std::unique_ptr<PresetGroup> spaced(
      makeGroup(QStringLiteral(" Travel  2018 "), {QStringLiteral("Second")}));

  EXPECT_FALSE(
      saveUserPresetGroups({builtIn.get(), favorites.get(), travel.get(), spaced.get()}, presetsFolder()));
  EXPECT_EQ(QDir(presetsFolder()).entryList(QDir::Files), QStringList{QStringLiteral("Travel 2018.preset")});
  const PresetFile file(presetFile(QStringLiteral("Travel 2018.preset")), 0, true);
  ASSERT_EQ(file.groups().size(), 1);
  EXPECT_EQ(presetNames(file.groups()[0]), QStringList{QStringLiteral("First")});
  qDeleteAll(file.groups());

  // The file exists already, yet saving succeeds: a group may overwrite its own file, and a clash
  // is one between groups of the same call.
  EXPECT_TRUE(saveUserPresetGroups({travel.get()}));
}

// A read-only group has no file of its own, so a user file that happens to match its name must
// stay.
TEST_F(PresetGroupFilesTest, DeletingAReadOnlyGroupLeavesTheUserFileOfTheSameName) {
  writeText(presetFile(QStringLiteral("Favorites.preset")),
            groupDocument(QStringLiteral("Favorites"), {QStringLiteral("Mine")}));
  std::unique_ptr<PresetGroup> readOnly(makeGroup(QStringLiteral("Favorites"), {}, true));
  EXPECT_FALSE(deletePresetGroupFile(readOnly.get()));
  EXPECT_TRUE(QFile::exists(presetFile(QStringLiteral("Favorites.preset"))));

  std::unique_ptr<PresetGroup> user(makeGroup(QStringLiteral("Favorites"), {QStringLiteral("Mine")}));
  EXPECT_TRUE(deletePresetGroupFile(user.get()));
  EXPECT_FALSE(QFile::exists(presetFile(QStringLiteral("Favorites.preset"))));
  // The file is gone by now, and deleting nothing is reported as false.
  EXPECT_FALSE(deletePresetGroupFile(user.get()));
}

TEST_F(PresetGroupFilesTest, DeletingAGroupFromItsFileKeepsTheFileOtherGroupsAndLoosePresets) {
  writeText(presetFile(QStringLiteral("Family.preset")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profiles>\n"
            "  <group><names><name lang=\"user\">Family</name></names><readonly>false</readonly>"
            "<profile><name>Kids</name><uid>1</uid></profile></group>\n"
            "  <group><names><name lang=\"user\">Work</name></names><readonly>false</readonly>"
            "<profile><name>Office</name><uid>2</uid></profile></group>\n"
            "  <profile><name>Loose</name><uid>3</uid></profile>\n</profiles>\n");
  // A copy other than the group as it is (edited from outside since) is not the group's to delete.
  std::unique_ptr<PresetGroup> family(makeGroup(QStringLiteral("Family"), {QStringLiteral("Pets")}));
  // The name matches, but the file holds "Kids" where this group holds "Pets", so nothing is
  // deleted.
  EXPECT_FALSE(deletePresetGroupFile(family.get()));
  // makeGroup numbers its presets from 1, which matches the uid of "Kids" in the document and
  // makes the two copies equal.
  family.reset(makeGroup(QStringLiteral("Family"), {QStringLiteral("Kids")}));
  EXPECT_TRUE(deletePresetGroupFile(family.get()));
  // The file still exists for the other group, but "Family" is no longer in it.
  EXPECT_FALSE(deletePresetGroupFile(family.get()));

  const PresetFile file(presetFile(QStringLiteral("Family.preset")), 0, true);
  EXPECT_EQ(groupNames(file.groups()), QStringList{QStringLiteral("Work")});
  ASSERT_EQ(file.groups().size(), 1);
  EXPECT_EQ(presetNames(file.groups()[0]), QStringList{QStringLiteral("Office")});
  ASSERT_EQ(file.presets().size(), 1);
  EXPECT_EQ(file.presets()[0]->name(), QStringLiteral("Loose"));
  qDeleteAll(file.groups());
}

TEST_F(PresetGroupFilesTest, FolderLoaderReadsEveryFileButNoSubFolder) {
  writeText(presetFile(QStringLiteral("Family.preset")),
            groupDocument(QStringLiteral("Family"), {QStringLiteral("Kids")}));
  writeText(presetFile(QStringLiteral("notes.txt")), "just notes");
  writeText(presetFile(QStringLiteral("other-name.xml")), groupDocument(QStringLiteral("Other"), {}));
  writeText(presetFile(QStringLiteral("sub/Deep.preset")), groupDocument(QStringLiteral("Deep"), {}));

  PresetFolderLoader loader;
  loader.load();
  // The text file counts as a file although it yields no group, while the one in the sub-folder is
  // not counted. Group names come from the document, so "other-name.xml" gives "Other".
  EXPECT_EQ(loader.files().size(), 3);
  const QList<PresetGroup *> groups = loader.groups();
  QStringList names = groupNames(groups);
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Family"), QStringLiteral("Other")}));
  for (const PresetGroup *group : groups)
    EXPECT_FALSE(group->isBuiltIn());
  qDeleteAll(groups);
}

} // namespace
