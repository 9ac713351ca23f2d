#include "model/apiexport.h"

#include <algorithm>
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

QString keyText(bool on, const LutKey &key) {
  return on ? QString::fromStdString(guidToHex(key)) : QString(32, QLatin1Char('0'));
}

// Enumeration names by value; a value outside the table is written as its number.
QString pick(int value, std::initializer_list<const char *> names) {
  if (value >= 0 && static_cast<std::size_t>(value) < names.size())
    return QLatin1String(names.begin()[value]);
  return QString::number(value);
}

QString tintModeName(int method) {
  return pick(method, {"TINTCORRECT_AGGRESSIVE", "TINTCORRECT_DEFAULT", "TINTCORRECT_CONSERVATIVE",
                       "TINTCORRECT_STRONGEST"});
}

QString biasName(const VTLParams &p) {
  if (!p.skinDepthOn)
    return QStringLiteral("BIAS_NONE");
  return pick(p.skinDepthBias,
              {"BIAS_NONE", "BIAS_ASIAN_PREFERENCE", "BIAS_AVERAGE_PREFERENCE", "BIAS_BRIGHTER_PREFERENCE"});
}

int levelWhenOn(bool on, int level) {
  return on ? level : 0;
}

class V7Writer {
public:
  explicit V7Writer(bool csharp)
      : m_csharp(csharp), m_prefix(csharp ? QStringLiteral("Vtl.m_Param.") : QStringLiteral("param.")) {}

  void line(const QString &text) { m_lines << text; }
  void empty() { m_lines << QString(); }
  // One parameter line under the given name (prefix included).
  void set(const QString &fullName, const QString &value) {
    m_lines << fullName + QLatin1Char('=') + value + QLatin1Char(';');
  }
  void param(const char *name, const QString &value) { set(m_prefix + QLatin1String(name), value); }
  void param(const char *name, bool value) { param(name, boolText(value)); }
  void param(const char *name, int value) { param(name, QString::number(value)); }
  // An enumeration value, with its C# qualifier.
  void enumeration(const char *name, const char *qualifier, const QString &value) {
    param(name, m_csharp ? QLatin1String(qualifier) + value : value);
  }
  void floatF(const char *name, float value) { param(name, fixed2(value) + QLatin1Char('f')); }

  // The guid line of a look key.
  void guid(const QString &base, const QString &hex) {
    const QString key = QLatin1Char('"') + hex + QLatin1Char('"');
    if (m_csharp)
      m_lines << base + QLatin1String(".guid = ") + key + QLatin1Char(';');
    else
      m_lines << QLatin1String("strcpy(") + base + QLatin1String(".guid,") + key + QLatin1String(");");
  }

  // One field's line as its row in the parameter table says.
  void field(const QString &owner, const ParamField &field, const VTLParams &p) {
    const QString name = owner + QLatin1String(field.exported.key);
    const bool on = !field.onSwitch || p.*field.onSwitch;
    switch (field.exported.form) {
    case ExportForm::Bool:
      set(name, boolText(field.isOn(p)));
      break;
    case ExportForm::Int:
      set(name, QString::number(static_cast<int>(field.number(p))));
      break;
    case ExportForm::LevelWhenOn:
      set(name, QString::number(on ? static_cast<int>(field.number(p)) : 0));
      break;
    case ExportForm::Choice: {
      const auto &names = field.exported.choices;
      const int value = static_cast<int>(field.number(p));
      const QString choice = QLatin1String(
          value >= 0 && static_cast<std::size_t>(value) < names.size() ? names[value] : names.back());
      set(name, m_csharp ? QLatin1String(field.exported.qualifier) + choice : choice);
      break;
    }
    case ExportForm::LookKey:
      guid(name, keyText(on, p.*std::get<LutKey VTLParams::*>(field.member)));
      break;
    }
  }

  bool csharp() const { return m_csharp; }
  const QString &prefix() const { return m_prefix; }
  QString text() const { return m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

private:
  bool m_csharp;
  QString m_prefix;
  QStringList m_lines;
};

// The lines of one section from the parameter table, in the section's order, each under the owner
// (the prefix and the section's name, or a layer's name, followed by ".").
void writeFields(V7Writer &w, const QString &owner, int ExportPlace::*section, const VTLParams &p,
                 bool (*keep)(const ParamField &) = nullptr) {
  std::vector<const ParamField *> rows;
  for (const ParamField &field : paramFields()) {
    if (field.exported.*section >= 0 && (!keep || keep(field)))
      rows.push_back(&field);
  }
  std::stable_sort(rows.begin(), rows.end(), [section](const ParamField *a, const ParamField *b) {
    return a->exported.*section < b->exported.*section;
  });
  for (const ParamField *field : rows)
    w.field(owner, *field, p);
}

void writeCore(V7Writer &w, const VTLParams &p) {
  w.line(QStringLiteral("; VTLCOREPARAM"));
  w.param("core.bEnabled", p.tintOn || p.exposureOn || p.contrastOn || p.TCCOn || p.DCFOn || p.sharpenOn ||
                               p.lightDiffusionOn || p.skinToneCorrectionOn || p.skinDepthOn);
  w.param("core.bAbnormalTintRemoval", p.tintOn);
  w.enumeration("core.eTintMode", "TINTCORRECTION.", tintModeName(p.tintMethod));
  w.floatF("core.fTintScale", p.tintScale);
  w.param("core.bVibrancy", p.TCCOn);
  w.param("core.iVibrancy", p.TCC);
  w.param("core.bUseAutomaticStrengthSelection", p.exposureOn && p.ASSOn);
  if (w.csharp())
    w.param("core.eAggressiveness",
            pick(p.aggressive,
                 {"AGGRESSIVENESS.CONSERVATIVE", "AGGRESSIVENESS.MODERATE", "AGGRESSIVENESS.AGGRESSIVE"}));
  else
    w.param("core.eAggressiveness",
            pick(p.aggressive,
                 {"AGGRESSIVENESS_CONSERVATIVE", "AGGRESSIVENESS_MODERATE", "AGGRESSIVENESS_AGGRESSIVE"}));
  w.param("core.iMaxStrength", p.governor);
  w.param("core.iStrength", p.exposureOn ? p.strength : 0);
  w.param("core.bContrast", p.contrastOn);
  w.param("core.iContrast", static_cast<int>(p.contrast * 100.0f));
  w.enumeration("core.eContrastMode", "CONTRASTMODE.",
                p.contrastMode == 0 ? QStringLiteral("HIGH_CONTRAST") : QStringLiteral("HIGH_DEFINITION"));
  w.param("core.iBlackEnhancement", 12);
  w.enumeration("core.eBiasMode", "BIASMODE.", biasName(p));
  if (p.skinDepthOn)
    w.floatF("core.fBiasScale", static_cast<float>(p.skinDepth) / 100.0f);
  else
    w.param("core.fBiasScale", QStringLiteral("0.0f"));
  w.param("core.bSharpen", p.sharpenOn);
  if (p.sharpenOn)
    w.floatF("core.fSharpenScale", p.shrp_scal_1);
  else
    w.param("core.fSharpenScale", QStringLiteral("0.0f"));
  w.param("core.bInfrared", p.skinToneCorrectionOn);
  if (p.skinToneCorrectionOn)
    w.floatF("core.fInfrared", p.skinToneScale);
  else
    w.param("core.fInfrared", QStringLiteral("0.0f"));
  w.param("core.bDCF", p.DCFOn);
  if (w.csharp())
    w.param("core.eDCFMode", p.DCF == 0 ? QStringLiteral("DCFMODE.FIDELITY_STANDARD")
                                        : QStringLiteral("DCFMODE.FIDELITY_VIVID"));
  else
    w.param("core.eDCFMode", p.DCF == 0 ? QStringLiteral("DCF_STANDARD") : QStringLiteral("DCF_VIVID"));
  w.floatF("core.fDCF", static_cast<float>(p.iFidelity) / 100.0f);
  w.param("core.bLightDiffusion", p.lightDiffusionOn);
  w.floatF("core.fLightDiffusion", static_cast<float>(p.iLightDiffusion) / 100.0f);
  w.param("core.bUseFAE", p.bFAE);
  bool dynamicRange = true;
  if (p.iDynamicRangeMode == 1)
    dynamicRange = p.exposureOn || p.contrastOn;
  else if (p.iDynamicRangeMode == 2)
    dynamicRange = false;
  w.param("core.bDynamicRange", dynamicRange);
}

void writeBeautify(V7Writer &w, const VTLParams &p) {
  w.line(QStringLiteral("; VTLFBPARAM"));
  w.line(QStringLiteral("; Using auto config. Parameters are applied as a correction to automatically "
                        "calculated recommended values for each detected face"));
  w.line(QStringLiteral("; Parameter value 50 corresponds to a recommended value, values below and over are "
                        "linearly mapped"));
  w.line(QStringLiteral("; Exception: iCatchLight uses absolute parameter value"));
  w.empty();
  w.param("fb.bEnabled", hasFaceFeatures(p));
  writeFields(w, w.prefix() + QLatin1String("fb."), &ExportPlace::face, p);
}

QString maskTypeName(int type) {
  return pick(type, {"MASK_NONE", "MASK_ALL", "MASK_RADIAL", "MASK_TOP", "MASK_BOTTOM", "MASK_ROUNDRECT"});
}

QString maskFloat(float value) {
  return QString::asprintf("%.8f", static_cast<double>(value)) + QLatin1Char('f');
}

void writeLayer(V7Writer &w, int number, const VTLParams &record, const LayerMask &mask) {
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
  writeFields(w, layer + QLatin1Char('.'), &ExportPlace::layer, p, number < 2 ? nullptr : +finishingOnly);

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

QString exportPresetToApiV7(const QVTLParams &params, bool csharp) {
  V7Writer w(csharp);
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
  writeFields(w, w.prefix() + QLatin1String("nr."), &ExportPlace::noise, p);

  w.empty();
  w.set(QStringLiteral("iOpacity"), QString::number(p.vtOpacity));
  w.line(QStringLiteral(
      "; NOTE: iOpacity defines fading applied to Vantelo Core and Noise processing in Halvesta"));

  w.empty();
  w.line(QStringLiteral("; VTLREPARAM"));
  w.param("re.bEnabled", p.redeye > 0);

  w.empty();
  writeBeautify(w, p);

  w.empty();
  w.line(QStringLiteral("[VTC V3 ADDITIONS]"));
  w.empty();
  writeFields(w, w.prefix() + QLatin1String("v3."), &ExportPlace::newer, p);

  for (int layer = 1; layer <= 3 && layer < params.count(); ++layer)
    writeLayer(w, layer - 1, params.block(layer), params.mask(layer));

  return w.text();
}

QString exportPresetToApiV6(const VTLParams &record) {
  VTLParams p;
  const bool available = groupMaskedCopy(p, record);
  QStringList lines;
  auto set = [&lines](const char *name, const QString &value) {
    lines << QLatin1String(name) + QLatin1Char('=') + value;
  };
  auto setInt = [&set](const char *name, int value) { set(name, QString::number(value)); };
  auto setBool = [&set](const char *name, bool value) { set(name, boolText(value)); };

  if (!available) {
    lines << QStringLiteral("[Warning: original preset contains parameters not available through VTL API]");
    lines << QString();
  }
  lines << QStringLiteral("[API v.6.1]");
  setBool("bTintCorrection", p.tintOn);
  set("eTintMethod", tintModeName(p.tintMethod));
  set("fTintScale", fixed2(p.tintScale));
  setBool("bVibrancy", p.TCCOn);
  setInt("iVibrancy", p.TCC);
  setBool("bASS", p.exposureOn && p.ASSOn);
  set("eAggressive", pick(p.aggressive, {"AGGRESSIVENESS_CONSERVATIVE", "AGGRESSIVENESS_MODERATE",
                                         "AGGRESSIVENESS_AGGRESSIVE"}));
  setInt("iGovernor", p.governor);
  setInt("piExposureStrength", p.exposureOn ? p.strength : 0);
  setBool("bDepth", p.contrastOn);
  set("fDepth", fixed2(p.contrast));
  set("eDepthMode",
      p.contrastMode == 0 ? QStringLiteral("HIGH_CONTRAST") : QStringLiteral("HIGH_DEFINITION"));
  setInt("iBlackEnhance", 12);
  set("eBias", biasName(p));
  set("fBiasScale", p.skinDepthOn ? fixed2(static_cast<float>(p.skinDepth) / 100.0f) : QStringLiteral("0.0"));
  setBool("bSharpen", p.sharpenOn);
  set("fSharpen", p.sharpenOn ? fixed2(p.shrp_scal_1) : QStringLiteral("0.0"));
  setBool("bSkinToneCorr", p.skinToneCorrectionOn);
  set("eSkinToneVersion", QStringLiteral("SKINTONE_VER1"));
  set("fSkinToneScale",
      p.skinToneCorrectionOn ? fixed2(p.skinToneScale) + QLatin1Char('f') : QStringLiteral("0.0f"));
  setBool("bFidelity", p.DCFOn);
  set("eFidelityMode", p.DCF == 0 ? QStringLiteral("DCF_STANDARD") : QStringLiteral("DCF_VIVID"));
  setBool("bLightDiffusion", p.lightDiffusionOn);
  lines << QString();
  setBool("bNoiseRemoval", p.noiseRemovalOn);
  setInt("iPreset", p.presetNumber);
  setInt("iStrengthOffset", p.noiseStrength);
  setInt("iDetailOffset", p.noiseDetail);
  lines << QStringLiteral("; iSensitivity=<auto from preset>") << QStringLiteral("; iISO=<value from EXIF>")
        << QStringLiteral("; pCameraModel=<value from EXIF>") << QString() << QString();
  setInt("iOpacity", p.vtOpacity);
  lines << QString();
  setInt("eRedEye", p.redeye);
  lines << QString();
  lines << QStringLiteral("; SFB API v 2.0")
        << QStringLiteral(
               "; Using auto config. Parameters are applied as a correction to recommended values for "
               "each detected face suing SFB Engine's GetRecommendedConfigurations()")
        << QStringLiteral(
               "; Parameter value 50 corresponds to a recommended value, values below and over are "
               "linearly mapped")
        << QStringLiteral("; Exception: cacthlightLevel uses absolute parameter value");
  if (p.fbCatchlightOn)
    set("catchlightLevel", QString::number(static_cast<double>(p.fbCatchlight) * 255.0 / 100.0, 'g', 6));
  else
    setInt("catchlightLevel", 0);
  setInt("eyeCirclesLevel", levelWhenOn(p.fbEyeCirclesOn, p.fbEyeCircles));
  setInt("eyesEnhancementLevel", levelWhenOn(p.fbEyeEnhanceOn, p.fbEyeEnhance));
  setInt("eyesEnlargementLevel", levelWhenOn(p.fbEyeEnlargeOn, p.fbEyeEnlarge));
  setInt("faceSlimmingLevel", levelWhenOn(p.fbFaceSlimOn, p.fbFaceSlim));
  setInt("skinSmoothingLevel", levelWhenOn(p.fbSmoothOn, p.fbSmooth));
  setInt("teethWhiteningLevel", levelWhenOn(p.fbTeethOn, p.fbTeeth));
  setInt("blemishLevel", levelWhenOn(p.fbBlemishOn, p.fbBlemish));
  setInt("deflashLevel", levelWhenOn(p.fbDeflashOn, p.fbDeflash));
  setInt("skinToningLevel", 0);
  setInt("eyelinerLevel", 0);
  set("skinSmoothingType", QStringLiteral("SFB_SKIN_SMOOTHING_EVEN"));
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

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
