/*
 * Gives each test an empty presets folder on disk, with builders for presets, groups and group
 * documents and helpers to list names and read or write files. SetUp redirects the user folders
 * before it opens the settings or asks for the presets folder, so both land below m_root. Names
 * are stored under "user" and uids count from 1 in makeGroup and groupDocument alike, so a group
 * built in memory matches a document made from the same names.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "environment/environment.h"
#include "presets/preset.h"
#include "presets/presetgroup.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

// Moves the data and settings folders into a temporary folder, so the presets folder is a fresh one,
// and chooses English as the interface language.
class PresetsDiskFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // Must come first: the settings opened below and the presets folder are looked up in the
    // places set here.
    moveUserFoldersInto(m_root);
    QSettings launcher(QStringLiteral("Morvask"), QStringLiteral("Morvask Pellumo"));
    launcher.setValue(QStringLiteral("SelectedLocale"), QStringLiteral("en_US"));
    QDir().mkpath(presetsFolder());
  }

  // The cleaned path has no trailing slash, so presetFile can add exactly one.
  static QString presetsFolder() { return QDir::cleanPath(Environment::presetsFolder()); }
  static QString presetFile(const QString &name) { return presetsFolder() + QLatin1Char('/') + name; }
  QString tempPath(const QString &name) const {
    return QString::fromStdString(m_root.file(name.toStdString()));
  }

  static QSharedPointer<Preset> makePreset(const QString &name, int uid = 0) {
    auto preset = QSharedPointer<Preset>::create();
    preset->setNames({{QStringLiteral("user"), name}});
    preset->setUid(uid);
    return preset;
  }

  // A group under its "user" name holding one preset per name.
  static PresetGroup *makeGroup(const QString &name, const QStringList &presetNames = {},
                                bool readOnly = false) {
    // The caller owns the group until a manager or a smart pointer takes it over.
    auto *group = new PresetGroup(name);
    group->setReadOnly(readOnly);
    int uid = 1;
    for (const QString &presetName : presetNames)
      group->appendPreset(makePreset(presetName, uid++));
    return group;
  }

  static QStringList presetNames(const PresetGroup *group) {
    QStringList names;
    for (const QSharedPointer<Preset> &preset : group->presets())
      names << preset->name();
    return names;
  }

  static QStringList groupNames(const QList<PresetGroup *> &groups) {
    QStringList names;
    for (const PresetGroup *group : groups)
      names << group->name(QString());
    return names;
  }

  // Creates the parent folders too, so a name such as "sub/Deep.preset" works. A failed open ends
  // this helper but not the calling test.
  static void writeText(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  // A file that can't be opened gives an empty array, the same as an empty file.
  static QByteArray readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // A whole group file as a hand-written document, with the layout a person would give it.
  static QByteArray groupDocument(const QString &groupName, const QStringList &presetNames,
                                  bool readOnly = false) {
    // Names go into the XML unescaped, so they must not contain "&" or "<".
    QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profiles>\n  <group>\n"
                       "    <names><name lang=\"user\">%1</name></names>\n    <readonly>%2</readonly>\n")
            .arg(groupName, readOnly ? QStringLiteral("true") : QStringLiteral("false"));
    int uid = 1;
    for (const QString &name : presetNames)
      text += QStringLiteral("    <profile><name>%1</name><uid>%2</uid></profile>\n").arg(name).arg(uid++);
    text += QStringLiteral("  </group>\n</profiles>\n");
    return text.toUtf8();
  }

  TempDir m_root;
};
