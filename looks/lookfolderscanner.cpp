/*
 * Turns a folder tree into look groups: scan() passes the root and then each folder found below it
 * to examine(), which records a catalogue, a folder group or nothing. looks() joins both lists and
 * is empty until scan() has run.
 */
#include "looks/lookfolderscanner.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "environment/environment.h"
#include "looks/lookcatalogue.h"
#include "looks/lookgroup.h"

namespace {

const QString kCatalogueName = QStringLiteral("localize.xml");

// Links are neither listed nor descended into: a look tree never reaches outside itself or loops.
constexpr QDir::Filters kFolderFilter = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;

} // namespace

LookFolderScanner::LookFolderScanner(const QString &root)
    : m_root(QDir::cleanPath(root.isEmpty() ? Environment::looksFolder() : root)) {}

// Defined here, where LookCatalogue is complete, as destroying the unique_ptr records needs its
// full type.
LookFolderScanner::~LookFolderScanner() = default;

void LookFolderScanner::scan(const QString &prefix) {
  if (m_scanned)
    return;
  m_scanned = true;

  const QFileInfo rootInfo(m_root);
  if (!rootInfo.isDir())
    return;
  // The base is the root's parent, so relative folders start with the root's name: root /a/looks
  // and folder /a/looks/film give looks/film.
  const QString base = rootInfo.absolutePath();
  // The iterator below lists only what lies under the root, so the root is examined by itself.
  examine(rootInfo.absoluteFilePath(), rootInfo.fileName(), base, prefix);

  QDirIterator it(rootInfo.absoluteFilePath(), kFolderFilter, QDirIterator::Subdirectories);
  const QDir baseDir(base);
  while (it.hasNext()) {
    const QString path = it.next();
    examine(path, baseDir.relativeFilePath(path), base, prefix);
  }
}

void LookFolderScanner::examine(const QString &folderPath, const QString &relativeFolder, const QString &base,
                                const QString &prefix) {
  // A catalogue wins over loose look files in its folder, even if it yields no groups.
  const QFileInfo catalogue(folderPath + QLatin1Char('/') + kCatalogueName);
  if (catalogue.isFile() && !catalogue.isSymLink())
    m_catalogues.push_back(LookCatalogue::read(catalogue.filePath(), base, prefix));
  else if (hasCubeFile(folderPath))
    m_folderGroups.append(LookGroup::fromFolder(base, relativeFolder, prefix));
}

QList<LookGroup *> LookFolderScanner::looks() const {
  QList<LookGroup *> groups;
  for (const auto &catalogue : m_catalogues)
    groups += catalogue->groups();
  return groups + m_folderGroups;
}

bool LookFolderScanner::hasCubeFile(const QString &folder) {
  QDirIterator it(folder, QDir::Files | QDir::NoSymLinks);
  while (it.hasNext()) {
    it.next();
    if (it.fileInfo().suffix() == QLatin1String("cube"))
      return true;
  }
  return false;
}
