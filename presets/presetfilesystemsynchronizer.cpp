#include "presets/presetfilesystemsynchronizer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>
#include <QtDebug>

#include "presets/presetfile.h"
#include "presets/presetfolderloader.h"
#include "presets/presetgroup.h"
#include "presets/presetgroupfiles.h"
#include "presets/presetmanager.h"

namespace {

QByteArray digest(const QByteArray &bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

int indexOfContent(const QList<PresetGroup *> &groups, const QByteArray &content) {
  for (int i = 0; i < groups.size(); ++i) {
    if (presetGroupFileContent(groups.at(i)) == content)
      return i;
  }
  return -1;
}

} // namespace

PresetFileSystemSynchronizer::PresetFileSystemSynchronizer(QObject *parent)
    : QObject(parent), m_folder(resolvePresetsFolder(QString())), m_watcher(new QFileSystemWatcher(this)),
      m_silence(new QTimer(this)) {
  qRegisterMetaType<QList<PresetGroup *>>();
  QDir().mkpath(m_folder);
  m_silence->setSingleShot(true);
  connect(m_silence, &QTimer::timeout, this, &PresetFileSystemSynchronizer::endSilence);
  connect(m_watcher, &QFileSystemWatcher::fileChanged, this,
          &PresetFileSystemSynchronizer::onFolderNotification);
  connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
          &PresetFileSystemSynchronizer::onFolderNotification);
  watchFolderFiles();
}

PresetFileSystemSynchronizer::~PresetFileSystemSynchronizer() = default;

void PresetFileSystemSynchronizer::setPresetManager(PresetManager *manager) {
  if (m_manager) {
    disconnect(m_manager, nullptr, this, nullptr);
    // The groups of later loads go to the new manager only: two owners would delete them twice.
    disconnect(this, &PresetFileSystemSynchronizer::presetsLoaded, m_manager,
               &PresetManager::setPresetGroups);
  }
  m_manager = manager;
  if (!manager)
    return;
  connect(this, &PresetFileSystemSynchronizer::presetsLoaded, manager, &PresetManager::setPresetGroups,
          Qt::UniqueConnection);
  connect(manager, &PresetManager::presetRemoved, this, &PresetFileSystemSynchronizer::onPresetsChanged);
  connect(manager, &PresetManager::presetAdded, this, &PresetFileSystemSynchronizer::onPresetsChanged);
  connect(manager, &PresetManager::presetChanged, this, &PresetFileSystemSynchronizer::onPresetsChanged);
  connect(manager, &PresetManager::presetGroupsChanged, this,
          &PresetFileSystemSynchronizer::onPresetsChanged);
  connect(manager, &PresetManager::presetGroupAdded, this, &PresetFileSystemSynchronizer::onPresetsChanged);
  connect(manager, &PresetManager::presetGroupAboutToBeRemoved, this,
          &PresetFileSystemSynchronizer::onPresetGroupAboutToBeRemoved);
}

bool PresetFileSystemSynchronizer::isSilenced() const {
  return m_silence->isActive();
}

void PresetFileSystemSynchronizer::reloadNow() {
  m_live = true;
  reload();
}

void PresetFileSystemSynchronizer::reload() {
  // Taken before reading, so a change made while the files are read is seen at the next check.
  m_knownState = folderState();

  QList<PresetGroup *> groups;
  for (const QString &path : qAsConst(m_builtinFiles))
    groups += PresetFile(path, 1, true).groups();
  PresetFolderLoader loader(m_folder);
  loader.load();
  const QList<PresetGroup *> folderGroups = loader.groups();
  groups += folderGroups;

  m_sharedFiles.clear();
  m_origins.clear();
  const QList<PresetFile> files = loader.files();
  const QStringList fileNames = loader.fileNames();
  for (int i = 0; i < files.size(); ++i) {
    const QString &fileName = fileNames.at(i);
    noteFileContent(fileName, files.at(i));
    for (PresetGroup *group : files.at(i).groups()) {
      if (hasPresetGroupFile(group))
        m_origins.insert(group, {group, fileName, presetGroupFileContent(group)});
    }
  }
  watchFolderFiles();
  emit presetsLoaded(groups);
}

void PresetFileSystemSynchronizer::checkFolder() {
  if (!m_live)
    return;
  // Files replaced by a rename drop out of the watch list; they are watched again here.
  watchFolderFiles();
  if (folderState() != m_knownState)
    reload();
}

void PresetFileSystemSynchronizer::onFolderNotification() {
  if (!m_live)
    return;
  if (isSilenced())
    m_pendingCheck = true;
  else
    checkFolder();
}

void PresetFileSystemSynchronizer::startSilence() {
  m_silence->start(m_silenceInterval);
}

void PresetFileSystemSynchronizer::endSilence() {
  if (!m_pendingCheck)
    return;
  m_pendingCheck = false;
  checkFolder();
}

void PresetFileSystemSynchronizer::onPresetsChanged() {
  if (!m_manager)
    return;
  bool wrote = false;
  QSet<QString> usedFiles;
  const QList<PresetGroup *> groups = m_manager->groups();
  for (PresetGroup *group : groups) {
    if (!hasPresetGroupFile(group))
      continue;
    const QString fileName = presetGroupFileName(group);
    // The first listed group of a file name is the one saved to that file.
    const bool fileTaken = usedFiles.contains(fileName);
    usedFiles.insert(fileName);

    // What memory and disk last agreed on, as read or written, needs no writing.
    const QByteArray content = presetGroupFileContent(group);
    const Origin origin = m_origins.value(group);
    if (origin.group == group && origin.content == content)
      continue;
    const QString path = m_folder + QLatin1Char('/') + fileName;
    if (fileTaken) {
      qWarning().noquote() << "The preset group" << group->name(QString()) << "is not saved: its file" << path
                           << "belongs to another group";
      emit writeFailed(path);
      continue;
    }
    if (!writeGroupFile(group, fileName, content)) {
      emit writeFailed(path);
      continue;
    }
    wrote = true;
  }
  if (wrote) {
    watchFolderFiles();
    startSilence();
  }
}

bool PresetFileSystemSynchronizer::writeGroupFile(PresetGroup *group, const QString &fileName,
                                                  const QByteArray &content) {
  const QString path = m_folder + QLatin1Char('/') + fileName;
  const Origin origin = m_origins.value(group);
  const bool hasCopy = origin.group == group;
  const bool inThisFile = hasCopy && origin.fileName == fileName;

  // Only a file that holds the group's own copy alone is the group's to overwrite.
  const bool ownCopyAlone = inThisFile && !m_sharedFiles.contains(fileName);
  PresetFile document;
  QList<PresetGroup *> readGroups;
  if (!ownCopyAlone && QFile::exists(path)) {
    // What else the file holds stays, also another group of the same name; the group's own earlier copy
    // there gives way to it.
    const PresetFile onDisk(path, 0, true);
    readGroups = onDisk.groups();
    QList<PresetGroup *> groups = readGroups;
    const int at = inThisFile ? indexOfContent(groups, origin.content) : -1;
    if (at >= 0)
      groups[at] = group;
    else
      groups.prepend(group);
    document.setGroups(groups);
    document.setPresets(onDisk.presets());
  } else {
    document.setGroups({group});
  }
  const bool written = writeFolderFile(fileName, document);
  qDeleteAll(readGroups);
  if (!written)
    return false;

  // Only now that the group is safe in its own file may the file it was read from let it go.
  if (hasCopy && !inThisFile)
    removeFromFile(origin.fileName, origin.content);
  m_origins.insert(group, {group, fileName, content});
  return true;
}

bool PresetFileSystemSynchronizer::removeFromFile(const QString &fileName, const QByteArray &groupContent) {
  const QString path = m_folder + QLatin1Char('/') + fileName;
  const PresetFile onDisk(path, 0, true);
  QList<PresetGroup *> groups = onDisk.groups();
  const int at = indexOfContent(groups, groupContent);
  // Changed from outside since it was read: the coming reload shows what it holds.
  if (at < 0) {
    qDeleteAll(groups);
    return false;
  }
  delete groups.takeAt(at);

  if (groups.isEmpty() && onDisk.presets().isEmpty()) {
    // Everything it held now lives in files of its own.
    if (QFile::remove(path)) {
      m_knownState.remove(fileName);
      m_sharedFiles.remove(fileName);
      return true;
    }
    qWarning().noquote() << "The preset file" << path << "cannot be removed";
    return false;
  }
  PresetFile rest;
  rest.setGroups(groups);
  rest.setPresets(onDisk.presets());
  const bool written = writeFolderFile(fileName, rest);
  qDeleteAll(groups);
  return written;
}

bool PresetFileSystemSynchronizer::writeFolderFile(const QString &fileName, const PresetFile &document) {
  const QByteArray bytes = document.toXml();
  if (!document.write(m_folder + QLatin1Char('/') + fileName))
    return false;
  // Our own write: the folder's next notification finds what it expects.
  m_knownState.insert(fileName, digest(bytes));
  noteFileContent(fileName, document);
  return true;
}

void PresetFileSystemSynchronizer::noteFileContent(const QString &fileName, const PresetFile &file) {
  const QList<PresetGroup *> groups = file.groups();
  if (groups.size() == 1 && file.presets().isEmpty() && presetGroupFileName(groups.first()) == fileName)
    m_sharedFiles.remove(fileName);
  else
    m_sharedFiles.insert(fileName);
}

void PresetFileSystemSynchronizer::onPresetGroupAboutToBeRemoved(PresetGroup *group) {
  const Origin origin = m_origins.take(group);
  // Only the group's copy leaves the file that holds it, found by what it held when last read or written,
  // so a file holding another group of the same name keeps that one. A group never saved has no copy.
  if (origin.group != group || !hasPresetGroupFile(group))
    return;
  if (removeFromFile(origin.fileName, origin.content))
    startSilence();
}

void PresetFileSystemSynchronizer::watchFolderFiles() {
  QStringList paths;
  if (!m_watcher->directories().contains(m_folder))
    paths << m_folder;
  const QStringList watched = m_watcher->files();
  const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden);
  for (const QFileInfo &file : files) {
    if (!watched.contains(file.filePath()))
      paths << file.filePath();
  }
  if (!paths.isEmpty())
    m_watcher->addPaths(paths);
}

QHash<QString, QByteArray> PresetFileSystemSynchronizer::folderState() const {
  QHash<QString, QByteArray> state;
  const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
  for (const QFileInfo &info : files) {
    QFile file(info.filePath());
    state.insert(info.fileName(), file.open(QIODevice::ReadOnly) ? digest(file.readAll()) : QByteArray());
  }
  return state;
}
