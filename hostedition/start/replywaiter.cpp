/*
 * Turns the first reply, a lost connection or a timeout into the event loop's exit code. finish()
 * stores the code and marks the wait as done, after which the slots return at once. A refusal is
 * explained on standard error before the loop is told to end.
 */
#include "hostedition/start/replywaiter.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDebug>
#include <QString>

#include "hostedition/start/hostmessages.h"

ReplyWaiter::ReplyWaiter(bool logReply, int waitMs, QObject *parent) : QObject(parent), m_logReply(logReply) {
  m_bound.setSingleShot(true);
  connect(&m_bound, &QTimer::timeout, this, [this]() {
    qWarning() << "no reply from the running instance";
    finish(HostMessages::noReplyExitCode);
  });
  // The bound runs from construction, so time spent sending counts towards it.
  m_bound.start(waitMs);
}

void ReplyWaiter::onMessage(quint32, const QByteArray &message, QLocalSocket *) {
  if (m_done)
    return;
  const int code = HostMessages::replyCode(message);
  if (m_logReply)
    qDebug() << "response" << code;
  if (code != 0) {
    // The host sees this start's exit code; the reason must reach it too.
    QString reason = HostMessages::replyReason(message);
    // WindowMessages replies with the bare number, so its refusals get their words here: 5 gives
    // the text about the apply, 6 the general one with "(code 6)".
    if (reason.isEmpty())
      reason = code == HostMessages::busyReply
                   ? QStringLiteral("the edit window is applying its corrections; the photos were not opened")
                   : QStringLiteral("the running instance refused the message (code %1)").arg(code);
    std::fprintf(stderr, "VanteloTessaraLR: %s\n", reason.toLocal8Bit().constData());
    std::fflush(stderr);
  }
  finish(code);
}

void ReplyWaiter::onConnectionLost() {
  if (m_done)
    return;
  qWarning() << "the running instance closed the connection without a reply";
  finish(HostMessages::noReplyExitCode);
}

void ReplyWaiter::finish(int code) {
  m_done = true;
  m_code = code;
  m_bound.stop();
  QCoreApplication::exit(code);
}
