#include "presets/presetfield.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/params/maskfield.h"

namespace {

using M = LayerMask;

// A key of the element that is no field of the record: a mask field or the graduated-filter switch.
PresetField elementKey(const char *key, PresetXmlForm form, double minimum, double maximum) {
  PresetField field;
  field.key = key;
  field.form = form;
  field.minimum = minimum;
  field.maximum = maximum;
  return field;
}

PresetField maskKey(const MaskField &mask) {
  PresetField field = elementKey(mask.name, mask.form, mask.minimum, mask.maximum);
  if (const auto *member = std::get_if<int M::*>(&mask.member))
    field.maskIntMember = *member;
  else if (const auto *flag = std::get_if<bool M::*>(&mask.member))
    field.maskBoolMember = *flag;
  else
    field.maskFloatMember = std::get<float M::*>(mask.member);
  return field;
}

PresetField gradFilterKey() {
  PresetField field = elementKey("bGroupGradfilter", PresetXmlForm::Bool, 0.0, 0.0);
  field.gradFilterSwitch = true;
  return field;
}

// The keys in the order the files have always been written in, as the parameter table places them.
QList<PresetField> buildCorrectionFields() {
  QList<PresetField> fields;
  for (const ParamField *param : paramFieldsBy([](const ParamField &f) { return f.file.correction; })) {
    if (fields.size() == kGradFilterCorrectionPlace)
      fields.append(gradFilterKey());
    fields.append(PresetField::of(*param));
  }
  if (fields.size() <= kGradFilterCorrectionPlace)
    fields.append(gradFilterKey());
  return fields;
}

// A layer element holds the finishing adjustments, the layer's sky and foliage looks, its mask and its
// own on switch, in the places of the parameter table and the mask's.
QList<PresetField> buildLayerFields() {
  std::vector<std::pair<int, PresetField>> placed;
  for (const ParamField *param : paramFieldsBy([](const ParamField &f) { return f.file.layer; }))
    placed.emplace_back(param->file.layer, PresetField::of(*param));
  for (const MaskField &mask : maskFields())
    placed.emplace_back(mask.layerPlace, maskKey(mask));
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  QList<PresetField> fields;
  for (const auto &entry : placed)
    fields.append(entry.second);
  return fields;
}

// The record's field that the key stands for, of the type its form reads and writes.
template <typename T> T &recordField(const PresetField &field, VTLParams &block) {
  return block.*std::get<T VTLParams::*>(field.param->member);
}

template <typename T> const T &recordField(const PresetField &field, const VTLParams &block) {
  return block.*std::get<T VTLParams::*>(field.param->member);
}

// Integers that do not parse read as 0; the smoothing level alone falls back to 1.
long long parseInteger(const QString &text, const char *key) {
  bool ok = false;
  const long long value = text.toLongLong(&ok);
  if (ok)
    return value;
  return qstrcmp(key, "fbSmooth") == 0 ? 1 : 0;
}

float parseReal(const QString &text) {
  bool ok = false;
  const float value = text.toFloat(&ok);
  return ok ? value : 0.0f;
}

} // namespace

int clampToRange(long long value, double minimum, double maximum) {
  const auto low = static_cast<long long>(minimum);
  const auto high = static_cast<long long>(maximum);
  return static_cast<int>(std::clamp(value, low, high));
}

float clampToRange(float value, double minimum, double maximum) {
  if (!std::isfinite(value))
    value = 0.0f;
  return std::clamp(value, static_cast<float>(minimum), static_cast<float>(maximum));
}

QString presetXmlBool(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString presetXmlPercent(float value) {
  // The product is taken in single precision and truncated, as the files have always been written.
  const float scaled = value * 100.0f;
  if (!std::isfinite(scaled))
    return QStringLiteral("0");
  const float limited = std::clamp(scaled, static_cast<float>(INT_MIN), static_cast<float>(INT_MAX) - 128.0f);
  return QString::number(static_cast<int>(limited));
}

QString presetXmlReal(float value) {
  // Six significant digits, and more only where six would read back as another value, so that a
  // preset read from its own file equals the preset that wrote it.
  for (int precision = 6; precision < 9; ++precision) {
    const QString text = QString::number(static_cast<double>(value), 'g', precision);
    if (text.toFloat() == value)
      return text;
  }
  return QString::number(static_cast<double>(value), 'g', 9);
}

void limitRadialMaskSize(LayerMask &mask) {
  if (mask.type != 2)
    return;
  // The panel's smallest ellipse is about 0.00995 across its short axis, with axes at most 10 : 1.
  constexpr float kMinimumExtent = 0.005f;
  constexpr float kMaximumAspect = 10.0f;
  mask.width = std::max(mask.width, kMinimumExtent);
  mask.height = std::max(mask.height, kMinimumExtent);
  if (mask.width > mask.height * kMaximumAspect)
    mask.height = mask.width / kMaximumAspect;
  else if (mask.height > mask.width * kMaximumAspect)
    mask.width = mask.height / kMaximumAspect;
}

PresetField PresetField::of(const ParamField &param) {
  PresetField field;
  field.key = param.name;
  field.form = param.form;
  field.param = &param;
  field.minimum = param.minimum;
  field.maximum = param.maximum;
  return field;
}

bool PresetField::isGroupSwitch() const {
  return gradFilterSwitch || (param && param->role == ParamRole::Group);
}

void PresetField::read(const QString &text, VTLParams &block, LayerMask &mask, bool &gradFilter) const {
  switch (form) {
  case PresetXmlForm::NotStored:
    break;
  case PresetXmlForm::Bool: {
    const bool value = text.toLower() == QLatin1String("true");
    if (gradFilterSwitch)
      gradFilter = value;
    else if (maskBoolMember)
      mask.*maskBoolMember = value;
    else
      recordField<bool>(*this, block) = value;
    break;
  }
  case PresetXmlForm::Int: {
    const int value = clampToRange(parseInteger(text, key), minimum, maximum);
    if (maskIntMember)
      mask.*maskIntMember = value;
    else
      recordField<int>(*this, block) = value;
    break;
  }
  case PresetXmlForm::Mode: {
    bool ok = false;
    const long long parsed = text.toLongLong(&ok);
    recordField<int>(*this, block) = clampToRange(ok ? parsed - 1 : -1, minimum, maximum);
    break;
  }
  case PresetXmlForm::Colour: {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    recordField<std::uint32_t>(*this, block) = ok ? value : 0u;
    break;
  }
  case PresetXmlForm::Percent:
    recordField<float>(*this, block) = clampToRange(parseReal(text) / 100.0f, minimum, maximum);
    break;
  case PresetXmlForm::Real: {
    const float value = clampToRange(parseReal(text), minimum, maximum);
    if (maskFloatMember)
      mask.*maskFloatMember = value;
    else
      recordField<float>(*this, block) = value;
    break;
  }
  case PresetXmlForm::LutKey:
    recordField<LutKey>(*this, block) = guidFromHex(text.toStdString());
    break;
  }
}

QString PresetField::write(const VTLParams &block, const LayerMask &mask, bool gradFilter) const {
  switch (form) {
  case PresetXmlForm::NotStored:
    break;
  case PresetXmlForm::Bool:
    if (gradFilterSwitch)
      return presetXmlBool(gradFilter);
    return presetXmlBool(maskBoolMember ? mask.*maskBoolMember : recordField<bool>(*this, block));
  case PresetXmlForm::Int:
    return QString::number(maskIntMember ? mask.*maskIntMember : recordField<int>(*this, block));
  case PresetXmlForm::Mode:
    return QString::number(static_cast<long long>(recordField<int>(*this, block)) + 1);
  case PresetXmlForm::Colour:
    return QString::number(recordField<std::uint32_t>(*this, block));
  case PresetXmlForm::Percent:
    return presetXmlPercent(recordField<float>(*this, block));
  case PresetXmlForm::Real:
    return presetXmlReal(maskFloatMember ? mask.*maskFloatMember : recordField<float>(*this, block));
  case PresetXmlForm::LutKey:
    return QString::fromStdString(guidToHex(recordField<LutKey>(*this, block)));
  }
  return QString();
}

const QList<PresetField> &correctionFields() {
  static const QList<PresetField> fields = buildCorrectionFields();
  return fields;
}

const QList<PresetField> &layerFields() {
  static const QList<PresetField> fields = buildLayerFields();
  return fields;
}
