/*
 * Runs LookCatalogueInstaller::install with the catalogue from the plugin folder and checks what
 * lands in Looks/Output/Vantelo of a temporary folder. Two tests go on to use the copy: the folder
 * scanner or Look::makeId supplies the ids, and the look registry must find a table under each of
 * them. The others cover a target that already exists, a source without a catalogue and a copy
 * that was interrupted.
 */
#include <QDirIterator>

#include <cmath>

#include "looks/lookcatalogueinstaller.h"
#include "looks/lookfolderscanner.h"
#include "platform/looks/lookregistry.h"
#include "platform/looks/luttable.h"
#include "tests/looks/looksfixture.h"

namespace {

// The macro has to expand to a string literal, because it is joined with the rest of the path at
// compile time.
const QString kShipped = QStringLiteral(VTL_PLUGIN_DIR "/looks-catalogue/Vantelo");

class LookCatalogueInstallerTest : public LooksFixture {
protected:
  QString looksFolder() const { return path(QStringLiteral("Looks")); }
  QString target() const { return looksFolder() + QStringLiteral("/Output/Vantelo"); }

  // Hidden entries are included so that a leftover working folder starting with a dot would show.
  // The iterator promises no order, hence the sort; relative names make two trees comparable.
  QStringList entries(const QString &folder) const {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
      names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
  }
};

TEST_F(LookCatalogueInstallerTest, TheShippedCatalogueNamesEveryLookInFourLanguagesAndTheRegistryReadsIt) {
  ASSERT_TRUE(LookCatalogueInstaller::install(kShipped, target()));
  // The scan starts at Output while the registry below is rooted at Looks. They still agree,
  // because an id starts with the name of the scanned folder, as in
  // Output/Vantelo/film-matte.cube.
  LookFolderScanner scanner(looksFolder() + QStringLiteral("/Output"));
  scanner.scan();
  const QList<LookGroup *> groups = keep(scanner.looks());
  // The copied folder has cube files directly in it, yet only the groups of its catalogue are
  // expected, with no extra group for the folder itself.
  ASSERT_EQ(groups.size(), 3);
  EXPECT_EQ(groups[1]->localizedName(QStringLiteral("en")), QStringLiteral("Black & White"));
  EXPECT_EQ(groups[1]->localizedName(QStringLiteral("fr")), QStringLiteral("Noir et blanc"));
  EXPECT_EQ(groups[1]->localizedName(QStringLiteral("es")), QStringLiteral("Blanco y negro"));
  EXPECT_EQ(groups[1]->localizedName(QStringLiteral("de")), QString::fromUtf8("Schwarzweiß"));

  LookRegistry registry(VTL_PLUGIN_DIR, looksFolder().toStdString());
  ASSERT_TRUE(registry.scanLookFolders(false));
  int looks = 0;
  for (const LookGroup *group : groups) {
    // The keys are compared as an ordered list, so the language codes have to stand in
    // alphabetical order here.
    EXPECT_EQ(group->names().keys(), QStringList({"de", "en", "es", "fr"}));
    for (int i = 0; i < group->looks().size(); ++i) {
      const Look *look = group->looks()[i];
      SCOPED_TRACE(look->name(QStringLiteral("en")).toStdString());
      EXPECT_EQ(look->names().keys(), QStringList({"de", "en", "es", "fr"}));
      // Orders start again at 1 in each group and follow the list without gaps.
      EXPECT_EQ(look->order(), i + 1);
      // The id the browser writes into a photo is the key under which the platform finds the file.
      ASSERT_EQ(look->id().size(), 32);
      const auto table = registry.lookById(look->id().toStdString(), false);
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(table->size, 17);
      ++looks;
    }
  }
  // The total also guards the loops above, which would pass without checking anything if the
  // groups came back empty.
  EXPECT_EQ(looks, 14);
}

// The channel order of the files: a red filter lightens red and darkens blue, a neutral black and white
// weighs them as luminance does.
TEST_F(LookCatalogueInstallerTest, TheMonochromeLooksWeighTheChannelsAsTheirNamesSay) {
  ASSERT_TRUE(LookCatalogueInstaller::install(kShipped, target()));
  LookRegistry registry(VTL_PLUGIN_DIR, looksFolder().toStdString());
  registry.scanLookFolders(false);
  // Builds the id from the installed path, so a file is looked up by name without scanning for
  // groups first.
  const auto table = [&](const char *file) {
    return registry.lookById(Look::makeId(QStringLiteral("Output/Vantelo/") + file).toStdString(), false);
  };
  const auto neutral = table("bw-neutral.cube");
  const auto red = table("bw-red-filter.cube");
  ASSERT_TRUE(neutral && red);
  const float pureRed[3] = {1, 0, 0};
  const float pureBlue[3] = {0, 0, 1};
  float out[3];
  sampleLutColour(*neutral, pureRed, out);
  // 0.2126 is the share of red in Rec. 709 luminance, so pure red has to come out as that level of
  // grey.
  EXPECT_NEAR(out[0], 0.2126f, 0.01f);
  EXPECT_FLOAT_EQ(out[0], out[1]);
  EXPECT_FLOAT_EQ(out[1], out[2]);
  float redThroughFilter[3];
  float blueThroughFilter[3];
  sampleLutColour(*red, pureRed, redThroughFilter);
  sampleLutColour(*red, pureBlue, blueThroughFilter);
  // Luminance weights would give about 0.21 for red and 0.07 for blue. Both bounds exclude those
  // values, so the neutral table could not pass as the filter.
  EXPECT_GT(redThroughFilter[0], 0.5f);
  EXPECT_LT(blueThroughFilter[0], 0.05f);
}

// An existing target counts as success: install returns true, copies nothing into the folder and
// leaves the content of mine.cube unchanged.
TEST_F(LookCatalogueInstallerTest, AFolderOfThatNameIsTheUsersAndStaysAsItIs) {
  touch(QStringLiteral("Looks/Output/Vantelo/mine.cube"), QByteArrayLiteral("mine"));
  EXPECT_TRUE(LookCatalogueInstaller::install(kShipped, target()));
  EXPECT_EQ(entries(target()), QStringList({"mine.cube"}));
  QFile mine(target() + QStringLiteral("/mine.cube"));
  ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
  EXPECT_EQ(mine.readAll(), QByteArrayLiteral("mine"));
}

// One source has a cube file but no catalogue, the other does not exist. Looks was never created
// by this test, so its absence afterwards shows that not even the parent folders of the target
// were made.
TEST_F(LookCatalogueInstallerTest, WithoutACatalogueNothingIsWritten) {
  touch(QStringLiteral("shipped/a.cube"));
  EXPECT_FALSE(LookCatalogueInstaller::install(path(QStringLiteral("shipped")), target()));
  EXPECT_FALSE(LookCatalogueInstaller::install(path(QStringLiteral("missing")), target()));
  EXPECT_FALSE(QFileInfo::exists(looksFolder()));
}

// The working folder starts out with a film-matte.cube of three bytes. Afterwards it must be gone,
// the target must list the same entries as the source, and the size check shows that the cut file
// was not carried over.
TEST_F(LookCatalogueInstallerTest, ACopyLeftHalfwayIsRedoneWhole) {
  touch(QStringLiteral("Looks/Output/.Vantelo.installing/film-matte.cube"), QByteArrayLiteral("cut"));
  ASSERT_TRUE(LookCatalogueInstaller::install(kShipped, target()));
  EXPECT_EQ(entries(looksFolder() + QStringLiteral("/Output")).filter(QStringLiteral(".installing")),
            QStringList());
  EXPECT_EQ(entries(target()), entries(kShipped));
  EXPECT_GT(QFileInfo(target() + QStringLiteral("/film-matte.cube")).size(), 1000);
}

} // namespace
