#pragma once

#include <memory>

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include "singleinstance/messageframer.h"

class QLocalServer;
#include <QLocalSocket>
class QLockFile;

// The single-instance channel of one process. A lock file in the temporary folder, named after the
// server name, marks the primary; unlike a shared memory block it dies with its process, and a holder
// that still runs but does not answer on the server within the time-out is taken over. The primary
// listens on a local server of the same name; secondaries introduce themselves and then send framed
// messages (MessageFramer), and the primary's replies come back framed on the same connection.
class SingleApplicationPrivate : public QObject {
  Q_OBJECT

public:
  SingleApplicationPrivate(const QString &serverName, int timeoutMs, QObject *parent = nullptr);
  ~SingleApplicationPrivate() override;

  // Decides the role: false only when the lock file cannot be created or read.
  bool start();

  bool isPrimary() const { return m_server != nullptr; }
  bool isSecondary() const { return m_started && m_server == nullptr; }
  // 0 in the primary; in a secondary its number among the secondaries started so far.
  quint32 instanceId() const { return m_instanceId; }
  QString serverName() const { return m_serverName; }

  // Secondary only: connects and introduces itself on first use, then sends one framed message.
  // True once all bytes are written; false in the primary, without a primary or for an oversized message.
  bool sendMessage(const QByteArray &message, int timeoutMs);
  // Writes one framed reply on a connection the primary received a message on.
  static bool writeReply(QLocalSocket *socket, const QByteArray &reply, int timeoutMs);

  // SHA-256 over the program's identity and the user, Base64 with "/" replaced by "_" (44 characters).
  static QString serverNameFor(const QString &application, const QString &organisation, const QString &domain,
                               const QString &version, const QString &programPath, const QString &user);
  static QString currentUserName();
  // The introduction a secondary sends before its first message; connection type 'N', 'R' or 'S'.
  static QByteArray introduction(const QString &serverName, char type, quint32 instanceId);

signals:
  void receivedMessage(quint32 instanceId, QByteArray message, QLocalSocket *socket);
  // Secondary: the connection to the primary closed or broke.
  void connectionLost();

private slots:
  void slotConnectionEstablished();
  void slotDataAvailable(QLocalSocket *socket);
  void slotClientConnectionClosed(QLocalSocket *socket);
  void slotClientDataAvailable();

private:
  struct Peer {
    bool introduced = false;
    quint32 instanceId = 0;
    // The connection ended or was dropped; it goes once no handler holds one of its messages.
    bool closing = false;
    // 1 while its messages are handed to the handlers.
    int delivering = 0;
    QByteArray pending;
    MessageFramer framer;
  };

  QString lockPath() const;
  bool primaryAnswers(int timeoutMs) const;
  void becomePrimary();
  quint32 nextSecondaryNumber();
  void dropPeer(QLocalSocket *socket);
  void release(QLocalSocket *socket);
  void handlePeerBytes(QLocalSocket *socket, const QByteArray &bytes);

  QString m_serverName;
  int m_timeoutMs = 1000;
  bool m_started = false;
  quint32 m_instanceId = 0;
  std::unique_ptr<QLockFile> m_lock;
  QLocalServer *m_server = nullptr;
  QLocalSocket *m_client = nullptr;
  bool m_introduced = false;
  MessageFramer m_clientFramer;
  QHash<QLocalSocket *, Peer> m_peers;
};
