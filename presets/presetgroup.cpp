/*
 * Keeps presets in order and passes their changes on as the group's own signals. Presets added one
 * at a time, also those read from XML, go through insertPreset, which sets a missing group pointer
 * and connects the change signal; setPresets does this for a whole list. Presets are shared, so
 * one may outlive the group or be listed here while it points at another group. The XML written
 * here also lets the synchronizer tell whether a group's content changed.
 */
#include "presets/presetgroup.h"

#include <algorithm>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "presets/presetfield.h"

PresetGroup::PresetGroup(const QString &name, QObject *parent) : ExpandableGroup(parent) {
  if (!name.isEmpty())
    m_names.insert(QStringLiteral("user"), name);
}

PresetGroup::~PresetGroup() {
  // Presets that outlive the group must not point at it.
  for (const QSharedPointer<Preset> &preset : qAsConst(m_presets)) {
    if (preset->group() == this)
      preset->setGroup(nullptr);
  }
}

QString PresetGroup::localizedName(const QString &lang) const {
  // Null skips this lookup, while an empty but non-null text is looked up like any other key.
  if (!lang.isNull()) {
    const auto it = m_names.constFind(lang);
    if (it != m_names.constEnd())
      return it.value();
  }
  for (const QString &fallback : {QStringLiteral("user"), QStringLiteral("en")}) {
    const auto it = m_names.constFind(fallback);
    if (it != m_names.constEnd())
      return it.value();
  }
  // The map is sorted by key, so with only "fr" and "de" present this gives the "de" name.
  return m_names.isEmpty() ? QString() : m_names.first();
}

void PresetGroup::setName(const QString &name, const QString &lang) {
  m_names[lang] = name;
}

void PresetGroup::appendPreset(const QSharedPointer<Preset> &preset) {
  insertPreset(preset, -1);
}

void PresetGroup::insertPreset(const QSharedPointer<Preset> &preset, int position) {
  if (!preset)
    return;
  // With 3 presets, -1 gives 3, -5 gives 0 and 9 gives 3.
  const int at = position == -1 ? m_presets.size() : std::clamp(position, 0, m_presets.size());
  m_presets.insert(at, preset);
  // A preset that already has a group keeps that pointer, unlike in setPresets, but is listed here
  // all the same.
  if (!preset->group())
    preset->setGroup(this);
  forwardChanges(preset);
  emit presetAdded(preset);
}

void PresetGroup::setPresets(const QList<QSharedPointer<Preset>> &presets) {
  // Disconnecting comes first: otherwise a preset in both lists would report each change twice.
  for (const QSharedPointer<Preset> &old : qAsConst(m_presets))
    stopForwarding(old);
  m_presets = presets;
  for (const QSharedPointer<Preset> &preset : qAsConst(m_presets)) {
    preset->setGroup(this);
    forwardChanges(preset);
  }
}

void PresetGroup::removePreset(const QSharedPointer<Preset> &preset) {
  const int position = indexOf(preset);
  if (position >= 0)
    removeAt(position);
}

void PresetGroup::removeAt(int position) {
  // This copy keeps the preset alive through both signals, even when the list held the last
  // reference.
  const QSharedPointer<Preset> preset = m_presets.at(position);
  emit presetAboutToBeRemoved(preset);
  m_presets.removeAt(position);
  emit presetRemoved(preset);
}

QSharedPointer<Preset> PresetGroup::takeAt(int position) {
  return m_presets.takeAt(position);
}

void PresetGroup::takePreset(const QSharedPointer<Preset> &preset) {
  const int position = indexOf(preset);
  if (position < 0)
    return;
  const QSharedPointer<Preset> taken = takeAt(position);
  taken->setGroup(nullptr);
  stopForwarding(taken);
}

int PresetGroup::indexOf(const QSharedPointer<Preset> &preset, int from) const {
  const int size = m_presets.size();
  // With 5 presets, -2 starts at 3 and -9 at 0.
  if (from < 0)
    from = std::max(from + size, 0);
  for (int i = from; i < size; ++i) {
    if (m_presets.at(i).data() == preset.data())
      return i;
  }
  return -1;
}

int PresetGroup::indexOfEqual(const QSharedPointer<Preset> &preset) const {
  if (!preset)
    return -1;
  for (int i = 0; i < m_presets.size(); ++i) {
    if (*m_presets.at(i) == *preset)
      return i;
  }
  return -1;
}

QSharedPointer<Preset> PresetGroup::findPreset(const QString &name, const QString &lang) const {
  for (const QSharedPointer<Preset> &preset : m_presets) {
    if (preset->name(lang) == name)
      return preset;
  }
  return QSharedPointer<Preset>();
}

bool PresetGroup::operator==(const PresetGroup &other) const {
  // Equal counts are settled first, so the loop can index both lists; the built-in flag takes no
  // part.
  if (m_names != other.m_names || m_readOnly != other.m_readOnly ||
      m_presets.size() != other.m_presets.size())
    return false;
  for (int i = 0; i < m_presets.size(); ++i) {
    if (*m_presets.at(i) != *other.m_presets.at(i))
      return false;
  }
  return true;
}

void PresetGroup::forwardChanges(const QSharedPointer<Preset> &preset) {
  // A weak reference: the connection lives in the preset and must not keep it alive. Forwarded at once,
  // in the thread that reports the change.
  const QWeakPointer<Preset> weak = preset;
  connect(
      preset.data(), &Preset::changed, this,
      [this, weak]() {
        if (const QSharedPointer<Preset> strong = weak.toStrongRef())
          emit presetChanged(strong);
      },
      Qt::DirectConnection);
}

void PresetGroup::stopForwarding(const QSharedPointer<Preset> &preset) {
  // The null slot drops every connection from this signal to this group, as the lambda has no name
  // to disconnect by.
  disconnect(preset.data(), &Preset::changed, this, nullptr);
}

PresetGroup *PresetGroup::fromXml(QXmlStreamReader &reader, bool builtIn, bool readIcons) {
  auto *group = new PresetGroup();
  group->m_builtIn = builtIn;
  while (reader.readNextStartElement()) {
    // The built-in files write "readOnly"; child names of a group are compared in lower case.
    const QString name = reader.name().toString().toLower();
    if (name == QLatin1String("names")) {
      group->m_names = readNames(reader);
    } else if (name == QLatin1String("profile")) {
      const QSharedPointer<Preset> preset = Preset::fromXml(reader, builtIn, readIcons);
      // A preset cut off by an error is dropped, but the group read so far is still returned.
      if (!reader.hasError())
        group->appendPreset(preset);
    } else if (name == QLatin1String("readonly")) {
      group->m_readOnly = reader.readElementText().toLower() == QLatin1String("true");
    } else {
      // Each branch has to consume its element up to the end tag; otherwise the loop would take
      // nested elements for children of the group.
      reader.skipCurrentElement();
    }
  }
  return group;
}

QMap<QString, QString> PresetGroup::readNames(QXmlStreamReader &reader) {
  QMap<QString, QString> names;
  while (reader.readNextStartElement()) {
    const QXmlStreamAttributes attributes = reader.attributes();
    // Unlike the group's children, this name is matched with its case. A repeated language keeps
    // the last text.
    if (reader.name() == QLatin1String("name") && attributes.hasAttribute(QLatin1String("lang")))
      names[attributes.value(QLatin1String("lang")).toString()] = reader.readElementText();
    else
      reader.skipCurrentElement();
  }
  return names;
}

void PresetGroup::writeNames(QXmlStreamWriter &writer) const {
  writer.writeStartElement(QStringLiteral("names"));
  // Key order makes the text independent of the order in which names were set.
  for (auto it = m_names.constBegin(); it != m_names.constEnd(); ++it) {
    writer.writeStartElement(QStringLiteral("name"));
    writer.writeAttribute(QStringLiteral("lang"), it.key());
    writer.writeCharacters(it.value());
    writer.writeEndElement();
  }
  writer.writeEndElement();
}

void PresetGroup::writeXml(QXmlStreamWriter &writer) const {
  writer.writeStartElement(QStringLiteral("group"));
  writeNames(writer);
  // The built-in flag is not written; whoever calls fromXml supplies it.
  writer.writeTextElement(QStringLiteral("readonly"), presetXmlBool(m_readOnly));
  for (const QSharedPointer<Preset> &preset : m_presets)
    preset->writeXml(writer);
  writer.writeEndElement();
}
