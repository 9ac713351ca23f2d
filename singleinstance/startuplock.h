#pragma once

#include <memory>

#include <QString>

class QLockFile;

// The lock that keeps two starts of one program from running their start-up at the same time: a lock
// file in the user's runtime folder, taken within a time-out. A lock left by a start of this user that no
// longer runs is taken over; a lock that is not the user's own file is never touched.
class StartupLock {
public:
  StartupLock(const QString &folder, const QString &fileName, uint ownerUid);
  ~StartupLock();
  StartupLock(const StartupLock &) = delete;
  StartupLock &operator=(const StartupLock &) = delete;

  // False, with error() saying why in one line, when the lock is not this user's file or is still held
  // by another start after timeoutMs.
  bool lock(int timeoutMs);
  void unlock();
  QString error() const { return m_error; }
  QString path() const { return m_path; }

private:
  QString m_path;
  uint m_ownerUid = 0;
  std::unique_ptr<QLockFile> m_lock;
  QString m_error;
};
