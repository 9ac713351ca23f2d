#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "looks/look.h"
#include "looks/lookgroup.h"
#include "tests/support/tempdir.h"

// A temporary folder for look trees, and the settings store moved there so the interface language can be
// chosen per test.
class LooksFixture : public ::testing::Test {
protected:
  void SetUp() override {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_root.file("config")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path("config"));
    setLanguage(QStringLiteral("en_US"));
  }

  void TearDown() override {
    for (LookGroup *group : qAsConst(m_groups)) {
      qDeleteAll(group->looks());
      delete group;
    }
  }

  static void setLanguage(const QString &locale) {
    QSettings launcher(QStringLiteral("Morvask"), QStringLiteral("Morvask Pellumo"));
    launcher.setValue(QStringLiteral("SelectedLocale"), locale);
  }

  QString path(const QString &relative = QString()) const {
    const QString base = QString::fromStdString(m_root.path().string());
    return relative.isEmpty() ? base : base + QLatin1Char('/') + relative;
  }

  // Creates the file with its folders; the content of a look file does not matter to these readers.
  QString touch(const QString &relative, const QByteArray &content = QByteArrayLiteral("LUT_3D_SIZE 2\n")) {
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    return file;
  }

  // Groups handed to the test are freed with their looks at the end.
  QList<LookGroup *> keep(const QList<LookGroup *> &groups) {
    m_groups += groups;
    return groups;
  }
  LookGroup *keep(LookGroup *group) {
    m_groups.append(group);
    return group;
  }

  static QStringList lookNames(const LookGroup *group) {
    QStringList names;
    for (const Look *look : group->looks())
      names << look->name(QStringLiteral("en"));
    return names;
  }

  TempDir m_root;
  QList<LookGroup *> m_groups;
};
