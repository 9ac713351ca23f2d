/*
 * Pins down how looks and look groups get their ids and names, and how groups gather and drop
 * looks. Looks come from two sources: cube files on disk through fromFile and fromFolder, and
 * catalogue elements through fromXml, whose reader must already stand on the start element.
 */
#include <memory>

#include <QStandardItemModel>
#include <QXmlStreamReader>

#include "tests/looks/looksfixture.h"

namespace {

class LookTest : public LooksFixture {};

TEST_F(LookTest, IdIsLowerCaseHexMd5OfTheUtf8Path) {
  EXPECT_EQ(Look::makeId(QStringLiteral("foliage/green/Leaf.cube")),
            QStringLiteral("e15741c24a7702630c601b37ade53a23"));
  // The accented letters matter: a plain ASCII path has the same bytes in UTF-8 and Latin-1, so
  // the first path alone would not tell the encodings apart.
  EXPECT_EQ(Look::makeId(QStringLiteral("Output/F\u00edlm/W\u00e4rm.cube")),
            QStringLiteral("13e9bd4af7c094256b2e64c06687d0f0"));
}

TEST_F(LookTest, FileLookNameDropsOnlyTheExactLowerCaseSuffix) {
  const struct {
    const char *file;
    const char *name;
  } cases[] = {{"Warm.cube", "Warm"}, {"Warm.CUBE", "Warm.CUBE"}, {"a.cube.cube", "a"}, {".cube", ""}};
  // The match is case-sensitive, so "Warm.CUBE" keeps its ending, while "a.cube.cube" loses both
  // and becomes "a". The id is still built from the full file name, with the prefix and the folder
  // before it.
  for (const auto &c : cases) {
    std::unique_ptr<Look> look(Look::fromFile(path(), QStringLiteral("Output/Film"),
                                              QString::fromUtf8(c.file), QStringLiteral("foliage/")));
    EXPECT_EQ(look->name(QStringLiteral("fr")), QString::fromUtf8(c.name)) << c.file;
    EXPECT_EQ(look->fileName(), QString::fromUtf8(c.file));
    EXPECT_EQ(look->id(), Look::makeId(QStringLiteral("foliage/Output/Film/") + QString::fromUtf8(c.file)));
    EXPECT_EQ(look->order(), -1);
  }
}

// Names come from a catalogue look, so the chain is tested on what the reader stores.
std::unique_ptr<Look> lookWithNames(const QString &names) {
  // The reader has to be moved onto the look element before fromXml takes over.
  QXmlStreamReader reader(QStringLiteral("<look><names>") + names + QStringLiteral("</names></look>"));
  reader.readNextStartElement();
  return std::unique_ptr<Look>(Look::fromXml(reader, QString(), QString(), QString()));
}

TEST_F(LookTest, DisplayNameFallsBackThroughUserEnglishAndSmallestKey) {
  const struct {
    const char *names;
    const char *lang;
    const char *expected;
  } cases[] = {
      {R"(<name lang="de">A</name><name lang="en">B</name>)", "fr", "B"},
      {R"(<name lang="it">E</name><name lang="de">A</name>)", "fr", "A"},
      {"", "fr", ""},
      {R"(<name lang="en">B</name><name lang="user"></name>)", "fr", ""},
      {R"(<name lang="de">1</name><name>ignored</name><name lang="de">2</name><name lang="en">3</name>)",
       "de", "2"},
  };
  // With "fr" asked for and only "it" and "de" there, "de" wins as the smaller key. A "user" name
  // that is present but empty still beats the English one. A name without a language is skipped,
  // and of two "de" names the later one, "2", counts.
  for (const auto &c : cases)
    EXPECT_EQ(lookWithNames(QString::fromUtf8(c.names))->name(QString::fromUtf8(c.lang)),
              QString::fromUtf8(c.expected))
        << c.names;
}

TEST_F(LookTest, NullLanguageMeansInterfaceLanguageForLooksButNotForGroups) {
  setLanguage(QStringLiteral("de_DE"));
  // Without a language the look follows the interface, "de", and gives "X"; the group below gives
  // its "user" name although it has a German one.
  EXPECT_EQ(lookWithNames(R"(<name lang="de">X</name><name lang="user">Y</name>)")->name(),
            QStringLiteral("X"));

  QXmlStreamReader reader(
      QStringLiteral(R"(<group><names><name lang="en">Film</name><name lang="user">Mine</name>)"
                     R"(<name lang="de">Filme</name></names></group>)"));
  reader.readNextStartElement();
  LookGroup *group = keep(LookGroup::fromXml(reader, QString(), QString(), QString()));
  EXPECT_EQ(group->localizedName(QString()), QStringLiteral("Mine"));
  EXPECT_EQ(group->localizedName(QStringLiteral("de")), QStringLiteral("Filme"));
}

TEST_F(LookTest, FolderGroupListsCubeFilesOfAnyCaseAndIsNamedWithoutTheRootComponent) {
  touch(QStringLiteral("Output/Film/Warm/a.cube"));
  touch(QStringLiteral("Output/Film/Warm/B.CUBE"));
  touch(QStringLiteral("Output/Film/Warm/notes.txt"));
  // Lies one level deeper and must not be listed: a group takes only the files directly in its
  // folder.
  touch(QStringLiteral("Output/Film/Warm/sub/c.cube"));
  LookGroup *group = keep(LookGroup::fromFolder(path(), QStringLiteral("Output/Film/Warm"), QString()));

  EXPECT_EQ(group->localizedName(QString()), QStringLiteral("Film/Warm"));
  QStringList names = lookNames(group);
  // Sorted so that the test does not depend on the order in which the folder is listed.
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("B.CUBE"), QStringLiteral("a")}));
  for (const Look *look : group->looks()) {
    EXPECT_EQ(look->group(), group);
    EXPECT_EQ(look->id(), Look::makeId(QStringLiteral("Output/Film/Warm/") + look->fileName()));
  }

  EXPECT_EQ(
      keep(LookGroup::fromFolder(path(), QStringLiteral("Output"), QString()))->localizedName(QString()),
      QString());
  // A missing folder still gives a group, just one without looks.
  EXPECT_TRUE(
      keep(LookGroup::fromFolder(path(), QStringLiteral("Missing/Folder"), QString()))->looks().isEmpty());
}

TEST_F(LookTest, RemoveLookDeletesOnlyALookOfItsOwnGroup) {
  touch(QStringLiteral("Out/A/a.cube"));
  touch(QStringLiteral("Out/B/b.cube"));
  LookGroup *groupA = keep(LookGroup::fromFolder(path(), QStringLiteral("Out/A"), QString()));
  LookGroup *groupB = keep(LookGroup::fromFolder(path(), QStringLiteral("Out/B"), QString()));
  Look *lookA = groupA->looks().first();

  QStandardItemModel model;
  auto *item = new QStandardItem;
  // removeLook is given only an index and finds the look through this role, so the model item has
  // to carry the pointer.
  item->setData(QVariant::fromValue(lookA), LookGroup::ItemRole);
  model.appendRow(item);
  const QModelIndex index = model.index(0, 0);

  // Both groups raise the same counter, so it must stay 0 after the wrong group is asked and reach
  // exactly 1 after the right one.
  int removedSignals = 0;
  QObject::connect(groupA, &LookGroup::lookRemoved, [&](const QModelIndex &removed) {
    EXPECT_EQ(removed, index);
    ++removedSignals;
  });
  QObject::connect(groupB, &LookGroup::lookRemoved, [&](const QModelIndex &) { ++removedSignals; });

  groupB->removeLook(index);
  EXPECT_EQ(removedSignals, 0);
  EXPECT_EQ(groupB->looks().size(), 1);

  groupA->removeLook(index);
  EXPECT_EQ(removedSignals, 1);
  EXPECT_TRUE(groupA->looks().isEmpty());
}

} // namespace
