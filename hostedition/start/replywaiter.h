#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <QLocalSocket>

// A forwarding start's wait: the first reply ends the event loop with its number, and a non-zero one says
// why on standard error; a connection that closes first, or no reply within the bound, ends it with
// HostMessages::noReplyExitCode.
class ReplyWaiter : public QObject {
  Q_OBJECT

public:
  ReplyWaiter(bool logReply, int waitMs, QObject *parent = nullptr);

public slots:
  void onMessage(quint32 instanceId, const QByteArray &message, QLocalSocket *socket);
  void onConnectionLost();

public:
  // An ending that came before the event loop runs, which QCoreApplication::exit would miss.
  bool isDone() const { return m_done; }
  int code() const { return m_code; }

private:
  void finish(int code);

  bool m_logReply;
  bool m_done = false;
  int m_code = 0;
  QTimer m_bound;
};
