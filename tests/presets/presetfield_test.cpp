#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "model/qvtlparams.h"
#include "platform/params/lutkey.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"
#include "presets/presetfield.h"
#include "tests/presets/presetfixture.h"

namespace {

class PresetFieldTest : public PresetFixture {};

// The elements that hold a field of the record: layer 0 in "correction", layers 1 to 3 in their own
// elements (tested through layer 3, which the reader derives nothing for), and red-eye removal under
// the profile itself.
enum class Element { Correction, Layer, Profile };

bool holdsKey(const QList<PresetField> &fields, const ParamField &param) {
  for (const PresetField &field : fields) {
    if (field.param == &param)
      return true;
  }
  return false;
}

std::set<Element> elementsOf(const ParamField &param) {
  std::set<Element> elements;
  if (holdsKey(correctionFields(), param))
    elements.insert(Element::Correction);
  if (holdsKey(layerFields(), param))
    elements.insert(Element::Layer);
  if (param.member == ParamMember(&VTLParams::redeye))
    elements.insert(Element::Profile);
  return elements;
}

int layerOf(Element element) {
  return element == Element::Layer ? 3 : 0;
}

// A value the field's text form carries exactly, inside its range and other than its default.
ParamValue distinctValue(const ParamField &field) {
  const ParamValue &original = field.defaultValue;
  if (const bool *flag = std::get_if<bool>(&original))
    return !*flag;
  if (const int *number = std::get_if<int>(&original))
    return *number == static_cast<int>(field.maximum) ? static_cast<int>(field.minimum)
                                                      : static_cast<int>(field.maximum);
  if (const float *real = std::get_if<float>(&original)) {
    // The middle of the range, or its top where the middle is the default: both exact in hundredths.
    const auto middle = static_cast<float>((field.minimum + field.maximum) / 2.0);
    return *real == middle ? static_cast<float>(field.maximum) : middle;
  }
  if (std::holds_alternative<std::uint32_t>(original))
    return std::uint32_t{0x80FF7F01u};
  return guidFromHex("0102030405060708090a0b0c0d0e0f10");
}

QSharedPointer<Preset> newPreset() {
  auto preset = readProfile(QStringLiteral("<profile/>"));
  preset->params()->mask(3).type = 1;
  return preset;
}

// The profile text with one value in one element.
QString profileWith(Element element, const char *key, const QString &text) {
  const QString value = QLatin1Char('<') + QLatin1String(key) + QLatin1Char('>') + text +
                        QStringLiteral("</") + QLatin1String(key) + QLatin1Char('>');
  switch (element) {
  case Element::Correction:
    return QStringLiteral("<profile><correction>") + value + QStringLiteral("</correction></profile>");
  case Element::Layer:
    return QStringLiteral("<profile><correctionLayer3>") + value +
           QStringLiteral("</correctionLayer3></profile>");
  case Element::Profile:
    break;
  }
  return QStringLiteral("<profile>") + value + QStringLiteral("</profile>");
}

TEST_F(PresetFieldTest, EveryStoredFieldHasOneKeyInTheElementsThatHoldIt) {
  for (const QList<PresetField> *fields : {&correctionFields(), &layerFields()}) {
    std::set<std::string> keys;
    for (const PresetField &field : *fields) {
      EXPECT_TRUE(keys.insert(field.key).second) << field.key << " twice in one element";
      if (field.param) {
        EXPECT_TRUE(field.param->stored()) << field.key;
        EXPECT_EQ(std::string(field.key), std::string(field.param->name));
      }
    }
  }
  for (const ParamField &param : paramFields())
    EXPECT_EQ(elementsOf(param).empty(), !param.stored()) << param.name;
  // Only the layers' looks of sky and foliage stand in both elements.
  EXPECT_EQ(elementsOf(paramField(&VTLParams::iBuiltinInLutSky)).size(), 2u);
  EXPECT_EQ(elementsOf(paramField(&VTLParams::bFinishTemp)).count(Element::Correction), 0u);
}

TEST_F(PresetFieldTest, EveryStoredFieldRoundTripsThroughAFile) {
  for (const ParamField &param : paramFields()) {
    for (const Element element : elementsOf(param)) {
      auto preset = newPreset();
      const int layer = layerOf(element);
      VTLParams &block = preset->paramsBlock(layer);
      param.setValue(block, distinctValue(param));
      const VTLParams written = block;
      const auto read = readProfile(writeProfile(*preset));
      for (const ParamField &other : paramFields()) {
        EXPECT_TRUE(other.sameIn(read->paramsBlock(layer), written))
            << param.name << " in layer " << layer << " changed " << other.name;
      }
    }
  }
}

TEST_F(PresetFieldTest, EveryFieldOfTheOlderLayoutIsWrittenUnderItsKey) {
  // Every group on: the older layout writes a switch on only under its group.
  auto base = newPreset();
  base->setVersion(2);
  for (const ParamField &param : paramFields()) {
    if (param.role == ParamRole::Group)
      param.setOn(base->paramsBlock(0), true);
  }
  const QString before = writeProfile(*base);
  for (const ParamField &param : paramFields()) {
    if (param.file.older < 0)
      continue;
    auto preset = newPreset();
    preset->setVersion(2);
    preset->paramsBlock(0) = base->paramsBlock(0);
    param.setValue(preset->paramsBlock(0), distinctValue(param));
    const QString key = QLatin1String(param.file.olderKey ? param.file.olderKey : param.name);
    const QString after = writeProfile(*preset);
    EXPECT_FALSE(elementText(after, key).isNull()) << param.name;
    EXPECT_NE(elementText(after, key), elementText(before, key)) << param.name;
  }
}

TEST_F(PresetFieldTest, ValuesFromAFileAreHeldToTheFieldsRange) {
  for (const ParamField &param : paramFields()) {
    if (!param.hasRange())
      continue;
    const double low = param.minimum;
    const double high = param.maximum;
    // What the text means in the field's form, before the range holds it.
    QString above = QString::number(high + 1000.0);
    QString below = QString::number(low - 1000.0);
    if (param.form == PresetXmlForm::Percent) {
      above = QString::number(high * 100.0 + 1000.0);
      below = QString::number(low * 100.0 - 1000.0);
    }
    struct Case {
      QString text;
      double expected;
    };
    std::vector<Case> cases = {{above, high}, {below, low}};
    if (param.form == PresetXmlForm::Percent || param.form == PresetXmlForm::Real) {
      // Not a finite number: the bound nearest to 0.
      for (const char *text : {"nan", "inf", "-inf"})
        cases.push_back({QString::fromLatin1(text), std::clamp(0.0, low, high)});
    }
    std::vector<Case> wholeCases = cases;
    if (param.form == PresetXmlForm::Int || param.form == PresetXmlForm::Mode) {
      // Beyond the range of int: held in 64 bits before it is narrowed.
      wholeCases.push_back({QStringLiteral("2147483649"), high});
      wholeCases.push_back({QStringLiteral("-2147483649"), low});
    }
    for (const Element element : elementsOf(param)) {
      // The profile's own red-eye element reads a 32-bit number.
      for (const Case &c : element == Element::Profile ? cases : wholeCases) {
        const auto read = readProfile(profileWith(element, param.name, c.text));
        const ParamValue value = param.value(read->paramsBlock(layerOf(element)));
        const double actual = std::holds_alternative<int>(value)
                                  ? std::get<int>(value)
                                  : static_cast<double>(std::get<float>(value));
        EXPECT_FLOAT_EQ(actual, c.expected) << param.name << " read from " << c.text.toStdString();
      }
    }
  }
}

} // namespace
