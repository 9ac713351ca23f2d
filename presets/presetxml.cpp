// The "profile" element of preset files: reading, and the writers of layouts 3 and 2.

#include <algorithm>
#include <vector>

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "model/qvtlparams.h"
#include "platform/params/paramfield.h"
#include "platform/params/paramoperations.h"
#include "presets/preset.h"
#include "presets/presetfield.h"

namespace {

const QString kUser = QStringLiteral("user");

// The index holds pointers into `fields`, so that list must stay alive and unchanged for as long
// as the index is used. Of two fields with the same key the later one wins.
QHash<QString, const PresetField *> indexFields(const QList<PresetField> &fields) {
  QHash<QString, const PresetField *> index;
  for (const PresetField &field : fields)
    index.insert(QString::fromLatin1(field.key), &field);
  return index;
}

// The current key of every field by the name older files gave it.
QHash<QString, QString> indexFormerKeys() {
  QHash<QString, QString> index;
  for (const ParamField &field : paramFields()) {
    if (field.file.formerKey)
      index.insert(QString::fromLatin1(field.file.formerKey), QString::fromLatin1(field.name));
  }
  return index;
}

// A group switch that the layer element leaves out while it keeps switches of the group (the colour group
// of a graduated layer's sky and foliage looks): the panel keeps it on exactly while one of them is on, and
// without it those switches would be lost on reading.
void deriveUnstoredGroups(VTLParams &block) {
  for (const ParamField &group : paramFields()) {
    // Only groups that the layer element does not store, marked by a negative file.layer, are
    // derived; a stored group keeps the value that was read.
    if (group.role != ParamRole::Group || group.file.layer >= 0)
      continue;
    bool kept = false;
    bool on = false;
    // A switch belongs to the group when its group pointer names the same VTLParams member. Only
    // stored switches count, since the others were not read from the layer element.
    for (const ParamField &field : paramFields()) {
      if (field.role == ParamRole::Switch && field.file.layer >= 0 &&
          field.group == std::get<bool VTLParams::*>(group.member)) {
        kept = true;
        on = on || field.isOn(block);
      }
    }
    // One switch on is enough: off, on, off turns the group on, and all off turns it off whatever
    // it was before. A group without stored switches is not touched.
    if (kept)
      group.setOn(block, on);
  }
}

// Text that is no whole number, such as "12a", or that does not fit an int gives 0, which callers
// cannot tell from a stored 0.
int parseInt(const QString &text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? value : 0;
}

} // namespace

// Reads the children of the element the reader stands in, up to its end tag. Every branch has to
// consume its child whole, by reading its text, by a reading method or by a skip, or the loop
// would lose its place. Elements may come in any order, and a missing one leaves the default. An
// XML error ends the loop and the preset read so far is still returned, so the caller learns of
// the error only from the reader.
QSharedPointer<Preset> Preset::fromXml(QXmlStreamReader &reader, bool builtIn, bool readIcons) {
  auto preset = QSharedPointer<Preset>::create();
  preset->m_builtIn = builtIn;
  while (reader.readNextStartElement()) {
    const QString name = reader.name().toString();
    if (name == QLatin1String("name")) {
      // The single name has no language and is stored under "user". An entry of "names" with that
      // same language shares the slot, and the later of the two wins.
      preset->m_names[kUser] = reader.readElementText();
    } else if (name == QLatin1String("names")) {
      preset->readNames(reader, preset->m_names, QStringLiteral("name"));
    } else if (name == QLatin1String("description")) {
      preset->m_descriptions[kUser] = reader.readElementText();
    } else if (name == QLatin1String("descriptions")) {
      preset->readNames(reader, preset->m_descriptions, QStringLiteral("description"));
    } else if (name == QLatin1String("uid")) {
      preset->m_uid = parseInt(reader.readElementText());
    } else if (name == QLatin1String("current")) {
      preset->m_current = reader.readElementText() == QLatin1String("true");
    } else if (name == QLatin1String("redeye")) {
      const ParamField &redeye = paramField(&VTLParams::redeye);
      // The value is brought into the field's own range, after text that is no number has become
      // 0.
      preset->paramsBlock(0).redeye = clampToRange(static_cast<long long>(parseInt(reader.readElementText())),
                                                   redeye.minimum, redeye.maximum);
    } else if (name == QLatin1String("readonly")) {
      preset->m_readOnly = reader.readElementText() == QLatin1String("true");
    } else if (name == QLatin1String("VTVersion")) {
      // This number later chooses the layout in writeXml.
      preset->m_version = parseInt(reader.readElementText());
    } else if (name == QLatin1String("correction")) {
      preset->readCorrection(reader);
    } else if (name == QLatin1String("correctionLayer1")) {
      preset->readCorrectionLayer(reader, 1);
    } else if (name == QLatin1String("correctionLayer2")) {
      preset->readCorrectionLayer(reader, 2);
    } else if (name == QLatin1String("correctionLayer3")) {
      preset->readCorrectionLayer(reader, 3);
    } else if (name == QLatin1String("icons")) {
      preset->readIcons(reader, readIcons);
    } else {
      reader.skipCurrentElement();
    }
  }
  return preset;
}

void Preset::readNames(QXmlStreamReader &reader, QMap<QString, QString> &map, const QString &childName) {
  while (reader.readNextStartElement()) {
    // Copied before readElementText moves the reader on, as the attributes belong to the start
    // tag.
    const QXmlStreamAttributes attributes = reader.attributes();
    if (reader.name() == childName && attributes.hasAttribute(QLatin1String("lang"))) {
      const QString lang = attributes.value(QLatin1String("lang")).toString();
      // When a language occurs twice, the later text replaces the earlier one.
      map[lang] = reader.readElementText();
    } else {
      // Also a child without a language: nothing to store it under.
      reader.skipCurrentElement();
    }
  }
}

// With readIcons false the element is still walked to its end and each icon skipped, so the reader
// stands at the same place either way.
void Preset::readIcons(QXmlStreamReader &reader, bool readIcons) {
  while (reader.readNextStartElement()) {
    const QXmlStreamAttributes attributes = reader.attributes();
    if (readIcons && reader.name() == QLatin1String("icon") &&
        attributes.hasAttribute(QLatin1String("format"))) {
      PresetIcon record;
      record.format = attributes.value(QLatin1String("format")).toString();
      // The default decoding passes over characters outside the base64 alphabet, so data wrapped
      // over several lines reads correctly.
      record.data = QByteArray::fromBase64(reader.readElementText().toUtf8());
      m_icons.append(record);
    } else {
      reader.skipCurrentElement();
    }
  }
}

void Preset::readCorrection(QXmlStreamReader &reader) {
  // These lookups are built on the first call and shared by all later ones.
  static const QHash<QString, const PresetField *> index = indexFields(correctionFields());
  static const QHash<QString, QString> formerKeys = indexFormerKeys();
  // Iterating a QHash yields its values, so this set holds the current keys of the renamed fields,
  // not their former ones.
  static const QSet<QString> renamedKeys = QSet<QString>(formerKeys.cbegin(), formerKeys.cend());
  VTLParams &block = m_params->block(0);
  QSet<QString> currentKeysSeen;
  bool sawGroupSwitch = false;
  while (reader.readNextStartElement()) {
    QString key = reader.name().toString();
    // An older name counts only until the current name has been met.
    const auto former = formerKeys.constFind(key);
    // The current name wins in either order: when it comes first, the former one is skipped here;
    // when it comes second, its value overwrites the one read under the former name.
    if (former != formerKeys.constEnd()) {
      if (currentKeysSeen.contains(*former)) {
        reader.skipCurrentElement();
        continue;
      }
      key = *former;
    } else if (renamedKeys.contains(key)) {
      currentKeysSeen.insert(key);
    }
    const PresetField *field = index.value(key);
    if (!field) {
      reader.skipCurrentElement();
      continue;
    }
    if (field->isGroupSwitch())
      sawGroupSwitch = true;
    const QString text = reader.readElementText();
    // An element nested in the field also counts as an error for readElementText. The text may
    // then be incomplete, so it is not applied, and the fields read before it stay.
    if (reader.hasError())
      return;
    // The flag is only reachable through a getter and a setter, so the field works on a local copy
    // that is stored back after each read. A field that does not concern it writes back the same
    // value.
    bool gradFilter = m_params->isGradFilterEnabled();
    field->read(text, block, m_params->mask(0), gradFilter);
    m_params->setGradFilterEnabled(gradFilter);
  }
  // A single group switch in the element shows that the file stores them, and deriving would then
  // overrule what was read. Only an element read to its end without one has its groups derived.
  if (sawGroupSwitch || reader.hasError())
    return;
  deriveGroupSwitches(block);
}

void Preset::readCorrectionLayer(QXmlStreamReader &reader, int layer) {
  static const QHash<QString, const PresetField *> index = indexFields(layerFields());
  VTLParams &block = m_params->block(layer);
  LayerMask &mask = m_params->mask(layer);
  // PresetField::read wants a graduated filter flag, which belongs to the base correction; for a
  // layer the result is dropped.
  bool unusedSwitch = false;
  while (reader.readNextStartElement()) {
    const PresetField *field = index.value(reader.name().toString());
    if (!field) {
      reader.skipCurrentElement();
      continue;
    }
    const QString text = reader.readElementText();
    if (reader.hasError())
      return;
    field->read(text, block, mask, unusedSwitch);
  }
  // Done after the loop because elements may come in any order, and only now are all the mask's
  // values known.
  limitRadialMaskSize(mask);
  // Layer 3 is left out and keeps its group switches as they were read.
  if (layer == 1 || layer == 2)
    deriveUnstoredGroups(block);
}

void Preset::writeXml(QXmlStreamWriter &writer) const {
  // Only version 2 keeps its layout; any other number, also 0 from an unreadable version, is
  // written in layout 3.
  if (m_version == 2)
    writeXmlV2(writer);
  else
    writeXmlV3(writer);
}

void Preset::writeXmlV3(QXmlStreamWriter &writer) const {
  writer.writeStartElement(QStringLiteral("profile"));
  writeNames(writer, m_names, QStringLiteral("names"), QStringLiteral("name"));
  writeNames(writer, m_descriptions, QStringLiteral("descriptions"), QStringLiteral("description"));
  writer.writeTextElement(QStringLiteral("uid"), QString::number(m_uid));
  writer.writeTextElement(QStringLiteral("current"), presetXmlBool(m_current));
  writer.writeTextElement(QStringLiteral("redeye"), QString::number(paramsBlock(0).redeye));
  writer.writeTextElement(QStringLiteral("readonly"), presetXmlBool(m_readOnly));
  // The number names the layout written here, also for a preset read with a version of another number.
  writer.writeTextElement(QStringLiteral("VTVersion"), QString::number(3));
  writeCorrection(writer);
  // Layer 0 is the base correction, already written above. A layer whose mask type is 0 is left
  // out, but the element name carries the layer's number, so with masks on 1 and 3 the file holds
  // correctionLayer1 and correctionLayer3 and both return to their own layers.
  for (int layer = 1; layer < m_params->count(); ++layer) {
    if (m_params->mask(layer).type != 0)
      writeCorrectionLayer(writer, layer);
  }
  writeIcons(writer);
  writer.writeEndElement();
}

void Preset::writeNames(QXmlStreamWriter &writer, const QMap<QString, QString> &map, const QString &listName,
                        const QString &childName) const {
  // The list element is written even for an empty map, which reads back as no entries.
  writer.writeStartElement(listName);
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    writer.writeStartElement(childName);
    writer.writeAttribute(QStringLiteral("lang"), it.key());
    writer.writeCharacters(it.value());
    writer.writeEndElement();
  }
  writer.writeEndElement();
}

void Preset::writeIcons(QXmlStreamWriter &writer) const {
  writer.writeStartElement(QStringLiteral("icons"));
  // Records of every format are written, in list order. Base64 is needed because XML text cannot
  // hold arbitrary bytes.
  for (const PresetIcon &record : m_icons) {
    writer.writeStartElement(QStringLiteral("icon"));
    writer.writeAttribute(QStringLiteral("format"), record.format);
    writer.writeCharacters(QString::fromLatin1(record.data.toBase64()));
    writer.writeEndElement();
  }
  writer.writeEndElement();
}

void Preset::writeCorrection(QXmlStreamWriter &writer) const {
  const VTLParams &block = paramsBlock(0);
  writer.writeStartElement(QStringLiteral("correction"));
  // All fields are written, also those at their defaults and the group switches, so reading this
  // element back does not derive the groups anew.
  for (const PresetField &field : correctionFields())
    writer.writeTextElement(QString::fromLatin1(field.key),
                            field.write(block, m_params->mask(0), m_params->isGradFilterEnabled()));
  writer.writeEndElement();
}

void Preset::writeCorrectionLayer(QXmlStreamWriter &writer, int layer) const {
  const VTLParams &block = paramsBlock(layer);
  writer.writeStartElement(QStringLiteral("correctionLayer") + QString::number(layer));
  // The fixed false stands where the base correction passes its graduated filter flag, matching
  // the value that readCorrectionLayer drops.
  for (const PresetField &field : layerFields())
    writer.writeTextElement(QString::fromLatin1(field.key), field.write(block, m_params->mask(layer), false));
  writer.writeEndElement();
}

// This layout takes one name and one description without a language, and only the base correction:
// other languages, layers and icons are not written.
void Preset::writeXmlV2(QXmlStreamWriter &writer) const {
  const VTLParams &p = paramsBlock(0);
  writer.writeStartElement(QStringLiteral("profile"));
  writer.writeTextElement(QStringLiteral("name"), name());
  writer.writeTextElement(QStringLiteral("description"), description());
  writer.writeTextElement(QStringLiteral("uid"), QString::number(m_uid));
  writer.writeTextElement(QStringLiteral("current"), presetXmlBool(m_current));
  // Here red eye is a plain 1 or 0 and depends on its group: a nonzero value gives 1 with the eyes
  // group on and 0 with it off. Layout 3 writes the number itself.
  writer.writeTextElement(QStringLiteral("redeye"), QString::number(p.redeye != 0 && p.bGroupEyes ? 1 : 0));
  writer.writeTextElement(QStringLiteral("readonly"), presetXmlBool(m_readOnly));
  writer.writeTextElement(QStringLiteral("VTVersion"), QString::number(2));
  writeCorrectionV2(writer);
  writer.writeEndElement();
}

void Preset::writeCorrectionV2(QXmlStreamWriter &writer) const {
  // The older layout has no group switches: each feature is written on only under its group.
  VTLParams gated;
  groupMaskedCopy(gated, paramsBlock(0));
  // Picked once from the parameter table: the fields marked as part of the older layout, in table
  // order.
  static const std::vector<const ParamField *> fields =
      paramFieldsBy([](const ParamField &f) { return f.file.older; });
  writer.writeStartElement(QStringLiteral("correction"));
  for (const ParamField *param : fields) {
    const PresetField field = PresetField::of(*param);
    // A field without a name of its own in the older layout goes under its current one.
    const char *key = param->file.olderKey ? param->file.olderKey : param->name;
    QString text;
    switch (param->file.olderForm) {
    case OlderXmlForm::Same:
      text = field.write(gated, m_params->mask(0), false);
      break;
    case OlderXmlForm::Hundredths:
      // The cast comes before the division, so 25 gives 0.25 and not the 0 of an integer division.
      // Only an int field may have this form, as std::get throws for another type.
      text = presetXmlReal(static_cast<float>(std::get<int>(param->value(gated))) / 100.0f);
      break;
    // Just the upper end is limited: 1.4 is written as 1 would be, while 0.35 goes through
    // unchanged.
    case OlderXmlForm::PercentToOne:
      // Readers of this layout take an amount of at most 1.
      text = presetXmlPercent(std::min(std::get<float>(param->value(gated)), 1.0f));
      break;
    }
    writer.writeTextElement(QString::fromLatin1(key), text);
  }
  writer.writeEndElement();
}
