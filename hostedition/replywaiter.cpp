/*
 * Ends the event loop with the first outcome of a wait: a reply's number, or noReplyExitCode for a
 * lost connection or a timeout. All three go through finish(), which sets m_done so that the slots
 * ignore what follows.
 */
#include "hostedition/replywaiter.h"

#include <QCoreApplication>
#include <QDebug>

#include "hostedition/hostmessages.h"

ReplyWaiter::ReplyWaiter(bool logReply, int waitMs, QObject *parent) : QObject(parent), m_logReply(logReply) {
  m_bound.setSingleShot(true);
  connect(&m_bound, &QTimer::timeout, this, [this]() {
    qWarning() << "no reply from the running instance";
    finish(HostMessages::noReplyExitCode);
  });
  m_bound.start(waitMs);
}

void ReplyWaiter::onMessage(quint32, const QByteArray &message, QLocalSocket *) {
  if (m_done)
    return;
  const int code = HostMessages::replyCode(message);
  if (m_logReply)
    qDebug() << "response" << code;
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
  // The timeout handler does not test m_done, so a running timer could still replace the code.
  m_bound.stop();
  QCoreApplication::exit(code);
}
