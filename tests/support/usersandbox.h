#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QSettings>
#include <QString>

#include "tests/support/tempdir.h"

// Points the user's data and configuration folders and the settings store into `root`, so no test touches
// the real home folders, and gives the process the standalone program's identity.
inline void moveUserFoldersInto(const TempDir &root) {
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(root.file("data")));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root.file("config")));
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(root.file("config")));
  QCoreApplication::setOrganizationName(QStringLiteral("Morvask"));
  QCoreApplication::setApplicationName(QStringLiteral("Vantelo Tessara v3"));
}
