#include "singleinstance/startuplock.h"

#include <QDeadlineTimer>
#include <QLockFile>

#include "singleinstance/fileownership.h"

StartupLock::StartupLock(const QString &folder, const QString &fileName, uint ownerUid)
    : m_path(folder + QLatin1Char('/') + fileName), m_ownerUid(ownerUid),
      m_lock(std::make_unique<QLockFile>(m_path)) {
  // Only a holder that no longer runs makes the lock stale, never its age: a slow start keeps it.
  m_lock->setStaleLockTime(0);
}

StartupLock::~StartupLock() = default;

bool StartupLock::lock(int timeoutMs) {
  m_error.clear();
  const QDeadlineTimer deadline(timeoutMs);
  // In slices, so that the file is looked at again before every attempt to read or replace it.
  for (;;) {
    QString why;
    if (!FileOwnership::isAbsentOrOwn(m_path, FileOwnership::Kind::RegularFile, m_ownerUid, &why)) {
      m_error = QStringLiteral("the start-up lock is refused: %1").arg(why);
      return false;
    }
    const qint64 left = deadline.remainingTime();
    if (m_lock->tryLock(static_cast<int>(qBound<qint64>(0, left, 100))))
      return true;
    if (m_lock->error() != QLockFile::LockFailedError) {
      m_error = QStringLiteral("the start-up lock %1 cannot be made").arg(m_path);
      return false;
    }
    if (deadline.hasExpired())
      break;
  }
  qint64 pid = 0;
  QString host, application;
  m_lock->getLockInfo(&pid, &host, &application);
  m_error = QStringLiteral("another start (process %1) still holds the start-up lock %2 after %3 ms")
                .arg(pid)
                .arg(m_path)
                .arg(timeoutMs);
  return false;
}

void StartupLock::unlock() {
  m_lock->unlock();
}
