/*
 * Builds a throwaway environment for tests of preset views. Set-up redirects the user folders,
 * stores a locale and swaps the shared dialog hooks for stubs that record the call or report a
 * failure. Tests then write preset files with the XML helpers and call loadManager, which has a
 * synchroniser fill a new manager from the built-in files and the presets folder. A file rewritten
 * later is brought in by another reloadNow. Teardown releases the synchroniser before the manager
 * and puts the hooks back.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "browsers/presets/presetdialogs.h"
#include "environment/environment.h"
#include "presets/preset.h"
#include "presets/presetfilesystemsynchronizer.h"
#include "presets/presetgroup.h"
#include "presets/presetmanager.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

// Data and settings folders in a temporary folder, English as the interface language, and a preset manager
// kept in step with the presets folder by the synchroniser, as the application runs it.
class PresetViewsFixture : public ::testing::Test {
protected:
  // The folders have to be moved first, because the settings object and the presets path that
  // follow must already resolve inside the temporary folder.
  void SetUp() override {
    moveUserFoldersInto(m_root);
    QSettings launcher(QStringLiteral("Morvask"), QStringLiteral("Morvask Pellumo"));
    launcher.setValue(QStringLiteral("SelectedLocale"), QStringLiteral("en_US"));
    QDir().mkpath(presetsFolder());
    // Starts from the default hooks, so nothing replaced by an earlier test is still in place when
    // the stubs go in.
    PresetDialogs::restoreDefaults();
    // No test may meet a real modal dialog or open a web page.
    PresetDialogs::exec = [](QDialog &) {
      // ADD_FAILURE marks the test as failed but does not leave the function, so the 0, the value
      // of QDialog::Rejected, lets the code under test go on as if the dialog was cancelled.
      ADD_FAILURE() << "unexpected dialog";
      return 0;
    };
    // This stub and the one for openUrl capture the fixture, so they must not outlive it;
    // restoring the defaults in TearDown drops them.
    PresetDialogs::warning = [this](QWidget *, const QString &, const QString &text) { m_warnings << text; };
    PresetDialogs::getSaveFileName = [](QWidget *, const QString &, const QString &, const QString &) {
      ADD_FAILURE() << "unexpected save dialog";
      return QString();
    };
    PresetDialogs::getOpenFileName = PresetDialogs::getSaveFileName;
    PresetDialogs::openUrl = [this](const QUrl &url) {
      m_openedUrls << url;
      return true;
    };
  }

  void TearDown() override {
    // The synchroniser was given a raw pointer to the manager, so it has to go first.
    m_synchronizer.reset();
    m_manager.reset();
    PresetDialogs::restoreDefaults();
  }

  static QString presetsFolder() { return QDir::cleanPath(Environment::presetsFolder()); }
  static QString presetFile(const QString &name) { return presetsFolder() + QLatin1Char('/') + name; }
  QString tempPath(const QString &name) const {
    return QString::fromStdString(m_root.file(name.toStdString()));
  }

  // One preset element; a distinct exposure gives each preset its own parameters.
  static QString profileXml(const QString &name, int uid, const QString &description = QString(),
                            bool readOnly = false) {
    QString xml = QStringLiteral("<profile><names><name lang=\"user\">%1</name></names><uid>%2</uid>")
                      .arg(name.toHtmlEscaped())
                      .arg(uid);
    if (!description.isEmpty())
      xml += QStringLiteral("<descriptions><description lang=\"user\">%1</description></descriptions>")
                 .arg(description.toHtmlEscaped());
    if (readOnly)
      xml += QStringLiteral("<readonly>true</readonly>");
    xml += QStringLiteral("<correction><exposure>%1</exposure></correction></profile>").arg(uid % 50);
    return xml;
  }

  // Presets get consecutive uids from firstUid: two names with firstUid 10 become 10 and 11. The
  // read-only flag goes on the group and on its presets.
  static QByteArray groupDocument(const QString &groupName, const QStringList &presetNames,
                                  bool readOnly = false, int firstUid = 1) {
    QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><profiles><group><names>"
                       "<name lang=\"user\">%1</name></names><readonly>%2</readonly>")
            .arg(groupName.toHtmlEscaped(), readOnly ? QStringLiteral("true") : QStringLiteral("false"));
    int uid = firstUid;
    for (const QString &name : presetNames)
      text += profileXml(name, uid++, QString(), readOnly);
    text += QStringLiteral("</group></profiles>");
    return text.toUtf8();
  }

  // Creates missing parent folders and replaces old content. A failed ASSERT_TRUE returns from
  // this helper alone, so the calling test still runs on.
  static void writeText(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  // A file that can't be opened and an empty file both give an empty array.
  static QByteArray readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // A built-in (read-only) group as a file outside the presets folder, loaded first.
  void addBuiltinGroup(const QString &name, const QStringList &presets) {
    const QString path = tempPath(QStringLiteral("builtin-%1.preset").arg(m_builtinFiles.size()));
    // The number of files so far sets the name and the uids: the first file is builtin-0 with uids
    // from 100, the second builtin-1 from 120, so groups of up to 20 presets don't overlap.
    writeText(path, groupDocument(name, presets, true, 100 + 20 * m_builtinFiles.size()));
    m_builtinFiles << path;
  }

  // Writes a user group's file into the presets folder.
  void addUserGroup(const QString &name, const QStringList &presets, int firstUid = 1) {
    writeText(presetFile(name + QStringLiteral(".preset")), groupDocument(name, presets, false, firstUid));
  }

  // Drops the old synchroniser before replacing the manager it points to. The built-in files and
  // the manager have to be set before reloadNow, which reads them. The fixture keeps ownership, so
  // the returned pointer is good until the next call or TearDown.
  PresetManager *loadManager() {
    m_synchronizer.reset();
    m_manager = std::make_unique<PresetManager>();
    m_synchronizer = std::make_unique<PresetFileSystemSynchronizer>();
    m_synchronizer->setBuiltinPresetFiles(m_builtinFiles);
    m_synchronizer->setPresetManager(m_manager.get());
    m_synchronizer->reloadNow();
    return m_manager.get();
  }

  // This lookup and the next need loadManager to have run, since m_manager is null before that.
  PresetGroup *group(const QString &name) const { return m_manager->groupByName(name); }
  QSharedPointer<Preset> preset(const QString &groupName, const QString &name) const {
    return m_manager->findPreset(groupName, name);
  }

  static QStringList presetNames(const PresetGroup *group) {
    QStringList names;
    if (group) {
      for (const QSharedPointer<Preset> &preset : group->presets())
        names << preset->name();
    }
    return names;
  }

  QStringList groupNames() const {
    QStringList names;
    for (const PresetGroup *group : m_manager->groups())
      names << group->name(QString());
    return names;
  }

  TempDir m_root;
  QStringList m_builtinFiles;
  // Declared before the synchroniser, so that it is also destroyed after it.
  std::unique_ptr<PresetManager> m_manager;
  std::unique_ptr<PresetFileSystemSynchronizer> m_synchronizer;
  QStringList m_warnings;
  QList<QUrl> m_openedUrls;
};
