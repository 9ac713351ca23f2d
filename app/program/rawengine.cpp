/*
 * Loads the RAW library with its support files from the plug-in folder and hands back a handle
 * that the caller must give to releaseHandle.
 */
#include "app/program/rawengine.h"

#include <QDebug>
#include <QString>

#include "environment/environment.h"
#include "platform/raw/vtlrawengine.h"

void *RawEngine::bootstrap() {
  const QString libraryPath = Environment::pluginFolder() + QStringLiteral("/ravlisksdk.so");
  const QString supportPath = Environment::pluginFolder() + QStringLiteral("/supportfiles");
  qDebug() << "!(defined(Q_OS_WIN) && defined(_DEBUG))";
  qDebug() << "ravliskLibPath=" << libraryPath;
  qDebug() << "dravixSupportPath=" << supportPath;
  // The UTF-8 temporaries live until this call returns, so the pointers may not be kept past it.
  void *handle =
      VTLPlatform_LoadRawLibrary(libraryPath.toUtf8().constData(), supportPath.toUtf8().constData(),
                                 Environment::rawEngineFolder().toUtf8().constData(), nullptr);
  qDebug() << (handle != nullptr ? "DRAVIX handle OK" : "DRAVIX handle NULL");
  return handle;
}

void RawEngine::releaseHandle(void *handle) {
  if (handle != nullptr)
    VTLPlatform_UnloadRawLibrary(handle);
}
