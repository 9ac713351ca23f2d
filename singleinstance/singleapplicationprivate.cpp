#include "singleinstance/singleapplicationprivate.h"

#include <pwd.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

namespace {

QByteArray checksumBytes(const QByteArray &bytes) {
  const quint16 crc = qChecksum(bytes.constData(), static_cast<uint>(bytes.size()));
  QByteArray out(2, '\0');
  qToLittleEndian<quint16>(crc, reinterpret_cast<uchar *>(out.data()));
  return out;
}

} // namespace

SingleApplicationPrivate::SingleApplicationPrivate(const QString &serverName, int timeoutMs, QObject *parent)
    : QObject(parent), m_serverName(serverName), m_timeoutMs(timeoutMs) {}

SingleApplicationPrivate::~SingleApplicationPrivate() {
  if (m_client != nullptr) {
    m_client->disconnect(this);
    m_client->abort();
  }
  if (m_server != nullptr)
    m_server->close();
  if (m_lock)
    m_lock->unlock();
}

QString SingleApplicationPrivate::serverNameFor(const QString &application, const QString &organisation,
                                                const QString &domain, const QString &version,
                                                const QString &programPath, const QString &user) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData("SingleApplication", 17);
  hash.addData(application.toUtf8());
  hash.addData(organisation.toUtf8());
  hash.addData(domain.toUtf8());
  hash.addData(version.toUtf8());
  hash.addData(programPath.toLower().toUtf8());
  hash.addData(user.toUtf8());
  return QString::fromLatin1(hash.result().toBase64()).replace(QLatin1Char('/'), QLatin1Char('_'));
}

QString SingleApplicationPrivate::currentUserName() {
  if (const passwd *entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr)
    return QString::fromLocal8Bit(entry->pw_name);
  return QStandardPaths::standardLocations(QStandardPaths::HomeLocation).join(QString());
}

QByteArray SingleApplicationPrivate::introduction(const QString &serverName, char type, quint32 instanceId) {
  QByteArray out = serverName.toLatin1();
  out.append(type);
  QByteArray id(4, '\0');
  qToLittleEndian<quint32>(instanceId, reinterpret_cast<uchar *>(id.data()));
  out.append(id);
  out.append(checksumBytes(out.mid(serverName.size())));
  return out;
}

QString SingleApplicationPrivate::lockPath() const {
  return QDir::tempPath() + QLatin1Char('/') + m_serverName + QStringLiteral(".lock");
}

bool SingleApplicationPrivate::primaryAnswers(int timeoutMs) const {
  // The holder may be between taking the lock and listening: retry until the time-out.
  QDeadlineTimer deadline(timeoutMs);
  do {
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
      probe.abort();
      return true;
    }
    QThread::msleep(10);
  } while (!deadline.hasExpired());
  return false;
}

bool SingleApplicationPrivate::start() {
  if (m_started)
    return true;
  m_lock = std::make_unique<QLockFile>(lockPath());
  // Only a dead (or recycled) owner process makes the lock stale, never its age.
  m_lock->setStaleLockTime(0);
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (m_lock->tryLock(0)) {
      becomePrimary();
      m_started = true;
      return true;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
      qWarning() << "single instance: cannot create" << lockPath();
      return false;
    }
    if (primaryAnswers(m_timeoutMs)) {
      m_instanceId = nextSecondaryNumber();
      m_started = true;
      return true;
    }
    // The holder runs but does not answer: take its place, one taker at a time.
    QLockFile takeover(lockPath() + QStringLiteral(".takeover"));
    takeover.setStaleLockTime(0);
    if (takeover.tryLock(m_timeoutMs)) {
      bool locked = m_lock->tryLock(0);
      if (!locked && !primaryAnswers(10)) {
        qWarning() << "single instance: taking over from a primary that does not answer";
        m_lock->removeStaleLockFile();
        locked = m_lock->tryLock(0);
      }
      if (locked) {
        becomePrimary();
        m_started = true;
        return true;
      }
    }
  }
  // Still someone else's and answering now: a secondary after all.
  if (primaryAnswers(m_timeoutMs)) {
    m_instanceId = nextSecondaryNumber();
    m_started = true;
    return true;
  }
  return false;
}

void SingleApplicationPrivate::becomePrimary() {
  QLocalServer::removeServer(m_serverName);
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(m_serverName))
    qWarning() << "single instance: cannot listen on" << m_serverName << m_server->errorString();
  connect(m_server, &QLocalServer::newConnection, this, &SingleApplicationPrivate::slotConnectionEstablished);
  m_instanceId = 0;
}

quint32 SingleApplicationPrivate::nextSecondaryNumber() {
  const QString counterPath = QDir::tempPath() + QLatin1Char('/') + m_serverName + QStringLiteral(".count");
  QLockFile guard(counterPath + QStringLiteral(".lock"));
  guard.setStaleLockTime(0);
  if (!guard.tryLock(m_timeoutMs))
    return 1;
  QFile counter(counterPath);
  quint32 value = 0;
  if (counter.open(QIODevice::ReadOnly))
    value = counter.readAll().trimmed().toUInt();
  counter.close();
  ++value;
  if (counter.open(QIODevice::WriteOnly | QIODevice::Truncate))
    counter.write(QByteArray::number(value));
  return value;
}

bool SingleApplicationPrivate::sendMessage(const QByteArray &message, int timeoutMs) {
  if (!isSecondary())
    return false;
  const QByteArray framed = MessageFramer::frame(message);
  if (framed.isEmpty())
    return false;
  if (m_client == nullptr) {
    m_client = new QLocalSocket(this);
    connect(m_client, &QLocalSocket::readyRead, this, &SingleApplicationPrivate::slotClientDataAvailable);
    connect(m_client, &QLocalSocket::disconnected, this, &SingleApplicationPrivate::connectionLost);
    // A connection reset by a primary that died may come as an error only.
    connect(m_client, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
      if (m_introduced && m_client->state() != QLocalSocket::ConnectedState)
        emit connectionLost();
    });
  }
  if (m_client->state() != QLocalSocket::ConnectedState) {
    m_introduced = false;
    m_client->connectToServer(m_serverName, QIODevice::ReadWrite);
    if (!m_client->waitForConnected(timeoutMs))
      return false;
  }
  if (!m_introduced) {
    m_client->write(introduction(m_serverName, 'R', m_instanceId));
    m_introduced = true;
  }
  m_client->write(framed);
  m_client->flush();
  while (m_client->bytesToWrite() > 0 && m_client->waitForBytesWritten(timeoutMs)) {
  }
  return m_client->bytesToWrite() == 0 && m_client->state() == QLocalSocket::ConnectedState;
}

bool SingleApplicationPrivate::writeReply(QLocalSocket *socket, const QByteArray &reply, int timeoutMs) {
  if (socket == nullptr || socket->state() != QLocalSocket::ConnectedState)
    return false;
  socket->write(MessageFramer::frame(reply));
  socket->flush();
  while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(timeoutMs)) {
  }
  return socket->bytesToWrite() == 0;
}

void SingleApplicationPrivate::slotConnectionEstablished() {
  while (m_server->hasPendingConnections()) {
    QLocalSocket *socket = m_server->nextPendingConnection();
    m_peers.insert(socket, Peer());
    connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { slotDataAvailable(socket); });
    connect(socket, &QLocalSocket::disconnected, this,
            [this, socket]() { slotClientConnectionClosed(socket); });
    // A connection that does not introduce itself in time is dropped.
    QPointer<QLocalSocket> guarded(socket);
    QTimer::singleShot(m_timeoutMs, this, [this, guarded]() {
      if (guarded && m_peers.contains(guarded) && !m_peers[guarded].introduced)
        dropPeer(guarded);
    });
  }
}

void SingleApplicationPrivate::slotDataAvailable(QLocalSocket *socket) {
  if (m_peers.contains(socket))
    handlePeerBytes(socket, socket->readAll());
}

void SingleApplicationPrivate::slotClientConnectionClosed(QLocalSocket *socket) {
  const auto peer = m_peers.find(socket);
  // A handler's own event loop may see the connection end a second time.
  if (peer == m_peers.end() || peer->closing)
    return;
  peer->closing = true;
  handlePeerBytes(socket, socket->readAll());
  // A frame still incomplete here is dropped: only whole messages are acted on.
  release(socket);
}

void SingleApplicationPrivate::dropPeer(QLocalSocket *socket) {
  const auto peer = m_peers.find(socket);
  if (peer == m_peers.end())
    return;
  peer->closing = true;
  socket->disconnect(this);
  socket->abort();
  release(socket);
}

void SingleApplicationPrivate::release(QLocalSocket *socket) {
  const auto peer = m_peers.find(socket);
  // A handler still holds the connection, maybe in an event loop of its own (a modal box) inside this
  // connection's signal: it goes when that handler has returned.
  if (peer == m_peers.end() || peer->delivering > 0)
    return;
  m_peers.erase(peer);
  socket->deleteLater();
}

void SingleApplicationPrivate::handlePeerBytes(QLocalSocket *socket, const QByteArray &bytes) {
  {
    Peer &peer = m_peers[socket];
    QByteArray data = bytes;
    if (!peer.introduced) {
      peer.pending.append(data);
      const int nameLength = m_serverName.size();
      const int length = nameLength + 1 + 4 + 2;
      if (peer.pending.size() < length)
        return;
      const QByteArray intro = peer.pending.left(length);
      const char type = intro.at(nameLength);
      const quint32 id =
          qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(intro.constData()) + nameLength + 1);
      if (intro.left(nameLength) != m_serverName.toLatin1() || (type != 'N' && type != 'R' && type != 'S') ||
          intro.mid(nameLength + 5, 2) != checksumBytes(intro.mid(nameLength, 5))) {
        dropPeer(socket);
        return;
      }
      peer.introduced = true;
      peer.instanceId = id;
      data = peer.pending.mid(length);
      peer.pending.clear();
    }
    if (!peer.framer.append(data)) {
      qWarning() << "single instance: oversized message, connection dropped";
      dropPeer(socket);
      return;
    }
    // Bytes that arrive while a handler runs are delivered, in order, by the call that runs it.
    if (peer.delivering > 0)
      return;
    ++peer.delivering;
  }
  // Handlers may run long, write replies and run event loops; the peer table may change meanwhile, but
  // this peer stays in it until its delivery ends.
  for (;;) {
    const auto peer = m_peers.find(socket);
    const QList<QByteArray> messages = peer->framer.takeMessages();
    if (messages.isEmpty())
      break;
    const quint32 id = peer->instanceId;
    for (const QByteArray &message : messages)
      emit receivedMessage(id, message, socket);
  }
  const auto peer = m_peers.find(socket);
  --peer->delivering;
  if (peer->closing)
    release(socket);
}

void SingleApplicationPrivate::slotClientDataAvailable() {
  if (!m_clientFramer.append(m_client->readAll())) {
    m_client->abort();
    return;
  }
  for (const QByteArray &message : m_clientFramer.takeMessages())
    emit receivedMessage(0, message, m_client);
}
