/*
 * Finds a folder that only the given user can enter. The system's runtime folder is preferred, and
 * a folder made under the temporary one is the fallback; both must pass the same check of type,
 * owner and mode, made on one lstat result.
 */
#include "singleinstance/runtimefolder.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

bool RuntimeFolder::isPrivate(const QString &path, uint uid, QString *why) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
    *why = QStringLiteral("the folder %1 cannot be read: %2")
               .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  // As lstat does not follow links, a link to a fitting folder is refused as well.
  if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode)) {
    *why = QStringLiteral("%1 is not a folder but a link or a file").arg(path);
    return false;
  }
  if (info.st_uid != uid) {
    *why = QStringLiteral("the folder %1 belongs to user %2, not to this user (%3)")
               .arg(path)
               .arg(info.st_uid)
               .arg(uid);
    return false;
  }
  // Mode 0700 passes; 0750 fails on its group bits and is reported as "0750".
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    *why = QStringLiteral("the folder %1 is open to other users (mode %2)")
               .arg(path)
               .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return false;
  }
  return true;
}

QString RuntimeFolder::location(uint uid, QString *why) {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  // Kept apart from why, since a refused runtime folder is no failure while the fallback may still
  // work.
  QString refused;
  if (!runtime.isEmpty() && isPrivate(runtime, uid, &refused))
    return runtime;
  // No runtime folder, or one that is not private: a folder of our own under the temporary folder.
  return ownFolderUnder(QDir::tempPath(), uid, why);
}

QString RuntimeFolder::ownFolderUnder(const QString &base, uint uid, QString *why) {
  // Made closed, and checked, since someone may have made it before us.
  const QString own = base + QStringLiteral("/vantelo-runtime-") + QString::number(uid);
  // The umask can only take bits away from 0700, so a new folder is not open to others even for a
  // moment.
  if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST) {
    *why = QStringLiteral("the folder %1 cannot be made: %2")
               .arg(own, QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
  }
  if (!isPrivate(own, uid, why))
    return QString();
  return own;
}
