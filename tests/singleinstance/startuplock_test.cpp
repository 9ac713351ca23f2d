/*
 * Exercises taking a startup lock and choosing a private runtime folder against real files on
 * disk. The lock tests plant lock files, links or a live holder, call lock, then check the result,
 * the error text, the elapsed time or the bytes left in the file. Another user is simulated by
 * passing a different user id, so root rights are not needed. Each test works in a temporary
 * folder of its own; the last one also changes environment variables, which the whole process
 * shares.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>

#include "singleinstance/runtimefolder.h"
#include "singleinstance/startuplock.h"
#include "tests/support/tempdir.h"

namespace {

// Permissions are set explicitly after mkpath, since the mode of a newly made folder depends on
// the process umask. Only the owner bits remain, which is what isPrivate accepts.
QString privateFolder(const TempDir &dir) {
  const QString folder = QString::fromStdString(dir.path().string()) + "/run";
  QDir().mkpath(folder);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return folder;
}

// Program and host matter as well as the pid: QLockFile looks up a pid only when the host is this
// machine, and compares the program name to notice a pid that was reused.
QByteArray lockText(qint64 pid) {
  return QByteArray::number(pid) + '\n' +
         QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
         QSysInfo::machineHostName().toLocal8Bit() + '\n';
}

// The pid is read before waitForFinished, because QProcess reports 0 once the child has ended.
// Waiting also reaps the child, so the pid no longer names a process.
qint64 deadProcessId() {
  QProcess gone;
  gone.start("true", QStringList());
  EXPECT_TRUE(gone.waitForStarted());
  const qint64 pid = gone.processId();
  EXPECT_TRUE(gone.waitForFinished());
  return pid;
}

// A missing or unreadable file gives an empty array, and a link is followed to its target's bytes.
QByteArray contents(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(StartupLock, TakesAFreeLockOrTheUsersOwnStaleOne) {
  TempDir dir;
  const QString folder = privateFolder(dir);
  StartupLock fresh(folder, "Fresh.lock", ::geteuid());
  EXPECT_TRUE(fresh.lock(1000)) << fresh.error().toStdString();

  // Left behind by a start of this user that was killed.
  QFile stale(folder + "/Stale.lock");
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write(lockText(deadProcessId()));
  stale.close();
  StartupLock takeover(folder, "Stale.lock", ::geteuid());
  EXPECT_TRUE(takeover.lock(1000)) << takeover.error().toStdString();
  // The pid is the first thing in a lock file, so this prefix shows that the dead holder's text
  // was replaced by this process's own.
  EXPECT_TRUE(
      contents(folder + "/Stale.lock").startsWith(QByteArray::number(QCoreApplication::applicationPid())));
}

TEST(StartupLock, ALockThatIsNotTheUsersOwnFileIsRefusedAtOnceAndUntouched) {
  TempDir dir;
  const QString folder = privateFolder(dir);
  const QString victim = QString::fromStdString(dir.file("victim.txt"));
  QFile file(victim);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("kept\n");
  file.close();
  QFile stale(folder + "/Theirs.lock");
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write(lockText(deadProcessId()));
  stale.close();
  ASSERT_TRUE(QFile::link(victim, folder + "/Link.lock"));

  struct Case {
    const char *name;
    const char *file;
    uint owner;
    const char *said;
  };
  // The stale lock is "another user's" to a start that runs as a different id.
  const Case cases[] = {
      {"another user's stale lock", "Theirs.lock", ::geteuid() + 4242, "belongs to user"},
      {"a link to the user's file", "Link.lock", ::geteuid(), "symbolic link"},
  };
  for (const Case &c : cases) {
    // For Link.lock this reads the victim through the link, so the later comparison also notices a
    // write that went through it.
    const QByteArray before = contents(folder + "/" + c.file);
    StartupLock lock(folder, c.file, c.owner);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(lock.lock(5000)) << c.name;
    // Half of the 5000 ms time-out: a lock that kept retrying until the end would fail here, while
    // a slow machine still has ample room.
    EXPECT_LT(clock.elapsed(), 2500) << c.name;
    EXPECT_TRUE(lock.error().contains(c.said)) << c.name << ": " << lock.error().toStdString();
    EXPECT_EQ(contents(folder + "/" + c.file), before) << c.name;
  }
  EXPECT_EQ(contents(victim), "kept\n");
}

TEST(StartupLock, ALiveHolderIsWaitedForUntilTheTimeOutAndNamed) {
  TempDir dir;
  const QString folder = privateFolder(dir);
  // Two lock objects compete even within one process, so this one acts as the live holder, and the
  // pid expected in the error is the test's own.
  QLockFile holder(folder + "/Held.lock");
  ASSERT_TRUE(holder.tryLock(0));
  StartupLock lock(folder, "Held.lock", ::geteuid());
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(lock.lock(400));
  // 10 ms of slack below the 400 ms time-out absorbs timer rounding; the upper bound is loose to
  // tolerate a busy machine.
  EXPECT_GE(clock.elapsed(), 390);
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_TRUE(lock.error().contains(QString::number(QCoreApplication::applicationPid())))
      << lock.error().toStdString();
  EXPECT_TRUE(lock.error().contains("400 ms")) << lock.error().toStdString();
  holder.unlock();
  // The same object is used again: a timed-out attempt must leave it able to take the lock once
  // the holder lets go.
  EXPECT_TRUE(lock.lock(400));
}

TEST(RuntimeFolder, OnlyAFolderOfTheUsersOwnClosedToOthersIsPrivate) {
  TempDir dir;
  const QString root = QString::fromStdString(dir.path().string());
  const QString closed = privateFolder(dir);
  QDir().mkpath(root + "/open");
  QFile::setPermissions(root + "/open", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
  // The link's target is the folder accepted in the first case, so a refusal can only come from
  // the link itself.
  ASSERT_TRUE(QFile::link(closed, root + "/link"));
  QFile plain(root + "/plain");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();

  struct Case {
    QString path;
    uint uid;
    bool accepted;
    const char *said;
  };
  const Case cases[] = {
      {closed, ::geteuid(), true, ""},
      {root + "/open", ::geteuid(), false, "open to other users"},
      {root + "/link", ::geteuid(), false, "link"},
      {root + "/plain", ::geteuid(), false, "not a folder"},
      {closed, ::geteuid() + 4242, false, "belongs to user"},
      {root + "/missing", ::geteuid(), false, "cannot be read"},
  };
  for (const Case &c : cases) {
    QString why;
    EXPECT_EQ(RuntimeFolder::isPrivate(c.path, c.uid, &why), c.accepted) << c.path.toStdString();
    EXPECT_TRUE(why.contains(c.said)) << c.path.toStdString() << ": " << why.toStdString();
  }
}

// A runtime folder that is not private is not used; the start makes a private one of its own, and
// refuses one that someone planted under that name.
TEST(RuntimeFolder, AnOpenRuntimeFolderGivesWayToAPrivateOneOfOurOwn) {
  TempDir dir;
  const QString root = QString::fromStdString(dir.path().string());
  QDir().mkpath(root + "/xdg");
  QFile::setPermissions(root + "/xdg", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
  QDir().mkpath(root + "/tmp");
  const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR"), oldTemp = qgetenv("TMPDIR");
  qputenv("XDG_RUNTIME_DIR", (root + "/xdg").toLocal8Bit());
  qputenv("TMPDIR", (root + "/tmp").toLocal8Bit());

  QString why;
  const QString own = RuntimeFolder::location(::geteuid(), &why);
  EXPECT_TRUE(own.startsWith(root + "/tmp/")) << own.toStdString() << ": " << why.toStdString();
  EXPECT_TRUE(RuntimeFolder::isPrivate(own, ::geteuid(), &why)) << why.toStdString();

  // Both names a start may fall back to planted as links to an open folder: no folder at all, with the
  // reason.
  const passwd *user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  // Both names have to be blocked, or the start could still settle on the one left free.
  for (const QString &name :
       {QString("runtime-") + user->pw_name, "vantelo-runtime-" + QString::number(::geteuid())}) {
    // The earlier location call has already created a folder under the temporary root, and
    // QFile::link does not replace an existing entry.
    QDir(root + "/tmp/" + name).removeRecursively();
    ASSERT_TRUE(QFile::link(root + "/xdg", root + "/tmp/" + name));
  }
  // Emptied so that text from the earlier calls cannot satisfy the check on the reason.
  why.clear();
  EXPECT_TRUE(RuntimeFolder::location(::geteuid(), &why).isEmpty());
  EXPECT_TRUE(why.contains("link")) << why.toStdString();

  qputenv("XDG_RUNTIME_DIR", oldRuntime);
  qputenv("TMPDIR", oldTemp);
}
