/*
 * Exercises a PresetFileSystemSynchronizer against real files: a PresetManager holds the groups in
 * memory, and the synchroniser must carry changes both ways between it and the presets folder.
 * Most tests lay out files first, call start() for the initial load, then change either a group or
 * a file and compare what the folder and the manager hold afterwards. A presetsLoaded count of
 * zero shows that the synchroniser's own write was not mistaken for an outside edit. The later
 * suites put several groups, loose presets or unreadable elements in one file and check that
 * rewriting it loses and duplicates nothing. Their helpers turn groups and files into sorted,
 * comma-joined text, so one string comparison covers a whole folder.
 */
#include <csignal>
#include <memory>
#include <ostream>
#include <string>

#include <sys/resource.h>

#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTest>

#include "presets/presetfile.h"
#include "presets/presetfilesystemsynchronizer.h"
#include "presets/presetmanager.h"
#include "tests/presets/presetsdiskfixture.h"

namespace {

// Generous: only a broken synchroniser ever waits this long.
constexpr int kEventTimeout = 10000;

// Shared base of the suites. A test writes its user files before start(), because the initial load
// happens inside that call; files written later count as outside edits.
class SynchronizerTest : public PresetsDiskFixture {
protected:
  // Only the built-in files are made here. The synchroniser waits for start(), so a test can still
  // decide what the user's folder holds at the first load.
  void SetUp() override {
    PresetsDiskFixture::SetUp();
    writeText(tempPath(QStringLiteral("builtin/b1.preset")),
              groupDocument(QStringLiteral("Built One"), {QStringLiteral("Auto")}, true));
    writeText(tempPath(QStringLiteral("builtin/b2.preset")),
              groupDocument(QStringLiteral("Built Two"), {QStringLiteral("Vivid")}, true));
  }

  // The synchroniser as the main window sets it up, loaded.
  void start() {
    m_sync = std::make_unique<PresetFileSystemSynchronizer>();
    // The list runs b2, b1, against the order of the names, so finding Built Two ahead of Built
    // One proves that the list order decides and not a sort.
    m_sync->setBuiltinPresetFiles(
        {tempPath(QStringLiteral("builtin/b2.preset")), tempPath(QStringLiteral("builtin/b1.preset"))});
    m_sync->setPresetManager(&m_manager);
    // Tests wait for the silence to end, so it has to be far shorter than kEventTimeout, yet long
    // enough for a test to act while it still lasts.
    m_sync->setSilenceInterval(200);
    // The spy has to exist before reloadNow(): the signal is expected during that call, without
    // the event loop running, and a later spy would miss it.
    m_loaded = std::make_unique<QSignalSpy>(m_sync.get(), &PresetFileSystemSynchronizer::presetsLoaded);
    m_sync->reloadNow();
    ASSERT_EQ(m_loaded->count(), 1);
    // Clearing the initial load lets tests read count() as the number of reloads since start().
    m_loaded->clear();
  }

  // Looks the group up anew on each call. Tests use it again after a reload instead of holding on
  // to a pointer from before.
  PresetGroup *group(const QString &name) const { return m_manager.groupByName(name); }

  // Declaration order matters here: members are destroyed in reverse, so the spy goes before the
  // synchroniser it watches, and the synchroniser before the manager it was given.
  PresetManager m_manager;
  std::unique_ptr<PresetFileSystemSynchronizer> m_sync;
  std::unique_ptr<QSignalSpy> m_loaded;
};

TEST_F(SynchronizerTest, LoadsBuiltInsInListOrderThenFolderFilesWithoutRewritingThem) {
  // The exact bytes are kept so the test can tell an untouched file from one rewritten with equal
  // content in another layout.
  const QByteArray family = groupDocument(QStringLiteral("Family"), {QStringLiteral("Kids")});
  writeText(presetFile(QStringLiteral("Family.preset")), family);
  // Lies in the same folder but lacks the .preset ending, so no group may come from it.
  writeText(presetFile(QStringLiteral("notes.txt")), "no presets here");
  start();

  EXPECT_EQ(
      groupNames(m_manager.groups()),
      (QStringList{QStringLiteral("Built Two"), QStringLiteral("Built One"), QStringLiteral("Family")}));
  EXPECT_TRUE(m_manager.groups()[0]->isBuiltIn());
  EXPECT_FALSE(group(QStringLiteral("Family"))->isBuiltIn());
  // The hand-written layout of the file stays as it was: reading is no reason to write.
  EXPECT_EQ(readText(presetFile(QStringLiteral("Family.preset"))), family);
  // Built-in groups are listed beside the user's, but loading them must not leave copies in the
  // user's folder.
  EXPECT_FALSE(QFile::exists(presetFile(QStringLiteral("Built One.preset"))));
}

TEST_F(SynchronizerTest, PresetSavedIntoANewGroupCreatesItsFileAndWritesOnlyChangedGroups) {
  const QByteArray family = groupDocument(QStringLiteral("Family"), {QStringLiteral("Kids")});
  writeText(presetFile(QStringLiteral("Family.preset")), family);
  start();

  // The name holds characters that do not go into the file name: ':' and '?' are dropped, so "My:
  // Presets?" is looked for in "My Presets.preset", while the group inside keeps its full name.
  auto *mine = new PresetGroup(QStringLiteral("My: Presets?"));
  ASSERT_TRUE(m_manager.appendGroup(mine));
  // The preset is added after the group is in the manager, so the synchroniser has to notice a
  // change inside a group that it did not load from a file.
  mine->appendPreset(makePreset(QStringLiteral("Evening"), m_manager.nextFreeUid()));

  const PresetFile file(presetFile(QStringLiteral("My Presets.preset")), 0, true);
  ASSERT_EQ(file.groups().size(), 1);
  // Compares the groups by value through the pointers; the one read back is a separate object from
  // the one in the manager.
  EXPECT_TRUE(*file.groups()[0] == *mine);
  EXPECT_EQ(file.groups()[0]->presets()[0]->uid(), 2);
  // Groups read through a PresetFile made directly by a test are deleted by that test, here and in
  // the helpers below; no manager has taken them over.
  qDeleteAll(file.groups());
  // Only the new group changed, so the bytes of Family.preset must still be the hand-written ones.
  EXPECT_EQ(readText(presetFile(QStringLiteral("Family.preset"))), family);
  EXPECT_TRUE(m_sync->isSilenced());

  // Own writes are recognised, whenever their notifications are looked at: at once, at the end of the
  // silence, and then the one outside change made afterwards is the only reload.
  m_sync->checkFolder();
  EXPECT_EQ(m_loaded->count(), 0);
  // Runs the event loop until the silence is over, which gives pending notifications of the own
  // write the chance to cause a wrong reload before the next count is checked.
  ASSERT_TRUE(QTest::qWaitFor([&]() { return !m_sync->isSilenced(); }, kEventTimeout));
  EXPECT_EQ(m_loaded->count(), 0);
  writeText(presetFile(QStringLiteral("Other.preset")), groupDocument(QStringLiteral("Other"), {}));
  ASSERT_TRUE(m_loaded->wait(kEventTimeout));
  EXPECT_EQ(m_loaded->count(), 1);
  // mid(2) skips the two built-in groups, leaving Family, "My: Presets?" and Other. The saved
  // group must come back from its file in this reload, or only two would be left.
  EXPECT_EQ(groupNames(m_manager.groups()).mid(2).size(), 3);
  EXPECT_EQ(presetNames(group(QStringLiteral("My: Presets?"))), QStringList{QStringLiteral("Evening")});
}

// Neither setting a manager nor checking the folder may start loading: the first load belongs to
// reloadNow(), even when a preset file is already waiting. The test builds its own synchroniser
// because start() would already have reloaded.
TEST_F(SynchronizerTest, NothingIsLoadedBeforeTheFirstReload) {
  PresetFileSystemSynchronizer sync;
  sync.setPresetManager(&m_manager);
  QSignalSpy loaded(&sync, &PresetFileSystemSynchronizer::presetsLoaded);
  writeText(presetFile(QStringLiteral("Family.preset")), groupDocument(QStringLiteral("Family"), {}));
  sync.checkFolder();
  EXPECT_EQ(loaded.count(), 0);
  EXPECT_TRUE(m_manager.groups().isEmpty());
}

TEST_F(SynchronizerTest, AnotherManagerTakesTheLaterLoadsAlone) {
  writeText(presetFile(QStringLiteral("Family.preset")), groupDocument(QStringLiteral("Family"), {}));
  start();
  PresetManager other;
  // After the switch, reloadNow() must fill the new manager with groups of its own. Pointers
  // shared between the two managers would leave one group with two owners.
  m_sync->setPresetManager(&other);
  m_sync->reloadNow();
  EXPECT_EQ(groupNames(other.groups()), (QStringList{QStringLiteral("Built Two"), QStringLiteral("Built One"),
                                                     QStringLiteral("Family")}));
  // The first manager keeps the groups of the first load; none is owned twice.
  for (PresetGroup *group : m_manager.groups())
    EXPECT_FALSE(other.groups().contains(group));
}

TEST_F(SynchronizerTest, OutsideEditIsLoaded) {
  writeText(presetFile(QStringLiteral("Family.preset")),
            groupDocument(QStringLiteral("Family"), {QStringLiteral("Kids")}));
  start();
  // Edited in place: only the file's own watch sees this.
  writeText(presetFile(QStringLiteral("Family.preset")),
            groupDocument(QStringLiteral("Family"), {QStringLiteral("Kids"), QStringLiteral("Pets")}));
  // wait() succeeds only on a signal sent while it runs, so the reload has to come from the
  // watcher through the event loop; this test calls neither checkFolder() nor reloadNow() after
  // the edit.
  ASSERT_TRUE(m_loaded->wait(kEventTimeout));
  EXPECT_EQ(presetNames(group(QStringLiteral("Family"))),
            (QStringList{QStringLiteral("Kids"), QStringLiteral("Pets")}));
}

TEST_F(SynchronizerTest, OutsideEditDuringTheSilenceIsLoadedWhenItEndsAndOwnWritesNeverReload) {
  writeText(presetFile(QStringLiteral("Family.preset")),
            groupDocument(QStringLiteral("Family"), {QStringLiteral("Kids")}));
  writeText(presetFile(QStringLiteral("Work.preset")),
            groupDocument(QStringLiteral("Work"), {QStringLiteral("Office")}));
  start();

  // An own write to Family.preset, then an outside edit of that very file while the silence lasts.
  group(QStringLiteral("Family"))->appendPreset(makePreset(QStringLiteral("Garden"), 9));
  // The append must have written the file already and begun the silence; otherwise the outside
  // edit below would not fall inside it.
  ASSERT_TRUE(m_sync->isSilenced());
  m_sync->checkFolder();
  EXPECT_EQ(m_loaded->count(), 0);
  writeText(presetFile(QStringLiteral("Family.preset")),
            groupDocument(QStringLiteral("Family"), {QStringLiteral("Outside")}));

  // The state is recorded inside the signal, since the silence could begin or end between the
  // reload and the return of wait().
  QList<bool> silencedAtReload;
  QObject::connect(m_sync.get(), &PresetFileSystemSynchronizer::presetsLoaded,
                   [&]() { silencedAtReload << m_sync->isSilenced(); });
  // The spy was connected before the lambda, but both run in the same emission, so the lambda's
  // entry is in the list by the time wait() returns.
  ASSERT_TRUE(m_loaded->wait(kEventTimeout));
  EXPECT_EQ(silencedAtReload, QList<bool>{false});
  // The outside edit came last and wins over the own write: Garden and Kids are both gone, and
  // only Outside is left.
  EXPECT_EQ(presetNames(group(QStringLiteral("Family"))), QStringList{QStringLiteral("Outside")});
  EXPECT_EQ(presetNames(group(QStringLiteral("Work"))), QStringList{QStringLiteral("Office")});

  // The replaced file is watched again: a later in-place edit is seen too.
  QTest::qWait(0);
  writeText(presetFile(QStringLiteral("Family.preset")),
            groupDocument(QStringLiteral("Family"), {QStringLiteral("Again")}));
  // The spy was not cleared after the first reload. That is fine for wait(), which looks for an
  // emission beyond the ones already counted.
  ASSERT_TRUE(m_loaded->wait(kEventTimeout));
  EXPECT_EQ(presetNames(group(QStringLiteral("Family"))), QStringList{QStringLiteral("Again")});
}

TEST_F(SynchronizerTest, RemovingGroupsDeletesOnlyUserFiles) {
  writeText(presetFile(QStringLiteral("Family.preset")),
            groupDocument(QStringLiteral("Family"), {QStringLiteral("Kids")}));
  writeText(presetFile(QStringLiteral("Favorites.preset")),
            groupDocument(QStringLiteral("Favorites"), {QStringLiteral("Mine")}));
  start();

  // A read-only group that shares its name with the user's Favorites.preset. Removing it must not
  // delete that file, although the name alone would lead there.
  auto *favorites = new PresetGroup(QStringLiteral("Favorites"));
  favorites->setReadOnly(true);
  ASSERT_TRUE(m_manager.insertGroup(favorites, 0));
  m_manager.removeGroup(favorites);
  EXPECT_TRUE(QFile::exists(presetFile(QStringLiteral("Favorites.preset"))));

  // Starts as false, so the test also fails if the signal never arrives.
  bool fileGoneWhileListed = false;
  PresetGroup *family = group(QStringLiteral("Family"));
  // Qt calls slots in the order they were connected. This one is added after start(), so it runs
  // behind those connected there and sees whether they had deleted the file by the time the signal
  // reaches it.
  QObject::connect(&m_manager, &PresetManager::presetGroupAboutToBeRemoved, m_sync.get(),
                   [&](PresetGroup *removed) {
                     fileGoneWhileListed =
                         removed == family && !QFile::exists(presetFile(QStringLiteral("Family.preset")));
                   });
  m_manager.removeGroup(family);
  EXPECT_TRUE(fileGoneWhileListed);
  EXPECT_EQ(group(QStringLiteral("Family")), nullptr);
  // The deletion is the synchroniser's own doing, so the folder check must not take the missing
  // file for an outside change.
  m_sync->checkFolder();
  EXPECT_EQ(m_loaded->count(), 0);
}

TEST_F(SynchronizerTest, FailedWriteKeepsTheOldFileAndIsReported) {
  writeText(presetFile(QStringLiteral("Family.preset")),
            groupDocument(QStringLiteral("Family"), {QStringLiteral("Kids")}));
  start();
  const QByteArray before = readText(presetFile(QStringLiteral("Family.preset")));
  QSignalSpy failed(m_sync.get(), &PresetFileSystemSynchronizer::writeFailed);

  // A file-size limit stands in for a full disk: the new content cannot be written whole.
  auto big = makePreset(QStringLiteral("Big"), 5);
  // 200000 characters of description against a limit of 64 * 1024 = 65536 bytes: the document
  // cannot fit, whatever else it holds.
  big->setDescriptions({{QStringLiteral("user"), QString(200000, QLatin1Char('x'))}});
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
  // the write call fails with an error that the synchroniser can report.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // back to its old value afterwards.
  limited.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  group(QStringLiteral("Family"))->appendPreset(big);
  // The limit covers every file the process writes, so it is lifted right after the one append and
  // before any assertion that could leave the test early.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(readText(presetFile(QStringLiteral("Family.preset"))), before);
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed[0][0].toString(), presetFile(QStringLiteral("Family.preset")));
  // The single entry also shows that the failed attempt left no partial or temporary file behind
  // in the folder.
  EXPECT_EQ(QDir(presetsFolder()).entryList(QDir::Files), QStringList{QStringLiteral("Family.preset")});

  // The next change tries again, and now succeeds.
  emit big->changed();
  // The spy still holds the first failure, so a count of one means the second attempt added none.
  EXPECT_EQ(failed.count(), 1);
  const PresetFile file(presetFile(QStringLiteral("Family.preset")), 0, true);
  ASSERT_EQ(file.groups().size(), 1);
  EXPECT_EQ(presetNames(file.groups()[0]), (QStringList{QStringLiteral("Kids"), QStringLiteral("Big")}));
  qDeleteAll(file.groups());
}

// One way for a group to share a file with others. The group that changes should end up in the
// file of its own name, and whatever it leaves behind should stay where it was.
struct MultiGroupCase {
  // Becomes the last part of the test's name, so it has to be unique in its suite and made of
  // letters, digits or underscores. The same holds for the other case structs.
  const char *name;
  const char *fileName;
  const char *changedGroup;
  // The document holds Family alone, without Work and the loose preset.
  bool familyAlone;
  // Compared with folderFiles(), so the names must be in directory name order and joined with ",
  // ".
  const char *filesAfterSaving;
};

// GoogleTest finds this overload through the namespace of the argument's type and prints the
// readable name on a failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const MultiGroupCase &testCase, std::ostream *out) {
  *out << testCase.name;
}

// Adds the multi-group document and the text views of folder and manager that the suites below
// compare. The views return std::string so that GoogleTest prints them readably.
class MultiGroupFolderTest : public SynchronizerTest {
protected:
  // Two user groups and a loose preset in one hand-written document, or the first group alone.
  static QByteArray multiGroupDocument(bool familyAlone) {
    QByteArray document(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profiles>\n"
        "  <group><names><name lang=\"user\">Family</name></names>"
        "<readonly>false</readonly><profile><name>Kids</name><uid>1</uid></profile></group>\n");
    if (!familyAlone)
      document += "  <group><names><name lang=\"user\">Work</name></names>"
                  "<readonly>false</readonly><profile><name>Office</name><uid>2</uid></profile></group>\n"
                  "  <profile><name>Loose</name><uid>3</uid></profile>\n";
    return document + "</profiles>\n";
  }

  // The user groups a fresh manager and synchroniser read from the folder, as at the next start, sorted.
  std::string groupsAfterRestart() const {
    PresetManager restarted;
    return groupsAfterRestart(restarted);
  }
  // Leaves the manager with the caller, who can look into its groups afterwards. The built-in list
  // is copied from m_sync, so start() must have run; mid(2) then drops those two groups. The local
  // synchroniser is gone before the caller's manager is.
  std::string groupsAfterRestart(PresetManager &restarted) const {
    PresetFileSystemSynchronizer sync;
    sync.setBuiltinPresetFiles(m_sync->builtinPresetFiles());
    sync.setPresetManager(&restarted);
    sync.reloadNow();
    QStringList names = groupNames(restarted.groups()).mid(2);
    names.sort();
    return names.join(QStringLiteral(", ")).toStdString();
  }

  static std::string folderFiles() {
    return QDir(presetsFolder()).entryList(QDir::Files).join(QStringLiteral(", ")).toStdString();
  }

  // Every preset of the listed user groups, sorted, as "group/preset".
  std::string listedContent() const {
    QStringList content;
    for (const PresetGroup *listed : m_manager.groups()) {
      if (listed->isBuiltIn())
        continue;
      for (const QString &preset : presetNames(listed))
        content << listed->name(QString()) + QLatin1Char('/') + preset;
    }
    content.sort();
    return content.join(QStringLiteral(", ")).toStdString();
  }

  // Every preset name of the folder's files, sorted: "group/preset", a loose preset by its name alone.
  static std::string folderContent() {
    QStringList content;
    const QStringList files = QDir(presetsFolder()).entryList(QDir::Files);
    for (const QString &fileName : files) {
      const PresetFile file(presetFile(fileName), 0, true);
      for (PresetGroup *group : file.groups()) {
        for (const QString &preset : presetNames(group))
          content << group->name(QString()) + QLatin1Char('/') + preset;
      }
      for (const QSharedPointer<Preset> &preset : file.presets())
        content << preset->name();
      qDeleteAll(file.groups());
    }
    content.sort();
    return content.join(QStringLiteral(", ")).toStdString();
  }
};

class MultiGroupFileTest : public MultiGroupFolderTest,
                           public ::testing::WithParamInterface<MultiGroupCase> {};

// Take FileOfTheOtherGroup: Family.preset holds Family, Work and Loose, and Work gains Added. Work
// moves to Work.preset with Office and Added, and Family.preset keeps Family and Loose. In
// GroupAloneUnderAnotherName nothing is left in Copy.preset once Family has moved, so that file
// goes.
TEST_P(MultiGroupFileTest, GroupSavedOnItsOwnIsListedOnceAndNothingIsLost) {
  const MultiGroupCase &param = GetParam();
  const QString changed = QString::fromLatin1(param.changedGroup);
  writeText(presetFile(QString::fromLatin1(param.fileName)), multiGroupDocument(param.familyAlone));
  start();
  const std::string groupsRead = param.familyAlone ? "Family" : "Family, Work";
  // Not sorted here, but there is one user file, so its groups come in document order: Family,
  // then Work.
  ASSERT_EQ(groupNames(m_manager.groups()).mid(2).join(QStringLiteral(", ")).toStdString(), groupsRead);

  group(changed)->appendPreset(makePreset(QStringLiteral("Added"), 9));
  m_sync->checkFolder();
  EXPECT_EQ(m_loaded->count(), 0);

  // Builds the expected text the way folderContent() does. With Family changed in the full
  // document it reads "Family/Added, Family/Kids, Loose, Work/Office".
  QStringList presets{QStringLiteral("Family/Kids"), changed + QStringLiteral("/Added")};
  if (!param.familyAlone)
    presets << QStringLiteral("Loose") << QStringLiteral("Work/Office");
  presets.sort();
  const std::string expected = presets.join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(folderContent(), expected);
  EXPECT_EQ(folderFiles(), param.filesAfterSaving);

  // Re-reading the folder, as at the next start, lists each group once with the change.
  PresetManager restarted;
  EXPECT_EQ(groupsAfterRestart(restarted), groupsRead);
  ASSERT_NE(restarted.groupByName(changed), nullptr);
  EXPECT_TRUE(presetNames(restarted.groupByName(changed)).contains(QStringLiteral("Added")));
  // Checked a second time because the restarted synchroniser has read the folder in between, and
  // reading must not have altered it.
  EXPECT_EQ(folderContent(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultiGroupFileTest,
    ::testing::Values(
        MultiGroupCase{"FileOfNoGroup", "Mixed.preset", "Family", false, "Family.preset, Mixed.preset"},
        MultiGroupCase{"FileOfTheChangedGroup", "Family.preset", "Family", false, "Family.preset"},
        MultiGroupCase{"FileOfTheOtherGroup", "Family.preset", "Work", false, "Family.preset, Work.preset"},
        MultiGroupCase{"GroupAloneUnderAnotherName", "Copy.preset", "Family", true, "Family.preset"}),
    [](const ::testing::TestParamInfo<MultiGroupCase> &testCase) {
      return std::string(testCase.param.name);
    });

// What should remain after one group is deleted: the files, the presets in them, and the groups a
// restart would list.
struct GroupDeletionCase {
  const char *name;
  const char *fileName;
  bool familyAlone;
  const char *deletedGroup;
  const char *filesAfter;
  const char *contentAfter;
  const char *groupsAfter;
};

void PrintTo(const GroupDeletionCase &testCase, std::ostream *out) {
  *out << testCase.name;
}

class GroupDeletionTest : public MultiGroupFolderTest,
                          public ::testing::WithParamInterface<GroupDeletionCase> {};

// Deleting takes out one group, not the file it lies in. In FileOfAnotherGroup, Work is cut from
// Family.preset while Family/Kids and Loose stay; a file goes only when nothing is left in it.
TEST_P(GroupDeletionTest, DeletedGroupLeavesItsFileAndNothingElseGoes) {
  const GroupDeletionCase &param = GetParam();
  writeText(presetFile(QString::fromLatin1(param.fileName)), multiGroupDocument(param.familyAlone));
  start();
  PresetGroup *deleted = group(QString::fromLatin1(param.deletedGroup));
  ASSERT_NE(deleted, nullptr);

  m_manager.removeGroup(deleted);
  m_sync->checkFolder();
  EXPECT_EQ(m_loaded->count(), 0);
  EXPECT_EQ(folderFiles(), param.filesAfter);
  EXPECT_EQ(folderContent(), param.contentAfter);
  // Loose shows up in contentAfter but not here, because it belongs to no group.
  EXPECT_EQ(groupsAfterRestart(), param.groupsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupDeletionTest,
    ::testing::Values(GroupDeletionCase{"OwnFileHoldingAnotherGroup", "Family.preset", false, "Family",
                                        "Family.preset", "Loose, Work/Office", "Work"},
                      GroupDeletionCase{"FileOfAnotherGroup", "Family.preset", false, "Work", "Family.preset",
                                        "Family/Kids, Loose", "Family"},
                      GroupDeletionCase{"FileOfNoGroup", "Mixed.preset", false, "Family", "Mixed.preset",
                                        "Loose, Work/Office", "Work"},
                      GroupDeletionCase{"GroupAloneUnderAnotherName", "Copy.preset", true, "Family", "", "",
                                        ""}),
    [](const ::testing::TestParamInfo<GroupDeletionCase> &testCase) {
      return std::string(testCase.param.name);
    });

// Two files each hold a group called Family, so a name alone cannot tell which group in a file is
// meant.
struct SameNameCase {
  const char *name;
  // Saves the group of the other file, which the folder lists first, else deletes the group of Family.preset.
  bool saveFirst;
  const char *contentAfter;
  const char *groupsAfter;
};

void PrintTo(const SameNameCase &testCase, std::ostream *out) {
  *out << testCase.name;
}

class SameNameTest : public MultiGroupFolderTest, public ::testing::WithParamInterface<SameNameCase> {
protected:
  // A file holding that document which the folder lists before Family.preset, so its group comes first.
  static QString fileListedBeforeFamily(const QByteArray &document) {
    for (int i = 0; i < 1000; ++i) {
      const QString name = QStringLiteral("Copy %1.preset").arg(i);
      writeText(presetFile(name), document);
      const QStringList listed = QDir(presetsFolder()).entryList(QDir::Files, QDir::Unsorted);
      if (listed.indexOf(name) < listed.indexOf(QStringLiteral("Family.preset")))
        return name;
      QFile::remove(presetFile(name));
    }
    return QString();
  }

  // Collects matches by hand, in listing order, since groupByName() returns a single group and
  // this suite needs both of them.
  QList<PresetGroup *> families() const {
    QList<PresetGroup *> found;
    for (PresetGroup *listed : m_manager.groups()) {
      if (listed->name(QString()) == QLatin1String("Family"))
        found << listed;
    }
    return found;
  }
};

// Saving the first group moves Kids and Added into Family.preset beside the Pets group, and the
// copy's file goes. Deleting the second group removes Family.preset and leaves the copy with Kids.
// Either way the other group of the same name must not be overwritten or removed.
TEST_P(SameNameTest, TheFileOfOneGroupKeepsTheOtherGroupOfItsName) {
  const SameNameCase &param = GetParam();
  writeText(presetFile(QStringLiteral("Family.preset")),
            groupDocument(QStringLiteral("Family"), {QStringLiteral("Pets")}));
  const QString other =
      fileListedBeforeFamily(groupDocument(QStringLiteral("Family"), {QStringLiteral("Kids")}));
  ASSERT_FALSE(other.isEmpty());
  start();
  const QList<PresetGroup *> listed = families();
  ASSERT_EQ(listed.size(), 2);
  // Confirms that the synchroniser lists the groups in the order the helper arranged; the indexes
  // 0 and 1 used below depend on it.
  ASSERT_EQ(presetNames(listed[0]), QStringList{QStringLiteral("Kids")});
  QSignalSpy failed(m_sync.get(), &PresetFileSystemSynchronizer::writeFailed);

  if (param.saveFirst)
    listed[0]->appendPreset(makePreset(QStringLiteral("Added"), 9));
  else
    m_manager.removeGroup(listed[1]);
  m_sync->checkFolder();
  EXPECT_EQ(m_loaded->count(), 0);
  // The group of Family.preset did not change: nothing failed to be saved.
  EXPECT_EQ(failed.count(), 0);
  // Each group left its file once it had moved or gone.
  EXPECT_EQ(folderFiles(), (param.saveFirst ? QStringLiteral("Family.preset") : other).toStdString());
  EXPECT_EQ(folderContent(), param.contentAfter);
  EXPECT_EQ(groupsAfterRestart(), param.groupsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameNameTest,
    ::testing::Values(SameNameCase{"SavingTheGroupListedFirst", true,
                                   "Family/Added, Family/Kids, Family/Pets", "Family, Family"},
                      SameNameCase{"DeletingTheGroupOfItsOwnFile", false, "Family/Kids", "Family"}),
    [](const ::testing::TestParamInfo<SameNameCase> &testCase) { return std::string(testCase.param.name); });

// Covers content the reader does not understand or cannot reach, which a save or a deletion of
// Family must still leave in the file.
struct KeptPartsCase {
  const char *name;
  const char *fileName;
  // What the file holds besides Family, as written: kept as it stands through a rewrite.
  const char *rest;
  // True appends a preset to Family, false removes the group.
  bool save;
  const char *filesAfter;
};

void PrintTo(const KeptPartsCase &testCase, std::ostream *out) {
  *out << testCase.name;
}

class KeptPartsTest : public MultiGroupFolderTest, public ::testing::WithParamInterface<KeptPartsCase> {};

// Elements this version does not read, at the top and inside a group and presets.
constexpr const char *kUnknownRest =
    "<future version=\"4\"><setting>on</setting></future>"
    "<group><names><name lang=\"user\">Work</name></names><readonly>false</readonly><layout>grid</layout>"
    "<profile><name>Office</name><uid>2</uid><lensProfile>wide</lensProfile></profile></group>"
    "<profile><name>Loose</name><uid>3</uid><lensProfile>tele</lensProfile></profile>";

// The rest is searched for as exact bytes, so a rewrite that parsed it and wrote it out again in
// another form would fail too.
TEST_P(KeptPartsTest, WhatTheReaderSkipsStaysInTheRewrittenFile) {
  const KeptPartsCase &param = GetParam();
  const QString path = presetFile(QString::fromLatin1(param.fileName));
  // The closing tag is added in the cut-off case as well. There it meets elements that are still
  // open, so the document stays malformed after a readable Family group.
  writeText(path, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profiles>\n"
                             "  <group><names><name lang=\"user\">Family</name></names>"
                             "<readonly>false</readonly><profile><name>Kids</name><uid>1</uid></profile>"
                             "</group>\n") +
                      param.rest + "\n</profiles>\n");
  start();
  ASSERT_NE(group(QStringLiteral("Family")), nullptr);

  if (param.save)
    group(QStringLiteral("Family"))->appendPreset(makePreset(QStringLiteral("Added"), 9));
  else
    m_manager.removeGroup(group(QStringLiteral("Family")));
  m_sync->checkFolder();
  EXPECT_EQ(m_loaded->count(), 0);
  EXPECT_EQ(folderFiles(), param.filesAfter);
  EXPECT_TRUE(readText(path).contains(param.rest)) << readText(path).constData();
  if (param.save) {
    const PresetFile saved(presetFile(QStringLiteral("Family.preset")), 0, true);
    // Family.preset may also hold Work when the group was saved in its own file, so the test asks
    // for at least one group and takes the first, where Family has to stay.
    ASSERT_FALSE(saved.groups().isEmpty());
    EXPECT_TRUE(presetNames(saved.groups()[0]).contains(QStringLiteral("Added")));
    qDeleteAll(saved.groups());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptPartsTest,
    ::testing::Values(
        KeptPartsCase{"MovedOutOfAFileOfNoGroup", "Mixed.preset", kUnknownRest, true,
                      "Family.preset, Mixed.preset"},
        KeptPartsCase{"DeletedFromAFileOfNoGroup", "Mixed.preset", kUnknownRest, false, "Mixed.preset"},
        KeptPartsCase{"SavedInItsOwnFile", "Family.preset", kUnknownRest, true, "Family.preset"},
        KeptPartsCase{"DeletedFromItsOwnFile", "Family.preset", kUnknownRest, false, "Family.preset"},
        // Nothing readable is left, but the unknown element is still the user's.
        KeptPartsCase{"MovedOutLeavingOnlyAnUnknownElement", "Copy.preset",
                      "<future version=\"4\"><setting>on</setting></future>", true,
                      "Copy.preset, Family.preset"},
        // Cut off: what follows the fault cannot be kept in a rewrite, so the file is left as it is.
        KeptPartsCase{"MovedOutOfACutOffFile", "Mixed.preset",
                      "<group><names><name lang=\"user\">Work</name></names><profile><name>Ha", true,
                      "Family.preset, Mixed.preset"}),
    [](const ::testing::TestParamInfo<KeptPartsCase> &testCase) { return std::string(testCase.param.name); });

// A bare group element is a whole file here. Family is saved in place, while Work moves from
// Copy.preset to Work.preset and leaves nothing behind, so Copy.preset must vanish and no failure
// may be reported.
TEST_F(MultiGroupFolderTest, GroupFilesWithoutTheRootElementAreSavedAndMovedOutToo) {
  // The group element alone, as the reader takes it, with a field this version does not read.
  writeText(presetFile(QStringLiteral("Family.preset")),
            "<group><names><name lang=\"user\">Family</name></names><layout>grid</layout>"
            "<profile><name>Kids</name><uid>1</uid></profile></group>");
  writeText(presetFile(QStringLiteral("Copy.preset")),
            "<group><names><name lang=\"user\">Work</name></names>"
            "<profile><name>Office</name><uid>2</uid></profile></group>");
  start();
  QSignalSpy failed(m_sync.get(), &PresetFileSystemSynchronizer::writeFailed);

  group(QStringLiteral("Family"))->appendPreset(makePreset(QStringLiteral("Added"), 9));
  group(QStringLiteral("Work"))->appendPreset(makePreset(QStringLiteral("Desk"), 10));
  m_sync->checkFolder();
  EXPECT_EQ(m_loaded->count(), 0);
  EXPECT_EQ(failed.count(), 0);
  EXPECT_EQ(folderFiles(), "Family.preset, Work.preset");
  EXPECT_EQ(folderContent(), "Family/Added, Family/Kids, Work/Desk, Work/Office");
}

// An outside edit that the synchroniser has not yet noticed when the user deletes Family.
struct OutsideEditCase {
  const char *name;
  // When false, the file has no Work group either before or after the edit, and workOnDisk is not
  // used.
  bool withWork;
  // The Family group of the file as edited from outside, and Work's presets there.
  QStringList familyOnDisk;
  QStringList workOnDisk;
  const char *contentAfter;
};

void PrintTo(const OutsideEditCase &testCase, std::ostream *out) {
  *out << testCase.name;
}

class OutsideEditTest : public MultiGroupFolderTest, public ::testing::WithParamInterface<OutsideEditCase> {
protected:
  // A null work pointer leaves the Work group out altogether, which an empty list would not do:
  // that gives a Work group without presets.
  static QByteArray document(const QStringList &family, const QStringList *work) {
    QByteArray text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profiles>\n");
    const auto groupText = [](const char *name, const QStringList &presets) {
      QByteArray group = QByteArray("  <group><names><name lang=\"user\">") + name +
                         "</name></names><readonly>false</readonly>";
      // Numbering restarts for each group, so Kids and Pets get 1 and 2, and Office in the same
      // file gets 1 again.
      int uid = 1;
      for (const QString &preset : presets)
        group += "<profile><name>" + preset.toUtf8() + "</name><uid>" + QByteArray::number(uid++) +
                 "</uid></profile>";
      return group + "</group>\n";
    };
    text += groupText("Family", family);
    if (work)
      text += groupText("Work", *work);
    return text + "</profiles>\n";
  }
};

// The deletion may only remove the copy that was loaded. With Kids and Pets on disk against a
// loaded Kids, the copy differs and stays whole. In AnotherGroupOfTheFileEdited, Family still
// reads Kids and is removed, while Work keeps the Desk added from outside.
TEST_P(OutsideEditTest, AGroupDeletedAfterItsCopyChangedOnDiskKeepsThatCopy) {
  const OutsideEditCase &param = GetParam();
  const QString path = presetFile(QStringLiteral("Family.preset"));
  const QStringList office{QStringLiteral("Office")};
  writeText(path, document({QStringLiteral("Kids")}, param.withWork ? &office : nullptr));
  start();
  PresetGroup *family = group(QStringLiteral("Family"));
  ASSERT_NE(family, nullptr);

  // Changed from outside; the folder's notification has not been looked at yet.
  writeText(path, document(param.familyOnDisk, param.withWork ? &param.workOnDisk : nullptr));
  // No event loop has run since the edit, so the synchroniser must find the change by looking at
  // the file during this call and cannot rely on a notification.
  m_manager.removeGroup(family);
  EXPECT_EQ(folderContent(), param.contentAfter);
  // What the folder now holds is shown.
  m_sync->checkFolder();
  // Unlike after an own write, a reload is wanted here, and exactly one. Where Family's copy was
  // kept on disk, this load brings the deleted group back into the list.
  EXPECT_EQ(m_loaded->count(), 1);
  EXPECT_EQ(listedContent(), param.contentAfter);
  EXPECT_EQ(folderContent(), param.contentAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutsideEditTest,
    ::testing::Values(OutsideEditCase{"OwnFileAlone",
                                      false,
                                      {QStringLiteral("Kids"), QStringLiteral("Pets")},
                                      {},
                                      "Family/Kids, Family/Pets"},
                      OutsideEditCase{"OwnFileWithAnotherGroup",
                                      true,
                                      {QStringLiteral("Kids"), QStringLiteral("Pets")},
                                      {QStringLiteral("Office")},
                                      "Family/Kids, Family/Pets, Work/Office"},
                      // Only another group's copy changed: Family's own copy leaves, the outside edit stays.
                      OutsideEditCase{"AnotherGroupOfTheFileEdited",
                                      true,
                                      {QStringLiteral("Kids")},
                                      {QStringLiteral("Office"), QStringLiteral("Desk")},
                                      "Work/Desk, Work/Office"}),
    [](const ::testing::TestParamInfo<OutsideEditCase> &testCase) {
      return std::string(testCase.param.name);
    });

} // namespace
