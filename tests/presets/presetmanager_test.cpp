/*
 * Checks PresetManager as the owner of an ordered list of groups: its searches, the next free uid,
 * the signals around changes to the list and the effect on files. Groups are made on the heap and
 * handed over; the manager deletes those it has accepted, while a refused one stays with the
 * caller. QPointer shows when a group is really destroyed, and signal spies or lambdas show in
 * which order that happens.
 */
#include <QPointer>
#include <QSignalSpy>

#include "model/qvtlparams.h"
#include "presets/presetmanager.h"
#include "tests/presets/presetsdiskfixture.h"

namespace {

class PresetManagerTest : public PresetsDiskFixture {};

TEST_F(PresetManagerTest, EmptyManagerFindsNothing) {
  const PresetManager manager;
  EXPECT_EQ(manager.groupByName(QStringLiteral("x")), nullptr);
  EXPECT_TRUE(manager.findPreset(QStringLiteral("x")).isNull());
  EXPECT_TRUE(manager.findPreset(QStringLiteral("g"), QStringLiteral("x")).isNull());
  EXPECT_TRUE(manager.findPresetByParams(QVTLParams()).isNull());
  EXPECT_TRUE(manager.firstPreset().isNull());
  // Numbering starts at 1, so a free uid is never 0, the default uid in the test helpers.
  EXPECT_EQ(manager.nextFreeUid(), 1);
}

TEST_F(PresetManagerTest, SearchesFollowGroupOrder) {
  PresetManager manager;
  PresetGroup *empty = makeGroup(QStringLiteral("Empty"));
  PresetGroup *first = makeGroup(QStringLiteral("First"), {QStringLiteral("Outdoor")});
  PresetGroup *second = makeGroup(QString(), {QStringLiteral("Outdoor"), QStringLiteral("Indoor")});
  second->setName(QStringLiteral("Standard"), QStringLiteral("en"));
  second->setName(QStringLiteral("Normale"), QStringLiteral("fr"));
  manager.setPresetGroups({empty, first, second});

  // The search for a first preset looks no further than the first group. That one is empty here,
  // so the result is null although later groups have presets.
  EXPECT_TRUE(manager.firstPreset().isNull());
  // "Outdoor" is in two groups; without a group name the earlier group wins, and with one the
  // search stays inside that group.
  EXPECT_EQ(manager.findPreset(QStringLiteral("Outdoor")), first->presets()[0]);
  EXPECT_EQ(manager.findPreset(QStringLiteral("Standard"), QStringLiteral("Outdoor")), second->presets()[0]);
  EXPECT_TRUE(manager.findPreset(QStringLiteral("First"), QStringLiteral("Indoor")).isNull());
  EXPECT_EQ(manager.groupByName(QStringLiteral("Standard")), second);
  // The interface language is English, so the group answers to its English name and not to its
  // French one.
  EXPECT_EQ(manager.groupByName(QStringLiteral("Normale")), nullptr);

  // Changes one switch so that the parameters of "Indoor" differ from those of the two "Outdoor"
  // presets. Otherwise the search by parameters would stop at an earlier preset.
  VTLParams &indoor = second->presets()[1]->paramsBlock(0);
  indoor.bGroupTone = !indoor.bGroupTone;
  EXPECT_EQ(manager.findPresetByParams(*second->presets()[1]->params()), second->presets()[1]);
  QVTLParams other(*second->presets()[1]->params());
  other.block(0).bGroupColor = !other.block(0).bGroupColor;
  EXPECT_TRUE(manager.findPresetByParams(other).isNull());
}

// The result is the largest uid over all groups plus one: 602 gives 603, and the gap after 108 is
// not filled. Negative uids do not pull it down, so a lone -3 gives 1 and not -2.
TEST_F(PresetManagerTest, NextFreeUidIsOneAboveTheLargest) {
  PresetManager manager;
  PresetGroup *builtIn = makeGroup(QStringLiteral("Built"));
  for (int uid = 101; uid <= 108; ++uid)
    builtIn->appendPreset(makePreset(QStringLiteral("p%1").arg(uid), uid));
  PresetGroup *user = makeGroup(QStringLiteral("User"));
  user->appendPreset(makePreset(QStringLiteral("mine"), 602));
  user->appendPreset(makePreset(QStringLiteral("odd"), -5));
  manager.setPresetGroups({builtIn, user});
  EXPECT_EQ(manager.nextFreeUid(), 603);

  PresetManager negative;
  PresetGroup *group = makeGroup(QStringLiteral("Neg"));
  group->appendPreset(makePreset(QStringLiteral("n"), -3));
  negative.setPresetGroups({group});
  EXPECT_EQ(negative.nextFreeUid(), 1);
}

TEST_F(PresetManagerTest, ReplacingTheListDeletesOldGroupsAfterTheSignalAndClearsTheirPresetsOwner) {
  PresetManager manager;
  PresetGroup *old = makeGroup(QStringLiteral("Old"), {QStringLiteral("Kept elsewhere")});
  manager.setPresetGroups({old});
  // Holding the preset lets it outlive its group, so its cleared back pointer can be checked
  // afterwards.
  const QSharedPointer<Preset> heldElsewhere = old->presets()[0];
  QPointer<PresetGroup> oldAlive(old);

  PresetGroup *fresh = makeGroup(QStringLiteral("New"), {QStringLiteral("P")});
  bool oldAliveDuringSignal = false;
  // The lambda runs inside setPresetGroups. Listeners may still hold pointers to the old groups at
  // this moment, so these must be deleted after the signal and not before.
  QObject::connect(&manager, &PresetManager::presetGroupsChanged, [&](const QList<PresetGroup *> &groups) {
    oldAliveDuringSignal = !oldAlive.isNull();
    EXPECT_EQ(groups, QList<PresetGroup *>{fresh});
  });
  QSignalSpy changed(&manager, &PresetManager::presetChanged);
  manager.setPresetGroups({fresh});

  EXPECT_TRUE(oldAliveDuringSignal);
  EXPECT_TRUE(oldAlive.isNull());
  EXPECT_EQ(heldElsewhere->group(), nullptr);

  // The old preset lives on, but its changes must no longer reach the manager's signal; those of
  // the new group's preset must.
  emit heldElsewhere->changed();
  EXPECT_EQ(changed.count(), 0);
  emit fresh->presets()[0]->changed();
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(PresetManagerTest, InsertAndRemoveGroupsWithTheirSignals) {
  PresetManager manager;
  manager.setPresetGroups({makeGroup(QStringLiteral("A"))});
  QSignalSpy added(&manager, &PresetManager::presetGroupAdded);
  PresetGroup *front = makeGroup(QStringLiteral("Front"), {QStringLiteral("P")});
  EXPECT_TRUE(manager.insertGroup(front, 0));
  EXPECT_EQ(manager.groups().first(), front);
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added[0][0].value<PresetGroup *>(), front);
  EXPECT_EQ(added[0][1].toInt(), 0);

  QSignalSpy aboutToBeRemoved(&manager, &PresetManager::presetGroupAboutToBeRemoved);
  // This group lives on the stack and was never handed over. Removing it must do nothing, since
  // deleting it would be undefined behaviour.
  PresetGroup stranger(QStringLiteral("Stranger"));
  manager.removeGroup(&stranger);
  EXPECT_EQ(aboutToBeRemoved.count(), 0);

  const QSharedPointer<Preset> preset = front->presets()[0];
  QPointer<PresetGroup> alive(front);
  bool listedDuringSignal = false;
  // While the signal is sent, the group is still in the list and still alive, so a listener can
  // look up its position or contents. It is deleted before removeGroup returns.
  QObject::connect(&manager, &PresetManager::presetGroupAboutToBeRemoved, [&](PresetGroup *group) {
    listedDuringSignal = manager.groups().contains(group) && alive;
  });
  manager.removeGroup(front);
  EXPECT_EQ(aboutToBeRemoved.count(), 1);
  EXPECT_TRUE(listedDuringSignal);
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(preset->group(), nullptr);
  EXPECT_EQ(groupNames(manager.groups()), QStringList{QStringLiteral("A")});
}

// Two user groups clash when their names lead to the same file, even if the names differ: " Travel
// 2018 " and "Travel 2018" both give "Travel 2018.preset". Appending a group that is already
// listed is refused too.
TEST_F(PresetManagerTest, RefusesAUserGroupWhoseFileAnotherGroupUses) {
  PresetManager manager;
  PresetGroup *travel = makeGroup(QStringLiteral("Travel 2018"));
  ASSERT_TRUE(manager.appendGroup(travel));
  QSignalSpy added(&manager, &PresetManager::presetGroupAdded);

  auto *spaced = makeGroup(QStringLiteral(" Travel  2018 "));
  EXPECT_FALSE(manager.appendGroup(spaced));
  EXPECT_FALSE(manager.appendGroup(travel));
  EXPECT_EQ(added.count(), 0);
  EXPECT_EQ(manager.groups().size(), 1);
  EXPECT_EQ(manager.groupByFileName(QStringLiteral(" Travel  2018 ")), travel);
  // The refused group was not taken over, so it has to be freed here.
  delete spaced;

  // Groups that live in no file never collide.
  EXPECT_TRUE(manager.appendGroup(makeGroup(QStringLiteral("Travel 2018"), {}, true)));
  // Without its comma this name also gives "Travel 2018", but a read-only group is not stored in a
  // file and is accepted.
  EXPECT_TRUE(manager.appendGroup(makeGroup(QStringLiteral("Travel, 2018"), {}, true)));
}

// Removing a group reaches down to the disk: the file of the user group goes with it. Both files
// are written first so that either could be deleted by mistake.
TEST_F(PresetManagerTest, RemovingAUserGroupDeletesItsFileAndNoOtherGroupsFile) {
  writeText(presetFile(QStringLiteral("Travel.preset")), groupDocument(QStringLiteral("Travel"), {}));
  writeText(presetFile(QStringLiteral("Favorites.preset")), groupDocument(QStringLiteral("Favorites"), {}));
  PresetManager manager;
  PresetGroup *travel = makeGroup(QStringLiteral("Travel"));
  PresetGroup *favorites = makeGroup(QStringLiteral("Favorites"), {}, true);
  manager.setPresetGroups({travel, favorites});

  manager.removeGroup(travel);
  EXPECT_FALSE(QFile::exists(presetFile(QStringLiteral("Travel.preset"))));
  // A group that lives in no file leaves the user's file of the same name alone.
  manager.removeGroup(favorites);
  EXPECT_TRUE(QFile::exists(presetFile(QStringLiteral("Favorites.preset"))));
  EXPECT_TRUE(manager.groups().isEmpty());
}

} // namespace
