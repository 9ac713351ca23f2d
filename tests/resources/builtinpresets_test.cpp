/*
 * Checks the preset files embedded in the program without running a correction. The list from
 * shippedPresetFiles() is compared with the resource bundle, and its paths are then opened as
 * PresetFile objects or handed to a synchronizer that fills a PresetManager. Groups, names, uids
 * and parameters are read from the result. The resources have to be registered before a
 * ":/presets" path is opened, which the fixture does once for the suite. Tests that open a
 * PresetFile themselves also delete its groups, once they are done with them.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QSettings>

#include "model/qvtlparams.h"
#include "presets/preset.h"
#include "presets/presetfile.h"
#include "presets/presetfilesystemsynchronizer.h"
#include "presets/presetgroup.h"
#include "presets/presetmanager.h"
#include "tests/resources/shippedpresets.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

// Outside any namespace, as the resource initialiser is declared there.
static void initPresetResources() {
  Q_INIT_RESOURCE(presets);
}

namespace {

// The languages a shipped group or preset has to cover; adding one here makes the structure test
// demand it of every shipped file.
const QStringList kLanguages = {QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("es"),
                                QStringLiteral("de")};

class BuiltinPresetsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { initPresetResources(); }

  void SetUp() override { moveUserFoldersInto(m_root); }

  // A new fixture object is made for each test, so each one gets its own folder.
  TempDir m_root;
};

// Every entry of the embedded bundle, in name order.
QStringList bundledPresetFiles() {
  QStringList paths;
  // Hidden files and subfolders are included, so that a stray entry anywhere under the prefix is
  // listed too.
  QDirIterator it(QStringLiteral(":/presets"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext())
    paths << it.next();
  // The iterator promises no order, so sorting is what keeps the list the same from run to run.
  paths.sort();
  return paths;
}

TEST_F(BuiltinPresetsTest, TheBundleHoldsExactlyTheFilesOfThePresetsFolder) {
  const QStringList shipped = shippedPresetFiles();
  // With an empty list the first loop below would pass without checking anything.
  ASSERT_FALSE(shipped.isEmpty()) << "no preset files in " VTL_PRESET_SOURCE_DIR;
  const QStringList bundled = bundledPresetFiles();
  // Two passes, one for each direction: this one finds files left out of the bundle, the next
  // finds bundled entries with no source file. Paths are compared as whole strings, so both lists
  // must use the same ":/presets/..." form.
  for (const QString &path : shipped)
    EXPECT_TRUE(bundled.contains(path)) << path.toStdString() << " is not in resources/presets.qrc";
  for (const QString &path : bundled)
    EXPECT_TRUE(shipped.contains(path)) << path.toStdString() << " has no file in " VTL_PRESET_SOURCE_DIR;
}

TEST_F(BuiltinPresetsTest, EveryShippedFileHoldsOneReadOnlyGroupOfTranslatedPresetsWithUniqueUids) {
  const QStringList shipped = shippedPresetFiles();
  ASSERT_FALSE(shipped.isEmpty()) << "no preset files in " VTL_PRESET_SOURCE_DIR;
  // Declared outside the loop, so a uid used in two different files is caught as well as one
  // repeated within a file.
  QSet<int> uids;
  for (const QString &path : shipped) {
    SCOPED_TRACE(path.toStdString());
    ASSERT_TRUE(QFile::exists(path)) << "not in the presets bundle";
    const PresetFile file(path, 1, true);
    // Has to stop the test on failure, since first() below must not be called on an empty list.
    ASSERT_EQ(file.groups().size(), 1);
    EXPECT_TRUE(file.presets().isEmpty());
    PresetGroup *group = file.groups().first();
    EXPECT_TRUE(group->isReadOnly());
    EXPECT_TRUE(group->isBuiltIn());
    EXPECT_FALSE(group->presets().isEmpty());
    for (const QString &lang : kLanguages)
      EXPECT_TRUE(group->names().contains(lang)) << lang.toStdString();
    for (const QSharedPointer<Preset> &preset : group->presets()) {
      EXPECT_TRUE(preset->isReadOnly());
      // Looked up before it is inserted; the other way round, every uid would count as a
      // duplicate.
      EXPECT_FALSE(uids.contains(preset->uid())) << preset->uid();
      uids.insert(preset->uid());
      for (const QString &lang : kLanguages) {
        // value() gives an empty string for a missing key, so this catches both an absent and an
        // empty translation.
        EXPECT_FALSE(preset->names().value(lang).isEmpty()) << lang.toStdString();
        EXPECT_FALSE(preset->descriptions().value(lang).isEmpty()) << lang.toStdString();
      }
    }
    qDeleteAll(file.groups());
  }
}

TEST_F(BuiltinPresetsTest, StartPresetIsTheAutomaticCorrectionOfTheFirstGroup) {
  // Every shipped file, the product's own group first.
  QStringList files = shippedPresetFiles();
  const QString own = QStringLiteral(":/presets/tessara.preset");
  // Guards the move below: indexOf() would give -1 for an absent path, which is no valid position.
  ASSERT_TRUE(files.contains(own));
  files.move(files.indexOf(own), 0);
  PresetManager manager;
  PresetFileSystemSynchronizer synchronizer;
  synchronizer.setBuiltinPresetFiles(files);
  // Both the file list and the manager are set before reloadNow(), which fills the manager that
  // the checks below query.
  synchronizer.setPresetManager(&manager);
  synchronizer.reloadNow();

  const QSharedPointer<Preset> start = manager.findPreset(QStringLiteral("Intelligent Auto"));
  ASSERT_FALSE(start.isNull());
  // Shared pointers compare by address, so this asks for the very same preset object, not one with
  // equal contents.
  EXPECT_EQ(manager.firstPreset(), start);
  EXPECT_TRUE(start->group()->isBuiltIn());
  // The engine's own automatic correction, as a new correction starts, with the casts it is sure of
  // removed.
  QVTLParams expected;
  expected.block(0).bGroupColor = true;
  expected.block(0).tintOn = true;
  expected.block(0).tintMethod = 2;
  expected.block(0).tintScale = 1.0f;
  // The whole parameter set is compared, so a preset that changes anything beyond the four fields
  // above fails too.
  EXPECT_TRUE(*start->params() == expected);
}

// The parameters with the eye and skin tools (the Eyes and Skin panels' fields) as a new correction has them.
QVTLParams withDefaultEyeAndSkinTools(const QVTLParams &params) {
  // Works on a copy and resets only the fields listed, so whatever else a preset changes survives
  // and shows up when the result is compared with QVTLParams(). A preset that sets fbSmooth passes
  // that comparison; one that also switches tintOn away from its default does not. An eye or skin
  // field that a preset starts to use must be added here.
  QVTLParams result(params);
  // Copied by value, because the temporary QVTLParams is gone at the end of this statement.
  const VTLParams defaults = QVTLParams().block(0);
  VTLParams &l = result.block(0);
  l.bGroupEyes = defaults.bGroupEyes;
  l.redeye = defaults.redeye;
  l.fbEyeEnhanceOn = defaults.fbEyeEnhanceOn;
  l.fbEyeEnhance = defaults.fbEyeEnhance;
  l.fbEyeEnlargeOn = defaults.fbEyeEnlargeOn;
  l.fbEyeEnlarge = defaults.fbEyeEnlarge;
  l.fbEyeCirclesOn = defaults.fbEyeCirclesOn;
  l.fbEyeCircles = defaults.fbEyeCircles;
  l.fbCatchlightOn = defaults.fbCatchlightOn;
  l.fbCatchlight = defaults.fbCatchlight;
  l.fbCatchlightMode = defaults.fbCatchlightMode;
  l.bGroupSkin = defaults.bGroupSkin;
  l.fbSmoothOn = defaults.fbSmoothOn;
  l.fbSmooth = defaults.fbSmooth;
  l.fbSmoothMode = defaults.fbSmoothMode;
  l.fbSmoothType = defaults.fbSmoothType;
  l.fbBlemishOn = defaults.fbBlemishOn;
  l.fbBlemish = defaults.fbBlemish;
  l.skinToneCorrectionOn = defaults.skinToneCorrectionOn;
  l.skinToneScale = defaults.skinToneScale;
  l.fbDeflashOn = defaults.fbDeflashOn;
  l.fbDeflash = defaults.fbDeflash;
  return result;
}

// The face tools act once the face engine retouches the faces; here each preset must switch on the
// tools its name promises (a misspelt key would leave them off without a word), keep their group on,
// and correct the rest of the photo as the start preset does.
TEST_F(BuiltinPresetsTest, EyeAndSkinPresetsSwitchOnTheToolsTheirNamesPromise) {
  using Check = std::function<bool(const VTLParams &)>;
  // Each row names a file, the English name of a preset in it and a condition on its first
  // parameter block. Limits are strict: an fbSmooth of 50 fails "Smooth Skin", 51 passes.
  const struct {
    const char *file;
    const char *name;
    Check check;
  } cases[] = {
      {"quarvel_eyes", "Bright Eyes",
       [](const VTLParams &l) { return l.fbEyeEnhanceOn && l.fbCatchlightOn; }},
      {"quarvel_eyes", "Rested Eyes", [](const VTLParams &l) { return l.fbEyeCirclesOn; }},
      {"quarvel_eyes", "Bigger Eyes", [](const VTLParams &l) { return l.fbEyeEnlargeOn; }},
      // Mode 2 is the ring light.
      {"quarvel_eyes", "Studio Catchlights",
       [](const VTLParams &l) { return l.fbCatchlightOn && l.fbCatchlightMode == 2; }},
      {"quarvel_skin", "Smooth Skin",
       [](const VTLParams &l) { return l.fbSmoothOn && l.fbSmooth > 50 && l.fbBlemishOn; }},
      // Type 2 is the strongest smoothing.
      {"quarvel_skin", "Flawless Skin",
       [](const VTLParams &l) { return l.fbSmoothType == 2 && l.fbBlemishOn && l.fbDeflashOn; }},
      {"quarvel_skin", "Natural Skin Tone",
       [](const VTLParams &l) { return l.skinToneCorrectionOn && l.skinToneScale > 0.0f; }},
      {"quarvel_skin", "Shine-Free", [](const VTLParams &l) { return l.fbDeflashOn; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // "quarvel_eyes" becomes ":/presets/quarvel_eyes.preset".
    const PresetFile file(QStringLiteral(":/presets/%1.preset").arg(QString::fromLatin1(c.file)), 1, true);
    ASSERT_EQ(file.groups().size(), 1);
    QSharedPointer<Preset> preset;
    for (const QSharedPointer<Preset> &candidate : file.groups().first()->presets()) {
      if (candidate->name(QStringLiteral("en")) == QLatin1String(c.name))
        preset = candidate;
    }
    // Still null when no preset in the group bears the English name, so a renamed preset stops the
    // test here.
    ASSERT_FALSE(preset.isNull());
    const VTLParams &layer = preset->params()->block(0);
    EXPECT_TRUE(c.check(layer));
    // Both groups must be on in every case, even for a preset that uses eye tools alone.
    EXPECT_TRUE(layer.bGroupEyes && layer.bGroupSkin);
    EXPECT_TRUE(withDefaultEyeAndSkinTools(*preset->params()) == QVTLParams());
    qDeleteAll(file.groups());
  }
}

} // namespace
