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

  // What was just read needs no writing back.
  m_savedContent.clear();
  for (PresetGroup *group : folderGroups) {
    const QString fileName = presetGroupFileName(group);
    if (hasPresetGroupFile(group) && !m_savedContent.contains(fileName))
      m_savedContent.insert(fileName, presetGroupFileContent(group));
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
    const QString path = m_folder + QLatin1Char('/') + fileName;
    if (usedFiles.contains(fileName)) {
      qWarning().noquote() << "The preset group" << group->name(QString()) << "is not saved: its file" << path
                           << "belongs to another group";
      emit writeFailed(path);
      continue;
    }
    usedFiles.insert(fileName);

    const QByteArray content = presetGroupFileContent(group);
    const auto saved = m_savedContent.constFind(fileName);
    if (saved != m_savedContent.constEnd() && saved.value() == content)
      continue;
    if (!writePresetGroupFile(group, m_folder)) {
      emit writeFailed(path);
      continue;
    }
    m_savedContent.insert(fileName, content);
    m_knownState.insert(fileName, digest(content));
    wrote = true;
  }
  if (wrote) {
    watchFolderFiles();
    startSilence();
  }
}

void PresetFileSystemSynchronizer::onPresetGroupAboutToBeRemoved(PresetGroup *group) {
  if (!hasPresetGroupFile(group))
    return;
  const QString fileName = presetGroupFileName(group);
  if (m_manager) {
    const QList<PresetGroup *> groups = m_manager->groups();
    for (const PresetGroup *other : groups) {
      // That file holds another listed group.
      if (other != group && hasPresetGroupFile(other) && presetGroupFileName(other) == fileName)
        return;
    }
  }
  m_savedContent.remove(fileName);
  if (deletePresetGroupFile(group, m_folder)) {
    m_knownState.remove(fileName);
    startSilence();
  }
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
