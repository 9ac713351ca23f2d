/*
 * Turns a folder's entries into parsed preset files: load fills two parallel lists, and groups
 * collects what those files hold.
 */
#include "presets/presetfolderloader.h"

#include <QDir>
#include <QFileInfo>

#include "presets/presetgroupfiles.h"

PresetFolderLoader::PresetFolderLoader(const QString &folder) : m_folder(resolvePresetsFolder(folder)) {}

void PresetFolderLoader::load() {
  const QFileInfoList entries =
      QDir(m_folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
  for (const QFileInfo &entry : entries) {
    // Sub-folders would read as empty content anyway, and a pipe or device is never opened.
    if (!entry.isFile())
      continue;
    // Both lists grow together, so an index means the same file in each; the synchronizer pairs
    // groups with file names that way.
    m_files.append(PresetFile(entry.filePath(), 0, true));
    m_fileNames.append(entry.fileName());
  }
}

QList<PresetGroup *> PresetFolderLoader::groups() const {
  QList<PresetGroup *> groups;
  for (const PresetFile &file : m_files)
    groups += file.groups();
  return groups;
}
