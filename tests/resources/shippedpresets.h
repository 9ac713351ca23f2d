#pragma once

#include <QStringList>

// Every file of the source tree's presets folder, as the path it is shipped under in the presets bundle
// (":/presets/<name>"), in name order. The folder, not the bundle, says what is shipped, so that a file
// left out of presets.qrc shows.
QStringList shippedPresetFiles();
