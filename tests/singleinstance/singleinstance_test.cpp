#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QtEndian>

#include "singleinstance/messageframer.h"
#include "singleinstance/singleapplicationprivate.h"
#include "tests/support/tempdir.h"

namespace {

// The user's private runtime folder, one per test program.
const QString &privateFolder() {
  static TempDir dir;
  static const QString path = [] {
    const QString folder = QString::fromStdString(dir.path().string()) + "/run";
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
  }();
  return path;
}

// A channel of this user in the private folder.
std::unique_ptr<SingleApplicationPrivate> makeChannel(const QString &name, int timeoutMs = 1000,
                                                      uint uid = ::geteuid()) {
  return std::make_unique<SingleApplicationPrivate>(name, privateFolder(), timeoutMs, uid);
}

// A server name of its own per test, so tests never meet each other's primary.
QString freshName() {
  return SingleApplicationPrivate::serverNameFor(QUuid::createUuid().toString(), "Org", "", "1.0",
                                                 "/opt/prog", "user");
}

struct Received {
  quint32 id;
  QByteArray message;
  QLocalSocket *socket;
};

// Collects what a channel emits.
struct Recorder {
  explicit Recorder(SingleApplicationPrivate &channel) {
    QObject::connect(&channel, &SingleApplicationPrivate::receivedMessage,
                     [this](quint32 id, const QByteArray &message, QLocalSocket *socket) {
                       items.push_back({id, message, socket});
                     });
  }
  std::vector<Received> items;
};

QByteArray lengthPrefix(quint32 length) {
  QByteArray out(4, '\0');
  qToBigEndian<quint32>(length, reinterpret_cast<uchar *>(out.data()));
  return out;
}

// Where a channel of this user in the private folder listens.
QString socketOf(const QString &name) {
  QString why;
  return SingleApplicationPrivate::socketPathFor(privateFolder(), name, ::geteuid(), &why);
}

// True when sockets of the private folder sit beside their locks (the temporary folder is not so deep
// that they move to a short folder of the user's own, which another user's id cannot have).
bool socketsBesideLocks() {
  const QString name = freshName();
  return socketOf(name) == privateFolder() + "/" + name;
}

// A raw client that writes exactly the given pieces, one flush each.
std::unique_ptr<QLocalSocket> rawClient(const QString &name) {
  auto socket = std::make_unique<QLocalSocket>();
  socket->connectToServer(socketOf(name));
  EXPECT_TRUE(socket->waitForConnected(5000));
  return socket;
}

void writeNow(QLocalSocket &socket, const QByteArray &bytes) {
  socket.write(bytes);
  socket.flush();
  socket.waitForBytesWritten(5000);
}

} // namespace

TEST(MessageFramer, MessagesSplitAtAnyByteComeOutWholeAndInOrder) {
  const QByteArray stream = MessageFramer::frame("first") + MessageFramer::frame("") +
                            MessageFramer::frame(QByteArray("/photos/\xc3\xa9t\xc3\xa9.jpg"));
  for (int cut = 0; cut <= stream.size(); ++cut) {
    MessageFramer framer;
    ASSERT_TRUE(framer.append(stream.left(cut)));
    QList<QByteArray> got = framer.takeMessages();
    ASSERT_TRUE(framer.append(stream.mid(cut)));
    got += framer.takeMessages();
    ASSERT_EQ(got.size(), 3) << "cut at " << cut;
    EXPECT_EQ(got[0], "first");
    EXPECT_EQ(got[1], "");
    EXPECT_EQ(got[2], QByteArray("/photos/\xc3\xa9t\xc3\xa9.jpg"));
    EXPECT_FALSE(framer.hasPartialFrame());
  }
}

TEST(MessageFramer, OversizedLengthBreaksTheStreamAndOversizedPayloadIsNotFramed) {
  MessageFramer framer;
  EXPECT_FALSE(framer.append(lengthPrefix(MessageFramer::maxPayloadBytes + 1) + "xx"));
  EXPECT_TRUE(framer.isBroken());
  EXPECT_TRUE(framer.takeMessages().isEmpty());
  EXPECT_TRUE(MessageFramer::frame(QByteArray(MessageFramer::maxPayloadBytes + 1, 'a')).isEmpty());
  EXPECT_EQ(MessageFramer::frame(QByteArray(MessageFramer::maxPayloadBytes, 'a')).size(),
            MessageFramer::maxPayloadBytes + 4);
}

TEST(SingleInstance, ServerNameDependsOnEveryIdentityPartAndIsSafeAsAFileName) {
  const QString base = SingleApplicationPrivate::serverNameFor("App", "Org", "", "1", "/p/Prog", "ann");
  EXPECT_EQ(base.size(), 44);
  EXPECT_FALSE(base.contains('/'));
  EXPECT_EQ(base, SingleApplicationPrivate::serverNameFor("App", "Org", "", "1", "/P/PROG", "ann"));
  EXPECT_NE(base, SingleApplicationPrivate::serverNameFor("App", "Org", "", "2", "/p/Prog", "ann"));
  EXPECT_NE(base, SingleApplicationPrivate::serverNameFor("App", "Org", "", "1", "/p/Prog", "bob"));
  EXPECT_NE(base, SingleApplicationPrivate::serverNameFor("App2", "Org", "", "1", "/p/Prog", "ann"));
}

TEST(SingleInstance, SecondariesAreNumberedAndTheirMessagesAndRepliesArrive) {
  const QString name = freshName();
  auto primary = makeChannel(name, 1000);
  ASSERT_TRUE(primary->start());
  EXPECT_TRUE(primary->isPrimary());
  EXPECT_EQ(primary->instanceId(), 0u);
  EXPECT_FALSE(primary->sendMessage("x", 100));
  Recorder atPrimary(*primary);
  QObject::connect(primary.get(), &SingleApplicationPrivate::receivedMessage,
                   [](quint32, const QByteArray &message, QLocalSocket *socket) {
                     SingleApplicationPrivate::writeReply(socket, "re:" + message, 5000);
                   });

  auto first = makeChannel(name, 1000);
  auto second = makeChannel(name, 1000);
  ASSERT_TRUE(first->start());
  ASSERT_TRUE(second->start());
  EXPECT_TRUE(first->isSecondary());
  EXPECT_EQ(first->instanceId(), 1u);
  EXPECT_EQ(second->instanceId(), 2u);
  Recorder atFirst(*first);
  Recorder atSecond(*second);

  ASSERT_TRUE(second->sendMessage("from two", 1000));
  ASSERT_TRUE(first->sendMessage("from one", 1000));
  ASSERT_TRUE(
      QTest::qWaitFor([&]() { return atFirst.items.size() == 1 && atSecond.items.size() == 1; }, 30000));
  ASSERT_EQ(atPrimary.items.size(), 2u);
  for (const Received &item : atPrimary.items)
    EXPECT_EQ(item.id == 1 ? QByteArray("from one") : QByteArray("from two"), item.message);
  EXPECT_EQ(atFirst.items[0].message, "re:from one");
  EXPECT_EQ(atFirst.items[0].id, 0u);
  EXPECT_EQ(atSecond.items[0].message, "re:from two");
}

TEST(SingleInstance, OnlyWholeFramesAfterAValidIntroductionAreActedOn) {
  const QString name = freshName();
  auto primary = makeChannel(name, 1000);
  ASSERT_TRUE(primary->start());
  Recorder got(*primary);

  // Introduction and message in three pieces: one emission, once the frame is whole.
  auto split = rawClient(name);
  const QByteArray bytes =
      SingleApplicationPrivate::introduction(name, 'R', 7) + MessageFramer::frame("/a/b.jpg");
  writeNow(*split, bytes.left(10));
  QTest::qWait(20);
  writeNow(*split, bytes.mid(10, bytes.size() - 13));
  QTest::qWait(20);
  EXPECT_TRUE(got.items.empty());
  writeNow(*split, bytes.right(3));
  ASSERT_TRUE(QTest::qWaitFor([&]() { return !got.items.empty(); }, 30000));
  EXPECT_EQ(got.items[0].message, "/a/b.jpg");
  EXPECT_EQ(got.items[0].id, 7u);

  // A frame cut off by the closing connection is dropped.
  auto cut = rawClient(name);
  writeNow(*cut,
           SingleApplicationPrivate::introduction(name, 'R', 8) + MessageFramer::frame("/c.jpg").left(7));
  cut->disconnectFromServer();
  cut.reset();

  // Bad introductions and an oversized frame: dropped by the primary.
  QByteArray wrongType = SingleApplicationPrivate::introduction(name, 'R', 9);
  wrongType[name.size()] = 'X';
  QByteArray badChecksum = SingleApplicationPrivate::introduction(name, 'R', 9);
  badChecksum[badChecksum.size() - 1] = static_cast<char>(badChecksum.at(badChecksum.size() - 1) ^ 0x5a);
  const QByteArray cases[] = {
      SingleApplicationPrivate::introduction(freshName(), 'R', 9) + MessageFramer::frame("/x.jpg"),
      wrongType + MessageFramer::frame("/x.jpg"),
      badChecksum + MessageFramer::frame("/x.jpg"),
      SingleApplicationPrivate::introduction(name, 'R', 9) + lengthPrefix(MessageFramer::maxPayloadBytes + 1),
  };
  for (const QByteArray &bad : cases) {
    auto client = rawClient(name);
    writeNow(*client, bad);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return client->state() == QLocalSocket::UnconnectedState; }, 30000));
  }
  // A client that never introduces itself is dropped too.
  auto silent = rawClient(name);
  EXPECT_TRUE(QTest::qWaitFor([&]() { return silent->state() == QLocalSocket::UnconnectedState; }, 30000));

  // Whatever came before, the next message is served.
  auto secondary = makeChannel(name, 1000);
  ASSERT_TRUE(secondary->start());
  ASSERT_TRUE(secondary->sendMessage("/after.jpg", 1000));
  ASSERT_TRUE(QTest::qWaitFor([&]() { return got.items.size() == 2; }, 30000));
  EXPECT_EQ(got.items[1].message, "/after.jpg");
}

TEST(SingleInstance, AfterThePrimaryEndsTheNextStartIsPrimaryAndConnectedSecondariesHearOfIt) {
  const QString name = freshName();
  auto primary = makeChannel(name, 1000);
  ASSERT_TRUE(primary->start());
  auto secondary = makeChannel(name, 1000);
  ASSERT_TRUE(secondary->start());
  QSignalSpy lost(secondary.get(), &SingleApplicationPrivate::connectionLost);
  ASSERT_TRUE(secondary->sendMessage("hello", 1000));
  QCoreApplication::processEvents();
  primary.reset();
  ASSERT_TRUE(QTest::qWaitFor([&]() { return lost.count() == 1; }, 30000));
  EXPECT_FALSE(secondary->sendMessage("again", 200));

  auto next = makeChannel(name, 1000);
  ASSERT_TRUE(next->start());
  EXPECT_TRUE(next->isPrimary());
}

// A runtime folder so deep that a socket beside the lock would not fit a socket address: the second
// start is still a secondary whose message reaches the primary, and a runtime folder of the same depth
// elsewhere keeps an instance of its own.
TEST(SingleInstance, ADeepRuntimeFolderStillHasOnePrimary) {
  const auto deepFolder = [](const QString &branch) {
    const QString folder = privateFolder() + "/" + branch + "/" + QString(80, QLatin1Char('d'));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
  };
  const QString deep = deepFolder("a"), other = deepFolder("b");
  const QString name = freshName();
  ASSERT_GT(QFile::encodeName(deep + "/" + name).size(), 108);
  SingleApplicationPrivate primary(name, deep, 1000, ::geteuid());
  ASSERT_TRUE(primary.start()) << primary.error().toStdString();
  ASSERT_TRUE(primary.isPrimary());
  Recorder atPrimary(primary);

  SingleApplicationPrivate secondary(name, deep, 1000, ::geteuid());
  ASSERT_TRUE(secondary.start()) << secondary.error().toStdString();
  EXPECT_TRUE(secondary.isSecondary());
  ASSERT_TRUE(secondary.sendMessage("deep", 1000));
  ASSERT_TRUE(QTest::qWaitFor([&]() { return atPrimary.items.size() == 1; }, 30000));
  EXPECT_EQ(atPrimary.items[0].message, "deep");

  SingleApplicationPrivate elsewhere(name, other, 1000, ::geteuid());
  ASSERT_TRUE(elsewhere.start()) << elsewhere.error().toStdString();
  EXPECT_TRUE(elsewhere.isPrimary());
}

TEST(SingleInstance, ALockLeftByADeadOrSilentPrimaryIsTakenOver) {
  // A process id that no longer runs.
  QProcess gone;
  gone.start("true", QStringList());
  ASSERT_TRUE(gone.waitForStarted());
  const qint64 deadPid = gone.processId();
  ASSERT_TRUE(gone.waitForFinished());
  const QString appName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const QByteArray host = QSysInfo::machineHostName().toLocal8Bit();
  // The silent holder is this very process, which runs but has no server under that name.
  const qint64 holders[] = {deadPid, QCoreApplication::applicationPid()};
  for (qint64 pid : holders) {
    const QString name = freshName();
    QFile lock(privateFolder() + "/" + name + ".lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + '\n' + appName.toUtf8() + '\n' + host + '\n');
    lock.close();
    auto next = makeChannel(name, 300);
    ASSERT_TRUE(next->start());
    EXPECT_TRUE(next->isPrimary()) << "holder " << pid;
    auto later = makeChannel(name, 1000);
    ASSERT_TRUE(later->start());
    EXPECT_TRUE(later->isSecondary());
  }
}

// A handler that runs an event loop of its own (the window's modal box about handed-over files it cannot
// open) while the start that sent the message ends: the connection it was given stays valid until it
// returns, instead of being deleted inside that loop under the handler and the connection's own signal,
// which crashed the primary when the box was closed.
TEST(SingleInstance, AConnectionOutlivesAHandlerThatWaitsInAnEventLoop) {
  const QString name = freshName();
  auto primary = makeChannel(name, 1000);
  ASSERT_TRUE(primary->start());
  Recorder got(*primary);
  int boxes = 0;
  bool validAfterTheBox = false;
  QObject::connect(primary.get(), &SingleApplicationPrivate::receivedMessage,
                   [&](quint32, const QByteArray &message, QLocalSocket *socket) {
                     if (message != "/notes.txt")
                       return;
                     ++boxes;
                     const QPointer<QLocalSocket> given(socket);
                     QEventLoop box;
                     QTimer::singleShot(300, &box, &QEventLoop::quit);
                     box.exec();
                     validAfterTheBox = !given.isNull();
                   });
  {
    // The start hands its message over and ends at once.
    auto start = makeChannel(name, 1000);
    ASSERT_TRUE(start->start());
    ASSERT_TRUE(start->sendMessage("/notes.txt", 1000));
  }
  ASSERT_TRUE(QTest::qWaitFor([&]() { return boxes == 1; }, 30000));
  QTest::qWait(500);
  EXPECT_TRUE(validAfterTheBox);
  EXPECT_EQ(boxes, 1);

  // The primary goes on serving.
  auto next = makeChannel(name, 1000);
  ASSERT_TRUE(next->start());
  ASSERT_TRUE(next->sendMessage("/next.jpg", 1000));
  ASSERT_TRUE(QTest::qWaitFor([&]() { return got.items.size() == 2; }, 30000));
  EXPECT_EQ(got.items[1].message, "/next.jpg");
}

namespace {

// A user id that is not this process's: the checks compare with it as if another user ran the start.
uint otherUser() {
  return ::geteuid() + 4242;
}

QByteArray contents(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// What QLockFile writes: pid, program, host.
QByteArray lockText(qint64 pid) {
  return QByteArray::number(pid) + '\n' +
         QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
         QSysInfo::machineHostName().toLocal8Bit() + '\n';
}

qint64 deadProcessId() {
  QProcess gone;
  gone.start("true", QStringList());
  EXPECT_TRUE(gone.waitForStarted());
  const qint64 pid = gone.processId();
  EXPECT_TRUE(gone.waitForFinished());
  return pid;
}

} // namespace

// The counter is opened without following links: a link planted under its name leaves its target as it
// was, and the start says why instead of writing through it.
TEST(SingleInstanceTrust, APlantedCounterLinkIsRefusedAndItsTargetKept) {
  const QString name = freshName();
  auto primary = makeChannel(name);
  ASSERT_TRUE(primary->start());
  TempDir elsewhere;
  const QString victim = QString::fromStdString(elsewhere.file("notes.txt"));
  writeFile(victim, "the user's own notes\n");
  ASSERT_TRUE(QFile::link(victim, privateFolder() + "/" + name + ".count"));

  auto secondary = makeChannel(name);
  EXPECT_FALSE(secondary->start());
  EXPECT_TRUE(secondary->error().contains("symbolic link")) << secondary->error().toStdString();
  EXPECT_FALSE(secondary->error().contains('\n'));
  EXPECT_EQ(contents(victim), "the user's own notes\n");
}

// Locks that are not the user's own files, whether their holder runs or is gone: refused at once (well
// within the time-out), never read as a primary's, never removed.
TEST(SingleInstanceTrust, AnotherUsersLockIsRefusedAtOnceAndLeftAsItIs) {
  const qint64 holders[] = {QCoreApplication::applicationPid(), deadProcessId()};
  for (qint64 pid : holders) {
    const QString name = freshName();
    const QString lock = privateFolder() + "/" + name + ".lock";
    writeFile(lock, lockText(pid));
    auto start = makeChannel(name, 5000, otherUser());
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(start->start()) << "holder " << pid;
    EXPECT_LT(clock.elapsed(), 2500) << "holder " << pid;
    EXPECT_TRUE(start->error().contains("belongs to user")) << start->error().toStdString();
    EXPECT_FALSE(start->isPrimary());
    EXPECT_EQ(contents(lock), lockText(pid));
  }
}

// A lock that is the user's, held by a live process, with a socket or a peer of another user behind it:
// the start refuses to hand anything to that peer. Lock and socket are given to the other user's id,
// which only root may do.
TEST(SingleInstanceTrust, ASocketOrPeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "giving files to another user needs root";
  if (!socketsBesideLocks())
    GTEST_SKIP() << "the temporary folder is too deep for a socket beside the lock";
  const QString name = freshName();
  auto squatter = makeChannel(name);
  ASSERT_TRUE(squatter->start());
  Recorder heard(*squatter);
  const QByteArray lock = (privateFolder() + "/" + name + ".lock").toLocal8Bit();
  const QByteArray socket = (privateFolder() + "/" + name).toLocal8Bit();
  ASSERT_EQ(::chown(lock.constData(), otherUser(), static_cast<gid_t>(-1)), 0);

  // The socket file is not the start's: refused before connecting.
  auto start = makeChannel(name, 1000, otherUser());
  EXPECT_FALSE(start->start());
  EXPECT_TRUE(start->error().contains("socket is refused")) << start->error().toStdString();

  // The socket file is the start's, the process listening on it is not.
  ASSERT_EQ(::chown(socket.constData(), otherUser(), static_cast<gid_t>(-1)), 0);
  auto again = makeChannel(name, 5000, otherUser());
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(again->start());
  EXPECT_LT(clock.elapsed(), 2500);
  EXPECT_TRUE(again->error().contains("is user 0")) << again->error().toStdString();
  QTest::qWait(50);
  EXPECT_TRUE(heard.items.empty());
}

// The primary serves only its own user: a peer of another user is dropped before its message is read.
TEST(SingleInstanceTrust, ThePrimaryDropsAPeerOfAnotherUser) {
  if (!socketsBesideLocks())
    GTEST_SKIP() << "the temporary folder is too deep for a socket beside the lock";
  const QString name = freshName();
  auto primary = makeChannel(name, 1000, otherUser());
  ASSERT_TRUE(primary->start());
  ASSERT_TRUE(primary->isPrimary());
  Recorder heard(*primary);
  auto client = rawClient(name);
  writeNow(*client, SingleApplicationPrivate::introduction(name, 'R', 1) + MessageFramer::frame("/a.jpg"));
  EXPECT_TRUE(QTest::qWaitFor([&]() { return client->state() == QLocalSocket::UnconnectedState; }, 30000));
  QTest::qWait(50);
  EXPECT_TRUE(heard.items.empty());
}

// A start that only hands something over joins a running primary of the user and is then an ordinary
// secondary; with no primary to join (no lock, a dead holder's lock, a holder that does not answer, a lock
// of another user) it holds nothing afterwards, so that the full start that follows decides alone.
TEST(SingleInstance, AJoinIsASecondaryOfARunningPrimaryOrHoldsNothing) {
  const QString name = freshName();
  auto primary = makeChannel(name, 1000);
  ASSERT_TRUE(primary->start());
  Recorder atPrimary(*primary);
  auto joined = makeChannel(name, 1000);
  ASSERT_TRUE(joined->join());
  EXPECT_TRUE(joined->isSecondary());
  EXPECT_EQ(joined->instanceId(), 1u);
  ASSERT_TRUE(joined->sendMessage("handed over", 1000));
  ASSERT_TRUE(QTest::qWaitFor([&]() { return atPrimary.items.size() == 1; }, 30000));
  EXPECT_EQ(atPrimary.items[0].message, "handed over");
  EXPECT_EQ(atPrimary.items[0].id, 1u);

  struct Case {
    const char *name;
    qint64 holder; // 0: no lock at all
    uint uid;
  };
  const Case cases[] = {
      {"no lock", 0, ::geteuid()},
      {"dead holder", deadProcessId(), ::geteuid()},
      {"silent holder", QCoreApplication::applicationPid(), ::geteuid()},
      {"another user's lock", QCoreApplication::applicationPid(), otherUser()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString other = freshName();
    const QString lock = privateFolder() + "/" + other + ".lock";
    if (c.holder != 0)
      writeFile(lock, lockText(c.holder));
    auto start = makeChannel(other, 200, c.uid);
    EXPECT_FALSE(start->join());
    EXPECT_FALSE(start->isPrimary());
    EXPECT_FALSE(start->isSecondary());
    EXPECT_FALSE(QFileInfo::exists(socketOf(other)));
    // A lock that was free or dead is free again; a live holder's lock is left as it was.
    if (c.holder == 0 || c.holder != QCoreApplication::applicationPid())
      EXPECT_FALSE(QFileInfo::exists(lock));
    else
      EXPECT_EQ(contents(lock), lockText(c.holder));
    if (c.uid == ::geteuid() && c.holder != QCoreApplication::applicationPid()) {
      auto next = makeChannel(other, 200);
      ASSERT_TRUE(next->start());
      EXPECT_TRUE(next->isPrimary());
    }
  }
}
