/*
 * Feeds localize.xml documents to LookCatalogue::read and checks the groups, looks, orders and ids
 * that come back. Most tests go through the fixture's read(), which writes the text below
 * Looks/Output/Pack and parses it with Looks as the base folder, so expected ids are built from
 * paths relative to Looks. While a test runs, Qt messages are collected in g_debugLines, which
 * lets a test check what was logged as well as what was parsed.
 */
#include <QtGlobal>

#include "looks/lookcatalogue.h"
#include "tests/looks/looksfixture.h"

namespace {

// Lives outside the fixture because a Qt message handler is a plain function pointer and cannot
// carry an object with it.
QStringList g_debugLines;

// Drops the severity and the context, so a count of collected lines covers debug output and
// warnings alike.
void collectMessages(QtMsgType, const QMessageLogContext &, const QString &message) {
  g_debugLines << message;
}

class LookCatalogueTest : public LooksFixture {
protected:
  // The list is emptied before the handler goes in, so each test starts from zero lines and
  // nothing logged by the base set-up is counted.
  void SetUp() override {
    LooksFixture::SetUp();
    g_debugLines.clear();
    m_previous = qInstallMessageHandler(collectMessages);
  }
  // The handler is process-wide; putting the previous one back keeps later tests from logging into
  // this list.
  void TearDown() override {
    qInstallMessageHandler(m_previous);
    LooksFixture::TearDown();
  }

  // The file sits two folders below Looks, so a file name such as luts/Warm.cube stands for
  // Output/Pack/luts/Warm.cube, with the prefix put in front of that. The groups are used after
  // this function has let go of the catalogue, so they go to keep(), which has them freed in
  // TearDown.
  QList<LookGroup *> read(const QString &xml, const QString &prefix = QString()) {
    const QString file = touch(QStringLiteral("Looks/Output/Pack/localize.xml"), xml.toUtf8());
    auto catalogue = LookCatalogue::read(file, path(QStringLiteral("Looks")), prefix);
    EXPECT_EQ(catalogue->filePath(), file);
    return keep(catalogue->groups());
  }

  QtMessageHandler m_previous = nullptr;
};

TEST_F(LookCatalogueTest, ReadsGroupsLooksOrderAndIdsOfExistingFiles) {
  touch(QStringLiteral("Looks/Output/Pack/luts/Warm.cube"));
  // The group inside the extra element must not surface, which is why two groups are expected and
  // not three. The two separate names elements both add to the same group.
  const QList<LookGroup *> groups = read(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<looks>
  <group>
    <names><name lang="en">Film</name></names>
    <names><name lang="fr">Pellicule</name></names>
    <extra><group><names><name lang="en">Hidden</name></names></group></extra>
    <look><names><name lang="en">Warm</name></names><filename>luts/Warm.cube</filename><order>7</order></look>
    <look><filename>luts/Gone.cube</filename><order>x7</order></look>
    <look><names><name lang="en">Nameless</name></names><order>0x7</order></look>
  </group>
  <group><names><name lang="en">Second</name></names></group>
</looks>)"),
                                         QStringLiteral("foliage/"));

  ASSERT_EQ(groups.size(), 2);
  LookGroup *film = groups[0];
  EXPECT_EQ(film->localizedName(QStringLiteral("fr")), QStringLiteral("Pellicule"));
  // An empty language picks the English name although a French one is present too.
  EXPECT_EQ(film->localizedName(QString()), QStringLiteral("Film"));
  EXPECT_EQ(groups[1]->localizedName(QString()), QStringLiteral("Second"));
  ASSERT_EQ(film->looks().size(), 3);

  const Look *warm = film->looks()[0];
  EXPECT_EQ(warm->order(), 7);
  EXPECT_EQ(warm->group(), film);
  // The id text is the prefix followed by the path relative to Looks, not the name as written in
  // the XML.
  EXPECT_EQ(warm->id(), Look::makeId(QStringLiteral("foliage/Output/Pack/luts/Warm.cube")));

  const Look *gone = film->looks()[1];
  // Neither "x7" nor the hexadecimal "0x7" passes as an order, and both looks end up with -1.
  EXPECT_EQ(gone->order(), -1);
  // A look whose file is absent stays in the group and is recognised by its empty id.
  EXPECT_TRUE(gone->id().isEmpty());
  const Look *nameless = film->looks()[2];
  EXPECT_EQ(nameless->order(), -1);
  EXPECT_TRUE(nameless->fileName().isEmpty());
  EXPECT_TRUE(nameless->id().isEmpty());

  // Only the missing file is reported; a look without a file name is not.
  ASSERT_EQ(g_debugLines.size(), 1);
  EXPECT_TRUE(g_debugLines[0].startsWith(QStringLiteral("Cube file not found")));
  EXPECT_TRUE(g_debugLines[0].endsWith(QStringLiteral("Output/Pack/luts/Gone.cube")));
}

// Both outside references, one climbing with "..", the other absolute, name a file that exists.
// Their empty ids therefore come from where the file lies, not from its absence. In.cube is the
// counterpart that does get an id.
TEST_F(LookCatalogueTest, FileNamesLeavingTheCatalogueFolderGetNoId) {
  touch(QStringLiteral("Looks/Output/Outside.cube"));
  touch(QStringLiteral("Looks/Output/Pack/In.cube"));
  const QList<LookGroup *> groups = read(
      QStringLiteral(
          "<looks><group><look><filename>../Outside.cube</filename></look>"
          "<look><filename>%1</filename></look><look><filename>In.cube</filename></look></group></looks>")
          .arg(path(QStringLiteral("Looks/Output/Outside.cube"))));
  ASSERT_EQ(groups.size(), 1);
  ASSERT_EQ(groups[0]->looks().size(), 3);
  EXPECT_TRUE(groups[0]->looks()[0]->id().isEmpty());
  EXPECT_TRUE(groups[0]->looks()[1]->id().isEmpty());
  EXPECT_FALSE(groups[0]->looks()[2]->id().isEmpty());
}

// Folder and file name both differ in case from the disk. The look keeps the spelling of the XML
// as its file name, while the id is made from Luts/Warm.cube as stored, and no missing file is
// logged.
TEST_F(LookCatalogueTest, FileNamedInAnotherLetterCaseIsFoundUnderItsSpellingOnDisk) {
  touch(QStringLiteral("Looks/Output/Pack/Luts/Warm.cube"));
  const QList<LookGroup *> groups =
      read(QStringLiteral("<looks><group><look><filename>luts/WARM.cube</filename></look></group></looks>"));
  ASSERT_EQ(groups.size(), 1);
  ASSERT_EQ(groups[0]->looks().size(), 1);
  EXPECT_EQ(groups[0]->looks()[0]->fileName(), QStringLiteral("luts/WARM.cube"));
  EXPECT_EQ(groups[0]->looks()[0]->id(), Look::makeId(QStringLiteral("Output/Pack/Luts/Warm.cube")));
  EXPECT_TRUE(g_debugLines.isEmpty());
}

// Reading stops at the child element inside order. The first group is complete by then, the second
// has its name and a look called Half. The 3 before the child element is not kept, the file name
// after it is never reached, and the group opened at the very end adds nothing.
TEST_F(LookCatalogueTest, MalformedDocumentKeepsWhatWasReadBeforeTheError) {
  const QList<LookGroup *> groups = read(QStringLiteral(
      R"(<looks><group><names><name lang="en">One</name></names></group>)"
      R"(<group><names><name lang="en">Two</name></names><look><names><name lang="en">Half</name></names>)"
      R"(<order>3<b/></order><filename>never.cube</filename></look></group><group>)"));
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0]->localizedName(QString()), QStringLiteral("One"));
  EXPECT_EQ(groups[1]->localizedName(QString()), QStringLiteral("Two"));
  ASSERT_EQ(groups[1]->looks().size(), 1);
  EXPECT_EQ(groups[1]->looks()[0]->name(QStringLiteral("en")), QStringLiteral("Half"));
  EXPECT_EQ(groups[1]->looks()[0]->order(), -1);
  EXPECT_TRUE(groups[1]->looks()[0]->fileName().isEmpty());
  // The user learns from the log which file is broken and where.
  ASSERT_EQ(g_debugLines.size(), 1);
  EXPECT_TRUE(g_debugLines[0].contains(QStringLiteral("Output/Pack/localize.xml is malformed at line 1")))
      << g_debugLines[0].toStdString();
}

// Covers a path that does not exist and one that exists but is a folder. Both still give a
// catalogue object that reports its path, only without groups.
TEST_F(LookCatalogueTest, UnopenableFileGivesNoGroups) {
  QDir().mkpath(path(QStringLiteral("Looks/Output/dir.xml")));
  for (const QString &file :
       {path(QStringLiteral("Looks/Output/missing.xml")), path(QStringLiteral("Looks/Output/dir.xml"))}) {
    auto catalogue = LookCatalogue::read(file, path(QStringLiteral("Looks")), QString());
    EXPECT_TRUE(catalogue->groups().isEmpty()) << file.toStdString();
    EXPECT_EQ(catalogue->filePath(), file);
  }
}

TEST_F(LookCatalogueTest, GroupsAreReadUnderTheLooksRootOrAtTheTopButNotUnderAnotherRoot) {
  const QString group = QStringLiteral(R"(<group><names><name lang="en">G</name></names></group>)");
  const struct {
    const char *label;
    QString xml;
    int groups;
  } cases[] = {
      {"looks root", QStringLiteral("<looks>%1%1</looks>").arg(group), 2},
      {"group as the root", group, 1},
      {"another root", QStringLiteral("<pack>%1</pack>").arg(group), 0},
  };
  // Each pass overwrites the same localize.xml, since touch() opens the file for writing and
  // thereby empties it.
  for (const auto &c : cases)
    EXPECT_EQ(read(c.xml).size(), c.groups) << c.label;
}

} // namespace
