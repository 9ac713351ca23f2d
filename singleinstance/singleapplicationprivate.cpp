#include "singleinstance/singleapplicationprivate.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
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

#include "singleinstance/fileownership.h"
#include "singleinstance/peercredentials.h"
#include "singleinstance/runtimefolder.h"

namespace {

QByteArray checksumBytes(const QByteArray &bytes) {
  const quint16 crc = qChecksum(bytes.constData(), static_cast<uint>(bytes.size()));
  QByteArray out(2, '\0');
  qToLittleEndian<quint16>(crc, reinterpret_cast<uchar *>(out.data()));
  return out;
}

} // namespace

SingleApplicationPrivate::SingleApplicationPrivate(const QString &serverName, const QString &folder,
                                                   int timeoutMs, uint ownerUid, QObject *parent)
    : QObject(parent), m_serverName(serverName), m_folder(folder), m_timeoutMs(timeoutMs),
      m_ownerUid(ownerUid) {}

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

QString SingleApplicationPrivate::serverNameOfThisProgram(bool perUser) {
  return serverNameFor(QCoreApplication::applicationName(), QCoreApplication::organizationName(),
                       QCoreApplication::organizationDomain(), QCoreApplication::applicationVersion(),
                       QCoreApplication::applicationFilePath(), perUser ? currentUserName() : QString());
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
  return m_folder + QLatin1Char('/') + m_serverName + QStringLiteral(".lock");
}

QString SingleApplicationPrivate::socketPath() const {
  return m_socketPath;
}

QString SingleApplicationPrivate::socketPathFor(const QString &folder, const QString &serverName, uint uid,
                                                QString *why) {
  // A local socket's address holds at most this many bytes: beyond it no primary could listen, and
  // every later start would take its place.
  constexpr int kMaxBytes = static_cast<int>(sizeof(sockaddr_un::sun_path)) - 1;
  const QString inFolder = folder + QLatin1Char('/') + serverName;
  if (QFile::encodeName(inFolder).size() <= kMaxBytes)
    return inFolder;
  // A deep runtime folder has its socket in a short private folder, named after the folder too, so that
  // each runtime folder keeps an instance of its own.
  QString refused;
  const QString shortFolder = RuntimeFolder::ownFolderUnder(QStringLiteral("/tmp"), uid, &refused);
  if (shortFolder.isEmpty()) {
    *why = QStringLiteral("the folder %1 is too deep for the instance socket, and %2").arg(folder, refused);
    return QString();
  }
  const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(inFolder), QCryptographicHash::Sha256);
  return shortFolder + QLatin1Char('/') +
         QString::fromLatin1(hash.toBase64()).replace(QLatin1Char('/'), QLatin1Char('_'));
}

bool SingleApplicationPrivate::isOwnersPeer(QLocalSocket &socket, QString *why) const {
  uint uid = 0;
  if (!PeerCredentials::userOf(socket.socketDescriptor(), &uid)) {
    *why = QStringLiteral("the peer on %1 cannot be identified").arg(socketPath());
    return false;
  }
  if (uid != m_ownerUid) {
    *why = QStringLiteral("the peer on %1 is user %2, not this user (%3)")
               .arg(socketPath())
               .arg(uid)
               .arg(m_ownerUid);
    return false;
  }
  return true;
}

SingleApplicationPrivate::Answer SingleApplicationPrivate::primaryAnswers(int timeoutMs) {
  // The holder may be between taking the lock and listening: retry until the time-out.
  QDeadlineTimer deadline(timeoutMs);
  do {
    QString why;
    if (!FileOwnership::isAbsentOrOwn(socketPath(), FileOwnership::Kind::Socket, m_ownerUid, &why)) {
      m_error = QStringLiteral("the instance socket is refused: %1").arg(why);
      return Answer::Stranger;
    }
    QLocalSocket probe;
    probe.connectToServer(socketPath());
    if (probe.waitForConnected(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
      const bool owners = isOwnersPeer(probe, &why);
      probe.abort();
      if (!owners) {
        m_error = QStringLiteral("the running instance is refused: %1").arg(why);
        return Answer::Stranger;
      }
      return Answer::Owner;
    }
    QThread::msleep(10);
  } while (!deadline.hasExpired());
  return Answer::Nobody;
}

bool SingleApplicationPrivate::prepare() {
  m_error.clear();
  m_socketPath = socketPathFor(m_folder, m_serverName, m_ownerUid, &m_error);
  if (m_socketPath.isEmpty())
    return false;
  m_lock = std::make_unique<QLockFile>(lockPath());
  // Only a dead (or recycled) owner process makes the lock stale, never its age.
  m_lock->setStaleLockTime(0);
  return true;
}

bool SingleApplicationPrivate::lockIsOwn() {
  QString why;
  if (FileOwnership::isAbsentOrOwn(lockPath(), FileOwnership::Kind::RegularFile, m_ownerUid, &why))
    return true;
  m_error = QStringLiteral("the instance lock is refused: %1").arg(why);
  return false;
}

bool SingleApplicationPrivate::join() {
  if (m_started)
    return isSecondary();
  if (!prepare() || !lockIsOwn())
    return false;
  if (m_lock->tryLock(0)) {
    // Free, or left by a primary that died: there is nobody to join.
    m_lock->unlock();
    return false;
  }
  if (m_lock->error() != QLockFile::LockFailedError || primaryAnswers(m_timeoutMs) != Answer::Owner ||
      !takeSecondaryNumber())
    return false;
  m_started = true;
  return true;
}

bool SingleApplicationPrivate::start() {
  if (m_started)
    return true;
  if (!prepare())
    return false;
  const auto becomeSecondary = [this]() {
    if (!takeSecondaryNumber())
      return false;
    m_started = true;
    return true;
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Read, taken over or removed only when it is the owner's own file.
    if (!lockIsOwn())
      return false;
    if (m_lock->tryLock(0)) {
      becomePrimary();
      m_started = true;
      return true;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
      m_error = QStringLiteral("the instance lock %1 cannot be made").arg(lockPath());
      return false;
    }
    const Answer answer = primaryAnswers(m_timeoutMs);
    if (answer == Answer::Stranger)
      return false;
    if (answer == Answer::Owner)
      return becomeSecondary();
    // The holder runs but does not answer: take its place, one taker at a time.
    const QString takeoverPath = lockPath() + QStringLiteral(".takeover");
    QString why;
    if (!FileOwnership::isAbsentOrOwn(takeoverPath, FileOwnership::Kind::RegularFile, m_ownerUid, &why)) {
      m_error = QStringLiteral("the instance lock is refused: %1").arg(why);
      return false;
    }
    QLockFile takeover(takeoverPath);
    takeover.setStaleLockTime(0);
    if (takeover.tryLock(m_timeoutMs) && lockIsOwn()) {
      bool locked = m_lock->tryLock(0);
      if (!locked && primaryAnswers(10) == Answer::Nobody) {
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
    if (!m_error.isEmpty())
      return false;
  }
  // Still someone else's and answering now: a secondary after all.
  const Answer answer = primaryAnswers(m_timeoutMs);
  if (answer == Answer::Owner)
    return becomeSecondary();
  if (m_error.isEmpty())
    m_error = QStringLiteral("the instance lock %1 is held by a start that does not answer").arg(lockPath());
  return false;
}

void SingleApplicationPrivate::becomePrimary() {
  // The lock is ours, so is whatever a dead primary left under the socket's name in our folder.
  QLocalServer::removeServer(socketPath());
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(socketPath()))
    qWarning() << "single instance: cannot listen on" << socketPath() << m_server->errorString();
  connect(m_server, &QLocalServer::newConnection, this, &SingleApplicationPrivate::slotConnectionEstablished);
  m_instanceId = 0;
}

bool SingleApplicationPrivate::takeSecondaryNumber() {
  const QString counterPath = m_folder + QLatin1Char('/') + m_serverName + QStringLiteral(".count");
  // Never through a link, never a file of someone else: opened without following, then looked at.
  const int fd = ::open(QFile::encodeName(counterPath).constData(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) {
    m_error = QStringLiteral("the instance counter %1 cannot be opened: %2")
                  .arg(counterPath, errno == ELOOP ? QStringLiteral("it is a symbolic link")
                                                   : QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != m_ownerUid || info.st_nlink != 1) {
    ::close(fd);
    m_error = QStringLiteral("the instance counter %1 is not a file of this user's own").arg(counterPath);
    return false;
  }
  // One start at a time counts, under a lock on the counter itself: no lock file to make, write to disk
  // and remove on every start.
  const QDeadlineTimer deadline(m_timeoutMs);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
      ::close(fd);
      // The number only tells secondaries apart in the log; a busy counter does not stop the start.
      m_instanceId = 1;
      return true;
    }
    QThread::msleep(1);
  }
  char text[16] = {};
  const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  quint32 value = got > 0 ? QByteArray(text, static_cast<int>(got)).trimmed().toUInt() : 0;
  ++value;
  const QByteArray written = QByteArray::number(value);
  const bool stored =
      ::pwrite(fd, written.constData(), static_cast<size_t>(written.size()), 0) == written.size() &&
      ::ftruncate(fd, written.size()) == 0;
  ::close(fd);
  if (!stored)
    qWarning() << "single instance: the counter" << counterPath << "was not updated";
  m_instanceId = value;
  return true;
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
    QString why;
    if (!FileOwnership::isAbsentOrOwn(socketPath(), FileOwnership::Kind::Socket, m_ownerUid, &why)) {
      m_error = QStringLiteral("the instance socket is refused: %1").arg(why);
      return false;
    }
    m_client->connectToServer(socketPath(), QIODevice::ReadWrite);
    if (!m_client->waitForConnected(timeoutMs)) {
      m_error = QStringLiteral("no instance answers on %1").arg(socketPath());
      return false;
    }
    // The message names the user's photos: it goes only to a primary of the same user.
    if (!isOwnersPeer(*m_client, &why)) {
      m_client->abort();
      m_error = QStringLiteral("the running instance is refused: %1").arg(why);
      return false;
    }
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
    QString why;
    if (!isOwnersPeer(*socket, &why)) {
      qWarning() << "single instance: connection refused:" << why;
      socket->abort();
      socket->deleteLater();
      continue;
    }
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
