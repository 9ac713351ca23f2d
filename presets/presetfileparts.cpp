#include "presets/presetfileparts.h"

#include <memory>

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "presets/presetgroup.h"
#include "presets/presetgroupfiles.h"

namespace {

// Copies the element the reader stands on, with everything inside it, and leaves the reader at its end.
QByteArray copyElement(QXmlStreamReader &reader) {
  QByteArray xml;
  QXmlStreamWriter writer(&xml);
  int depth = 0;
  while (!reader.hasError()) {
    writer.writeCurrentToken(reader);
    if (reader.isStartElement())
      ++depth;
    else if (reader.isEndElement() && --depth == 0)
      break;
    reader.readNext();
  }
  return xml;
}

// Read as the folder's files are read, so that it compares equal to the group the synchroniser holds.
QByteArray groupContentOf(const QByteArray &xml) {
  QXmlStreamReader reader(xml);
  if (!reader.readNextStartElement())
    return QByteArray();
  const std::unique_ptr<PresetGroup> group(PresetGroup::fromXml(reader, false, true));
  return reader.hasError() ? QByteArray() : presetGroupFileContent(group.get());
}

} // namespace

PresetFileParts::PresetFileParts(const QString &path) {
  QFile file(path);
  if (!file.exists())
    return;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    m_whole = false;
    return;
  }
  const QByteArray bytes = file.readAll();
  // An empty file holds nothing to keep.
  if (bytes.trimmed().isEmpty())
    return;
  QXmlStreamReader reader(bytes);
  // Every element the preset reader meets is a part, in order: it looks into "profiles" and reads or skips
  // everything else whole. The document's own end is passed too, so a bare "group" root reads as whole.
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement() || reader.name() == QLatin1String("profiles"))
      continue;
    const bool isGroup = reader.name() == QLatin1String("group");
    Part part;
    part.xml = copyElement(reader);
    if (reader.hasError())
      break;
    if (isGroup)
      part.groupContent = groupContentOf(part.xml);
    m_parts.append(part);
  }
  m_whole = !reader.hasError();
}

int PresetFileParts::indexOfGroup(const QByteArray &groupContent) const {
  for (int i = 0; i < m_parts.size(); ++i) {
    if (!m_parts.at(i).groupContent.isEmpty() && m_parts.at(i).groupContent == groupContent)
      return i;
  }
  return -1;
}

void PresetFileParts::removeAt(int index) {
  m_parts.removeAt(index);
}

void PresetFileParts::replaceAt(int index, const PresetGroup *group) {
  m_parts[index] = groupPart(group);
}

void PresetFileParts::prepend(const PresetGroup *group) {
  m_parts.prepend(groupPart(group));
}

PresetFileParts::Part PresetFileParts::groupPart(const PresetGroup *group) {
  Part part;
  QXmlStreamWriter writer(&part.xml);
  group->writeXml(writer);
  part.groupContent = presetGroupFileContent(group);
  return part;
}

QByteArray PresetFileParts::toXml() const {
  QByteArray bytes;
  {
    QXmlStreamWriter writer(&bytes);
    writer.writeStartDocument(QStringLiteral("1.0"));
  }
  bytes += "<profiles>";
  for (const Part &part : m_parts)
    bytes += part.xml;
  bytes += "</profiles>\n";
  return bytes;
}
