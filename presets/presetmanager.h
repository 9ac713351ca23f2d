#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class Preset;
class PresetGroup;
class QVTLParams;

// The preset groups the application knows, built-in groups first, in display order. It owns the groups
// and is the one place where groups are added and removed; every change is announced.
class PresetManager : public QObject {
  Q_OBJECT

public:
  explicit PresetManager(QObject *parent = nullptr);
  ~PresetManager() override;

  QList<PresetGroup *> groups() const { return m_groups; }
  // Replaces the list with new groups; the old ones are deleted after presetGroupsChanged.
  void setPresetGroups(const QList<PresetGroup *> &groups);

  // Searches walk the groups, then their presets, in order; the first match wins, null when none.
  PresetGroup *groupByName(const QString &name) const;
  // The listed user group whose file a group called `name` would use, or null.
  PresetGroup *groupByFileName(const QString &name) const;
  QSharedPointer<Preset> findPreset(const QString &name) const;
  QSharedPointer<Preset> findPreset(const QString &groupName, const QString &presetName) const;
  QSharedPointer<Preset> findPresetByParams(const QVTLParams &params) const;
  // The first preset of the first group; later groups are not tried.
  QSharedPointer<Preset> firstPreset() const;
  // The largest uid, at least 0, plus 1.
  int nextFreeUid() const;

public slots:
  bool appendGroup(PresetGroup *group);
  // Takes the group over and inserts it. Refused (false, the group stays the caller's) for a null or
  // already listed group, and for a user group whose file another listed user group already uses.
  bool insertGroup(PresetGroup *group, int position);
  // Announces, takes the group out of its file, unlists and deletes the group; an unlisted group is ignored.
  void removeGroup(PresetGroup *group);

signals:
  void presetGroupsChanged(QList<PresetGroup *> groups);
  void presetAdded(QSharedPointer<Preset> preset);
  void presetChanged(QSharedPointer<Preset> preset);
  void presetAboutToBeRemoved(QSharedPointer<Preset> preset);
  void presetRemoved(QSharedPointer<Preset> preset);
  void presetGroupAdded(PresetGroup *group, int position);
  void presetGroupAboutToBeRemoved(PresetGroup *group);

private:
  void connectGroup(PresetGroup *group);
  // Whether another listed user group than `except` keeps its file under that name.
  bool fileInUse(const QString &fileName, const PresetGroup *except) const;

  QList<PresetGroup *> m_groups;
};
