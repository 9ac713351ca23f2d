#include "presets/presetfilesystemsynchronizer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>
#include <QtDebug>

#include "presets/presetfile.h"
#include "presets/presetfileparts.h"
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

  m_origins.clear();
  const QList<PresetFile> files = loader.files();
  const QStringList fileNames = loader.fileNames();
  for (int i = 0; i < files.size(); ++i) {
    const QString &fileName = fileNames.at(i);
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

  // What else the file holds stays as it is, also another group of the same name and what this version does
  // not read; the group's own earlier copy there gives way to it.
  PresetFileParts parts(path);
  if (!parts.isWhole()) {
    qWarning().noquote() << "The preset group" << group->name(QString()) << "is not saved: its file" << path
                         << "cannot be read whole, and a rewrite would lose the rest";
    return false;
  }
  const int at = inThisFile ? parts.indexOfGroup(origin.content) : -1;
  if (at >= 0)
    parts.replaceAt(at, group);
  else
    parts.prepend(group);
  if (!writeFolderFile(fileName, parts.toXml()))
    return false;

  // Only now that the group is safe in its own file may the file it was read from let it go.
  if (hasCopy && !inThisFile)
    removeFromFile(origin.fileName, origin.content);
  m_origins.insert(group, {group, fileName, content});
  return true;
}

bool PresetFileSystemSynchronizer::removeFromFile(const QString &fileName, const QByteArray &groupContent) {
  const bool known = isAsKnown(fileName);
  QByteArray rest;
  // A copy changed from outside since it was read is not found and stays: the coming reload shows it.
  if (!removePresetGroupCopy(m_folder + QLatin1Char('/') + fileName, groupContent, &rest))
    return false;
  noteOwnChange(fileName, known, rest);
  return true;
}

bool PresetFileSystemSynchronizer::writeFolderFile(const QString &fileName, const QByteArray &document) {
  const bool known = isAsKnown(fileName);
  if (!PresetFile::writeDocument(m_folder + QLatin1Char('/') + fileName, document))
    return false;
  noteOwnChange(fileName, known, document);
  return true;
}

bool PresetFileSystemSynchronizer::isAsKnown(const QString &fileName) const {
  QFile file(m_folder + QLatin1Char('/') + fileName);
  const auto known = m_knownState.constFind(fileName);
  if (!file.exists())
    return known == m_knownState.constEnd();
  return known != m_knownState.constEnd() && file.open(QIODevice::ReadOnly) &&
         digest(file.readAll()) == known.value();
}

void PresetFileSystemSynchronizer::noteOwnChange(const QString &fileName, bool wasKnown,
                                                 const QByteArray &document) {
  if (!wasKnown) {
    // The rewrite kept a change from outside that memory has not seen: the next check reloads.
    m_knownState.insert(fileName, QByteArrayLiteral("changed from outside"));
  } else if (document.isEmpty()) {
    m_knownState.remove(fileName);
  } else {
    // Our own change: the folder's next notification finds what it expects.
    m_knownState.insert(fileName, digest(document));
  }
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
