/*
 * Checks the paths Environment hands out, when folders appear on disk, and what it remembers
 * between calls. The fixture redirects the user folders to a temporary root before each test, so
 * expected paths are built with root(). Path lookups must leave the disk untouched, while
 * createDataFolders and tempFolder do create folders. The application name, TMPDIR and the app id
 * are process-wide, so the order of calls within a test matters.
 */
#include <functional>

#include <QDir>
#include <QFileInfo>

#include "environment/environment.h"
#include "tests/environment/environmentfixture.h"

namespace {

class FoldersTest : public EnvironmentFixture {};

struct FolderCase {
  const char *name;
  std::function<QString()> folder;
  const char *expected; // relative to the test root
};

TEST_F(FoldersTest, EachFolderFollowsTheStandardLocationsAndTheIdentity) {
  const FolderCase cases[] = {
      {"appDataLocation", &Environment::appDataLocation, "data/Morvask/Vantelo Tessara v3"},
      {"sharedDataFolder", &Environment::sharedDataFolder, "data/Morvask/Vantelo Shared/"},
      {"logFilePath", &Environment::logFilePath, "data/Morvask/Vantelo Shared/VanteloTessaraV3.log"},
      {"presetsFolder", &Environment::presetsFolder, "data/Morvask/Vantelo Shared/presets-v3/"},
      {"looksFolder", &Environment::looksFolder, "data/Morvask/Vantelo Shared/Looks/"},
      {"rawEngineFolder", &Environment::rawEngineFolder, "data/Morvask/Vantelo Shared/rawengine"},
      {"genericCacheLocation", &Environment::genericCacheLocation, "cache"},
      {"appTrackFolder", &Environment::appTrackFolder, "cache/Morvask/apptrack/"},
      {"lastUsedPresetPath", &Environment::lastUsedPresetPath,
       "data/Morvask/Vantelo Tessara v3/lastused.preset"},
  };
  // The paths are compared as strings, so a trailing slash counts: "cache" and "cache/" would not
  // match.
  for (const FolderCase &c : cases)
    EXPECT_EQ(c.folder(), root(QString::fromLatin1(c.expected))) << c.name;
  // Nothing above creates its folder.
  EXPECT_FALSE(QFileInfo::exists(root("data")));
  EXPECT_FALSE(QFileInfo::exists(root("cache")));
}

TEST_F(FoldersTest, TheOtherProgramSharesTheSharedFolderButNotItsOwn) {
  // Both paths are taken before the application name changes, because later calls answer for the
  // new name.
  const QString standaloneData = Environment::appDataLocation();
  const QString standaloneShared = Environment::sharedDataFolder();
  QCoreApplication::setApplicationName(QStringLiteral("Vantelo Tessara LR"));
  EXPECT_NE(Environment::appDataLocation(), standaloneData);
  EXPECT_EQ(Environment::sharedDataFolder(), standaloneShared);
  // Plain concatenation works because the shared folder's path already ends in a slash.
  EXPECT_EQ(Environment::presetsFolder(), standaloneShared + "presets-v3/");
}

TEST_F(FoldersTest, CreateDataFoldersMakesEveryFolderWithItsParents) {
  Environment::createDataFolders();
  for (const QString &folder :
       {Environment::appDataLocation(), Environment::genericCacheLocation(), Environment::appTrackFolder(),
        Environment::presetsFolder(), Environment::looksFolder(), Environment::rawEngineFolder(),
        root("cache/Morvask/Vantelo Tessara v3")})
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
  // A second call over existing folders is harmless.
  Environment::createDataFolders();
  EXPECT_TRUE(QFileInfo(Environment::presetsFolder()).isDir());
}

TEST_F(FoldersTest, TempFolderIsCreatedAndKeptFromTheFirstCall) {
  const QByteArray previous = qgetenv("TMPDIR");
  qputenv("TMPDIR", QByteArray::fromStdString(m_root.file("tmp/deeper")));
  // The first call settles the answer for the process, so this must run before anything else there
  // asks for the temp folder.
  const QString first = Environment::tempFolder();
  qputenv("TMPDIR", QByteArray::fromStdString(m_root.file("elsewhere")));
  const QString second = Environment::tempFolder();
  // A null value means TMPDIR was unset, which differs from set but empty; each is put back as it
  // was.
  if (previous.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", previous);

  EXPECT_EQ(first, root("tmp/deeper"));
  EXPECT_TRUE(QFileInfo(first).isDir());
  EXPECT_EQ(second, first);
}

TEST_F(FoldersTest, AppIdIsUnsupportedUntilSetAndKeepsItsOwnCopy) {
  // Holds only while nothing earlier in the process has set an id.
  EXPECT_EQ(Environment::appId(), nullptr);
  EXPECT_EQ(Environment::appIdString(), QStringLiteral("unsupported"));

  char text[] = "Vantelo Tessara v3";
  Environment::setAppId(text);
  // Had only the pointer been stored, the id would now begin with X.
  text[0] = 'X';
  EXPECT_STREQ(Environment::appId(), "Vantelo Tessara v3");
  EXPECT_EQ(Environment::appIdString(), QStringLiteral("Vantelo Tessara v3"));

  // The two bytes c3 a9 are one character in UTF-8, so the id reads as four characters; decoded as
  // Latin-1 it would have five.
  Environment::setAppId("caf\xc3\xa9");
  EXPECT_EQ(Environment::appIdString(), QString::fromUtf8("caf\xc3\xa9"));
}

} // namespace
