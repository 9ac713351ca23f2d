#pragma once

#include <QSharedPointer>
#include <QString>

class Preset;

// Writes the preset as the remembered one: an XML declaration and its one <profile> element. The file is
// replaced whole or left as it was; false when it could not be written.
bool writeLastUsedPreset(const QString &path, const QSharedPointer<Preset> &preset);
