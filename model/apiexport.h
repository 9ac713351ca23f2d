#pragma once

#include <QString>

#include "model/qvtlparams.h"
#include "platform/params/vtlparams.h"

// Source text that sets the engine programming interface's parameters to the current correction.

// The 7.x text (with its 8.0 additions) of a four-layer set, in C++ syntax or, with csharp, in C#.
QString exportPresetToApiV7(const QVTLParams &params, bool csharp);
// The 6.1 text of one record (layer 0).
QString exportPresetToApiV6(const VTLParams &params);

// The text of the "Export To API" file: the 7.x text in C++, the 7.x text in C# and the 6.1 text, each
// followed by an empty line.
QString apiExportText(const QVTLParams &params);
// Writes apiExportText to the file through a temporary file in the same folder, so that a failed write
// leaves an earlier file as it was; false when it cannot be written.
bool writeApiExportFile(const QString &path, const QVTLParams &params);
