/*
 * Starts the application as primary or secondary and forwards calls to the channel object d. The
 * constructor needs a private folder first, then builds the channel on it, starts it and connects
 * its signals. A failure ends the process inside the constructor, so the forwarding methods can
 * use d without a null test.
 */
#include "singleinstance/application/singleapplication.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "singleinstance/runtimefolder.h"
#include "singleinstance/singleapplicationprivate.h"

namespace {

// One line on standard error, in the program's own name, before the process ends.
[[noreturn]] void refuseStart(const QString &why) {
  std::fprintf(stderr, "%s: %s\n",
               QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()).constData(),
               why.toLocal8Bit().constData());
  std::fflush(stderr);
  std::exit(1);
}

} // namespace

SingleApplication::SingleApplication(int &argc, char **argv, bool allowSecondary, int options, int timeoutMs)
    : QApplication(argc, argv) {
  // The same effective user id picks the folder and is the owner the channel checks against.
  const uint uid = ::geteuid();
  QString why;
  const QString folder = RuntimeFolder::location(uid, &why);
  if (folder.isEmpty())
    refuseStart(QStringLiteral("no private folder for the single-instance channel: %1").arg(why));
  d = new SingleApplicationPrivate(SingleApplicationPrivate::serverNameOfThisProgram((options & User) != 0),
                                   folder, timeoutMs, uid, this);
  if (!d->start()) {
    // Copied out first, because the text belongs to the channel deleted next.
    why = d->error();
    // Deleted by hand: std::exit does not unwind the stack, so the destructor of this object would
    // not do it.
    delete d;
    d = nullptr;
    refuseStart(why);
  }
  if (!allowSecondary && d->isSecondary())
    std::exit(0);
  connect(d, &SingleApplicationPrivate::receivedMessage, this, &SingleApplication::receivedMessage);
  connect(d, &SingleApplicationPrivate::connectionLost, this, &SingleApplication::connectionLost);
}

SingleApplication::~SingleApplication() {
  // Deleted here, not left to the QObject parent, so the channel closes while the application
  // object still exists.
  delete d;
}

bool SingleApplication::isPrimary() const {
  return d->isPrimary();
}

bool SingleApplication::isSecondary() const {
  return d->isSecondary();
}

quint32 SingleApplication::instanceId() const {
  return d->instanceId();
}

bool SingleApplication::sendMessage(const QByteArray &message, int timeoutMs) {
  return d->sendMessage(message, timeoutMs);
}

bool SingleApplication::writeReply(QLocalSocket *socket, const QByteArray &reply, int timeoutMs) {
  return SingleApplicationPrivate::writeReply(socket, reply, timeoutMs);
}

SingleApplicationPrivate &SingleApplication::channel() const {
  return *d;
}

QString SingleApplication::errorString() const {
  return d->error();
}
