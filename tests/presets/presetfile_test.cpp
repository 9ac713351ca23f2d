/*
 * Tests reading, writing, searching and converting preset files, which hold groups and loose
 * presets side by side. Most tests write XML text to a temporary file, parse it through a
 * PresetFile and inspect the resulting groups and presets; one also writes the content out and
 * reads it again to compare by value. Groups are raw pointers that the tests must free, while
 * presets are shared pointers. The fixture therefore collects the groups and deletes them when a
 * test ends.
 */
#include <memory>

#include "presets/presetfile.h"
#include "tests/presets/presetsdiskfixture.h"

namespace {

class PresetFileTest : public PresetsDiskFixture {
protected:
  void TearDown() override { qDeleteAll(m_owned); }

  // Every call overwrites the same temporary file, so a test that reads twice has two contents in
  // memory but only the latest on disk.
  PresetFile read(const QByteArray &text) {
    writeText(tempPath(QStringLiteral("file.preset")), text);
    return keep(PresetFile(tempPath(QStringLiteral("file.preset")), 0, true));
  }
  // Must be called once for each parsed file whose groups need freeing: a second call would list
  // the same pointers twice and delete them twice.
  PresetFile keep(const PresetFile &file) {
    m_owned += file.groups();
    return file;
  }

  // Groups to delete in TearDown(). A group held by a smart pointer must not be added.
  QList<PresetGroup *> m_owned;
};

TEST_F(PresetFileTest, UnreadableOrForeignDocumentsGiveEmptyContent) {
  // A folder whose name looks like a preset file: the path exists but cannot be read as a
  // document.
  QDir().mkpath(tempPath(QStringLiteral("folder.preset")));
  // An empty text, a malformed one, and a well-formed document whose group is valid but stands
  // under a foreign root. The last shows that groups are not searched for below unknown elements.
  const QString cases[] = {
      QString(), QStringLiteral("not xml at all"),
      QStringLiteral("<looks><group><names><name lang=\"user\">X</name></names></group></looks>")};
  for (const QString &text : cases) {
    const PresetFile file = read(text.toUtf8());
    EXPECT_TRUE(file.groups().isEmpty()) << text.toStdString();
    EXPECT_TRUE(file.presets().isEmpty()) << text.toStdString();
  }
  for (const QString &path :
       {tempPath(QStringLiteral("folder.preset")), tempPath(QStringLiteral("missing.preset"))}) {
    const PresetFile file(path, 0, true);
    EXPECT_TRUE(file.groups().isEmpty());
    EXPECT_TRUE(file.presets().isEmpty());
  }
}

TEST_F(PresetFileTest, GroupsAndLoosePresetsKeepDocumentOrderThroughAWrite) {
  // Element names are case-sensitive, so "Group" is skipped, whereas the value "TRUE" is accepted
  // for readOnly in capitals.
  const PresetFile file = read(R"(<?xml version="1.0" encoding="UTF-8"?>
<profiles version="9">
  <profile><name>Loose</name><uid>7</uid></profile>
  <group><names><name lang="user">First</name></names><profile><name>A</name></profile></group>
  <Group><names><name lang="user">Wrong case</name></names></Group>
  <group><names><name lang="user">Second</name></names><readOnly>TRUE</readOnly></group>
</profiles>)");
  ASSERT_EQ(groupNames(file.groups()), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
  EXPECT_TRUE(file.groups()[1]->isReadOnly());
  ASSERT_EQ(file.presets().size(), 1);
  EXPECT_EQ(file.presets()[0]->uid(), 7);
  EXPECT_EQ(presetNames(file.groups()[0]), QStringList{QStringLiteral("A")});

  const QString written = tempPath(QStringLiteral("written.preset"));
  ASSERT_TRUE(file.write(written));
  const QByteArray bytes = readText(written);
  // The root is written without the version attribute that was read, and no line break separates
  // the declaration from the elements.
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><profiles><group>"))
      << bytes.constData();
  // Groups come before the loose preset when written.
  EXPECT_LT(bytes.lastIndexOf("</group>"), bytes.indexOf("<uid>7</uid>"));

  const PresetFile again = keep(PresetFile(written, 0, true));
  ASSERT_EQ(again.groups().size(), 2);
  // The pointers belong to two separate parses, so the groups are compared by content.
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(*again.groups()[i] == *file.groups()[i]) << i;
  ASSERT_EQ(again.presets().size(), 1);
  EXPECT_TRUE(*again.presets()[0] == *file.presets()[0]);
}

// A group may itself be the root. In a document that breaks off, groups already closed are kept,
// and the one still open at the break is dropped whole, together with its half-read preset.
TEST_F(PresetFileTest, BareGroupRootAndTruncatedDocument) {
  const PresetFile bare = read(R"(<group><names><name lang="en">Bare</name></names></group>)");
  EXPECT_EQ(groupNames(bare.groups()), QStringList{QStringLiteral("Bare")});

  const PresetFile cut = read(R"(<profiles><group><names><name lang="user">Kept</name></names></group>)"
                              R"(<group><names><name lang="user">Lost</name></names><profile><name>Half)");
  EXPECT_EQ(groupNames(cut.groups()), QStringList{QStringLiteral("Kept")});
}

TEST_F(PresetFileTest, WritesEmptyRootAndFailsForAMissingFolder) {
  const PresetFile empty;
  const QString path = tempPath(QStringLiteral("empty.preset"));
  ASSERT_TRUE(empty.write(path));
  EXPECT_EQ(readText(path).trimmed(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><profiles/>"));
  // Writing does not create missing folders; it reports the failure through its result.
  EXPECT_FALSE(empty.write(tempPath(QStringLiteral("no/such/folder/x.preset"))));
}

TEST_F(PresetFileTest, SearchAndRemovalByName) {
  PresetFile file;
  PresetGroup *first =
      makeGroup(QStringLiteral("First"), {QStringLiteral("Outdoor"), QStringLiteral("Portrait")});
  PresetGroup *second = makeGroup(QStringLiteral("Second"), {QStringLiteral("Outdoor")});
  // The groups are handed to the file below but are still freed by the fixture.
  m_owned << first << second;
  file.setGroups({first, second});
  EXPECT_EQ(file.findPreset(QStringLiteral("Outdoor")), first->presets()[0]);

  const QSharedPointer<Preset> loose = makePreset(QStringLiteral("Outdoor"));
  file.setPresets({loose});
  // The loose preset now hides the one of the same name in the first group, which the search
  // returned before.
  EXPECT_EQ(file.findPreset(QStringLiteral("Outdoor")), loose);
  EXPECT_TRUE(file.findPreset(QStringLiteral("Missing")).isNull());

  // A loose match is removed alone; then the name goes from every group.
  file.removePreset(QStringLiteral("Outdoor"));
  EXPECT_TRUE(file.presets().isEmpty());
  // The first removal stopped at the loose preset and left the groups alone. The second call finds
  // no loose match, so it removes the name from both groups.
  EXPECT_EQ(first->presets().size(), 2);
  file.removePreset(QStringLiteral("Outdoor"));
  EXPECT_EQ(presetNames(first), QStringList{QStringLiteral("Portrait")});
  EXPECT_TRUE(second->presets().isEmpty());
}

TEST_F(PresetFileTest, LoosePresetsBecomeAUserGroupThatOwnsThem) {
  PresetFile file;
  file.setPresets({makePreset(QStringLiteral("A")), makePreset(QStringLiteral("B"))});
  // The caller owns the returned group, so it is held here and not added to m_owned.
  std::unique_ptr<PresetGroup> group(file.toUserGroup(QStringLiteral("Imported Presets")));
  // The name is stored under "user" alone, the entry that a name lookup tries when the requested
  // language has none.
  EXPECT_EQ(group->names(),
            (QMap<QString, QString>{{QStringLiteral("user"), QStringLiteral("Imported Presets")}}));
  EXPECT_EQ(presetNames(group.get()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  // The group shares the preset objects with the file instead of copying them, so a change through
  // one is seen through the other.
  EXPECT_EQ(group->presets()[0], file.presets()[0]);
  EXPECT_EQ(group->presets()[1]->group(), group.get());
}

} // namespace
