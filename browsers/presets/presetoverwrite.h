#pragma once

#include <QSharedPointer>

class Preset;

// Gives a stored preset the content of another (texts, icons, parameters, version) while it keeps what
// makes it the stored one: its group, uid, read-only and built-in flags. The caller announces the change
// (Preset::changed) once everything it moves is in place, so that every group it touched is written.
void overwritePresetContent(const QSharedPointer<Preset> &stored, const QSharedPointer<Preset> &content);

// Renames a preset so that the new name is the one shown: its "user" entry and its entry in the interface
// language where it has one.
void setShownPresetName(const QSharedPointer<Preset> &preset, const QString &name);
