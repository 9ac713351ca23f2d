/*
 * Builds folder trees and checks which groups LookFolderScanner finds, in which order and with
 * which ids. Groups from localize.xml files come first, then one group for each real folder that
 * directly holds a .cube file. Ids start with the name of the scanned folder, so a file gets the
 * same id from a catalogue and from its folder. The last test hands such ids to the look registry,
 * which must know them all.
 */
#include <QSet>

#include "looks/lookfolderscanner.h"
#include "platform/looks/lookregistry.h"
#include "tests/looks/looksfixture.h"

namespace {

class LookFolderScannerTest : public LooksFixture {
protected:
  // scan() has to run before looks() has anything to give. The scanner ends with this function
  // while the groups live on, so keep() takes charge of freeing them.
  QList<LookGroup *> scan(const QString &root, const QString &prefix = QString()) {
    LookFolderScanner scanner(root);
    scanner.scan(prefix);
    return keep(scanner.looks());
  }

  // For a folder group the name is its path below the scanned root, such as Film/Cold, and the
  // root itself has an empty name.
  static QStringList groupNames(const QList<LookGroup *> &groups) {
    QStringList names;
    for (const LookGroup *group : groups)
      names << group->localizedName(QString());
    return names;
  }

  // Being a set, it counts a file once even when a catalogue and a folder group both list it.
  static QSet<QString> ids(const QList<LookGroup *> &groups) {
    QSet<QString> all;
    for (const LookGroup *group : groups) {
      for (const Look *look : group->looks())
        all.insert(look->id());
    }
    return all;
  }

  // Both values go into a single arg() call, so a marker that happened to be part of the group
  // name would not be replaced by the file name.
  static QByteArray catalogue(const QString &groupName, const QString &file) {
    return QStringLiteral(R"(<?xml version="1.0"?><looks><group><names><name lang="en">%1</name></names>)"
                          R"(<look><filename>%2</filename></look></group></looks>)")
        .arg(groupName, file)
        .toUtf8();
  }
};

// An existing folder without files and a path that does not exist give the same empty list.
TEST_F(LookFolderScannerTest, MissingOrEmptyRootGivesNothing) {
  QDir().mkpath(path(QStringLiteral("Empty")));
  EXPECT_TRUE(scan(path(QStringLiteral("Empty"))).isEmpty());
  EXPECT_TRUE(scan(path(QStringLiteral("Missing"))).isEmpty());
}

TEST_F(LookFolderScannerTest, RootFolderGroupComesBeforeItsSubFolders) {
  touch(QStringLiteral("R/a.cube"));
  touch(QStringLiteral("R/b/b.cube"));
  // The slash at the end of the root must not cost the ids their first part: they still begin with
  // R.
  const QList<LookGroup *> groups = scan(path(QStringLiteral("R")) + QLatin1Char('/'));
  EXPECT_EQ(groupNames(groups), (QStringList{QString(), QStringLiteral("b")}));
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0]->looks().first()->id(), Look::makeId(QStringLiteral("R/a.cube")));
  EXPECT_EQ(groups[1]->looks().first()->id(), Look::makeId(QStringLiteral("R/b/b.cube")));
}

TEST_F(LookFolderScannerTest, PrefixStartsTheIdText) {
  touch(QStringLiteral("lut/foliage/green/Leaf.cube"));
  const QList<LookGroup *> groups =
      scan(path(QStringLiteral("lut/foliage/green")), QStringLiteral("foliage/"));
  ASSERT_EQ(groups.size(), 1);
  // The id stands for foliage/green/Leaf.cube: the prefix, then the last folder of the root,
  // without the folders above it. Written out as a literal, it also fixes what makeId returns,
  // which the comparisons against makeId elsewhere cannot do.
  EXPECT_EQ(groups[0]->looks().first()->id(), QStringLiteral("e15741c24a7702630c601b37ade53a23"));
}

TEST_F(LookFolderScannerTest, CataloguesFirstThenNestedFoldersWithoutUpperCaseOnlyFoldersOrLinks) {
  // Warm.cube is reachable twice, through this catalogue and through the scan of Film, which the
  // id checks at the end rely on.
  touch(QStringLiteral("Output/localize.xml"),
        catalogue(QStringLiteral("Root catalogue"), QStringLiteral("Film/Warm.cube")));
  touch(QStringLiteral("Output/Film/Warm.cube"));
  touch(QStringLiteral("Output/Film/Cold/Ice.cube"));
  // A folder whose only file has the extension in upper case gives no group.
  touch(QStringLiteral("Output/Upper/x.CUBE"));
  touch(QStringLiteral("Output/Pack/localize.xml"),
        catalogue(QStringLiteral("Pack catalogue"), QStringLiteral("luts/p.cube")));
  touch(QStringLiteral("Output/Pack/luts/p.cube"));
  touch(QStringLiteral("Elsewhere/z.cube"));
  touch(QStringLiteral("Elsewhere/inner/y.cube"));
  // Elsewhere lies outside the scanned root. Neither the linked folder nor the folder holding only
  // a linked file may give a group, or z.cube and y.cube would show up among the ids.
  ASSERT_TRUE(QFile::link(path(QStringLiteral("Elsewhere")), path(QStringLiteral("Output/Linked"))));
  QDir().mkpath(path(QStringLiteral("Output/OnlyLink")));
  ASSERT_TRUE(
      QFile::link(path(QStringLiteral("Elsewhere/z.cube")), path(QStringLiteral("Output/OnlyLink/z.cube"))));

  const QList<LookGroup *> groups = scan(path(QStringLiteral("Output")));
  const QStringList names = groupNames(groups);
  // Two catalogues plus the folders Film, Film/Cold and Pack/luts.
  ASSERT_EQ(names.size(), 5) << names.join(QLatin1Char(',')).toStdString();
  EXPECT_EQ(names.mid(0, 2),
            (QStringList{QStringLiteral("Root catalogue"), QStringLiteral("Pack catalogue")}));
  const QStringList folders = names.mid(2);
  // Compared as a set because the order of sibling folders is left open; only a parent before its
  // child is required.
  EXPECT_EQ(
      QSet<QString>(folders.begin(), folders.end()),
      (QSet<QString>{QStringLiteral("Film"), QStringLiteral("Film/Cold"), QStringLiteral("Pack/luts")}));
  // Each folder comes before its contents.
  EXPECT_LT(folders.indexOf(QStringLiteral("Film")), folders.indexOf(QStringLiteral("Film/Cold")));

  // The catalogue and the folder group name the same file by the same id.
  const QString warm = Look::makeId(QStringLiteral("Output/Film/Warm.cube"));
  EXPECT_EQ(groups[0]->looks().first()->id(), warm);
  // Five groups give three ids, since Warm.cube and p.cube are each listed by a catalogue and by a
  // folder group.
  EXPECT_EQ(ids(groups), (QSet<QString>{warm, Look::makeId(QStringLiteral("Output/Film/Cold/Ice.cube")),
                                        Look::makeId(QStringLiteral("Output/Pack/luts/p.cube"))}));
}

TEST_F(LookFolderScannerTest, CubeFileTestIsCaseSensitiveAndIgnoresSubFolders) {
  touch(QStringLiteral("A/x.CUBE"));
  touch(QStringLiteral("B/sub/x.cube"));
  touch(QStringLiteral("C/x.cube"));
  EXPECT_FALSE(LookFolderScanner::hasCubeFile(path(QStringLiteral("A"))));
  // Only files directly in the folder count, so the one in B/sub does not help B.
  EXPECT_FALSE(LookFolderScanner::hasCubeFile(path(QStringLiteral("B"))));
  EXPECT_TRUE(LookFolderScanner::hasCubeFile(path(QStringLiteral("C"))));
  EXPECT_FALSE(LookFolderScanner::hasCubeFile(path(QStringLiteral("Missing"))));
}

TEST_F(LookFolderScannerTest, EveryOfferedUserLookIsOneThePlatformCanApply) {
  // Size 2 needs 2 x 2 x 2 = 8 rows, with red changing fastest. The registry has to load these
  // files, so the header that touch() writes by default would not be enough.
  const QByteArray identity = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
  touch(QStringLiteral("Looks/Input/Flat.cube"), identity);
  touch(QStringLiteral("Looks/Input/Film/Warm.cube"), identity);
  touch(QStringLiteral("Looks/Input/Film/Cold/Ice.cube"), identity);
  touch(QStringLiteral("Looks/Output/localize.xml"),
        catalogue(QStringLiteral("Pack"), QStringLiteral("Pack/deep/p.cube")));
  touch(QStringLiteral("Looks/Output/Pack/deep/p.cube"), identity);

  // Input and Output are scanned as separate roots, which makes the ids begin with Input/ and
  // Output/. That matches the registry, whose root is the Looks folder above both.
  QList<LookGroup *> groups = scan(path(QStringLiteral("Looks/Input")));
  groups += scan(path(QStringLiteral("Looks/Output")));
  LookRegistry registry(std::string(), path(QStringLiteral("Looks")).toStdString());
  ASSERT_TRUE(registry.scanLookFolders(false));
  const QSet<QString> offered = ids(groups);
  // Flat, Warm, Ice and p, the last one offered twice but counted once. An empty set would let the
  // loop below pass unnoticed.
  EXPECT_EQ(offered.size(), 4);
  for (const QString &id : offered)
    EXPECT_NE(registry.lookById(id.toStdString(), false), nullptr) << id.toStdString();
}

} // namespace
