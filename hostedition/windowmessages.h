#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>

class LRMainWindow;

// A window primary's handlers: paths sent by later starts, and files the desktop asks it to open, are
// appended to the window's photos.
class WindowMessages : public QObject {
  Q_OBJECT

public:
  explicit WindowMessages(LRMainWindow *window, QObject *parent = nullptr);

public slots:
  // The message is a path list (HostMessages::joinPaths); the reply is "0", or HostMessages::busyReply
  // while the window's apply runs and HostMessages::unreadableReply for anything else, when nothing is
  // opened.
  void onMessage(quint32 instanceId, const QByteArray &message, QLocalSocket *socket);
  void onOpenFile(const QString &fileName);

private:
  QPointer<LRMainWindow> m_window;
};
