/*
 * Sends one message over the channel and turns the outcome into an exit code. The waiter is
 * connected before the send, so it also records an answer or a loss that arrives during it. The
 * event loop runs only when the message went out and no outcome is known yet.
 */
#include "hostedition/start/forwarding.h"

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDebug>

#include "hostedition/start/hostcommandline.h"
#include "hostedition/start/hostmessages.h"
#include "hostedition/start/replywaiter.h"
#include "singleinstance/singleapplicationprivate.h"
#include "singleinstance/startuplock.h"

int forwardToRunningInstance(SingleApplicationPrivate &channel, StartupLock &lock, const QByteArray &message,
                             bool logReply) {
  ReplyWaiter waiter(logReply, HostMessages::replyWaitMs);
  QObject::connect(&channel, &SingleApplicationPrivate::receivedMessage, &waiter, &ReplyWaiter::onMessage,
                   Qt::DirectConnection);
  QObject::connect(&channel, &SingleApplicationPrivate::connectionLost, &waiter,
                   &ReplyWaiter::onConnectionLost, Qt::DirectConnection);
  const bool sent = channel.sendMessage(message, HostMessages::sendTimeoutMs);
  // Released before the wait, which may last minutes, so that other starts can go on meanwhile.
  lock.unlock();
  // Tested before sent: an outcome already recorded decides, whatever the send returned.
  if (waiter.isDone())
    return waiter.code();
  if (!sent) {
    HostIdentity::say(QStringLiteral("VanteloTessaraLR: the running instance could not be reached (%1)")
                          .arg(channel.error()));
    return HostMessages::noReplyExitCode;
  }
  qDebug() << "sent, waiting for the reply";
  return QCoreApplication::exec();
}

void leaveWithoutTeardown(int code) {
  // _Exit() does not flush stdio buffers, so pending output would be lost.
  std::fflush(nullptr);
  std::_Exit(code);
}
