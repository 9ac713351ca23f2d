/*
 * Walks the presets source folder recursively, hidden files included, and turns each path into its
 * bundle path; sorting replaces the unspecified iteration order.
 */
#include "tests/resources/shippedpresets.h"

#include <QDir>
#include <QDirIterator>

QStringList shippedPresetFiles() {
  const QDir folder(QStringLiteral(VTL_PRESET_SOURCE_DIR));
  QStringList paths;
  QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext())
    paths << QStringLiteral(":/presets/") + folder.relativeFilePath(it.next());
  paths.sort();
  return paths;
}
