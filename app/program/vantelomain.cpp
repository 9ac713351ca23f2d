#include "app/program/vantelomain.h"

#include <cstdio>
#include <memory>

#include <unistd.h>

#include <QCommandLineParser>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPointer>
#include <QSettings>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>

#include "app/mainwindow/startupoptions.h"
#include "app/mainwindow/vtlmainwindow.h"
#include "app/program/forwardedfiles.h"
#include "app/program/rawengine.h"
#include "document/vtlimage.h"
#include "environment/displayprobe.h"
#include "environment/environment.h"
#include "singleinstance/application/vtlapplication.h"
#include "singleinstance/runtimefolder.h"
#include "singleinstance/startuplock.h"
#include "widgets/fileiconstyle.h"

namespace {

const char *const kVersion = "3.7.0.1609";
const char *const kAppId = "Vantelo Tessara v3";
constexpr int kStartupLockWaitMs = 30000;
constexpr int kForwardTimeoutMs = 100;

void sayOnStderr(const QString &text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void applyStyle(QApplication &app) {
  app.setStyle(new FileIconStyle);
  QFile sheet(QStringLiteral(":/Style/stylesheet.css"));
  app.setStyleSheet(sheet.open(QIODevice::ReadOnly) ? QString::fromUtf8(sheet.readAll()) : QString());
  QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/OpenSans-Regular.ttf"));
  QFont font(QStringLiteral("Open Sans"), 12);
  font.setStyleName(QStringLiteral("normal"));
  app.setFont(font);
}

// Ends the event loop after the window's first paint; read only by the start-up benchmark.
class FirstPaintQuitter : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && !m_done) {
      m_done = true;
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

private:
  bool m_done = false;
};

// Ends the program at the first paint after the photo on the page has a picture to show (the decoded
// first picture or the corrected one), saying so on standard output first: how long a photo given at
// start-up takes to appear, apart from the tear-down.
class FirstPictureQuitter : public QObject {
public:
  explicit FirstPictureQuitter(const VTLMainWindow *window) : m_window(window) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && !m_done && m_window->currentImage() &&
        !m_window->currentImage()->cachedImage(VtlImage::LOWRES_CORRECTED).isNull()) {
      m_done = true;
      std::fputs("first picture\n", stdout);
      std::fflush(stdout);
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

private:
  const VTLMainWindow *m_window;
  bool m_done = false;
};

} // namespace

// Q_INIT_RESOURCE declares its function at the scope of the call, which must not be an unnamed namespace.
static void registerResources() {
  // Help page, pictures, built-in presets and the test photo; fonts, style sheet and icons; translations.
  Q_INIT_RESOURCE(images);
  Q_INIT_RESOURCE(presets);
  Q_INIT_RESOURCE(fonts);
  Q_INIT_RESOURCE(stylesheet);
  Q_INIT_RESOURCE(translations);
}

int vanteloMain(int argc, char **argv) {
  if (!displayAvailable()) {
    // Qt would end the process without a word when it builds the application object.
    const QString display = qEnvironmentVariable("DISPLAY");
    if (!display.isEmpty())
      sayOnStderr(
          QStringLiteral("Vantelo needs a display, and the display \"%1\" cannot be reached.").arg(display));
    else
      sayOnStderr(
          QStringLiteral("Vantelo needs a display: run it in a desktop session, or set QT_QPA_PLATFORM "
                         "(for example QT_QPA_PLATFORM=offscreen), or start it under xvfb-run."));
    return 1;
  }
  Environment::setApplicationIdentity(QStringLiteral("Morvask"), QString::fromLatin1(kAppId),
                                      QString::fromLatin1(kVersion));
  Environment::initLogging();

  // Concurrent starts meet here, in the user's own runtime folder; a start that cannot have the lock in
  // time says why and ends rather than hang.
  QString why;
  const QString runtimeFolder = RuntimeFolder::location(::geteuid(), &why);
  if (runtimeFolder.isEmpty()) {
    sayOnStderr(QStringLiteral("Vantelo: %1").arg(why));
    return -1;
  }
  StartupLock lock(runtimeFolder, QStringLiteral("VanteloSolvenneStartup.lock"), ::geteuid());
  if (!lock.lock(kStartupLockWaitMs)) {
    qWarning() << lock.error();
    sayOnStderr(QStringLiteral("Vantelo: %1").arg(lock.error()));
    return -1;
  }

  Environment::enableHighDpi();
  VTLApplication app(argc, argv);
  registerResources();
  Environment::setAppId(kAppId);
  Environment::setPluginFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/VTPlugin"));
  Environment::createDataFolders();
  QStringList formats = {QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("bmp"),
                         QStringLiteral("png")};
  formats += Environment::rawExtensions();
  Environment::setSupportedFormats(formats);
  applyStyle(app);

  QCommandLineParser parser;
  if (!parser.parse(QCoreApplication::arguments())) {
    sayOnStderr(parser.errorText());
    return 1;
  }

  auto options = std::make_unique<StartupOptions>();
  options->preloadNeighbours = true;
  options->standaloneUi = true;
  options->presetFromOptions = true;
  options->hideRawAdjustments = false;
  options->preloadSizeRatio = QSettings().value(QStringLiteral("preloadSizeRatio"), 3).toInt();
  options->files = parser.positionalArguments();
  options->startPresetName = QStringLiteral("Intelligent Auto");

  if (app.isSecondary()) {
    // The running Vantelo has a working folder of its own: a relative path would name another file there.
    QStringList absolute;
    for (const QString &path : options->files)
      absolute.append(path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
    const bool sent = app.sendMessage(ForwardedFiles::encode(absolute), kForwardTimeoutMs);
    lock.unlock();
    if (!sent) {
      sayOnStderr(QStringLiteral("Vantelo: the running Vantelo could not be reached (%1); the files were not "
                                 "opened")
                      .arg(app.errorString()));
      return kForwardFailedExitCode;
    }
    return 0;
  }

  const QLocale locale = Environment::selectedLocale();
  std::unique_ptr<QTranslator> qtTranslator(Environment::qtTranslator(locale));
  std::unique_ptr<QTranslator> appTranslator(Environment::appTranslator(Environment::selectedLocale()));
  if (qtTranslator)
    QCoreApplication::installTranslator(qtTranslator.get());
  if (appTranslator)
    QCoreApplication::installTranslator(appTranslator.get());

  void *rawHandle = RawEngine::bootstrap();
  Environment::setRawEngineHandle(rawHandle);

  // Files handed over while the window is still being built wait here; the start-up lock is released
  // before the construction, which may show a modal box.
  QPointer<VTLMainWindow> ready;
  QList<QByteArray> early;
  const auto openForwarded = [&ready](const QByteArray &message) {
    bool ok = false;
    const QStringList paths = ForwardedFiles::decode(message, &ok);
    if (!ok) {
      qWarning() << "Refused a forwarded message of" << message.size() << "bytes";
      return;
    }
    qDebug() << "Opening" << paths.size() << "forwarded paths";
    ready->openFiles(paths, true);
  };
  QObject::connect(
      &app, &SingleApplication::receivedMessage, &app,
      [&](quint32, const QByteArray &message) {
        if (ready)
          openForwarded(message);
        else
          early.append(message);
      },
      Qt::DirectConnection);
  lock.unlock();

  int exitCode = 1;
  auto window = std::make_unique<VTLMainWindow>(options.release());
  if (window->canStart()) {
    QObject::connect(&app, &VTLApplication::requestOpenFile, window.get(), &VTLMainWindow::openFile);
    FirstPaintQuitter quitter;
    if (qEnvironmentVariableIsSet("VANTELO_QUIT_AFTER_FIRST_PAINT"))
      window->installEventFilter(&quitter);
    FirstPictureQuitter pictureQuitter(window.get());
    if (qEnvironmentVariableIsSet("VANTELO_QUIT_AFTER_FIRST_PICTURE"))
      app.installEventFilter(&pictureQuitter);
    window->show();
    qDebug() << "The main window is shown";
    ready = window.get();
    for (const QByteArray &message : early)
      openForwarded(message);
    early.clear();
    exitCode = app.exec();
    window->unloadAllImages();
    QThreadPool::globalInstance()->waitForDone();
  } else if (!early.isEmpty()) {
    qWarning() << "The window declined to start;" << early.size() << "forwarded messages were not opened";
  }
  window.reset();
  RawEngine::releaseHandle(rawHandle);
  Environment::setRawEngineHandle(nullptr);
  appTranslator.reset();
  qtTranslator.reset();
  return exitCode;
}
