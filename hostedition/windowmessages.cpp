#include "hostedition/windowmessages.h"

#include <QDebug>

#include "hostedition/lrmainwindow.h"
#include "hostedition/start/hostmessages.h"
#include "singleinstance/application/singleapplication.h"

WindowMessages::WindowMessages(LRMainWindow *window, QObject *parent) : QObject(parent), m_window(window) {}

void WindowMessages::onMessage(quint32, const QByteArray &message, QLocalSocket *socket) {
  // Photos that arrive after the apply took its list would never be corrected.
  const bool busy = !m_window || m_window->isApplying();
  bool wellFormed = false;
  const QStringList paths = HostMessages::splitPaths(message, &wellFormed);
  const int code = busy ? HostMessages::busyReply : wellFormed ? 0 : HostMessages::unreadableReply;
  // The reply goes first: opening may show a box that waits for the user.
  SingleApplication::writeReply(socket, QByteArray::number(code), HostMessages::replyWriteTimeoutMs);
  if (busy) {
    qWarning() << "Photos handed over while the apply runs are not opened";
    return;
  }
  if (!wellFormed) {
    qWarning() << "A message that is no path list is not opened";
    return;
  }
  m_window->openFiles(paths);
}

void WindowMessages::onOpenFile(const QString &fileName) {
  if (!m_window || m_window->isApplying())
    return;
  m_window->openFiles({fileName});
}
