/*
 * Turns a path into a comparable key, with a fallback because canonicalFilePath is empty for
 * missing files.
 */
#include "document/photofilekey.h"

#include <QDir>
#include <QFileInfo>

QString photoFileKey(const QString &path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
