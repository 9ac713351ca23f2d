/*
 * Compares the exported API texts of a parameter set with expected lines: the 7.x text in C++ and
 * in C#, and the 6.1 text, which is made from a single record. Each test starts from default
 * values, changes a few fields and exports again, so a difference in the text can be traced to
 * those fields. Most checks look for whole lines, and some also fix the position of a line,
 * because the order of the header and of the layer sections counts. The last test checks that the
 * export file joins the same three texts.
 */
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "model/apiexport.h"
#include "model/qvtlparams.h"
#include "tests/support/tempdir.h"

namespace {

QStringList linesOf(const QString &text) {
  return text.split(QLatin1Char('\n'));
}

// Compares whole lines, so a value that only begins alike is not accepted:
// "param.core.iContrast=5;" is not found in a text that holds "param.core.iContrast=50;".
bool hasLine(const QString &text, const QString &line) {
  return linesOf(text).contains(line);
}

TEST(ParamsExport, NewSetInCppBeginsAsDocumented) {
  const QString text = exportPresetToApiV7(QVTLParams(kParamLayerCount), false);
  const QStringList expected = {
      "[API v.7.x with 8.0 additions]",
      "C++ version",
      "; VTLCOREPARAM",
      "param.core.bEnabled=true;",
      "param.core.bAbnormalTintRemoval=false;",
      "param.core.eTintMode=TINTCORRECT_DEFAULT;",
      "param.core.fTintScale=0.00f;",
  };
  // The opening lines are compared as a block, which fixes their order as well as their content.
  EXPECT_EQ(linesOf(text).mid(0, expected.size()), expected);
  // These lines are looked for anywhere in the text, so their order is not checked. The opacity
  // line has no "param." prefix, and the C# text writes it in the same form.
  for (const char *line : {"param.core.eAggressiveness=AGGRESSIVENESS_CONSERVATIVE;",
                           "param.core.iMaxStrength=50;",
                           "param.core.bUseAutomaticStrengthSelection=true;",
                           "param.core.iContrast=50;",
                           "param.core.iBlackEnhancement=12;",
                           "param.core.fBiasScale=0.0f;",
                           "param.core.fSharpenScale=0.50f;",
                           "param.core.fInfrared=0.0f;",
                           "param.core.eDCFMode=DCF_STANDARD;",
                           "param.core.fDCF=0.50f;",
                           "param.core.bDynamicRange=true;",
                           "param.nr.bEnabled=true;",
                           "iOpacity=100;",
                           "param.re.bEnabled=true;",
                           "param.fb.bEnabled=true;",
                           "param.fb.iSmoothLevel=50;",
                           "param.fb.eSmoothMode=SKINMODE_BODY;",
                           "param.fb.iTeethLevel=0;",
                           "param.fb.eSkinToningType=SKINTONINGTYPE_WARM;",
                           "[VTC V3 ADDITIONS]",
                           "param.v3.iNeutralDensity=0;",
                           "strcpy(param.v3.lutOutput.guid,\"00000000000000000000000000000000\");",
                           "param.v3.lutOutput.strength=0;"})
    EXPECT_TRUE(hasLine(text, QString::fromLatin1(line))) << line;
}

TEST(ParamsExport, CSharpQualifiesEnumerations) {
  const QString text = exportPresetToApiV7(QVTLParams(kParamLayerCount), true);
  EXPECT_EQ(linesOf(text).mid(0, 3),
            QStringList({"[API v.7.x with 8.0 additions]", "C# version", "; VTLCOREPARAM"}));
  // The C# value is not always the C++ name behind its enumeration: AGGRESSIVENESS_CONSERVATIVE
  // becomes AGGRESSIVENESS.CONSERVATIVE, TINTCORRECT_DEFAULT keeps its full name, and DCF_STANDARD
  // becomes DCFMODE.FIDELITY_STANDARD. A name therefore can't be derived from the other language's
  // text.
  for (const char *line :
       {"Vtl.m_Param.core.eTintMode=TINTCORRECTION.TINTCORRECT_DEFAULT;",
        "Vtl.m_Param.core.eAggressiveness=AGGRESSIVENESS.CONSERVATIVE;",
        "Vtl.m_Param.core.eContrastMode=CONTRASTMODE.HIGH_CONTRAST;",
        "Vtl.m_Param.core.eBiasMode=BIASMODE.BIAS_NONE;",
        "Vtl.m_Param.core.eDCFMode=DCFMODE.FIDELITY_STANDARD;",
        "Vtl.m_Param.fb.eSmoothType=SKINSMOOTHTYPE.SKINSMOOTHTYPE_DEFAULT;",
        "Vtl.m_Param.v3.lutOutput.guid = \"00000000000000000000000000000000\";", "iOpacity=100;"})
    EXPECT_TRUE(hasLine(text, QString::fromLatin1(line))) << line;
}

TEST(ParamsExport, OutputLookAndTheWarningLine) {
  const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
  QVTLParams set(kParamLayerCount);
  // The looks group is left at its default here. The first half of the test relies on that default
  // being off.
  set.block(0).boutLUT = true;
  set.block(0).outLUT = guidFromHex(key.toStdString());
  set.block(0).iOutLUTstrength = 80;

  // Under an off looks group the look is written as none and needs no warning.
  const QString off = exportPresetToApiV7(set, false);
  EXPECT_TRUE(off.startsWith(QLatin1String("[API v.7.x")));
  EXPECT_TRUE(hasLine(off, "strcpy(param.v3.lutOutput.guid,\"00000000000000000000000000000000\");"));
  EXPECT_TRUE(hasLine(off, "param.v3.lutOutput.strength=0;"));
  EXPECT_TRUE(exportPresetToApiV6(set.block(0)).startsWith(QLatin1String("[API v.6.1]")));

  set.block(0).bGroupLooks = true;
  const QString cpp = exportPresetToApiV7(set, false);
  // The warning and an empty line come before the usual header, which moves from index 0 to index
  // 2.
  EXPECT_EQ(linesOf(cpp).mid(0, 3),
            QStringList({"[Warning: original preset contains parameters not available in v.7 VTL API]", "",
                         "[API v.7.x with 8.0 additions]"}));
  EXPECT_TRUE(hasLine(cpp, "strcpy(param.v3.lutOutput.guid,\"" + key + "\");"));
  EXPECT_TRUE(hasLine(cpp, "param.v3.lutOutput.strength=80;"));
  // C# assigns the guid as a string with spaces around the equals sign, where C++ copies it with
  // strcpy.
  EXPECT_TRUE(hasLine(exportPresetToApiV7(set, true), "Vtl.m_Param.v3.lutOutput.guid = \"" + key + "\";"));
  // The 6.1 text has its own wording for the warning, so the two headers can't share one expected
  // list.
  EXPECT_EQ(linesOf(exportPresetToApiV6(set.block(0))).mid(0, 3),
            QStringList({"[Warning: original preset contains parameters not available through VTL API]", "",
                         "[API v.6.1]"}));
}

TEST(ParamsExport, SwitchedOffValuesAreWrittenAsZero) {
  VTLParams p;
  setDefaultParams(p);
  // Only the switches change and the stored amounts stay, so the zeros expected below come from
  // the switches.
  p.exposureOn = false;
  p.sharpenOn = false;
  const QVTLParams set(p);
  const QString v7 = exportPresetToApiV7(set, false);
  EXPECT_TRUE(hasLine(v7, "param.core.iStrength=0;"));
  EXPECT_TRUE(hasLine(v7, "param.core.fSharpenScale=0.0f;"));
  // ASSOn is not touched in this record. Automatic strength must be written as off because
  // exposure is off.
  EXPECT_TRUE(hasLine(v7, "param.core.bUseAutomaticStrengthSelection=false;"));
  const QString v6 = exportPresetToApiV6(p);
  EXPECT_TRUE(hasLine(v6, "piExposureStrength=0"));
  EXPECT_TRUE(hasLine(v6, "fSharpen=0.0"));
  EXPECT_TRUE(hasLine(v6, "bASS=false"));

  // A feature under an off group is written as off.
  VTLParams q;
  setDefaultParams(q);
  // The contrast and exposure switches are left as they are, so these lines test the effect of the
  // group.
  q.bGroupTone = false;
  q.ASSOn = false;
  EXPECT_TRUE(hasLine(exportPresetToApiV7(QVTLParams(q), false), "param.core.bContrast=false;"));
  EXPECT_TRUE(hasLine(exportPresetToApiV7(QVTLParams(q), false), "param.core.iStrength=0;"));
}

TEST(ParamsExport, VersionSixText) {
  VTLParams p;
  setDefaultParams(p);
  p.fbCatchlightOn = true;
  p.skinDepthOn = true;
  // The stored 80 is a percentage that the 6.1 text writes as a fraction, hence fBiasScale=0.80
  // below.
  p.skinDepth = 80;
  const QStringList lines = linesOf(exportPresetToApiV6(p));
  EXPECT_EQ(lines.mid(0, 4), QStringList({"[API v.6.1]", "bTintCorrection=false",
                                          "eTintMethod=TINTCORRECT_DEFAULT", "fTintScale=0.00"}));
  for (const char *line :
       {"fDepth=0.50", "iBlackEnhance=12", "eBias=BIAS_AVERAGE_PREFERENCE", "fBiasScale=0.80",
        "fSkinToneScale=0.0f", "eSkinToneVersion=SKINTONE_VER1", "eRedEye=1", "catchlightLevel=127.5",
        "skinSmoothingLevel=50", "teethWhiteningLevel=0", "skinSmoothingType=SFB_SKIN_SMOOTHING_EVEN"})
    EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line;
  // The text ends with a newline, so splitting it leaves an empty last entry. The last written
  // line is therefore the one at size() - 2.
  EXPECT_EQ(lines.last(), QString());
  EXPECT_EQ(lines.at(lines.size() - 2), "skinSmoothingType=SFB_SKIN_SMOOTHING_EVEN");
}

TEST(ParamsExport, LayerSections) {
  QVTLParams set(kParamLayerCount);
  set.block(1).bGroupFinishing = true;
  set.block(1).bFinishExposure = true;
  set.block(1).iFinishExposure = 25;
  set.block(1).iFinishTemp = 40; // its switch is off
  set.mask(1).type = 2;
  set.mask(1).centerX = 0.25f;
  set.mask(2).type = 4; // on a disabled layer
  set.setGradFilterEnabled(true);

  // Layer numbers shift by one in the export: block(1) and mask(1) of the set are written as
  // param.layer[0] and param.mask[0]. Layer 0 has no section of this kind, as its values fill the
  // set-wide sections.
  const QString cpp = exportPresetToApiV7(set, false);
  const QStringList lines = linesOf(cpp);
  const int first = lines.indexOf(";This layer is ENABLED");
  ASSERT_GE(first, 1);
  EXPECT_EQ(lines.at(first - 1), QString());
  EXPECT_EQ(lines.at(first + 1), QString());
  // Offsets count from the marker line. An empty line follows it, so the layer's own lines begin
  // at +2, the exposure at +4 is the third of them and the sky look at +12 the eleventh. The
  // temperature is written as 0 although 40 is stored, since its switch is off.
  EXPECT_EQ(lines.at(first + 2), "param.layer[0].iFinishTemp=0;");
  EXPECT_EQ(lines.at(first + 4), "param.layer[0].iFinishExposure=25;");
  EXPECT_EQ(lines.at(first + 12),
            "strcpy(param.layer[0].lutInputSky.guid,\"00000000000000000000000000000000\");");
  EXPECT_TRUE(hasLine(cpp, "param.mask[0].type=MASK_RADIAL;"));
  // Mask geometry is written with eight decimals, unlike the two of fTintScale=0.00f.
  EXPECT_TRUE(hasLine(cpp, "param.mask[0].centerX=0.25000000f;"));
  EXPECT_TRUE(hasLine(cpp, "param.mask[0].feather=0.50000000f;"));
  EXPECT_TRUE(hasLine(cpp, "param.mask[0].invert=false;"));
  // The two are layers 2 and 3 of the set. Layer 2 has a mask type but no group switched on, which
  // is not enough to enable it.
  EXPECT_EQ(lines.count(";This layer is DISABLED.  Ignore this set of params if you wish"), 2);
  // The type 4 stored for layer 2 must not show, because the layer is disabled.
  EXPECT_TRUE(hasLine(cpp, "param.mask[1].type=MASK_NONE;"));
  EXPECT_TRUE(hasLine(cpp, "param.layer[2].iFinishContrast=0;"));
  EXPECT_TRUE(hasLine(cpp, "param.mask[2].type=MASK_NONE;"));
  // The finishing layer has no looks of its own.
  EXPECT_FALSE(cpp.contains("param.layer[2].lutInputSky"));
  EXPECT_TRUE(cpp.contains("param.layer[1].lutInputFoliageBrown"));

  const QString cs = exportPresetToApiV7(set, true);
  // C# has a separate member for each layer and mask, so the index is part of the name: layer0
  // instead of layer[0].
  EXPECT_TRUE(hasLine(cs, "Vtl.m_Param.layer0.iFinishExposure=25;"));
  EXPECT_TRUE(hasLine(cs, "Vtl.m_Param.mask0.type=VTLCORE_MASK_TYPE.VTLCORE_MASK_RADIAL;"));
  EXPECT_TRUE(hasLine(cs, "Vtl.m_Param.layer0.lutInputSky.guid = \"00000000000000000000000000000000\";"));
  EXPECT_TRUE(hasLine(cs, "Vtl.m_Param.mask1.type=VTLCORE_MASK_TYPE.VTLCORE_MASK_NONE;"));

  // A mask type outside the table on an enabled layer writes no type line.
  set.mask(1).type = 9;
  EXPECT_FALSE(exportPresetToApiV7(set, false).contains("param.mask[0].type="));
}

TEST(ParamsExport, ExportFileHoldsTheThreeTexts) {
  TempDir dir;
  const QString path = QString::fromStdString(dir.file("export.txt"));
  const QVTLParams set(kParamLayerCount);
  ASSERT_TRUE(writeApiExportFile(path, set));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  // Each text is followed by one extra newline, the last one included. The 6.1 text takes layer 0
  // only.
  EXPECT_EQ(text, exportPresetToApiV7(set, false) + "\n" + exportPresetToApiV7(set, true) + "\n" +
                      exportPresetToApiV6(set.block(0)) + "\n");
  // Nothing here creates the directory "missing", so the file can't be opened and the failure must
  // come back as false.
  EXPECT_FALSE(writeApiExportFile(QString::fromStdString(dir.file("missing/export.txt")), set));
}

} // namespace
