/*
 * Turns a preset into text that lists its parameters as API assignments, in a C++ and a C# form
 * for version 7 and a bare form for version 6.1. The parameter lines are table-driven: the fields
 * of paramFields() carry export lines that name their version, section, key, place and form.
 * sectionLines() groups and sorts them, valueText() renders one value, and ApiWriter adds prefix
 * and ending. Headings, enable flags and layer masks are written by hand around those sections.
 * The exporters read parameter values from the copy that groupMaskedCopy fills, not from the
 * record itself.
 */
#include "model/apiexport.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include <QSaveFile>
#include <QStringList>

#include "platform/params/paramfield.h"
#include "platform/params/paramoperations.h"

namespace {

QString boolText(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// printf-style "%4.2f": width four, two decimals, always a point.
QString fixed2(float value) {
  return QString::asprintf("%4.2f", static_cast<double>(value));
}

// A real field as it is, a whole number as hundredths, in single precision.
float realValue(const ParamField &field, const VTLParams &p) {
  // The member is a variant of member pointers, hence the double star. Just the int kind is
  // scaled: a level of 35 becomes 0.35.
  if (const auto *level = std::get_if<int VTLParams::*>(&field.member))
    return static_cast<float>(p.**level) / 100.0f;
  return static_cast<float>(field.number(p));
}

// A value outside the names gives either its number or the last name, as numberOutside says: with
// five names, 7 is written as 7 or as the fifth name.
QString choiceText(const ExportChoices &choices, int value, bool csharp) {
  const QString qualifier = csharp ? QLatin1String(choices.qualifier) : QString();
  const bool inside = value >= 0 && static_cast<std::size_t>(value) < choices.names.size();
  if (!inside && choices.numberOutside)
    return qualifier + QString::number(value);
  const std::size_t at = inside ? static_cast<std::size_t>(value) : choices.names.size() - 1;
  // These names are written without the qualifier and share the index of names, so both lists must
  // run in parallel.
  if (csharp && !choices.csharpNames.empty())
    return QLatin1String(choices.csharpNames[at]);
  return qualifier + QLatin1String(choices.names[at]);
}

// The value of a line other than a look key's.
QString valueText(const ParamField &field, const ExportLine &line, const VTLParams &p, bool csharp) {
  // A field without a switch counts as on. Only some forms look at this: Int, for one, writes the
  // value even when the switch is off.
  const bool on = !field.onSwitch || p.*field.onSwitch;
  const int whole = static_cast<int>(field.number(p));
  switch (line.form) {
  case ExportForm::Bool:
    return boolText(on && field.isOn(p));
  case ExportForm::Positive:
    return boolText(field.number(p) > 0);
  case ExportForm::Int:
    return QString::number(whole);
  // Writes the field's default and ignores what the record holds.
  case ExportForm::Fixed:
    return QString::number(static_cast<int>(field.number(defaultParams())));
  case ExportForm::Zero:
    return QStringLiteral("0");
  case ExportForm::LevelWhenOn:
    return QString::number(on ? whole : 0);
  // Maps 0 to 100 onto 0 to 255 and keeps the fraction: 50 gives 127.5.
  case ExportForm::EightBitWhenOn:
    return on ? QString::number(field.number(p) * 255.0 / 100.0, 'g', 6) : QStringLiteral("0");
  // Scaled in single precision and then cut, not rounded; doing it in double could change the last
  // digit.
  case ExportForm::Hundredfold:
    return QString::number(static_cast<int>(static_cast<float>(field.number(p)) * 100.0f));
  case ExportForm::Real:
    return fixed2(realValue(field, p));
  case ExportForm::RealWhenOn:
    return on ? fixed2(realValue(field, p)) : QStringLiteral("0.0");
  case ExportForm::FloatLiteral:
    return fixed2(realValue(field, p)) + QLatin1Char('f');
  case ExportForm::FloatLiteralWhenOn:
    return on ? fixed2(realValue(field, p)) + QLatin1Char('f') : QStringLiteral("0.0f");
  case ExportForm::Choice:
    return choiceText(line.choices, whole, csharp);
  case ExportForm::ChoiceWhenOn:
    return choiceText(line.choices, on ? whole : 0, csharp);
  case ExportForm::DynamicRange:
    return boolText(dynamicRangeOn(p));
  // ApiWriter::field writes look keys itself and does not come here for them.
  case ExportForm::LookKey:
    break;
  }
  return QString();
}

// A field's line and the field it writes.
struct PlacedLine {
  const ParamField *field;
  const ExportLine *line;
};

// The lines of one section of one version, in their order.
const std::vector<PlacedLine> &sectionLines(ApiVersion version, ExportSection section) {
  // Built once, on first use. The entries point into the table of paramFields(), which must
  // therefore stay in place and unchanged afterwards.
  static const auto lines = [] {
    std::map<std::pair<ApiVersion, ExportSection>, std::vector<PlacedLine>> bySection;
    for (const ParamField &field : paramFields()) {
      for (const ExportLine &line : field.exported)
        bySection[{line.version, line.section}].push_back({&field, &line});
    }
    // Stable, so lines with an equal place keep the order of the parameter table.
    for (auto &entry : bySection)
      std::stable_sort(
          entry.second.begin(), entry.second.end(),
          [](const PlacedLine &a, const PlacedLine &b) { return a.line->place < b.line->place; });
    return bySection;
  }();
  static const std::vector<PlacedLine> none;
  const auto found = lines.find({version, section});
  return found == lines.end() ? none : found->second;
}

// Collects the lines of one export and joins them in text(). The version and language given at
// construction decide the prefix and ending: version 6 gives key=value, version 7 gives
// param.key=value; in C++ and Vtl.m_Param.key=value; in C#.
class ApiWriter {
public:
  ApiWriter(ApiVersion version, bool csharp)
      : m_version(version), m_csharp(csharp), m_prefix(version == ApiVersion::Six ? QString()
                                                       : csharp ? QStringLiteral("Vtl.m_Param.")
                                                                : QStringLiteral("param.")),
        m_end(version == ApiVersion::Six ? QString() : QStringLiteral(";")) {}

  void line(const QString &text) { m_lines << text; }
  void empty() { m_lines << QString(); }
  // One parameter line under the given name (prefix included).
  void set(const QString &fullName, const QString &value) {
    m_lines << fullName + QLatin1Char('=') + value + m_end;
  }
  void param(const char *name, bool value) { set(m_prefix + QLatin1String(name), boolText(value)); }

  // The guid line of a look key.
  void guid(const QString &base, const QString &hex) {
    // The assignment is the C# form; the strcpy form also serves version 6. Both bring their own
    // semicolon, so m_end is not added.
    const QString key = QLatin1Char('"') + hex + QLatin1Char('"');
    if (m_csharp)
      m_lines << base + QLatin1String(".guid = ") + key + QLatin1Char(';');
    else
      m_lines << QLatin1String("strcpy(") + base + QLatin1String(".guid,") + key + QLatin1String(");");
  }

  // The lines of one section from the parameter table, each under the owner (the prefix and the section's
  // name, or a layer's name, followed by ".").
  void section(const QString &owner, ExportSection section, const VTLParams &p,
               bool (*keep)(const ParamField &) = nullptr) {
    for (const PlacedLine &placed : sectionLines(m_version, section)) {
      if (!keep || keep(*placed.field))
        field(owner, *placed.field, *placed.line, p);
    }
  }

  bool csharp() const { return m_csharp; }
  const QString &prefix() const { return m_prefix; }
  QString text() const { return m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

private:
  void field(const QString &owner, const ParamField &field, const ExportLine &line, const VTLParams &p) {
    const QString name = owner + QLatin1String(line.key);
    if (line.form != ExportForm::LookKey) {
      set(name, valueText(field, line, p, m_csharp));
      return;
    }
    // With the switch off the line stays, but 32 zeros take the key's place.
    const bool on = !field.onSwitch || p.*field.onSwitch;
    // std::get throws when the member is of another kind, so the LookKey form fits only fields
    // that hold a LutKey.
    const LutKey &key = p.*std::get<LutKey VTLParams::*>(field.member);
    guid(name, on ? QString::fromStdString(guidToHex(key)) : QString(32, QLatin1Char('0')));
  }

  ApiVersion m_version;
  bool m_csharp;
  QString m_prefix;
  // What ends a parameter line.
  QString m_end;
  QStringList m_lines;
};

void writeCore(ApiWriter &w, const VTLParams &p) {
  w.line(QStringLiteral("; VTLCOREPARAM"));
  w.param("core.bEnabled", hasCoreCorrection(p));
  w.section(w.prefix() + QLatin1String("core."), ExportSection::Core, p);
}

void writeBeautify(ApiWriter &w, const VTLParams &p) {
  w.line(QStringLiteral("; VTLFBPARAM"));
  w.line(QStringLiteral("; Using auto config. Parameters are applied as a correction to automatically "
                        "calculated recommended values for each detected face"));
  w.line(QStringLiteral("; Parameter value 50 corresponds to a recommended value, values below and over are "
                        "linearly mapped"));
  w.line(QStringLiteral("; Exception: iCatchLight uses absolute parameter value"));
  w.empty();
  w.param("fb.bEnabled", hasFaceFeatures(p));
  w.section(w.prefix() + QLatin1String("fb."), ExportSection::Face, p);
}

// Enumeration names by value; a value outside the table is written as its number.
QString pick(int value, std::initializer_list<const char *> names) {
  if (value >= 0 && static_cast<std::size_t>(value) < names.size())
    return QLatin1String(names.begin()[value]);
  return QString::number(value);
}

// The position in the list is the type's number, so the order must not change: 2 gives
// MASK_RADIAL.
QString maskTypeName(int type) {
  return pick(type, {"MASK_NONE", "MASK_ALL", "MASK_RADIAL", "MASK_TOP", "MASK_BOTTOM", "MASK_ROUNDRECT"});
}

QString maskFloat(float value) {
  return QString::asprintf("%.8f", static_cast<double>(value)) + QLatin1Char('f');
}

// Writes one extra layer and its mask. The parameter values come from a masked copy of the record,
// the mask straight from the caller. Numbers count from 0: number 1 gives param.layer[1] and
// param.mask[1] in C++, Vtl.m_Param.layer1 and Vtl.m_Param.mask1 in C#.
void writeLayer(ApiWriter &w, int number, const VTLParams &record, const LayerMask &mask) {
  VTLParams p;
  groupMaskedCopy(p, record);
  const QString index = QString::number(number);
  const QString layer =
      w.prefix() + (w.csharp() ? QStringLiteral("layer%1") : QStringLiteral("layer[%1]")).arg(index);
  const QString maskName =
      w.prefix() + (w.csharp() ? QStringLiteral("mask%1") : QStringLiteral("mask[%1]")).arg(index);

  w.empty();
  w.line(p.bGroupFinishing
             ? QStringLiteral(";This layer is ENABLED")
             : QStringLiteral(";This layer is DISABLED.  Ignore this set of params if you wish"));
  w.empty();

  // Only the first two layers carry looks.
  const auto finishingOnly = [](const ParamField &field) {
    return field.group == &VTLParams::bGroupFinishing;
  };
  // The plus turns the lambda into a function pointer, which the conditional needs to find a
  // common type with nullptr.
  w.section(layer + QLatin1Char('.'), ExportSection::Layer, p, number < 2 ? nullptr : +finishingOnly);

  // A layer that is off gets MASK_NONE whatever its mask says. A type outside 0 to 5 on an active
  // layer, such as 7, gets no type line, while the geometry below still follows.
  const bool none = mask.type == 0 || !p.bGroupFinishing;
  if (none || (mask.type >= 1 && mask.type <= 5)) {
    const QString type = maskTypeName(none ? 0 : mask.type);
    w.set(maskName + QLatin1String(".type"),
          w.csharp() ? QLatin1String("VTLCORE_MASK_TYPE.VTLCORE_") + type : type);
  }
  const struct {
    const char *name;
    float value;
  } geometry[] = {
      {"centerX", mask.centerX}, {"centerY", mask.centerY},
      {"width", mask.width},     {"height", mask.height},
      {"radius", mask.radius},   {"feather", mask.feather},
      {"angle", mask.angle},     {"transparency", mask.transparency},
  };
  for (const auto &g : geometry)
    w.set(maskName + QLatin1Char('.') + QLatin1String(g.name), maskFloat(g.value));
  w.set(maskName + QLatin1String(".invert"), boolText(mask.invert));
}

} // namespace

// Block 0 is the main record and fills the named sections; up to three further blocks follow as
// layers. An empty parameter set gives an empty text.
QString exportPresetToApiV7(const QVTLParams &params, bool csharp) {
  ApiWriter w(ApiVersion::Seven, csharp);
  if (params.count() < 1)
    return QString();
  VTLParams p;
  const bool available = groupMaskedCopy(p, params.block(0));
  if (!available) {
    w.line(QStringLiteral("[Warning: original preset contains parameters not available in v.7 VTL API]"));
    w.empty();
  }
  w.line(QStringLiteral("[API v.7.x with 8.0 additions]"));
  w.line(csharp ? QStringLiteral("C# version") : QStringLiteral("C++ version"));

  writeCore(w, p);

  w.empty();
  w.line(QStringLiteral("; VTLNRPARAM"));
  w.section(w.prefix() + QLatin1String("nr."), ExportSection::Noise, p);

  w.empty();
  w.section(QString(), ExportSection::Opacity, p);
  w.line(QStringLiteral(
      "; NOTE: iOpacity defines fading applied to Vantelo Core and Noise processing in Halvesta"));

  w.empty();
  w.line(QStringLiteral("; VTLREPARAM"));
  w.section(w.prefix() + QLatin1String("re."), ExportSection::RedEye, p);

  w.empty();
  writeBeautify(w, p);

  w.empty();
  w.line(QStringLiteral("[VTC V3 ADDITIONS]"));
  w.empty();
  w.section(w.prefix() + QLatin1String("v3."), ExportSection::Newer, p);

  // Block 1 becomes layer 0, so a set of three blocks writes layers 0 and 1.
  for (int layer = 1; layer <= 3 && layer < params.count(); ++layer)
    writeLayer(w, layer - 1, params.block(layer), params.mask(layer));

  return w.text();
}

// Takes a single record, so extra layers and masks do not appear. The sections have an empty
// owner, and as version 6 adds no semicolon, ordinary parameter lines are bare key=value pairs.
QString exportPresetToApiV6(const VTLParams &record) {
  VTLParams p;
  const bool available = groupMaskedCopy(p, record);
  ApiWriter w(ApiVersion::Six, false);
  if (!available) {
    w.line(QStringLiteral("[Warning: original preset contains parameters not available through VTL API]"));
    w.empty();
  }
  w.line(QStringLiteral("[API v.6.1]"));
  w.section(QString(), ExportSection::Core, p);
  w.empty();
  w.section(QString(), ExportSection::Noise, p);
  w.line(QStringLiteral("; iSensitivity=<auto from preset>"));
  w.line(QStringLiteral("; iISO=<value from EXIF>"));
  w.line(QStringLiteral("; pCameraModel=<value from EXIF>"));
  w.empty();
  w.empty();
  w.section(QString(), ExportSection::Opacity, p);
  w.empty();
  w.section(QString(), ExportSection::RedEye, p);
  w.empty();
  w.line(QStringLiteral("; SFB API v 2.0"));
  w.line(
      QStringLiteral("; Using auto config. Parameters are applied as a correction to recommended values for "
                     "each detected face suing SFB Engine's GetRecommendedConfigurations()"));
  w.line(QStringLiteral("; Parameter value 50 corresponds to a recommended value, values below and over are "
                        "linearly mapped"));
  w.line(QStringLiteral("; Exception: cacthlightLevel uses absolute parameter value"));
  w.section(QString(), ExportSection::Face, p);
  return w.text();
}

// Joins the version 7 text in C++, the same in C# and the version 6 text, with a blank line
// between them. An empty set leaves just three line breaks.
QString apiExportText(const QVTLParams &params) {
  QString text = exportPresetToApiV7(params, false);
  text += QLatin1Char('\n');
  text += exportPresetToApiV7(params, true);
  text += QLatin1Char('\n');
  if (params.count() > 0)
    text += exportPresetToApiV6(params.block(0));
  text += QLatin1Char('\n');
  return text;
}

// QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
// leaves an earlier export as it was.
bool writeApiExportFile(const QString &path, const QVTLParams &params) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
    return false;
  const QByteArray bytes = apiExportText(params).toUtf8();
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
