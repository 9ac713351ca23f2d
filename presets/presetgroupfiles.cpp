#include "presets/presetgroupfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QtDebug>

#include "app/environment/environment.h"
#include "presets/presetfile.h"
#include "presets/presetgroup.h"

namespace {

const QString kSuffix = QStringLiteral(".preset");

} // namespace

QString sanitizePresetFileName(const QString &text) {
  static const QString removed = QStringLiteral("'!*,?|\u00a1\u00bf<>\\/:;^");
  QString name = text.simplified();
  for (const QChar c : removed)
    name.remove(c);
  return name;
}

bool hasPresetGroupFile(const PresetGroup *group) {
  return !group->isReadOnly() && !group->isBuiltIn();
}

QString presetGroupFileName(const QString &groupName) {
  QString name = sanitizePresetFileName(groupName);
  // A leading full stop would hide the file.
  while (name.startsWith(QLatin1Char('.')))
    name.remove(0, 1);
  name = name.trimmed();
  if (name.isEmpty()) {
    const QByteArray digest = QCryptographicHash::hash(groupName.toUtf8(), QCryptographicHash::Md5).toHex();
    name = QStringLiteral("group-") + QString::fromLatin1(digest.left(8));
  }
  return name + kSuffix;
}

QString presetGroupFileName(const PresetGroup *group) {
  return presetGroupFileName(group->name(QString()));
}

QString resolvePresetsFolder(const QString &folder) {
  return QDir::cleanPath(folder.isEmpty() ? Environment::presetsFolder() : folder);
}

QString presetGroupFilePath(const PresetGroup *group, const QString &folder) {
  return resolvePresetsFolder(folder) + QLatin1Char('/') + presetGroupFileName(group);
}

QByteArray presetGroupFileContent(PresetGroup *group) {
  PresetFile file;
  file.setGroups({group});
  return file.toXml();
}

bool writePresetGroupFile(PresetGroup *group, const QString &folder) {
  PresetFile file;
  file.setGroups({group});
  return file.write(presetGroupFilePath(group, folder));
}

bool saveUserPresetGroups(const QList<PresetGroup *> &groups, const QString &folder) {
  bool allWritten = true;
  QSet<QString> usedFiles;
  for (PresetGroup *group : groups) {
    if (!hasPresetGroupFile(group))
      continue;
    const QString fileName = presetGroupFileName(group);
    if (usedFiles.contains(fileName)) {
      qWarning().noquote() << "The preset group" << group->name(QString()) << "is not saved: its file"
                           << fileName << "belongs to another group";
      allWritten = false;
      continue;
    }
    usedFiles.insert(fileName);
    if (!writePresetGroupFile(group, folder))
      allWritten = false;
  }
  return allWritten;
}

bool deletePresetGroupFile(const PresetGroup *group, const QString &folder) {
  if (!hasPresetGroupFile(group))
    return false;
  return QFile::remove(presetGroupFilePath(group, folder));
}
