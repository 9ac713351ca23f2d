#include "hostedition/start/handover.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

#include "environment/environment.h"
#include "hostedition/start/forwarding.h"
#include "hostedition/start/hostcommandline.h"
#include "hostedition/start/hostmessages.h"
#include "singleinstance/runtimefolder.h"
#include "singleinstance/singleapplicationprivate.h"
#include "singleinstance/startuplock.h"

namespace {

// As long as the windows' application object waits for a primary to answer.
constexpr int kAnswerWaitMs = 1000;

} // namespace

void logStart(int argc, char **argv) {
  QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());
  qWarning() << "Library path(s): " << QCoreApplication::libraryPaths().join(QStringLiteral(","));
  qWarning() << "========================= main()";
  qWarning() << "argc=" << argc;
  for (int i = 0; i < argc; ++i)
    qWarning() << "argv[" << i << "]=" << argv[i];
}

HandOver handPhotosOver(int argc, char **argv) {
  // Only the shape of the command line counts here: which options are set and how many photos it names.
  QStringList arguments;
  for (int i = 0; i < argc; ++i)
    arguments.append(QString::fromLocal8Bit(argv[i]));
  HostCommandLine shape;
  if (!shape.parse(arguments) || !shape.handsOverPhotos())
    return HandOver::NotTried;

  HostIdentity::apply();
  Environment::initLogging();
  QString why;
  const QString runtimeFolder = RuntimeFolder::location(::geteuid(), &why);
  if (runtimeFolder.isEmpty())
    return HandOver::NotTried;
  // Concurrent starts meet here as in any start; the lock is held until the message is out.
  StartupLock lock(runtimeFolder, HostIdentity::startupLockName(), ::geteuid());
  if (!lock.lock(HostIdentity::startupLockWaitMs)) {
    qWarning() << lock.error();
    HostIdentity::say(QStringLiteral("VanteloTessaraLR: %1").arg(lock.error()));
    leaveWithoutTeardown(-1);
  }
  QCoreApplication app(argc, argv);
  {
    SingleApplicationPrivate channel(SingleApplicationPrivate::serverNameOfThisProgram(true), runtimeFolder,
                                     kAnswerWaitMs, ::geteuid());
    if (channel.join()) {
      logStart(argc, argv);
      Environment::tempFolder();
      Environment::createDataFolders();
      HostCommandLine commandLine;
      commandLine.parse(QCoreApplication::arguments());
      qWarning() << "after Connect ";
      leaveWithoutTeardown(forwardToRunningInstance(
          channel, lock, HostMessages::joinPaths(commandLine.photos()), commandLine.logsReply()));
    }
  }
  lock.unlock();
  return HandOver::NobodyToJoin;
}
