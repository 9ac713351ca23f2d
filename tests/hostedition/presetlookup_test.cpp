#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "environment/environment.h"
#include "hostedition/presetlookup.h"
#include "presets/preset.h"
#include "presets/presetfile.h"
#include "presets/presetgroup.h"
#include "tests/support/tempdir.h"

// The resource bundle's initialiser cannot be named inside a namespace.
static void initPresets() {
  Q_INIT_RESOURCE(presets);
}

TEST(PresetLookup, BuiltInPresetsComeFirstThenTheUserFolderAndNamesMatchExactly) {
  initPresets();
  TempDir home;
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.path().string()));
  QCoreApplication::setOrganizationName("Morvask");
  QCoreApplication::setApplicationName("Vantelo Tessara LR v3");
  ASSERT_TRUE(QDir().mkpath(Environment::presetsFolder()));

  // The first built-in preset, read independently of the lookup.
  const PresetFile builtIn(":/presets/tessara.preset", 1, false);
  ASSERT_FALSE(builtIn.groups().isEmpty());
  const QSharedPointer<Preset> first = builtIn.groups().first()->presets().first();
  const int firstUid = first->uid();
  const QString firstName = first->name();

  // A user file holding a preset with the same name as a built-in one, and one of its own.
  const PresetFile other(":/presets/quarvel_exposure.preset", 1, false);
  ASSERT_FALSE(other.groups().isEmpty());
  PresetFile user;
  user.setGroups(builtIn.groups() + other.groups());
  first->setUid(firstUid + 100000);
  const QSharedPointer<Preset> own = other.groups().first()->presets().first();
  own->setNames({{"en", "Only In My Folder"}, {"user", "Only In My Folder"}});
  own->setUid(777777);
  ASSERT_TRUE(user.write(Environment::presetsFolder() + "mine.preset"));
  qDeleteAll(user.groups());

  const QSharedPointer<Preset> same = getPresetWithName(firstName, PresetFallback::None);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->uid(), firstUid);
  const QSharedPointer<Preset> mine = getPresetWithName("Only In My Folder", PresetFallback::None);
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->uid(), 777777);

  // Unknown, differently cased or padded names: the first built-in preset, or nothing without fallback.
  const QString misses[] = {"No Such Preset", firstName.toUpper(), " " + firstName, QString()};
  for (const QString &miss : misses) {
    const QSharedPointer<Preset> fallback = getPresetWithName(miss);
    ASSERT_TRUE(fallback) << miss.toStdString();
    EXPECT_EQ(fallback->uid(), firstUid) << miss.toStdString();
    EXPECT_FALSE(getPresetWithName(miss, PresetFallback::None)) << miss.toStdString();
  }
  EXPECT_TRUE(getPresetWithName("Intelligent Auto", PresetFallback::None));
  qunsetenv("XDG_DATA_HOME");
}
