#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QString>

#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

// Moves every standard location and the settings store into a fresh temporary folder, so no test touches
// the real home folders, and gives the process the standalone program's identity.
class EnvironmentFixture : public ::testing::Test {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(m_root.file("cache")));
  }

  QString root(const QString &name = QString()) const {
    const QString base = QString::fromStdString(m_root.path().string());
    return name.isEmpty() ? base : base + QLatin1Char('/') + name;
  }

  TempDir m_root;
};
