#include "hostedition/hosteditionmain.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTranslator>

#include "app/mainwindow/startupoptions.h"
#include "environment/environment.h"
#include "hostedition/exportserver.h"
#include "hostedition/filelistparser.h"
#include "hostedition/hostmessages.h"
#include "hostedition/hoststartnotices.h"
#include "hostedition/lrmainwindow.h"
#include "hostedition/outputquality.h"
#include "hostedition/photocorrector.h"
#include "hostedition/presetlookup.h"
#include "hostedition/replywaiter.h"
#include "hostedition/scriptedapply.h"
#include "hostedition/windowmessages.h"
#include "hostedition/windowoptions.h"
#include "presets/preset.h"
#include "singleinstance/runtimefolder.h"
#include "singleinstance/startuplock.h"
#include "singleinstance/vtlapplication.h"
#include "usage/mvapp.h"
#include "usage/usageexporter.h"

namespace {

const char *const kVersion = "3.7.0.1555";
// A start holds the lock until its server listens or its window shows.
constexpr int kStartupLockWaitMs = 30000;

void sayOnStderr(const QString &text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int runExportServer(VTLApplication &app, StartupLock &lock, const QString &presetName,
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
    sayOnStderr(QStringLiteral("VanteloTessaraLR: no preset named \"%1\"").arg(presetName));
    lock.unlock();
    return 1;
  }
  bool ok = false;
  const float quality = qualityText.toFloat(&ok);
  // "nan", "inf" and numbers outside the range parse too; a server must not start on them.
  if (!ok || !isOutputQuality(quality)) {
    qWarning() << "4" << argc;
    sayOnStderr(
        QStringLiteral("VanteloTessaraLR: the quality \"%1\" is no number from 0.1 to 1.0").arg(qualityText));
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

int forward(VTLApplication &app, StartupLock &lock, const QByteArray &message, bool logReply) {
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
    sayOnStderr(QStringLiteral("VanteloTessaraLR: the running instance could not be reached (%1)")
                    .arg(app.errorString()));
    return HostMessages::noReplyExitCode;
  }
  qDebug() << "sent, waiting for the reply";
  return app.exec();
}

// A host starts the program once per photo it hands over. Once the reply is in, such a start has nothing
// left to keep: the log closes after every line and the lock is released. Qt's teardown of the display
// platform would only cost time (the offscreen one reads the whole font configuration just to free it).
[[noreturn]] void leaveWithoutTeardown(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

// The running instance has a working folder of its own: a relative path must name the file this start means.
QStringList absolutePaths(const QStringList &paths) {
  QStringList absolute;
  for (const QString &path : paths)
    absolute.append(path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
  return absolute;
}

bool hasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

int runWindow(VTLApplication &app, StartupLock &lock, StartupOptions *options, bool editIn,
              HostStartNotices &notices) {
  notices.refusedPhotos(options->files);
  std::unique_ptr<ScriptedApply> scripted;
  if (ScriptedApply::wanted())
    scripted = std::make_unique<ScriptedApply>();
  LRMainWindow window(options);
  if (scripted)
    scripted->setWindow(&window);
  WindowMessages messages(&window);
  QObject::connect(&app, &SingleApplication::receivedMessage, &messages, &WindowMessages::onMessage,
                   Qt::DirectConnection);
  if (editIn)
    QObject::connect(&app, &VTLApplication::requestOpenFile, &messages, &WindowMessages::onOpenFile,
                     Qt::DirectConnection);
  if (!window.canStart()) {
    lock.unlock();
    sayOnStderr(QStringLiteral("VanteloTessaraLR: the edit window could not start (no preset, or no "
                               "supported photo)"));
    return 1;
  }
  window.show();
  lock.unlock();
  notices.showOver(&window);
  const int code = app.exec();
  // Nothing of the loader or the pool may still work on the window's photos when it goes.
  window.unloadAndWait();
  QThreadPool::globalInstance()->waitForDone();
  return code;
}

} // namespace

// Q_INIT_RESOURCE declares its function at the scope of the call, which must not be an unnamed namespace.
static void registerResources() {
  // Built-in presets; pictures; icons (in the font bundle, whose font this edition does not add); the
  // style sheet; translations.
  Q_INIT_RESOURCE(presets);
  Q_INIT_RESOURCE(images);
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(stylesheet);
  Q_INIT_RESOURCE(translations);
}

int hostEditionMain(int argc, char **argv) {
  Environment::setApplicationIdentity(QStringLiteral("Morvask"), QStringLiteral("Vantelo Tessara LR v3"),
                                      QString::fromLatin1(kVersion));
  Environment::initLogging();

  // Concurrent starts meet here, in the user's own runtime folder; a start that cannot have the lock in
  // time says why and ends rather than hang.
  QString why;
  const QString runtimeFolder = RuntimeFolder::location(::geteuid(), &why);
  if (runtimeFolder.isEmpty()) {
    sayOnStderr(QStringLiteral("VanteloTessaraLR: %1").arg(why));
    return -1;
  }
  StartupLock lock(runtimeFolder, QStringLiteral("VanteloTessaraStartup.lock"), ::geteuid());
  if (!lock.lock(kStartupLockWaitMs)) {
    qWarning() << lock.error();
    sayOnStderr(QStringLiteral("VanteloTessaraLR: %1").arg(lock.error()));
    return -1;
  }

  registerResources();
  // The windowless modes need no screen; the window modes refuse below.
  const bool displayed = hasDisplay();
  if (!displayed)
    qputenv("QT_QPA_PLATFORM", "offscreen");
  Environment::enableHighDpi();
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
  const QStringList positional = absolutePaths(parser.positionalArguments());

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
    leaveWithoutTeardown(forward(app, lock, HostMessages::joinPaths(positional), true));
  if (app.isSecondary() && !parser.isSet(listOption) && positional.size() > 1) {
    if (positional.size() > HostMessages::maxPaths) {
      lock.unlock();
      sayOnStderr(QStringLiteral("VanteloTessaraLR: too many paths in one start"));
      return 1;
    }
    return forward(app, lock, HostMessages::joinPaths(positional), false);
  }

  if (app.isSecondary()) {
    // The photos belong to the window that runs already; a second window would edit them twice.
    lock.unlock();
    sayOnStderr(QStringLiteral("VanteloTessaraLR: an edit window is already running; this start opens none"));
    return 1;
  }
  if (!displayed) {
    lock.unlock();
    sayOnStderr(QStringLiteral("VanteloTessaraLR: the edit window needs a display: run it in a desktop "
                               "session, set QT_QPA_PLATFORM, or start it under xvfb-run"));
    return 1;
  }
  qDebug() << "display a GUI" << argc;
  QFile sheet(QStringLiteral(":/Style/stylesheet.css"));
  if (sheet.open(QIODevice::ReadOnly))
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
  HostStartNotices notices;
  if (parser.isSet(listOption)) {
    qWarning() << "Export with UI (-l listfile)";
    qWarning() << "parser.value(fileListOption)=" << parser.value(listOption);
    FileListParser fileParser(parser.value(listOption));
    if (!fileParser.parse()) {
      qWarning() << "fileParser.parse() FAILED to parse listfile";
      sayOnStderr(QStringLiteral("VanteloTessaraLR: the list file \"%1\" cannot be read: %2")
                      .arg(parser.value(listOption), fileParser.error()));
      lock.unlock();
      return 1;
    }
    if (!fileParser.files().isEmpty()) {
      QSharedPointer<Preset> preset = getPresetWithName(fileParser.presetName(), PresetFallback::None);
      if (!preset) {
        preset = getPresetWithName(fileParser.presetName());
        if (preset)
          notices.unknownPreset(fileParser.presetName(), preset->name());
      }
      if (!preset) {
        qWarning() << "getPresetWithName(chosenPreset) FAILED";
        sayOnStderr(QStringLiteral("VanteloTessaraLR: no preset at all could be loaded"));
        lock.unlock();
        return 2;
      }
      return runWindow(app, lock, windowOptions(fileParser.files(), preset->name()), false, notices);
    }
    notices.emptyList(parser.value(listOption));
  }
  qDebug() << "Edit-In or Hiddent Export Lite";
  return runWindow(app, lock, windowOptions(positional, QString()), true, notices);
}
