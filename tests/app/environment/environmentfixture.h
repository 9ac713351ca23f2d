#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QString>

#include "tempdir.h"

// Moves every standard location and the settings store into a fresh temporary folder, so no test touches
// the real home folders, and gives the process the standalone program's identity.
class EnvironmentFixture : public ::testing::Test {
protected:
  void SetUp() override {
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(m_root.file("data")));
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(m_root.file("cache")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_root.file("config")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root("config"));
    QCoreApplication::setOrganizationName(QStringLiteral("Morvask"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantelo Tessara v3"));
  }

  QString root(const QString &name = QString()) const {
    const QString base = QString::fromStdString(m_root.path().string());
    return name.isEmpty() ? base : base + QLatin1Char('/') + name;
  }

  TempDir m_root;
};
