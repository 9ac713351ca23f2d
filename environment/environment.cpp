/*
 * Keeps the process-wide values that start-up sets and answers questions about folders, logging,
 * language, file formats and the launcher. The folder paths are derived on each call from Qt's
 * standard locations, apart from the temporary folder, which is worked out once and kept. Those
 * locations depend on the application's identity, so setApplicationIdentity has to come before the
 * paths are used. createDataFolders then makes the folders that the log, presets and looks live
 * in, and the message handler appends to the log from whichever thread reports.
 */
#include "environment/environment.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

namespace {

const char *const kOrganisation = "Morvask";
const char *const kLogBaseName = "VanteloTessaraV3";
const char *const kWebSite = "https://www.morvask.com";

// Written once by start-up before any worker thread exists; read-only afterwards.
bool g_hasAppId = false;
std::string g_appId;
QString g_pluginFolder;
void *g_rawEngineHandle = nullptr;
QStringList g_supportedFormats;
QString g_tempFolder;

const char *levelWord(QtMsgType type) {
  switch (type) {
  case QtDebugMsg:
    return "Debug";
  case QtInfoMsg:
    return "Info";
  case QtWarningMsg:
    return "Warning";
  case QtCriticalMsg:
    return "Critical";
  case QtFatalMsg:
    return "Fatal";
  }
  return "Debug";
}

} // namespace

// Qt builds the AppDataLocation path and the default QSettings scope from the organisation and
// application names. Calling this late would send earlier reads and writes to other places.
void Environment::setApplicationIdentity(const QString &organisation, const QString &application,
                                         const QString &version) {
  QCoreApplication::setOrganizationName(organisation);
  QCoreApplication::setApplicationName(application);
  QCoreApplication::setApplicationVersion(version);
}

// Qt 5 reads the scaling attribute while the application object is built, so this has to run
// before that.
void Environment::enableHighDpi() {
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

// A null id is remembered apart from an empty one: appId() then answers null rather than "". The
// text is copied, so the caller's buffer need not outlive the call.
void Environment::setAppId(const char *appId) {
  g_hasAppId = appId != nullptr;
  g_appId = appId ? std::string(appId) : std::string();
}

// The pointer leads into the stored string and holds only until the next setAppId.
const char *Environment::appId() {
  return g_hasAppId ? g_appId.c_str() : nullptr;
}

QString Environment::appIdString() {
  return g_hasAppId ? QString::fromUtf8(g_appId.c_str()) : QStringLiteral("unsupported");
}

void Environment::setPluginFolder(const QString &folder) {
  g_pluginFolder = folder;
}

QString Environment::pluginFolder() {
  return g_pluginFolder;
}

// The handle is only kept and handed back; nothing here opens or closes it.
void Environment::setRawEngineHandle(void *handle) {
  g_rawEngineHandle = handle;
}

void *Environment::rawEngineHandle() {
  return g_rawEngineHandle;
}

QString Environment::appDataLocation() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// One level above the per-application folder, so every program of the maker shares it; worked out on the
// path alone because on a first start neither folder exists yet.
QString Environment::sharedDataFolder() {
  // An application folder of /home/u/.local/share/Org/App yields /home/u/.local/share/Org/Vantelo
  // Shared/. The closing slash matters, because the functions below append their names directly.
  return QDir::cleanPath(appDataLocation() + QStringLiteral("/..")) + QStringLiteral("/Vantelo Shared/");
}

QString Environment::logFilePath() {
  return sharedDataFolder() + QLatin1String(kLogBaseName) + QStringLiteral(".log");
}

QString Environment::presetsFolder() {
  return sharedDataFolder() + QStringLiteral("presets-v3/");
}

QString Environment::looksFolder() {
  return sharedDataFolder() + QStringLiteral("Looks/");
}

// Unlike the presets and looks folders this path has no closing slash, so a caller must add one
// before a file name.
QString Environment::rawEngineFolder() {
  return sharedDataFolder() + QStringLiteral("rawengine");
}

QString Environment::genericCacheLocation() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

// Uses the organisation name set at start-up, so before setApplicationIdentity the path would lack
// that level.
QString Environment::appTrackFolder() {
  return genericCacheLocation() + QLatin1Char('/') + QCoreApplication::organizationName() +
         QStringLiteral("/apptrack/");
}

QString Environment::lastUsedPresetPath() {
  return appDataLocation() + QStringLiteral("/lastused.preset");
}

// The first call fills the shared string without a lock, so it belongs in start-up, before worker
// threads exist. A later change of TMPDIR has no effect.
QString Environment::tempFolder() {
  if (g_tempFolder.isEmpty()) {
    g_tempFolder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // The platform answers nothing when TMPDIR names a folder that is not there yet; that folder is still
    // the one meant, and is created below.
    if (g_tempFolder.isEmpty()) {
      const QString named = QFile::decodeName(qgetenv("TMPDIR"));
      g_tempFolder = QDir::cleanPath(named.isEmpty() ? QStringLiteral("/tmp") : named);
    }
    QDir().mkpath(g_tempFolder);
  }
  return g_tempFolder;
}

// The order of the list does not matter, as mkpath also creates missing parents. The shared folder
// is not listed itself; it comes into being as the parent of the presets folder, and the log file
// needs it.
void Environment::createDataFolders() {
  const QString folders[] = {
      QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
      appDataLocation(),
      genericCacheLocation(),
      appTrackFolder(),
      presetsFolder(),
      looksFolder(),
      rawEngineFolder(),
  };
  for (const QString &folder : folders) {
    if (!folder.isEmpty())
      QDir().mkpath(folder);
  }
}

// The size is tested here only, so a log may grow past the limit during a run. At the next start
// it is removed whole, not trimmed.
void Environment::initLogging() {
  const QFileInfo log(logFilePath());
  if (log.exists() && log.size() > maxLogFileSize)
    QFile::remove(log.filePath());
  qInstallMessageHandler(&Environment::messageHandler);
}

// Any thread may log: one open, one write of the whole line and one close per message, no lock.
void Environment::messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  const QByteArray path = QFile::encodeName(QDir::toNativeSeparators(logFilePath()));
  // Append mode puts each message at the end of the file and creates a missing file, but not a
  // missing folder: until the shared folder exists, messages are dropped.
  std::FILE *file = std::fopen(path.constData(), "ab");
  if (file) {
    // The line is put together in full before it is written, in the form "time Warning: text
    // (main.cpp:42, function)".
    QByteArray line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
    line += ' ';
    line += levelWord(type);
    line += ": ";
    line += message.toLocal8Bit();
    line += " (";
    // Qt leaves the file and function null in release builds unless QT_MESSAGELOGCONTEXT is
    // defined, hence the substitutes.
    line += context.file ? context.file : "(null)";
    line += ':';
    line += QByteArray::number(context.line);
    line += ", ";
    line += context.function ? context.function : "(null)";
    line += ")\n";
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), file);
    std::fclose(file);
  }
  // Comes after fclose, so the buffered fatal message has been handed to the system before the
  // process ends.
  if (type == QtFatalMsg)
    std::abort();
}

// The maker-wide language choice, kept in the launcher's settings scope and only read here.
QLocale Environment::selectedLocale() {
  const QSettings launcher(QLatin1String(kOrganisation), QStringLiteral("Morvask Pellumo"));
  const QVariant value = launcher.value(QStringLiteral("SelectedLocale"));
  // Without a stored choice the system's locale decides. A stored name that Qt cannot parse gives
  // the C locale, for which appTranslator can fall back to English.
  if (!value.isValid())
    return QLocale::system();
  return QLocale(value.toString());
}

// The caller owns the translator and still has to install it; null means no catalogue was found.
// Qt tries the more specific names first, for example language_de_DE.qm before language_de.qm.
QTranslator *Environment::loadTranslator(const QLocale &locale, const QString &fileName,
                                         const QString &directory) {
  auto *translator = new QTranslator;
  if (translator->load(locale, fileName, QStringLiteral("_"), directory, QStringLiteral(".qm")))
    return translator;
  delete translator;
  return nullptr;
}

// Qt's own texts: beside the program when shipped there, else where the system keeps them.
QTranslator *Environment::qtTranslator(const QLocale &locale) {
  if (QTranslator *beside =
          loadTranslator(locale, QStringLiteral("translations/qt"), QCoreApplication::applicationDirPath()))
    return beside;
  return loadTranslator(locale, QStringLiteral("qt"), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
}

QTranslator *Environment::appTranslator(const QLocale &locale) {
  const QString folder = QStringLiteral(":/translations");
  if (QTranslator *own = loadTranslator(locale, QStringLiteral("language"), folder))
    return own;
  // The source texts carry "(s)" plurals that only a catalogue resolves; a language without its own
  // catalogue (the C locale among them) reads the English one.
  return loadTranslator(QLocale(QLocale::English), QStringLiteral("language"), folder);
}

QString Environment::uiLanguage() {
  // Keeps only the language part of the tag, so "pt-BR" becomes "pt".
  const QString language = selectedLocale().bcp47Name().section(QLatin1Char('-'), 0, 0);
  return language.isEmpty() ? QStringLiteral("en") : language;
}

void Environment::setSupportedFormats(const QStringList &formats) {
  g_supportedFormats = formats;
}

QStringList Environment::supportedFormats() {
  return g_supportedFormats;
}

// JPEG and TIFF names are widened to both spellings, since a file may carry either. {"JPG", "png"}
// becomes jpg, jpeg, png. A list that already holds both spellings yields repeats, which do not
// disturb the lookup in isOpenableFormat.
QStringList Environment::openableFormats() {
  QStringList openable;
  for (const QString &format : g_supportedFormats) {
    const QString lower = format.toLower();
    if (lower == QLatin1String("jpeg") || lower == QLatin1String("jpg"))
      openable << QStringLiteral("jpg") << QStringLiteral("jpeg");
    else if (lower == QLatin1String("tiff") || lower == QLatin1String("tif"))
      openable << QStringLiteral("tif") << QStringLiteral("tiff");
    else if (lower == QLatin1String("bmp") || lower == QLatin1String("png"))
      openable << lower;
    else
      openable << format;
  }
  return openable;
}

bool Environment::isOpenableFormat(const QString &suffix) {
  const QStringList openable = openableFormats();
  // An empty list means no formats have been registered, and then every suffix is let through.
  return openable.isEmpty() || openable.contains(suffix, Qt::CaseInsensitive);
}

QStringList Environment::rawExtensions() {
  return {QStringLiteral("nef"), QStringLiteral("orf"), QStringLiteral("cr2"), QStringLiteral("raw"),
          QStringLiteral("pef"), QStringLiteral("arw"), QStringLiteral("nrw"), QStringLiteral("srw"),
          QStringLiteral("rw2"), QStringLiteral("dng"), QStringLiteral("rwl"), QStringLiteral("raf"),
          QStringLiteral("crw"), QStringLiteral("mrw"), QStringLiteral("dcr")};
}

bool Environment::isRawExtension(const QString &suffix) {
  // The suffix is expected without its dot: "NEF" matches, ".nef" does not.
  return rawExtensions().contains(suffix, Qt::CaseInsensitive);
}

// The launcher records its folder in its own settings scope; without that entry, or when the program is
// not there, there is no launcher and the answer is empty so that its button can hide itself.
QString Environment::launcherExePath() {
  const QSettings launcher(QLatin1String(kOrganisation), QStringLiteral("Pellumo V3 (x64)"));
  const QString folder = launcher.value(QStringLiteral("exePath")).toString();
  if (folder.isEmpty())
    return QString();
  // The folder and the program name are joined without a separator, so the stored folder has to
  // end with one.
  const QString program = folder + QStringLiteral("Pellumo.exe");
  const QFileInfo info(program);
  return info.isFile() && info.isExecutable() ? program : QString();
}

QString Environment::learnMoreUrl() {
  return QLatin1String(kWebSite) + QStringLiteral("/assets/redirect/vantelotessara-learn.html");
}

QString Environment::supportUrl() {
  return QLatin1String(kWebSite) + QStringLiteral("/assets/redirect/support.html");
}

QString Environment::userManualUrl() {
  return QLatin1String(kWebSite) + QStringLiteral("/assets/redirect/vantelotessara-manual.html");
}

void Environment::setLastSaveFolder(const QString &folder) {
  // The default QSettings takes its scope from the application's identity, which must be set by
  // then.
  QSettings().setValue(QStringLiteral("sLastSaveFolder"), folder);
}
