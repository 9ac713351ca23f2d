#pragma once

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>

class Preset;
class PresetGroup;

// The content of one ".preset" document: its groups and its loose presets. The record never owns the
// groups: whoever takes them out of a read file deletes them.
class PresetFile {
public:
  PresetFile() = default;
  // Never fails: a file that cannot be opened or parsed gives what was read before the problem.
  PresetFile(const QString &path, int builtIn, bool readIcons);

  QList<PresetGroup *> groups() const { return m_groups; }
  void setGroups(const QList<PresetGroup *> &groups) { m_groups = groups; }
  QList<QSharedPointer<Preset>> presets() const { return m_presets; }
  void setPresets(const QList<QSharedPointer<Preset>> &presets) { m_presets = presets; }

  // The document: the groups, then the loose presets, under a "profiles" root.
  QByteArray toXml() const;
  // Writes through a temporary file renamed into place, so a failure at any step leaves the old file as
  // it was; false (and logged) on any failure.
  bool write(const QString &path) const;
  // Writes a whole document that way.
  static bool writeDocument(const QString &path, const QByteArray &bytes);

  // A loose preset first, then each group in order; compared with the name in the interface language.
  QSharedPointer<Preset> findPreset(const QString &name) const;
  // The first matching loose preset; otherwise the matching preset of every group.
  void removePreset(const QString &name);
  // A new group, owned by the caller, holding the loose presets under the "user" name `name`.
  PresetGroup *toUserGroup(const QString &name) const;

private:
  QList<PresetGroup *> m_groups;
  QList<QSharedPointer<Preset>> m_presets;
};
