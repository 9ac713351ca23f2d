#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "presets/presetfile.h"

class PresetGroup;

// Reads every entry of a presets folder (no sub-folders) as a preset file.
class PresetFolderLoader {
public:
  // An empty folder text means the presets folder.
  explicit PresetFolderLoader(const QString &folder = QString());

  // Entries that are no preset documents (other files, sub-folders) give empty content.
  void load();
  QList<PresetFile> files() const { return m_files; }
  // The name of each file read, in the order of files().
  QStringList fileNames() const { return m_fileNames; }
  // The groups of every file, in file order; the caller owns them.
  QList<PresetGroup *> groups() const;

private:
  QString m_folder;
  QList<PresetFile> m_files;
  QStringList m_fileNames;
};
