// The "profile" element of preset files: reading, and the writers of layouts 3 and 2.

#include <algorithm>

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "model/qvtlparams.h"
#include "presets/preset.h"
#include "presets/presetfield.h"

namespace {

const QString kUser = QStringLiteral("user");

QHash<QString, const PresetField *> indexFields(const QList<PresetField> &fields) {
  QHash<QString, const PresetField *> index;
  for (const PresetField &field : fields)
    index.insert(QString::fromLatin1(field.key), &field);
  return index;
}

int parseInt(const QString &text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? value : 0;
}

// The tool groups whose switches a "correction" without any group switch derives from its features.
struct DerivedGroup {
  const char *group;
  bool VTLParams::*member;
};

const DerivedGroup kDerivedGroups[] = {
    {"Tone", &VTLParams::bGroupTone},
    {"Color", &VTLParams::bGroupColor},
    {"Details", &VTLParams::bGroupDetails},
    {"Face", &VTLParams::bGroupFace},
    {"Eyes", &VTLParams::bGroupEyes},
    {"Skin", &VTLParams::bGroupSkin},
    {"Makeup", &VTLParams::bGroupMakeup},
    {"Looks", &VTLParams::bGroupLooks},
    {"Preprocess", &VTLParams::bGroupPreprocess},
    {"QuickCorrect", &VTLParams::bGroupQuickCorrect},
};

bool isGroupSwitchKey(const QString &key) {
  static const QStringList keys = {QStringLiteral("bGroupTone"),        QStringLiteral("bGroupColor"),
                                   QStringLiteral("bGroupDetails"),     QStringLiteral("bGroupFace"),
                                   QStringLiteral("bGroupEyes"),        QStringLiteral("bGroupSkin"),
                                   QStringLiteral("bGroupMakeup"),      QStringLiteral("bGroupLooks"),
                                   QStringLiteral("bGroupPreprocess"),  QStringLiteral("bGroupGradfilter"),
                                   QStringLiteral("bGroupQuickCorrect")};
  return keys.contains(key);
}

} // namespace

QSharedPointer<Preset> Preset::fromXml(QXmlStreamReader &reader, bool builtIn, bool readIcons) {
  auto preset = QSharedPointer<Preset>::create();
  preset->m_builtIn = builtIn;
  while (reader.readNextStartElement()) {
    const QString name = reader.name().toString();
    if (name == QLatin1String("name")) {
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
      preset->paramsBlock(0).redeye = std::clamp(parseInt(reader.readElementText()), 0, 1);
    } else if (name == QLatin1String("readonly")) {
      preset->m_readOnly = reader.readElementText() == QLatin1String("true");
    } else if (name == QLatin1String("VTVersion")) {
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
    const QXmlStreamAttributes attributes = reader.attributes();
    if (reader.name() == childName && attributes.hasAttribute(QLatin1String("lang"))) {
      const QString lang = attributes.value(QLatin1String("lang")).toString();
      map[lang] = reader.readElementText();
    } else {
      // Also a child without a language: nothing to store it under.
      reader.skipCurrentElement();
    }
  }
}

void Preset::readIcons(QXmlStreamReader &reader, bool readIcons) {
  while (reader.readNextStartElement()) {
    const QXmlStreamAttributes attributes = reader.attributes();
    if (readIcons && reader.name() == QLatin1String("icon") &&
        attributes.hasAttribute(QLatin1String("format"))) {
      PresetIcon record;
      record.format = attributes.value(QLatin1String("format")).toString();
      record.data = QByteArray::fromBase64(reader.readElementText().toUtf8());
      m_icons.append(record);
    } else {
      reader.skipCurrentElement();
    }
  }
}

void Preset::readCorrection(QXmlStreamReader &reader) {
  static const QHash<QString, const PresetField *> index = indexFields(correctionFields());
  static const QString noiseDetail = QStringLiteral("noiseDetail");
  static const QString tintMethod = QStringLiteral("tintMethod");
  VTLParams &block = m_params->block(0);
  bool sawNoiseDetail = false;
  bool sawTintMethod = false;
  bool sawGroupSwitch = false;
  while (reader.readNextStartElement()) {
    QString key = reader.name().toString();
    // The older names count only until the current name has been met.
    if (key == QLatin1String("noiseDetails")) {
      if (sawNoiseDetail) {
        reader.skipCurrentElement();
        continue;
      }
      key = noiseDetail;
    } else if (key == QLatin1String("whiteBalanceType")) {
      if (sawTintMethod) {
        reader.skipCurrentElement();
        continue;
      }
      key = tintMethod;
    } else if (key == noiseDetail) {
      sawNoiseDetail = true;
    } else if (key == tintMethod) {
      sawTintMethod = true;
    }
    const PresetField *field = index.value(key);
    if (!field) {
      reader.skipCurrentElement();
      continue;
    }
    if (isGroupSwitchKey(key))
      sawGroupSwitch = true;
    const QString text = reader.readElementText();
    if (reader.hasError())
      return;
    bool gradFilter = m_params->isGradFilterEnabled();
    field->read(text, block, m_params->mask(0), gradFilter);
    m_params->setGradFilterEnabled(gradFilter);
  }
  if (sawGroupSwitch || reader.hasError())
    return;
  for (const DerivedGroup &derived : kDerivedGroups)
    block.*derived.member = isGroupActive(derived.group, block);
}

void Preset::readCorrectionLayer(QXmlStreamReader &reader, int layer) {
  static const QHash<QString, const PresetField *> index = indexFields(layerFields());
  VTLParams &block = m_params->block(layer);
  LayerMask &mask = m_params->mask(layer);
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
  limitRadialMaskSize(mask);
  // The colour group of a graduated layer is not stored: the panel keeps it on exactly while the
  // layer's sky or foliage look is on, and without it those looks would be lost on reading.
  if (layer == 1 || layer == 2)
    block.bGroupColor = block.bBuiltinInLutSky || block.bBuiltinInLutFoliage;
}

void Preset::writeXml(QXmlStreamWriter &writer) const {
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
  for (int layer = 1; layer < m_params->count(); ++layer) {
    if (m_params->mask(layer).type != 0)
      writeCorrectionLayer(writer, layer);
  }
  writeIcons(writer);
  writer.writeEndElement();
}

void Preset::writeNames(QXmlStreamWriter &writer, const QMap<QString, QString> &map, const QString &listName,
                        const QString &childName) const {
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
  for (const PresetField &field : correctionFields())
    writer.writeTextElement(QString::fromLatin1(field.key),
                            field.write(block, m_params->mask(0), m_params->isGradFilterEnabled()));
  writer.writeEndElement();
}

void Preset::writeCorrectionLayer(QXmlStreamWriter &writer, int layer) const {
  const VTLParams &block = paramsBlock(layer);
  writer.writeStartElement(QStringLiteral("correctionLayer") + QString::number(layer));
  for (const PresetField &field : layerFields())
    writer.writeTextElement(QString::fromLatin1(field.key), field.write(block, m_params->mask(layer), false));
  writer.writeEndElement();
}

void Preset::writeXmlV2(QXmlStreamWriter &writer) const {
  const VTLParams &p = paramsBlock(0);
  writer.writeStartElement(QStringLiteral("profile"));
  writer.writeTextElement(QStringLiteral("name"), name());
  writer.writeTextElement(QStringLiteral("description"), description());
  writer.writeTextElement(QStringLiteral("uid"), QString::number(m_uid));
  writer.writeTextElement(QStringLiteral("current"), presetXmlBool(m_current));
  writer.writeTextElement(QStringLiteral("redeye"), QString::number(p.redeye != 0 && p.bGroupEyes ? 1 : 0));
  writer.writeTextElement(QStringLiteral("readonly"), presetXmlBool(m_readOnly));
  writer.writeTextElement(QStringLiteral("VTVersion"), QString::number(2));
  writeCorrectionV2(writer);
  writer.writeEndElement();
}

void Preset::writeCorrectionV2(QXmlStreamWriter &writer) const {
  const VTLParams &p = paramsBlock(0);
  const auto text = [&writer](const char *key, const QString &value) {
    writer.writeTextElement(QString::fromLatin1(key), value);
  };
  const auto b = [&](const char *key, bool value) { text(key, presetXmlBool(value)); };
  const auto i = [&](const char *key, int value) { text(key, QString::number(value)); };
  const auto m = [&](const char *key, int value) {
    text(key, QString::number(static_cast<long long>(value) + 1));
  };
  const auto g = [&](const char *key, float value) { text(key, presetXmlReal(value)); };
  const auto pc = [&](const char *key, float value) { text(key, presetXmlPercent(value)); };
  const bool tone = p.bGroupTone;
  const bool color = p.bGroupColor;
  const bool details = p.bGroupDetails;
  const bool face = p.bGroupFace;
  const bool eyes = p.bGroupEyes;
  const bool skin = p.bGroupSkin;
  const bool makeup = p.bGroupMakeup;

  // The older layout has no group switches: each feature is written on only under its group.
  writer.writeStartElement(QStringLiteral("correction"));
  b("tintOn", p.tintOn && color);
  pc("tintScale", std::min(p.tintScale, 1.0f));
  b("TCCOn", p.TCCOn && color);
  i("TCC", p.TCC);
  b("exposureOn", p.exposureOn && tone);
  b("ASSOn", p.ASSOn);
  i("aggressive", p.aggressive);
  i("governor", p.governor);
  b("contrastOn", p.contrastOn && tone);
  i("strength", p.strength);
  pc("contrast", p.contrast);
  b("sharpenOn", p.sharpenOn && details);
  g("shrp_scal_1", p.shrp_scal_1);
  b("skinToneCorrectionOn", p.skinToneCorrectionOn && skin);
  g("skinToneScale", p.skinToneScale);
  b("DCFOn", p.DCFOn && color);
  i("DCF", p.DCF);
  g("DCFLevel", static_cast<float>(p.iFidelity) / 100.0f);
  b("noiseRemovalOn", p.noiseRemovalOn && details);
  i("presetNumber", p.presetNumber);
  i("noiseStrength", p.noiseStrength);
  i("noiseDetail", p.noiseDetail);
  i("tintMethod", p.tintMethod);
  i("contrastMode", p.contrastMode);
  b("skinDepthOn", p.skinDepthOn && tone);
  i("skinDepth", p.skinDepth);
  i("skinDepthBias", p.skinDepthBias);
  b("fbSmoothOn", p.fbSmoothOn && skin);
  i("fbSmooth", p.fbSmooth);
  m("fbSmoothMode", p.fbSmoothMode);
  b("fbEyeEnlargeOn", p.fbEyeEnlargeOn && eyes);
  i("fbEyeEnlarge", p.fbEyeEnlarge);
  b("fbEyeEnhanceOn", p.fbEyeEnhanceOn && eyes);
  i("fbEyeEnhance", p.fbEyeEnhance);
  b("fbTeethOn", p.fbTeethOn && face);
  i("fbTeeth", p.fbTeeth);
  b("bComplexionAdjustment", p.bComplexionAdjustment);
  i("vtOpacity", p.vtOpacity);
  b("fbEyeCirclesOn", p.fbEyeCirclesOn && eyes);
  i("fbEyeCircles", p.fbEyeCircles);
  b("fbCatchlightOn", p.fbCatchlightOn && eyes);
  i("fbCatchlight", p.fbCatchlight);
  i("fbCatchlightMode", p.fbCatchlightMode);
  b("fbFaceSlimOn", p.fbFaceSlimOn && face);
  i("fbFaceSlim", p.fbFaceSlim);
  b("fbBlemishOn", p.fbBlemishOn && skin);
  i("fbBlemish", p.fbBlemish);
  b("fbDeflashOn", p.fbDeflashOn && skin);
  i("fbDeflash", p.fbDeflash);
  i("iDynamicRangeMode", p.iDynamicRangeMode);
  b("fbSkinToningOn", p.fbSkinToningOn && makeup);
  i("fbSkinToning", p.fbSkinToning);
  m("fbSkinToningMode", p.fbSkinToningMode);
  m("fbSkinToningType", p.fbSkinToningType);
  m("fbSmoothType", p.fbSmoothType);
  b("fbLipSharpOn", p.fbLipSharpOn && face);
  i("fbLipSharp", p.fbLipSharp);
  m("fbLipSharpType", p.fbLipSharpType);
  b("fbBlushOn", p.fbBlushOn && makeup);
  i("fbBlush", p.fbBlush);
  b("lightDiffusionOn", p.lightDiffusionOn && tone);
  g("lightDiffusionLevel", static_cast<float>(p.iLightDiffusion) / 100.0f);
  i("blackEnhance", p.iBlackEnhance);
  b("FAEOn", p.bFAE);
  writer.writeEndElement();
}
