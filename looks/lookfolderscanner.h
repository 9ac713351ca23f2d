#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QString>

class LookCatalogue;
class LookGroup;

// Walks one look folder tree and turns every catalogue and every folder of ".cube" files into look
// groups. The scanner owns its catalogue records but never a group: whoever takes looks() owns them.
class LookFolderScanner {
public:
  // An empty root means the looks folder.
  explicit LookFolderScanner(const QString &root = QString());
  ~LookFolderScanner();
  LookFolderScanner(const LookFolderScanner &) = delete;
  LookFolderScanner &operator=(const LookFolderScanner &) = delete;

  // Walks the tree once; later calls do nothing. The prefix starts every look id.
  void scan(const QString &prefix = QString());
  // Every catalogue's groups in catalogue order, then the folder groups in scan order.
  QList<LookGroup *> looks() const;

  // True when the folder directly holds a file whose suffix is exactly "cube".
  static bool hasCubeFile(const QString &folder);

private:
  void examine(const QString &folderPath, const QString &relativeFolder, const QString &base,
               const QString &prefix);

  QString m_root;
  bool m_scanned = false;
  std::vector<std::unique_ptr<LookCatalogue>> m_catalogues;
  QList<LookGroup *> m_folderGroups;
};
