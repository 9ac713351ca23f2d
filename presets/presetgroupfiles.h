#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class PresetGroup;

// The files of the user's preset groups: one ".preset" file per group in the presets folder, named after
// the group. An empty folder text means the presets folder.

// The group name with its white space simplified and the characters that file systems refuse removed.
QString sanitizePresetFileName(const QString &text);
// Whether the group lives in a file of its own: a user group, neither read-only nor built in.
bool hasPresetGroupFile(const PresetGroup *group);
// The file name of a group called `groupName`. A name that leaves nothing usable (or only a hidden name)
// gets a fallback of its own, derived from the name, so it never becomes the hidden ".preset".
QString presetGroupFileName(const QString &groupName);
// The file name of the group's name with no language.
QString presetGroupFileName(const PresetGroup *group);
QString presetGroupFilePath(const PresetGroup *group, const QString &folder = QString());

// The folder text with the presets folder for an empty one, without a trailing separator.
QString resolvePresetsFolder(const QString &folder);

// The document of the group's file: the group alone, no loose preset.
QByteArray presetGroupFileContent(const PresetGroup *group);
// Writes one group alone into its file; false (and logged) on failure, the old file kept.
bool writePresetGroupFile(PresetGroup *group, const QString &folder = QString());
// Writes every group that has a file of its own, each to its own file. A group whose file an earlier group of
// the list already uses is not written, so one group never overwrites another's file. True when every
// group was written.
bool saveUserPresetGroups(const QList<PresetGroup *> &groups, const QString &folder = QString());
// Takes the group's copy, the group as it is now, out of its file: the file is deleted when nothing else is
// left in it, else rewritten with everything else it holds. A copy that differs is left in the file, and a
// read-only or built-in group has no file, so nothing is touched for it. True when the group's copy left the
// file.
bool deletePresetGroupFile(const PresetGroup *group, const QString &folder = QString());
// Takes the group with that document (presetGroupFileContent) out of the file and keeps everything else the
// file holds as it was, also what the preset reader skips; the file is deleted when nothing is left in it.
// False, with the file left as it is, when it holds no such copy, cannot be read whole or cannot be
// rewritten. `rest` receives the file's new document, empty when the file was deleted.
bool removePresetGroupCopy(const QString &path, const QByteArray &groupContent, QByteArray *rest = nullptr);
