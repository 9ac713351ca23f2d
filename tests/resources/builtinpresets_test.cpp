#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QSettings>

#include "preset.h"
#include "presetfile.h"
#include "presetfilesystemsynchronizer.h"
#include "presetgroup.h"
#include "presetmanager.h"
#include "qvtlparams.h"
#include "tempdir.h"
#include "usersandbox.h"

// Outside any namespace, as the resource initialiser is declared there.
static void initPresetResources() {
  Q_INIT_RESOURCE(presets);
}

namespace {

const QStringList kBuiltinFiles = {
    QStringLiteral(":/presets/tessara.preset"),           QStringLiteral(":/presets/quarvel_exposure.preset"),
    QStringLiteral(":/presets/quarvel_color.preset"),     QStringLiteral(":/presets/quarvel_detail.preset"),
    QStringLiteral(":/presets/quarvel_eyes.preset"),      QStringLiteral(":/presets/quarvel_skin.preset"),
    QStringLiteral(":/presets/quarvel_lifestyle.preset"), QStringLiteral(":/presets/outdoors.preset")};

const QStringList kLanguages = {QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("es"),
                                QStringLiteral("de")};

class BuiltinPresetsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { initPresetResources(); }

  void SetUp() override { moveUserFoldersInto(m_root); }

  TempDir m_root;
};

TEST_F(BuiltinPresetsTest, EveryShippedFileHoldsOneReadOnlyGroupOfTranslatedPresetsWithUniqueUids) {
  QSet<int> uids;
  int files = 0;
  for (const QString &path : kBuiltinFiles) {
    if (!QFile::exists(path))
      continue;
    ++files;
    const PresetFile file(path, 1, true);
    ASSERT_EQ(file.groups().size(), 1) << path.toStdString();
    EXPECT_TRUE(file.presets().isEmpty());
    PresetGroup *group = file.groups().first();
    EXPECT_TRUE(group->isReadOnly());
    EXPECT_TRUE(group->isBuiltIn());
    EXPECT_FALSE(group->presets().isEmpty());
    for (const QString &lang : kLanguages)
      EXPECT_TRUE(group->names().contains(lang)) << path.toStdString() << " " << lang.toStdString();
    for (const QSharedPointer<Preset> &preset : group->presets()) {
      EXPECT_TRUE(preset->isReadOnly());
      EXPECT_FALSE(uids.contains(preset->uid())) << preset->uid();
      uids.insert(preset->uid());
      for (const QString &lang : kLanguages) {
        EXPECT_FALSE(preset->names().value(lang).isEmpty()) << lang.toStdString();
        EXPECT_FALSE(preset->descriptions().value(lang).isEmpty()) << lang.toStdString();
      }
    }
    qDeleteAll(file.groups());
  }
  EXPECT_GE(files, 1);
}

TEST_F(BuiltinPresetsTest, StartPresetIsTheAutomaticCorrectionOfTheFirstGroup) {
  PresetManager manager;
  PresetFileSystemSynchronizer synchronizer;
  synchronizer.setBuiltinPresetFiles(kBuiltinFiles);
  synchronizer.setPresetManager(&manager);
  synchronizer.reloadNow();

  const QSharedPointer<Preset> start = manager.findPreset(QStringLiteral("Intelligent Auto"));
  ASSERT_FALSE(start.isNull());
  EXPECT_EQ(manager.firstPreset(), start);
  EXPECT_TRUE(start->group()->isBuiltIn());
  // The engine's own automatic correction, as a new correction starts.
  EXPECT_TRUE(*start->params() == QVTLParams());
}

} // namespace
