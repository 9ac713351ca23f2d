/*
 * Reads a preset document into groups and loose presets, searches and edits those lists in memory,
 * and writes them back as one document. Reading walks the XML with a single reader that each group
 * or preset advances past its own element. Removals reach the disk only when write() is called,
 * which serialises everything first and then replaces the file.
 */
#include "presets/presetfile.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

#include "presets/preset.h"
#include "presets/presetgroup.h"

PresetFile::PresetFile(const QString &path, int builtIn, bool readIcons) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return;
  QXmlStreamReader reader(&file);
  // Each step descends into the element last entered, so a bare "group" or "profile" root reads too.
  while (reader.readNextStartElement()) {
    const auto name = reader.name();
    if (name == QLatin1String("profiles")) {
      continue;
    } else if (name == QLatin1String("group")) {
      PresetGroup *group = PresetGroup::fromXml(reader, builtIn != 0, readIcons);
      // A reader error leaves the group incomplete, and nobody else holds the raw pointer yet, so
      // it is deleted here. Groups read earlier stay in the list.
      if (reader.hasError())
        delete group;
      else
        m_groups.append(group);
    } else if (name == QLatin1String("profile")) {
      const QSharedPointer<Preset> preset = Preset::fromXml(reader, builtIn != 0, readIcons);
      if (!reader.hasError())
        m_presets.append(preset);
    } else {
      reader.skipCurrentElement();
    }
  }
}

QByteArray PresetFile::toXml() const {
  QByteArray bytes;
  QXmlStreamWriter writer(&bytes);
  writer.writeStartDocument(QStringLiteral("1.0"));
  writer.writeStartElement(QStringLiteral("profiles"));
  for (const PresetGroup *group : m_groups)
    group->writeXml(writer);
  for (const QSharedPointer<Preset> &preset : m_presets)
    preset->writeXml(writer);
  writer.writeEndElement();
  writer.writeEndDocument();
  return bytes;
}

bool PresetFile::write(const QString &path) const {
  return writeDocument(path, toXml());
}

bool PresetFile::writeDocument(const QString &path, const QByteArray &bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    qWarning().noquote() << "Cannot write the preset file" << path << ":" << file.errorString();
    return false;
  }
  // The order matters: commit() runs only after every byte was accepted, so a short write, as on a
  // full disk, never replaces the old file.
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    qWarning().noquote() << "Writing the preset file" << path
                         << "failed, the old file is kept:" << file.errorString();
    file.cancelWriting();
    return false;
  }
  return true;
}

// Preset names come back trimmed, so a search text with surrounding spaces matches no loose
// preset.
QSharedPointer<Preset> PresetFile::findPreset(const QString &name) const {
  for (const QSharedPointer<Preset> &preset : m_presets) {
    if (preset->name() == name)
      return preset;
  }
  for (const PresetGroup *group : m_groups) {
    if (QSharedPointer<Preset> preset = group->findPreset(name, QString()))
      return preset;
  }
  return QSharedPointer<Preset>();
}

// Returning right after the removal leaves later loose duplicates and all groups untouched.
void PresetFile::removePreset(const QString &name) {
  for (int i = 0; i < m_presets.size(); ++i) {
    if (m_presets.at(i)->name() == name) {
      m_presets.removeAt(i);
      return;
    }
  }
  for (PresetGroup *group : qAsConst(m_groups)) {
    if (const QSharedPointer<Preset> preset = group->findPreset(name, QString()))
      group->removePreset(preset);
  }
}

PresetGroup *PresetFile::toUserGroup(const QString &name) const {
  auto *group = new PresetGroup;
  group->setName(name, QStringLiteral("user"));
  // Hands over the shared pointers without cloning any preset here, and this record keeps its own
  // list.
  group->setPresets(m_presets);
  return group;
}
