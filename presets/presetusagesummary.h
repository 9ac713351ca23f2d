#pragma once

#include <string>

#include <QSharedPointer>

class Preset;

// The usage-event label of a saved image: the preset's uid when it is a stored preset, and the bands
// and modes of its parameters.
std::string presetUsageSummary(const QSharedPointer<Preset> &preset, bool cropped);
