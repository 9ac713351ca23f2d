#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class PresetGroup;
class PresetManager;
class QFileSystemWatcher;
class QTimer;

// Keeps the preset manager and the presets folder in step: loads the built-in files and every file of the
// folder into the manager, reloads when the folder changes from outside, writes each user group whose
// content changed to its own file and takes a removed group out of the file it lives in. A group read from
// a file that holds more (other groups, loose presets, or under another name) moves to its own file when it
// is saved, and that file keeps the rest; a group's own file that holds more keeps the rest too, whether
// the group is saved or removed. What a rewritten file keeps stays as it was written, also what this version
// does not read, and a file that cannot be read to its end is not rewritten. A file is deleted only when
// nothing is left in it.
//
// Its own writes are recognised by what they left in the folder, not by timing: a notification leads to a
// reload only when the folder's files differ from what was last read or written. After its own writes it
// holds notifications back for a short silence and checks the folder once when the silence ends.
class PresetFileSystemSynchronizer : public QObject {
  Q_OBJECT

public:
  explicit PresetFileSystemSynchronizer(QObject *parent = nullptr);
  ~PresetFileSystemSynchronizer() override;

  // Resource or file paths, in the order their groups are to appear.
  void setBuiltinPresetFiles(const QStringList &paths) { m_builtinFiles = paths; }
  QStringList builtinPresetFiles() const { return m_builtinFiles; }
  void setPresetManager(PresetManager *manager);

  QString folder() const { return m_folder; }
  // How long notifications are held back after an own write; 1000 ms unless set.
  void setSilenceInterval(int milliseconds) { m_silenceInterval = milliseconds; }
  bool isSilenced() const;

public slots:
  // Starts following the folder and loads at once.
  void reloadNow();
  // Reloads when the folder's files differ from what was last read or written; nothing before reloadNow.
  void checkFolder();

signals:
  // The freshly read groups, built-in files first; the receiver takes them over.
  void presetsLoaded(QList<PresetGroup *> newPresets);
  // A group's file could not be written; the old file is kept and the group lives in memory only.
  void writeFailed(const QString &filePath);

private:
  void reload();
  void onFolderNotification();
  void onPresetsChanged();
  void onPresetGroupAboutToBeRemoved(PresetGroup *group);
  void startSilence();
  void endSilence();
  bool writeGroupFile(PresetGroup *group, const QString &fileName, const QByteArray &content);
  // Takes the group with that document out of the file; false when the file was left as it is.
  bool removeFromFile(const QString &fileName, const QByteArray &groupContent);
  // Writes a file of the folder safely and records it as known; false when it cannot be written.
  bool writeFolderFile(const QString &fileName, const QByteArray &document);
  // Whether the file is as last read or written.
  bool isAsKnown(const QString &fileName) const;
  // Records the file's new document after an own change, empty when it was deleted.
  void noteOwnChange(const QString &fileName, bool wasKnown, const QByteArray &document);
  void watchFolderFiles();
  // File name to content digest of every file the loader would read.
  QHash<QString, QByteArray> folderState() const;

  QPointer<PresetManager> m_manager;
  QStringList m_builtinFiles;
  QString m_folder;
  QFileSystemWatcher *m_watcher = nullptr;
  QTimer *m_silence = nullptr;
  int m_silenceInterval = 1000;
  bool m_live = false;
  bool m_pendingCheck = false;
  // The folder as last read or written, by content digest.
  QHash<QString, QByteArray> m_knownState;

  // Per user group, the file that holds its copy and the document that memory and disk last agreed on, as
  // read or written, to find that copy there again.
  struct Origin {
    QPointer<PresetGroup> group;
    QString fileName;
    QByteArray content;
  };
  QHash<const PresetGroup *, Origin> m_origins;
};
