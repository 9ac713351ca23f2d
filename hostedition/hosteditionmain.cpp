#include "hostedition/hosteditionmain.h"

#include <cstdio>
#include <memory>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDebug>
#include <QDir>
#include <QLockFile>
#include <QTranslator>

#include "app/environment/environment.h"
#include "app/singleinstance/vtlapplication.h"
#include "app/usage/mvapp.h"
#include "app/usage/usageexporter.h"
#include "hostedition/exportserver.h"
#include "hostedition/filelistparser.h"
#include "hostedition/hostmessages.h"
#include "hostedition/outputquality.h"
#include "hostedition/photocorrector.h"
#include "hostedition/presetlookup.h"
#include "hostedition/replywaiter.h"
#include "presets/preset.h"

namespace {

const char *const kVersion = "3.7.0.1555";

void sayOnStderr(const QString &text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int runExportServer(VTLApplication &app, QLockFile &lock, const QString &presetName,
                    const QString &qualityText, int argc) {
  if (app.isSecondary()) {
    // A second server would never be reached by any message.
    sayOnStderr(QStringLiteral("VanteloTessaraLR: an instance is already running; no second export server"));
    return 1;
  }
  auto corrector = std::make_unique<PhotoCorrector>();
  // Correcting in place without asking anyone: an unknown name must not silently become another preset.
  const QSharedPointer<Preset> preset = getPresetWithName(presetName, PresetFallback::None);
  if (!preset) {
    qWarning() << "preset FAILED to load" << presetName;
    lock.unlock();
    return 1;
  }
  bool ok = false;
  const float quality = qualityText.toFloat(&ok);
  // "nan", "inf" and numbers outside the range parse too; a server must not start on them.
  if (!ok || !isOutputQuality(quality)) {
    qWarning() << "4" << argc;
    lock.unlock();
    return 2;
  }
  UsageExporter exporter(Environment::appTrackFolder().toStdString(), "Vantelo Tessara LR", kVersion,
                         "alpha");
  MVApp tracker((Environment::appDataLocation() + QStringLiteral("/metrics.db")).toStdString());
  tracker.Start();
  ExportServer server(&tracker, &exporter, std::move(corrector), quality, preset);
  QObject::connect(&app, &SingleApplication::receivedMessage, &server, &ExportServer::onMessage,
                   Qt::DirectConnection);
  lock.unlock();
  return app.exec();
}

int forward(VTLApplication &app, QLockFile &lock, const QByteArray &message, bool logReply) {
  ReplyWaiter waiter(logReply, HostMessages::replyWaitMs);
  QObject::connect(&app, &SingleApplication::receivedMessage, &waiter, &ReplyWaiter::onMessage,
                   Qt::DirectConnection);
  QObject::connect(&app, &SingleApplication::connectionLost, &waiter, &ReplyWaiter::onConnectionLost,
                   Qt::DirectConnection);
  const bool sent = app.sendMessage(message, HostMessages::sendTimeoutMs);
  lock.unlock();
  if (waiter.isDone())
    return waiter.code();
  if (!sent) {
    sayOnStderr(QStringLiteral("VanteloTessaraLR: the running instance could not be reached"));
    return HostMessages::noReplyExitCode;
  }
  qDebug() << "sent, waiting for the reply";
  return app.exec();
}

int noWindowYet(QLockFile &lock) {
  lock.unlock();
  sayOnStderr(QStringLiteral("VanteloTessaraLR: this start would open the edit window, which this build "
                             "does not have; use -p and -q for the export server"));
  return 1;
}

} // namespace

int hostEditionMain(int argc, char **argv) {
  Environment::setApplicationIdentity(QStringLiteral("Morvask"), QStringLiteral("Vantelo Tessara LR v3"),
                                      QString::fromLatin1(kVersion));
  Environment::initLogging();

  QLockFile lock(QDir::tempPath() + QStringLiteral("/VanteloLightRoomPlugin.lock"));
  if (!lock.lock())
    return -1;

  Q_INIT_RESOURCE(presets);
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  VTLApplication app(argc, argv);

  const QLocale locale = Environment::selectedLocale();
  std::unique_ptr<QTranslator> qtTranslator(Environment::qtTranslator(locale));
  std::unique_ptr<QTranslator> appTranslator(Environment::appTranslator(locale));
  if (qtTranslator)
    QCoreApplication::installTranslator(qtTranslator.get());
  if (appTranslator)
    QCoreApplication::installTranslator(appTranslator.get());

  QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());
  qWarning() << "Library path(s): " << QCoreApplication::libraryPaths().join(QStringLiteral(","));
  qWarning() << "========================= main()";
  qWarning() << "argc=" << argc;
  for (int i = 0; i < argc; ++i)
    qWarning() << "argv[" << i << "]=" << argv[i];

  Environment::setAppId("Vantelo Tessara v3");
  Environment::tempFolder();
  Environment::setPluginFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/VTPlugin"));
  Environment::createDataFolders();
  Environment::setSupportedFormats(
      {QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("BMP"), QStringLiteral("PNG")});

  QCommandLineParser parser;
  const QCommandLineOption listOption(QStringLiteral("l"), QStringLiteral("File with list of files"),
                                      QStringLiteral("nothing"), QString());
  const QCommandLineOption presetOption(QStringLiteral("p"), QStringLiteral("Preset name"),
                                        QStringLiteral("preset"), QString());
  const QCommandLineOption qualityOption(QStringLiteral("q"), QStringLiteral("JPEG quality"),
                                         QStringLiteral("quality"), QString());
  const QCommandLineOption endOption(QStringLiteral("s"), QStringLiteral("End session"));
  parser.addOption(listOption);
  parser.addOption(presetOption);
  parser.addOption(qualityOption);
  parser.addOption(endOption);
  // Parsed by hand so that the lock is released on a bad command line too.
  if (!parser.parse(QCoreApplication::arguments())) {
    sayOnStderr(parser.errorText());
    return 1;
  }
  const QStringList positional = parser.positionalArguments();

  if (parser.isSet(presetOption) && parser.isSet(qualityOption))
    return runExportServer(app, lock, parser.value(presetOption), parser.value(qualityOption), argc);

  qWarning() << "after Connect ";
  if (parser.isSet(endOption)) {
    if (app.isSecondary())
      app.sendMessage(HostMessages::quit, HostMessages::sendTimeoutMs);
    lock.unlock();
    return 0;
  }
  if (app.isSecondary() && positional.size() == 1)
    return forward(app, lock, positional.first().toUtf8(), true);
  if (app.isSecondary() && !parser.isSet(listOption) && positional.size() > 1) {
    if (positional.size() > HostMessages::maxPaths) {
      lock.unlock();
      sayOnStderr(QStringLiteral("VanteloTessaraLR: too many paths in one start"));
      return 1;
    }
    return forward(app, lock, HostMessages::joinPaths(positional), false);
  }

  qDebug() << "display a GUI" << argc;
  if (parser.isSet(listOption)) {
    qWarning() << "Export with UI (-l listfile)";
    qWarning() << "parser.value(fileListOption)=" << parser.value(listOption);
    FileListParser fileParser(parser.value(listOption));
    if (!fileParser.parse()) {
      qWarning() << "fileParser.parse() FAILED to parse listfile";
      lock.unlock();
      return 1;
    }
    if (!fileParser.files().isEmpty()) {
      if (!getPresetWithName(fileParser.presetName())) {
        qWarning() << "getPresetWithName(chosenPreset) FAILED";
        lock.unlock();
        return 2;
      }
      return noWindowYet(lock);
    }
  }
  qDebug() << "Edit-In or Hiddent Export Lite";
  return noWindowYet(lock);
}
