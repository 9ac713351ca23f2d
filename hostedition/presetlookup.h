#pragma once

#include <QSharedPointer>
#include <QString>

class Preset;

enum class PresetFallback {
  // An unknown name gives the first built-in preset.
  FirstBuiltIn,
  // An unknown name gives no preset: for callers that change photos without asking anyone.
  None,
};

// Finds a preset by its displayed name: the built-in preset files in their fixed order first, then every
// file of the user's presets folder. Only presets inside groups count; the comparison is exact.
// Null when nothing matches and no fallback applies (or no built-in preset exists at all).
QSharedPointer<Preset> getPresetWithName(const QString &name,
                                         PresetFallback fallback = PresetFallback::FirstBuiltIn);
