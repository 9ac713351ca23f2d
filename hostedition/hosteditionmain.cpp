/*
 * Decides which mode this run is in, carries it out and returns the exit code. A start-up lock is
 * taken before the application object exists, so concurrent starts learn one after another whether
 * they are the primary or a secondary. A secondary passes its photos or a quit message to the
 * running instance, or is refused; a primary can become the export server or the edit window. Both
 * of those connect their message handler before they release the lock, so the next start finds an
 * instance that listens.
 */
#include "hostedition/hosteditionmain.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

#include <QDebug>
#include <QFile>
#include <QThreadPool>
#include <QTranslator>

#include "app/mainwindow/startupoptions.h"
#include "environment/displayprobe.h"
#include "environment/environment.h"
#include "hostedition/exportserver.h"
#include "hostedition/filelistparser.h"
#include "hostedition/hoststartnotices.h"
#include "hostedition/lrmainwindow.h"
#include "hostedition/outputquality.h"
#include "hostedition/photocorrector.h"
#include "hostedition/presetlookup.h"
#include "hostedition/scriptedapply.h"
#include "hostedition/start/forwarding.h"
#include "hostedition/start/handover.h"
#include "hostedition/start/hostcommandline.h"
#include "hostedition/start/hostmessages.h"
#include "hostedition/windowmessages.h"
#include "hostedition/windowoptions.h"
#include "presets/preset.h"
#include "singleinstance/application/vtlapplication.h"
#include "singleinstance/runtimefolder.h"
#include "singleinstance/startuplock.h"
#include "usage/mvapp.h"
#include "usage/usageexporter.h"
#include "widgets/fileiconstyle.h"

namespace {

void sayOnStderr(const QString &text) {
  HostIdentity::say(text);
}

// Preset and quality are checked before the metrics database is opened and a handler is connected,
// so a refused start leaves nothing running. An unknown preset ends with 1, a bad quality with 2.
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
  // toFloat() clears ok on text such as "high" but accepts "1.5", which isOutputQuality() then
  // turns down; "0.8" passes both.
  const float quality = qualityText.toFloat(&ok);
  // "nan", "inf" and numbers outside the range parse too; a server must not start on them.
  if (!ok || !isOutputQuality(quality)) {
    qWarning() << "4" << argc;
    sayOnStderr(
        QStringLiteral("VanteloTessaraLR: the quality \"%1\" is no number from 0.1 to 1.0").arg(qualityText));
    lock.unlock();
    return 2;
  }
  UsageExporter exporter(Environment::appTrackFolder().toStdString(), "Vantelo Tessara LR",
                         HostIdentity::version, "alpha");
  MVApp tracker((Environment::appDataLocation() + QStringLiteral("/metrics.db")).toStdString());
  tracker.Start();
  // Declared after the tracker and the exporter it points to, so it is destroyed before them.
  ExportServer server(&tracker, &exporter, std::move(corrector), quality, preset);
  QObject::connect(&app, &SingleApplication::receivedMessage, &server, &ExportServer::onMessage,
                   Qt::DirectConnection);
  lock.unlock();
  return app.exec();
}

// The number that comes back serves as this start's exit code: handed to leaveWithoutTeardown for
// a single photo, returned from hostEditionMain for several.
int forward(VTLApplication &app, StartupLock &lock, const QByteArray &message, bool logReply) {
  return forwardToRunningInstance(app.channel(), lock, message, logReply);
}

int runWindow(VTLApplication &app, StartupLock &lock, StartupOptions *options, bool editIn,
              HostStartNotices &notices) {
  // Must come before the window is built: LRMainWindow takes ownership of the options, so they are
  // not read here afterwards.
  notices.refusedPhotos(options->files);
  // Declared ahead of the window, so it exists while the window is built and is destroyed after
  // it.
  std::unique_ptr<ScriptedApply> scripted;
  if (ScriptedApply::wanted())
    scripted = std::make_unique<ScriptedApply>();
  LRMainWindow window(options);
  if (scripted)
    scripted->setWindow(&window);
  // Holds a pointer to the window and is declared after it, so it goes first, and its connections
  // go with it.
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
  // The boxes come after the unlock, so other starts need not wait for the lock while one is on
  // screen.
  notices.showOver(&window);
  // LRMainWindow::finish() ends the loop with 0, or with 4 when an apply left photos uncorrected.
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
  HostIdentity::apply();
  Environment::initLogging();

  // Concurrent starts meet here, in the user's own runtime folder; a start that cannot have the lock in
  // time says why and ends rather than hang.
  QString why;
  const QString runtimeFolder = RuntimeFolder::location(::geteuid(), &why);
  if (runtimeFolder.isEmpty()) {
    sayOnStderr(QStringLiteral("VanteloTessaraLR: %1").arg(why));
    // Only the low eight bits of an exit status survive, so a shell sees this -1 as 255.
    return -1;
  }
  StartupLock lock(runtimeFolder, HostIdentity::startupLockName(), ::geteuid());
  if (!lock.lock(HostIdentity::startupLockWaitMs)) {
    qWarning() << lock.error();
    sayOnStderr(QStringLiteral("VanteloTessaraLR: %1").arg(lock.error()));
    return -1;
  }

  // Done before anything below opens a ":/" path such as the style sheet. Resources linked in from
  // a static library do not register themselves.
  registerResources();
  // The windowless modes need no screen; the window modes refuse below.
  const bool displayed = displayAvailable();
  // Qt chooses its platform plugin while the application object is built and aborts the process if
  // that plugin cannot start, so the variable has to be set before then. Set later, it would have
  // no effect.
  if (!displayed)
    qputenv("QT_QPA_PLATFORM", "offscreen");
  Environment::enableHighDpi();
  VTLApplication app(argc, argv);

  const QLocale locale = Environment::selectedLocale();
  // Either pointer may be null, hence the tests below. installTranslator() takes no ownership, so
  // the translators have to live until the event loop is done; as locals of this function they do.
  std::unique_ptr<QTranslator> qtTranslator(Environment::qtTranslator(locale));
  std::unique_ptr<QTranslator> appTranslator(Environment::appTranslator(locale));
  if (qtTranslator)
    QCoreApplication::installTranslator(qtTranslator.get());
  if (appTranslator)
    QCoreApplication::installTranslator(appTranslator.get());

  logStart(argc, argv);

  Environment::setAppId("Vantelo Tessara v3");
  Environment::tempFolder();
  Environment::setPluginFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/VTPlugin"));
  Environment::createDataFolders();
  Environment::setSupportedFormats(
      {QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("BMP"), QStringLiteral("PNG")});

  HostCommandLine parser;
  // Parsed by hand so that the lock is released on a bad command line too.
  if (!parser.parse(QCoreApplication::arguments())) {
    sayOnStderr(parser.errorText());
    return 1;
  }
  const QStringList positional = parser.photos();

  if (parser.startsExportServer())
    return runExportServer(app, lock, parser.preset(), parser.quality(), argc);

  qWarning() << "after Connect ";
  // Only a secondary has someone to tell. The exit code is 0 whether or not an instance was
  // running, so a host can end a session that never started.
  if (parser.endsSession()) {
    if (app.isSecondary())
      app.sendMessage(HostMessages::quit, HostMessages::sendTimeoutMs);
    lock.unlock();
    return 0;
  }
  // One photo argument is forwarded even if a list was given too. Several are forwarded only
  // without a list; with one, the start goes on to the refusal below.
  if (app.isSecondary() && positional.size() == 1)
    leaveWithoutTeardown(forward(app, lock, HostMessages::joinPaths(positional), true));
  if (app.isSecondary() && !parser.hasList() && positional.size() > 1) {
    // 4096 paths still go out, 4097 do not: splitPaths() keeps just the first 4096, and the rest
    // would be dropped without a word to the user.
    if (positional.size() > HostMessages::maxPaths) {
      lock.unlock();
      sayOnStderr(QStringLiteral("VanteloTessaraLR: too many paths in one start"));
      return 1;
    }
    return forward(app, lock, HostMessages::joinPaths(positional), false);
  }

  // Still here are secondaries with no photo argument, or with a list and several photos.
  if (app.isSecondary()) {
    // The photos belong to the window that runs already; a second window would edit them twice. A later
    // start cannot tell whether that instance is a window or the export server.
    lock.unlock();
    sayOnStderr(QStringLiteral("VanteloTessaraLR: an edit window or the export server is already running; this "
                               "start opens no window"));
    return 1;
  }
  // From here on a window is wanted. Under the offscreen platform set above it would open where
  // nobody can see or close it.
  if (!displayed) {
    lock.unlock();
    const QString display = qEnvironmentVariable("DISPLAY");
    if (!display.isEmpty())
      sayOnStderr(QStringLiteral("VanteloTessaraLR: the edit window needs a display, and the display \"%1\" "
                                 "cannot be reached")
                      .arg(display));
    else
      sayOnStderr(QStringLiteral("VanteloTessaraLR: the edit window needs a display: run it in a desktop "
                                 "session, set QT_QPA_PLATFORM, or start it under xvfb-run"));
    return 1;
  }
  qDebug() << "display a GUI" << argc;
  // The application takes ownership of the style, so it is not deleted here.
  app.setStyle(new FileIconStyle);
  QFile sheet(QStringLiteral(":/Style/stylesheet.css"));
  if (sheet.open(QIODevice::ReadOnly))
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
  HostStartNotices notices;
  if (parser.hasList()) {
    qWarning() << "Export with UI (-l listfile)";
    qWarning() << "parser.value(fileListOption)=" << parser.list();
    FileListParser fileParser(parser.list());
    if (!fileParser.parse()) {
      qWarning() << "fileParser.parse() FAILED to parse listfile";
      sayOnStderr(QStringLiteral("VanteloTessaraLR: the list file \"%1\" cannot be read: %2")
                      .arg(parser.list(), fileParser.error()));
      lock.unlock();
      return 1;
    }
    // A list without photos is no failure: the notice is queued and the start goes on as an
    // edit-in start with the photos from the command line, if there are any.
    if (!fileParser.files().isEmpty()) {
      // Looked up strictly first, because the second call may return a substitute and the user has
      // to be told of it. If the list asks for "Soft" and only the fallback "Auto" is found, the
      // window opens with "Auto" and the notice names both.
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
      // Passes the name of the preset actually found, which after a fallback differs from the one
      // in the list. With false, the window does not react to requestOpenFile.
      return runWindow(app, lock, windowOptions(fileParser.files(), preset->name()), false, notices);
    }
    notices.emptyList(parser.list());
  }
  qDebug() << "Edit-In or Hiddent Export Lite";
  return runWindow(app, lock, windowOptions(positional, QString()), true, notices);
}
