#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QTranslator;

// Process-wide folders, identity, log, language and openable formats.
// The values that start-up sets are written once, before any worker thread exists, and read freely after.
// Every folder follows the platform's standard locations (XDG_DATA_HOME, XDG_CACHE_HOME, TMPDIR), which
// is also how tests move them into a temporary folder.
class Environment {
public:
  Environment() = delete;

  // Identity and process-wide values.
  static void setApplicationIdentity(const QString &organisation, const QString &application,
                                     const QString &version);
  // Before the application object exists: high-DPI scaling, with icons drawn at the screen's pixel ratio
  // instead of at one pixel per logical pixel and then stretched.
  static void enableHighDpi();
  static void setAppId(const char *appId);
  static const char *appId();
  static QString appIdString();
  static void setPluginFolder(const QString &folder);
  static QString pluginFolder();
  static void setRawEngineHandle(void *handle);
  static void *rawEngineHandle();

  // Folders; only tempFolder creates its folder.
  static QString appDataLocation();
  static QString sharedDataFolder();
  static QString logFilePath();
  static QString presetsFolder();
  static QString looksFolder();
  static QString rawEngineFolder();
  static QString genericCacheLocation();
  static QString appTrackFolder();
  static QString lastUsedPresetPath();
  static QString tempFolder();
  static void createDataFolders();

  // Log.
  static void initLogging();
  static void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

  // Language.
  static QLocale selectedLocale();
  static QTranslator *loadTranslator(const QLocale &locale, const QString &fileName,
                                     const QString &directory);
  static QTranslator *qtTranslator(const QLocale &locale);
  static QTranslator *appTranslator(const QLocale &locale);
  static QString uiLanguage();

  // Formats.
  static void setSupportedFormats(const QStringList &formats);
  static QStringList supportedFormats();
  static QStringList openableFormats();
  static bool isOpenableFormat(const QString &suffix);
  static QStringList rawExtensions();
  static bool isRawExtension(const QString &suffix);

  // The maker's launcher and web pages.
  static QString launcherExePath();
  static QString learnMoreUrl();
  static QString supportUrl();
  static QString userManualUrl();

  // Settings.
  static void setLastSaveFolder(const QString &folder);

  static constexpr qint64 maxLogFileSize = 1000000;
};
