/*
 * Keeps the ordered list of preset groups, searches it, and passes each group's preset signals on
 * as its own. Groups enter through setPresetGroups or insertGroup, which both connect those
 * signals, and end by being deleted in removeGroup, in setPresetGroups or in the destructor. User
 * groups are compared by file name as well as by name, since two different names can come down to
 * one file. For that reason insertGroup and removeGroup both consult fileInUse.
 */
#include "presets/presetmanager.h"

#include <algorithm>

#include "model/qvtlparams.h"
#include "presets/preset.h"
#include "presets/presetgroup.h"
#include "presets/presetgroupfiles.h"

PresetManager::PresetManager(QObject *parent) : QObject(parent) {
  // The group signals also travel queued and through spies.
  qRegisterMetaType<PresetGroup *>();
  qRegisterMetaType<QList<PresetGroup *>>();
}

PresetManager::~PresetManager() {
  qDeleteAll(m_groups);
}

void PresetManager::connectGroup(PresetGroup *group) {
  connect(group, &PresetGroup::presetAboutToBeRemoved, this, &PresetManager::presetAboutToBeRemoved);
  connect(group, &PresetGroup::presetRemoved, this, &PresetManager::presetRemoved);
  connect(group, &PresetGroup::presetAdded, this, &PresetManager::presetAdded);
  connect(group, &PresetGroup::presetChanged, this, &PresetManager::presetChanged);
}

void PresetManager::setPresetGroups(const QList<PresetGroup *> &groups) {
  // The new list must share no group with the old one, as every old group is deleted at the end.
  const QList<PresetGroup *> old = m_groups;
  m_groups = groups;
  for (PresetGroup *group : groups)
    connectGroup(group);
  emit presetGroupsChanged(m_groups);
  // Receivers drop their references first; a group's presets forget it as it goes.
  qDeleteAll(old);
}

PresetGroup *PresetManager::groupByName(const QString &name) const {
  for (PresetGroup *group : m_groups) {
    // The match is exact and uses the name the group gives for no language.
    if (group->name(QString()) == name)
      return group;
  }
  return nullptr;
}

PresetGroup *PresetManager::groupByFileName(const QString &name) const {
  // The name is first turned into a file name, so a name that differs only in what that step drops
  // still finds the group.
  const QString fileName = presetGroupFileName(name);
  for (PresetGroup *group : m_groups) {
    if (hasPresetGroupFile(group) && presetGroupFileName(group) == fileName)
      return group;
  }
  return nullptr;
}

QSharedPointer<Preset> PresetManager::findPreset(const QString &name) const {
  for (const PresetGroup *group : m_groups) {
    if (QSharedPointer<Preset> preset = group->findPreset(name, QString()))
      return preset;
  }
  return QSharedPointer<Preset>();
}

QSharedPointer<Preset> PresetManager::findPreset(const QString &groupName, const QString &presetName) const {
  const PresetGroup *group = groupByName(groupName);
  return group ? group->findPreset(presetName, QString()) : QSharedPointer<Preset>();
}

QSharedPointer<Preset> PresetManager::findPresetByParams(const QVTLParams &params) const {
  for (const PresetGroup *group : m_groups) {
    for (const QSharedPointer<Preset> &preset : group->presets()) {
      if (*preset->params() == params)
        return preset;
    }
  }
  return QSharedPointer<Preset>();
}

QSharedPointer<Preset> PresetManager::firstPreset() const {
  // Both lists are checked because first() must not be called on an empty list.
  if (m_groups.isEmpty() || m_groups.first()->presets().isEmpty())
    return QSharedPointer<Preset>();
  return m_groups.first()->presets().first();
}

int PresetManager::nextFreeUid() const {
  // Starting from 0 makes 1 the lowest result: no presets give 1, uids 3 and 7 give 8.
  int largest = 0;
  for (const PresetGroup *group : m_groups) {
    for (const QSharedPointer<Preset> &preset : group->presets())
      largest = std::max(largest, preset->uid());
  }
  return largest + 1;
}

bool PresetManager::appendGroup(PresetGroup *group) {
  return insertGroup(group, m_groups.size());
}

bool PresetManager::fileInUse(const QString &fileName, const PresetGroup *except) const {
  return std::any_of(m_groups.cbegin(), m_groups.cend(), [&](const PresetGroup *other) {
    return other != except && hasPresetGroupFile(other) && presetGroupFileName(other) == fileName;
  });
}

bool PresetManager::insertGroup(PresetGroup *group, int position) {
  if (!group || m_groups.contains(group))
    return false;
  // A group without a file of its own skips this test, so it may carry the same name as a user
  // group.
  if (hasPresetGroupFile(group) && fileInUse(presetGroupFileName(group), nullptr))
    return false;
  // Out-of-range positions are moved to the nearest end: in a list of three, -1 becomes 0 and 9
  // becomes 3. The signal carries the corrected position.
  position = std::clamp(position, 0, int(m_groups.size()));
  // A QObject parent would delete the group as well, while this manager deletes it itself.
  group->setParent(nullptr);
  m_groups.insert(position, group);
  connectGroup(group);
  emit presetGroupAdded(group, position);
  return true;
}

void PresetManager::removeGroup(PresetGroup *group) {
  if (!m_groups.contains(group))
    return;
  // Sent while the group is still listed and alive, so receivers can look at it and its presets.
  emit presetGroupAboutToBeRemoved(group);
  // A file that another listed group keeps under the same name is that group's, not this one's.
  if (!fileInUse(presetGroupFileName(group), group))
    deletePresetGroupFile(group);
  // Unlisted before it is deleted, so the list never holds a dangling pointer.
  m_groups.removeOne(group);
  delete group;
}
