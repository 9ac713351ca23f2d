/*
 * Makes the application primary or secondary through d and forwards calls to it. The channel's
 * name comes from the application's identity, the program path and, on request, the user name, so
 * processes that agree in all of these meet on one channel. Its signals are passed on as this
 * object's own.
 */
#include "singleinstance/singleapplication.h"

#include <cstdlib>

#include "singleinstance/singleapplicationprivate.h"

SingleApplication::SingleApplication(int &argc, char **argv, bool allowSecondary, int options, int timeoutMs)
    : QApplication(argc, argv) {
  // Without the option the user part stays empty and does not tell users apart.
  const QString user = (options & User) != 0 ? SingleApplicationPrivate::currentUserName() : QString();
  d = new SingleApplicationPrivate(
      SingleApplicationPrivate::serverNameFor(applicationName(), organizationName(), organizationDomain(),
                                              applicationVersion(), applicationFilePath(), user),
      timeoutMs, this);
  if (!d->start()) {
    // std::exit would skip this object's destructor, so the channel is deleted first.
    delete d;
    d = nullptr;
    std::exit(1);
  }
  if (!allowSecondary && d->isSecondary())
    std::exit(0);
  connect(d, &SingleApplicationPrivate::receivedMessage, this, &SingleApplication::receivedMessage);
  connect(d, &SingleApplicationPrivate::connectionLost, this, &SingleApplication::connectionLost);
}

SingleApplication::~SingleApplication() {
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
