#pragma once

#include <QString>

// One key per file, however its path is spelt: the canonical path of what exists (links resolved), else
// the cleaned absolute path.
QString photoFileKey(const QString &path);
