/*
 * Judges a path by one lstat, which looks at the entry itself, so a link is refused even when its
 * target would pass. The type is tested before the owner, and the first failure gives the reason.
 */
#include "singleinstance/fileownership.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include <QFile>

bool FileOwnership::isAbsentOrOwn(const QString &path, Kind kind, uint uid, QString *why) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
    // Only a missing entry counts as absent; another error, such as a denied folder, refuses the
    // path.
    if (errno == ENOENT)
      return true;
    *why = QStringLiteral("%1 cannot be read: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  const bool rightKind = kind == Kind::Socket ? S_ISSOCK(info.st_mode) : S_ISREG(info.st_mode);
  if (!rightKind) {
    *why = S_ISLNK(info.st_mode)
               ? QStringLiteral("%1 is a symbolic link").arg(path)
               : QStringLiteral("%1 is not a %2")
                     .arg(path, kind == Kind::Socket ? QStringLiteral("socket") : QStringLiteral("file"));
    return false;
  }
  if (info.st_uid != uid) {
    *why = QStringLiteral("%1 belongs to user %2, not to this user (%3)").arg(path).arg(info.st_uid).arg(uid);
    return false;
  }
  return true;
}
