#include "hostedition/windowmessages.h"

#include <QDebug>

#include "hostedition/hostmessages.h"
#include "hostedition/lrmainwindow.h"
#include "singleinstance/singleapplication.h"

WindowMessages::WindowMessages(LRMainWindow *window, QObject *parent) : QObject(parent), m_window(window) {}

void WindowMessages::onMessage(quint32, const QByteArray &message, QLocalSocket *socket) {
  // Photos that arrive after the apply took its list would never be corrected.
  const bool busy = !m_window || m_window->isApplying();
  const QByteArray reply = QByteArray::number(busy ? HostMessages::busyReply : 0);
  // The reply goes first: opening may show a box that waits for the user.
  SingleApplication::writeReply(socket, reply, HostMessages::replyWriteTimeoutMs);
  if (busy) {
    qWarning() << "Photos handed over while the apply runs are not opened";
    return;
  }
  m_window->openFiles(HostMessages::splitPaths(message));
}

void WindowMessages::onOpenFile(const QString &fileName) {
  if (!m_window || m_window->isApplying())
    return;
  m_window->openFiles({fileName});
}
