/*
 * Installs a catalogue folder in stages: the files are copied into a hidden sibling folder, which
 * is then renamed to the target name. The two folder getters only build paths and touch no files.
 */
#include "looks/lookcatalogueinstaller.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "environment/environment.h"

namespace {

const QString kCatalogueName = QStringLiteral("localize.xml");

// Copies the plain files directly in the source, not its subfolders, and stops at the first
// failure; install() clears what was copied by then.
bool copyFiles(const QString &source, const QString &target) {
  const QFileInfoList files = QDir(source).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
  for (const QFileInfo &file : files) {
    if (!QFile::copy(file.filePath(), target + QLatin1Char('/') + file.fileName())) {
      qWarning() << "Looks catalogue: cannot copy" << file.filePath() << "to" << target;
      return false;
    }
  }
  return true;
}

} // namespace

bool LookCatalogueInstaller::install(const QString &source, const QString &target) {
  // A dangling link counts as existing too: exists() follows it and says no, hence the isSymLink()
  // test.
  const QFileInfo targetInfo(target);
  if (targetInfo.exists() || targetInfo.isSymLink())
    return true;
  if (!QFileInfo(source + QLatin1Char('/') + kCatalogueName).isFile()) {
    qWarning() << "Looks catalogue: none found in" << source;
    return false;
  }
  const QString parent = targetInfo.absolutePath();
  // Hidden, so neither the scanner nor a file browser shows a half-made copy.
  QDir staging(parent + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral(".installing"));
  // QFile::copy never overwrites, so leftovers of an interrupted install would make this one fail.
  if (staging.exists())
    staging.removeRecursively();
  if (!QDir().mkpath(staging.path()) || !copyFiles(source, staging.path()) ||
      !QDir().rename(staging.path(), targetInfo.absoluteFilePath())) {
    qWarning() << "Looks catalogue: cannot install it in" << target;
    staging.removeRecursively();
    return false;
  }
  return true;
}

QString LookCatalogueInstaller::shippedCatalogueFolder() {
  return Environment::pluginFolder() + QStringLiteral("/looks-catalogue/Vantelo");
}

QString LookCatalogueInstaller::installedCatalogueFolder() {
  return Environment::looksFolder() + QStringLiteral("Output/Vantelo");
}
