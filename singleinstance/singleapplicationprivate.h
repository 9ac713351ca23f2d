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

// The single-instance channel of one process. A lock file in the user's runtime folder, named after the
// server name, marks the primary; unlike a shared memory block it dies with its process, and a holder
// that still runs but does not answer on the server within the time-out is taken over. The primary
// listens on a local socket of the same name in that folder; secondaries introduce themselves and then
// send framed messages (MessageFramer), and the primary's replies come back framed on the same connection.
// Every lock, counter and socket is trusted only when it is the owner's (`ownerUid`), and so is every
// peer: the primary drops connections of other users, a secondary refuses a primary of another user.
class SingleApplicationPrivate : public QObject {
  Q_OBJECT

public:
  // `folder` is the owner's private runtime folder (RuntimeFolder).
  SingleApplicationPrivate(const QString &serverName, const QString &folder, int timeoutMs, uint ownerUid,
                           QObject *parent = nullptr);
  ~SingleApplicationPrivate() override;

  // Decides the role: false, with error() saying why in one line, when the lock file cannot be created
  // or read, or when the lock, the counter, the socket or the primary answering on it is not the owner's.
  bool start();
  // Decides the role only when it is a secondary's: true when the owner's primary holds the lock and
  // answers; otherwise false, holding nothing, so that a full start can decide (a refusal sets error()).
  bool join();
  QString error() const { return m_error; }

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
  // The name for the running program's identity (the application object must exist), per user or not.
  static QString serverNameOfThisProgram(bool perUser);
  static QString currentUserName();
  // Where the channel of `serverName` in `folder` listens: beside its lock, or in a short private folder
  // of `uid` when that path is too long for a socket; empty with `why` when no such folder can be had.
  static QString socketPathFor(const QString &folder, const QString &serverName, uint uid, QString *why);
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

  enum class Answer { Nobody, Owner, Stranger };

  QString lockPath() const;
  QString socketPath() const;
  // Whether the owner's primary answers on the socket within the time-out; a socket or a peer of
  // another user is a stranger, with m_error saying so.
  Answer primaryAnswers(int timeoutMs);
  bool isOwnersPeer(QLocalSocket &socket, QString *why) const;
  bool prepare();
  bool lockIsOwn();
  void becomePrimary();
  bool takeSecondaryNumber();
  void dropPeer(QLocalSocket *socket);
  void release(QLocalSocket *socket);
  void handlePeerBytes(QLocalSocket *socket, const QByteArray &bytes);

  QString m_serverName;
  QString m_folder;
  QString m_socketPath;
  int m_timeoutMs = 1000;
  uint m_ownerUid = 0;
  QString m_error;
  bool m_started = false;
  quint32 m_instanceId = 0;
  std::unique_ptr<QLockFile> m_lock;
  QLocalServer *m_server = nullptr;
  QLocalSocket *m_client = nullptr;
  bool m_introduced = false;
  MessageFramer m_clientFramer;
  QHash<QLocalSocket *, Peer> m_peers;
};
