#include "presets/presetgroupfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QtDebug>

#include "environment/environment.h"
#include "presets/presetfile.h"
#include "presets/presetfileparts.h"
#include "presets/presetgroup.h"

namespace {

const QString kSuffix = QStringLiteral(".preset");
// File systems hold at most 255 bytes in a name, and the safe writer's temporary name adds to it.
constexpr int kMaxStemBytes = 200;

QString nameDigest(const QString &groupName) {
  const QByteArray digest = QCryptographicHash::hash(groupName.toUtf8(), QCryptographicHash::Md5).toHex();
  return QString::fromLatin1(digest.left(8));
}

// A name too long for a file keeps its beginning, whole characters only, and a digest of the whole name,
// so that two long names that begin alike keep files of their own.
QString shortenedStem(const QString &name, const QString &groupName) {
  if (name.toUtf8().size() <= kMaxStemBytes)
    return name;
  const QString tail = QLatin1Char('-') + nameDigest(groupName);
  const int budget = kMaxStemBytes - tail.size();
  QString stem;
  int bytes = 0;
  for (int i = 0; i < name.size();) {
    const int length = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
    const QString character = name.mid(i, length);
    bytes += character.toUtf8().size();
    if (bytes > budget)
      break;
    stem += character;
    i += length;
  }
  return stem.trimmed() + tail;
}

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
  if (name.isEmpty())
    name = QStringLiteral("group-") + nameDigest(groupName);
  return shortenedStem(name, groupName) + kSuffix;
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

QByteArray presetGroupFileContent(const PresetGroup *group) {
  PresetFile file;
  // The file only writes the group.
  file.setGroups({const_cast<PresetGroup *>(group)});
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
  // A copy that differs from the group (edited from outside, or another group of that name) is not the
  // group's to delete.
  return removePresetGroupCopy(presetGroupFilePath(group, folder), presetGroupFileContent(group));
}

bool removePresetGroupCopy(const QString &path, const QByteArray &groupContent, QByteArray *rest) {
  PresetFileParts parts(path);
  if (!parts.isWhole()) {
    qWarning().noquote() << "The preset file" << path << "cannot be read whole and is left as it is";
    return false;
  }
  const int at = parts.indexOfGroup(groupContent);
  if (at < 0)
    return false;
  parts.removeAt(at);
  if (parts.isEmpty()) {
    if (!QFile::remove(path)) {
      qWarning().noquote() << "The preset file" << path << "cannot be removed";
      return false;
    }
    if (rest)
      rest->clear();
    return true;
  }
  const QByteArray bytes = parts.toXml();
  if (!PresetFile::writeDocument(path, bytes))
    return false;
  if (rest)
    *rest = bytes;
  return true;
}
