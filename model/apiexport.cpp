#include "model/apiexport.h"

#include <algorithm>

#include <QSaveFile>
#include <QStringList>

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

QString skinModeName(int mode) {
  return mode == 0 ? QStringLiteral("SKINMODE_FACE") : QStringLiteral("SKINMODE_BODY");
}

int levelWhenOn(bool on, int level) {
  return on ? level : 0;
}

struct Look {
  const char *name;
  bool on;
  const LutKey &key;
  int strength;
};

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

  // Key and strength lines of one look; owner is the prefix followed by "v3." or a layer name and ".".
  void look(const QString &owner, const Look &look) {
    const QString base = owner + QLatin1String(look.name);
    const QString key = QLatin1Char('"') + keyText(look.on, look.key) + QLatin1Char('"');
    if (m_csharp)
      m_lines << base + QLatin1String(".guid = ") + key + QLatin1Char(';');
    else
      m_lines << QLatin1String("strcpy(") + base + QLatin1String(".guid,") + key + QLatin1String(");");
    set(base + QLatin1String(".strength"), QString::number(look.on ? look.strength : 0));
  }

  bool csharp() const { return m_csharp; }
  const QString &prefix() const { return m_prefix; }
  QString text() const { return m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

private:
  bool m_csharp;
  QString m_prefix;
  QStringList m_lines;
};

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
  w.param("fb.bSmooth", p.fbSmoothOn);
  w.param("fb.iSmoothLevel", levelWhenOn(p.fbSmoothOn, p.fbSmooth));
  w.enumeration("fb.eSmoothMode", "SKINMODE.", skinModeName(p.fbSmoothMode));
  w.enumeration("fb.eSmoothType", "SKINSMOOTHTYPE.",
                p.fbSmoothType == 0   ? QStringLiteral("SKINSMOOTHTYPE_SUBTLE")
                : p.fbSmoothType == 1 ? QStringLiteral("SKINSMOOTHTYPE_DEFAULT")
                                      : QStringLiteral("SKINSMOOTHTYPE_SUPERSMOOTH"));
  w.param("fb.bEnlarge", p.fbEyeEnlargeOn);
  w.param("fb.iEnlargeLevel", levelWhenOn(p.fbEyeEnlargeOn, p.fbEyeEnlarge));
  w.param("fb.bEnhance", p.fbEyeEnhanceOn);
  w.param("fb.iEnhanceLevel", levelWhenOn(p.fbEyeEnhanceOn, p.fbEyeEnhance));
  w.param("fb.bEyeCirc", p.fbEyeCirclesOn);
  w.param("fb.iEyeCirc", levelWhenOn(p.fbEyeCirclesOn, p.fbEyeCircles));
  w.param("fb.bTeeth", p.fbTeethOn);
  w.param("fb.iTeethLevel", levelWhenOn(p.fbTeethOn, p.fbTeeth));
  w.param("fb.bBlemish", p.fbBlemishOn);
  w.param("fb.iBlemish", levelWhenOn(p.fbBlemishOn, p.fbBlemish));
  w.param("fb.bSlim", p.fbFaceSlimOn);
  w.param("fb.iSlim", levelWhenOn(p.fbFaceSlimOn, p.fbFaceSlim));
  w.param("fb.bDeFlash", p.fbDeflashOn);
  w.param("fb.iDeFlash", levelWhenOn(p.fbDeflashOn, p.fbDeflash));
  w.param("fb.bCatchLight", p.fbCatchlightOn);
  w.param("fb.iCatchLight", levelWhenOn(p.fbCatchlightOn, p.fbCatchlight));
  w.param("fb.iCatchLightMode", p.fbCatchlightMode);
  w.param("fb.bSkinToning", p.fbSkinToningOn);
  w.param("fb.iSkinToning", levelWhenOn(p.fbSkinToningOn, p.fbSkinToning));
  w.enumeration("fb.eSkinToningMode", "SKINMODE.", skinModeName(p.fbSkinToningMode));
  const int toningType = p.fbSkinToningType < 0 ? 4 : std::min(p.fbSkinToningType, 4);
  w.enumeration("fb.eSkinToningType", "SKINTONINGTYPE.",
                pick(toningType, {"SKINTONINGTYPE_WHITE", "SKINTONINGTYPE_PALE", "SKINTONINGTYPE_WARM",
                                  "SKINTONINGTYPE_TAN", "SKINTONINGTYPE_FOUNDATION"}));
  w.param("fb.bLipSharpen", p.fbLipSharpOn);
  w.param("fb.iLipSharpen", levelWhenOn(p.fbLipSharpOn, p.fbLipSharp));
  w.enumeration("fb.eLipSharpenType", "LIPSHARPENTYPE.",
                p.fbLipSharpType == 0   ? QStringLiteral("LIPSHARPENTYPE_FINE")
                : p.fbLipSharpType == 1 ? QStringLiteral("LIPSHARPENTYPE_MEDIUM")
                                        : QStringLiteral("LIPSHARPENTYPE_COARSE"));
  w.param("fb.bBlush", p.fbBlushOn);
  w.param("fb.iBlush", levelWhenOn(p.fbBlushOn, p.fbBlush));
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

  const struct {
    const char *name;
    int value;
  } finishing[] = {
      {"iFinishTemp", levelWhenOn(p.bFinishTemp, p.iFinishTemp)},
      {"iFinishTint", levelWhenOn(p.bFinishTint, p.iFinishTint)},
      {"iFinishExposure", levelWhenOn(p.bFinishExposure, p.iFinishExposure)},
      {"iFinishBlacks", levelWhenOn(p.bFinishBlacks, p.iFinishBlacks)},
      {"iFinishShadows", levelWhenOn(p.bFinishShadows, p.iFinishShadows)},
      {"iFinishHighlights", levelWhenOn(p.bFinishHighlights, p.iFinishHighlights)},
      {"iFinishWhites", levelWhenOn(p.bFinishWhites, p.iFinishWhites)},
      {"iFinishSaturation", levelWhenOn(p.bFinishSaturation, p.iFinishSaturation)},
      {"iFinishVibrancy", levelWhenOn(p.bFinishVibrancy, p.iFinishVibrancy)},
      {"iFinishContrast", levelWhenOn(p.bFinishContrast, p.iFinishContrast)},
  };
  for (const auto &f : finishing)
    w.set(layer + QLatin1Char('.') + QLatin1String(f.name), QString::number(f.value));

  if (number < 2) {
    const QString owner = layer + QLatin1Char('.');
    w.look(owner, {"lutInputSky", p.bBuiltinInLutSky, p.guidBuiltinInlutSky, p.iBuiltinInLutSky});
    w.look(owner, {"lutInputFoliageGreen", p.bBuiltinInLutFoliage, p.guidBuiltinInlutFoliageGreen,
                   p.iBuiltinInLutFoliageGreen});
    w.look(owner, {"lutInputFoliageBrown", p.bBuiltinInLutFoliage, p.guidBuiltinInlutFoliageBrown,
                   p.iBuiltinInLutFoliageBrown});
  }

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
  w.param("nr.bEnabled", p.noiseRemovalOn);
  w.param("nr.iPreset", p.presetNumber);
  w.param("nr.iStrengthOffset", p.noiseStrength);
  w.param("nr.iDetailOffset", p.noiseDetail);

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
  w.param("v3.bPreprocessEV", p.bPreprocessEV);
  w.param("v3.iPreprocessEV", levelWhenOn(p.bPreprocessEV, p.iPreprocessEV));
  w.param("v3.iNeutralDensity", levelWhenOn(p.bNeutralDensity, p.iNeutralDensity));
  w.param("v3.iColorVibrancy", levelWhenOn(p.bBuiltinOutLutVibrancy, p.iBuiltinOutLutVibrancy));
  const QString v3 = w.prefix() + QLatin1String("v3.");
  w.look(v3, {"lutInputCorrective", p.binLUT, p.inLUT, p.iInLUTstrength});
  w.look(v3, {"lutInputSky", p.bBuiltinInLutSky, p.guidBuiltinInlutSky, p.iBuiltinInLutSky});
  w.look(v3, {"lutInputFoliageGreen", p.bBuiltinInLutFoliage, p.guidBuiltinInlutFoliageGreen,
              p.iBuiltinInLutFoliageGreen});
  w.look(v3, {"lutInputFoliageBrown", p.bBuiltinInLutFoliage, p.guidBuiltinInlutFoliageBrown,
              p.iBuiltinInLutFoliageBrown});
  w.look(v3, {"lutOutput", p.boutLUT, p.outLUT, p.iOutLUTstrength});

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
