/*
 * Checks what Environment derives from stored settings and from files: the interface language, the
 * translator, the launcher's path and the last save folder. The tests write entries through
 * QSettings under the names Environment reads, or put files below the fixture's root, and then
 * compare its answers. Several tests first ask with nothing stored, so they depend on starting
 * without entries from earlier tests.
 */
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>

#include "environment/environment.h"
#include "tests/environment/environmentfixture.h"

namespace {

class SettingsTest : public EnvironmentFixture {
protected:
  // The local QSettings object writes its change out when it is destroyed, so the value is stored
  // by the time this returns.
  void setSelectedLocale(const QString &name) {
    QSettings launcher(QStringLiteral("Morvask"), QStringLiteral("Morvask Pellumo"));
    launcher.setValue(QStringLiteral("SelectedLocale"), name);
  }
};

TEST_F(SettingsTest, UiLanguageIsTheSelectedLocalesLanguage) {
  struct Case {
    const char *selected;
    const char *language;
  };
  // Script and country are dropped, so zh_Hans_CN gives zh. A hyphen separates as well as an
  // underscore, and the C locale counts as English.
  const Case cases[] = {{"de_DE", "de"}, {"fr_CA", "fr"}, {"zh_Hans_CN", "zh"}, {"es", "es"},
                        {"en_US", "en"}, {"pt-BR", "pt"}, {"C", "en"}};
  for (const Case &c : cases) {
    setSelectedLocale(QString::fromLatin1(c.selected));
    EXPECT_EQ(Environment::uiLanguage(), QString::fromLatin1(c.language)) << c.selected;
  }
}

TEST_F(SettingsTest, WithoutASelectionTheSystemLocaleIsUsed) {
  // This has to come before the first setSelectedLocale call, since it needs the entry to be
  // absent.
  EXPECT_EQ(Environment::selectedLocale(), QLocale::system());
  setSelectedLocale(QStringLiteral("fr_FR"));
  EXPECT_EQ(Environment::selectedLocale(), QLocale(QStringLiteral("fr_FR")));
}

// A translation file with one French text, as the translation tool writes it.
const unsigned char kFrenchQm[] = {
    0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95, 0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd,
    0xdd, 0xa7, 0x00, 0x00, 0x00, 0x02, 0x66, 0x72, 0x42, 0x00, 0x00, 0x00, 0x08, 0x00, 0x4e,
    0xc3, 0x2f, 0x00, 0x00, 0x00, 0x00, 0x69, 0x00, 0x00, 0x00, 0x29, 0x03, 0x00, 0x00, 0x00,
    0x0e, 0x00, 0x42, 0x00, 0x6f, 0x00, 0x6e, 0x00, 0x6a, 0x00, 0x6f, 0x00, 0x75, 0x00, 0x72,
    0x08, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x05, 0x48, 0x65, 0x6c, 0x6c, 0x6f,
    0x07, 0x00, 0x00, 0x00, 0x01, 0x58, 0x01, 0x88, 0x00, 0x00, 0x00, 0x02, 0x03, 0x01};

TEST_F(SettingsTest, LoadTranslatorFindsTheFileOfTheLocalesLanguage) {
  QFile file(root("language_fr.qm"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char *>(kFrenchQm), sizeof kFrenchQm);
  // Closing flushes the buffered bytes, so the translator finds the whole file.
  file.close();

  struct Case {
    const char *locale;
    bool loads;
  };
  // One file named for the language serves both fr_FR and fr_CA. Locales without a file of their
  // language give a null translator, not a fallback to French.
  for (const Case c :
       {Case{"fr_FR", true}, Case{"fr_CA", true}, Case{"de_DE", false}, Case{"en_US", false}}) {
    // The caller owns the returned translator, so the unique_ptr frees it at the end of each
    // round.
    std::unique_ptr<QTranslator> translator(Environment::loadTranslator(
        QLocale(QString::fromLatin1(c.locale)), QStringLiteral("language"), root()));
    ASSERT_EQ(translator != nullptr, c.loads) << c.locale;
    if (translator) {
      EXPECT_EQ(translator->translate("X", "Hello"), QStringLiteral("Bonjour"));
    }
  }
  // The locale has a file, but not in this folder, so the folder argument alone makes the result
  // null.
  EXPECT_EQ(Environment::loadTranslator(QLocale(QStringLiteral("fr_FR")), QStringLiteral("language"),
                                        root("missing")),
            nullptr);
}

TEST_F(SettingsTest, LauncherIsNoneUnlessItsEntryNamesAProgramThatIsThere) {
  QSettings launcher(QStringLiteral("Morvask"), QStringLiteral("Pellumo V3 (x64)"));
  EXPECT_EQ(Environment::launcherExePath(), QString());

  const QString folder = root("launcher/");
  ASSERT_TRUE(QDir().mkpath(folder));
  // The entry holds the folder with its trailing slash, not the program's path; the expected
  // result is this folder with the file name appended.
  launcher.setValue(QStringLiteral("exePath"), folder);
  launcher.sync();
  // The folder exists by now, so an empty answer shows that the program file itself is looked for.
  EXPECT_EQ(Environment::launcherExePath(), QString()) << "entry without the program";

  QFile program(folder + QStringLiteral("Pellumo.exe"));
  // An empty file is enough, because the test looks the program up without starting it.
  ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  program.close();
  program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(Environment::launcherExePath(), folder + QStringLiteral("Pellumo.exe"));
}

TEST_F(SettingsTest, LastSaveFolderGoesToTheApplicationsSettings) {
  Environment::setLastSaveFolder(QStringLiteral("/photos/out"));
  // Reads through a separate QSettings object, which shows that the folder was stored under these
  // names and not just remembered by Environment.
  const QSettings own(QStringLiteral("Morvask"), QStringLiteral("Vantelo Tessara v3"));
  EXPECT_EQ(own.value(QStringLiteral("sLastSaveFolder")).toString(), QStringLiteral("/photos/out"));
}

} // namespace
