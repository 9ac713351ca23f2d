/*
 * Checks the XML form of a single preset by reading small hand-written profiles, writing presets
 * back and comparing values or text. The tests cover key names and their older aliases, number and
 * switch formats, ranges, languages, icons, layers, broken input and the layouts chosen by the
 * preset's version. Reading and writing are often chained, since a value can look right in memory
 * and still change on its way through a file. Block 0 holds the main correction, and blocks and
 * masks from 1 upwards belong to the layers.
 */
#include "model/qvtlparams.h"
#include "platform/params/layermask.h"
#include "platform/params/lutkey.h"
#include "tests/presets/presetfixture.h"

namespace {

class PresetXmlTest : public PresetFixture {};

// The old key "whiteBalanceType" stands in for "tintMethod", and "noiseDetails" for "noiseDetail",
// but the current key wins in either order. In the second row 3 is read first, and the 2 from the
// old key after it is ignored. Rows without a tint key expect 1, the starting value.
TEST_F(PresetXmlTest, CorrectionAliasesCountOnlyUntilTheCurrentKeyIsMet) {
  struct Case {
    const char *children;
    int tintMethod;
    int noiseDetail;
  };
  const Case cases[] = {
      {"<whiteBalanceType>2</whiteBalanceType><tintMethod>3</tintMethod>", 3, 0},
      {"<tintMethod>3</tintMethod><whiteBalanceType>2</whiteBalanceType>", 3, 0},
      {"<noiseDetails>4</noiseDetails>", 1, 4},
      {"<noiseDetail>2</noiseDetail><noiseDetails>4</noiseDetails>", 1, 2},
      {"<noiseDetails>4</noiseDetails><noiseDetail>-3</noiseDetail>", 1, -3},
  };
  for (const Case &c : cases) {
    const auto preset = readCorrection(QString::fromLatin1(c.children));
    EXPECT_EQ(preset->paramsBlock(0).tintMethod, c.tintMethod) << c.children;
    EXPECT_EQ(preset->paramsBlock(0).noiseDetail, c.noiseDetail) << c.children;
  }
  // An old key is turned into the current one on writing, so a file moves to the new name the
  // first time it is saved.
  const QString written = writeProfile(*readCorrection(QStringLiteral("<noiseDetails>4</noiseDetails>")));
  EXPECT_EQ(elementText(written, QStringLiteral("noiseDetail")), QStringLiteral("4"));
  EXPECT_FALSE(written.contains(QStringLiteral("noiseDetails")));
}

// Each row is read, written and compared as text, so both conversions are tested together. A
// repeated key is read again and the last one counts; if that one can't be parsed, the fallback
// replaces even a good earlier value, as in the row where 70 ends as 1.
TEST_F(PresetXmlTest, TextFormsAndTheirFallbacks) {
  struct Case {
    const char *children;
    const char *key;
    const char *writtenBack;
  };
  // Some rows pin down number handling. tintScale is a percentage held as a fraction: 0.53f times
  // 100 falls just below 53 and is cut to 52, while 0.29f times 100 gives 29. The colour
  // 4294901760 is above the largest signed 32-bit integer, so it has to be handled as unsigned.
  // For outLUT, 31 digits are accepted, with the last one read as a byte of its own ("8" becomes
  // "08"), but 30 digits or a letter outside the hex range give zeros.
  const Case cases[] = {
      {"<fbSmooth>lots</fbSmooth>", "fbSmooth", "1"},
      {"<fbSmooth>70</fbSmooth><fbSmooth>x</fbSmooth>", "fbSmooth", "1"},
      {"<TCC>abc</TCC>", "TCC", "0"},
      {"<fbSmoothMode>1</fbSmoothMode>", "fbSmoothMode", "1"},
      {"<tintScale>53</tintScale>", "tintScale", "52"},
      {"<tintScale>29</tintScale>", "tintScale", "29"},
      {"<fbEyeCircles>40</fbEyeCircles><fbEyeCircles>60</fbEyeCircles>", "fbEyeCircles", "60"},
      {"<shrp_scal_1>0.97</shrp_scal_1>", "shrp_scal_1", "0.97"},
      {"<shrp_scal_1>1.0</shrp_scal_1>", "shrp_scal_1", "1"},
      {"<skinToneScale>0.00001</skinToneScale>", "skinToneScale", "1e-05"},
      {"<colorBlush>4294901760</colorBlush>", "colorBlush", "4294901760"},
      {"<tintOn>TRUE</tintOn>", "tintOn", "true"},
      {"<tintOn>yes</tintOn>", "tintOn", "false"},
      {"<outLUT>7215DD55BE396C262099798F7D37F084</outLUT>", "outLUT", "7215dd55be396c262099798f7d37f084"},
      {"<outLUT>7215dd55be396c262099798f7d37f08</outLUT>", "outLUT", "7215dd55be396c262099798f7d37f008"},
      {"<outLUT>7215dd55be396c262099798f7d37f0</outLUT>", "outLUT", "00000000000000000000000000000000"},
      {"<outLUT>7215dd55be396c262099798f7d37g084</outLUT>", "outLUT", "00000000000000000000000000000000"},
  };
  for (const Case &c : cases) {
    const QString written = writeProfile(*readCorrection(QString::fromLatin1(c.children)));
    EXPECT_EQ(elementText(written, QString::fromLatin1(c.key)), QString::fromLatin1(c.writtenBack))
        << c.children;
  }
  // The table shows "1" going in and coming out, which hides that the value in memory is 0. The
  // mode has different numbers in the file and in the block.
  EXPECT_EQ(readCorrection(QStringLiteral("<fbSmoothMode>1</fbSmoothMode>"))->paramsBlock(0).fbSmoothMode, 0);
  EXPECT_FLOAT_EQ(readCorrection(QStringLiteral("<tintScale>53</tintScale>"))->paramsBlock(0).tintScale,
                  0.53f);
}

// The same text is read by two rules: "TRUE" turns on a switch inside a correction, but the flags
// of the profile itself accept nothing except lower-case "true".
TEST_F(PresetXmlTest, ProfileFlagsNeedExactTrueWhileCorrectionSwitchesIgnoreCase) {
  const auto upper = readProfile(QStringLiteral("<profile><current>TRUE</current><readonly>True</readonly>"
                                                "<correction><tintOn>TRUE</tintOn></correction></profile>"));
  EXPECT_FALSE(upper->isCurrent());
  EXPECT_FALSE(upper->isReadOnly());
  EXPECT_TRUE(upper->paramsBlock(0).tintOn);
  const auto exact =
      readProfile(QStringLiteral("<profile><current>true</current><readonly>true</readonly></profile>"));
  EXPECT_TRUE(exact->isCurrent());
  EXPECT_TRUE(exact->isReadOnly());
  // Keys inside a profile are compared with case: a differently cased key is another, unknown key.
  const auto cased =
      readProfile(QStringLiteral("<profile><UID>9</UID><Correction><TCC>50</TCC></Correction></profile>"));
  // Both keys were skipped as unknown, so uid and TCC keep their starting values. This differs
  // from the children of a group element, which are compared in lower case.
  EXPECT_EQ(cased->uid(), 0);
  EXPECT_EQ(cased->paramsBlock(0).TCC, 0);
}

// Files without group switches get them worked out from the single switches. As soon as one group
// switch is stored, the stored ones are trusted and none is derived.
TEST_F(PresetXmlTest, GroupSwitchesAreDerivedOnlyWhenNoneIsStored) {
  const auto derived = readCorrection(QStringLiteral("<TCCOn>true</TCCOn><exposureOn>false</exposureOn>"
                                                     "<contrastOn>false</contrastOn>"));
  const VTLParams &d = derived->paramsBlock(0);
  // TCCOn turns the colour group on, and with exposure and contrast both off the tone group is
  // off.
  EXPECT_TRUE(d.bGroupColor);
  EXPECT_FALSE(d.bGroupTone);
  EXPECT_TRUE(d.bGroupDetails);
  EXPECT_FALSE(d.bGroupLooks);

  const auto stored = readCorrection(QStringLiteral("<TCCOn>true</TCCOn><bGroupTone>false</bGroupTone>"));
  const VTLParams &s = stored->paramsBlock(0);
  // One stored key, bGroupTone, is enough to stop the derivation: the colour group stays off
  // although TCCOn is true, the same input that turned it on above.
  EXPECT_FALSE(s.bGroupTone);
  EXPECT_FALSE(s.bGroupColor);
  EXPECT_TRUE(s.bGroupDetails);

  // The graduated-filter switch counts as a stored group switch, and is itself never derived.
  const auto grad =
      readCorrection(QStringLiteral("<TCCOn>true</TCCOn><bGroupGradfilter>true</bGroupGradfilter>"));
  EXPECT_FALSE(grad->paramsBlock(0).bGroupColor);
  EXPECT_TRUE(grad->params()->isGradFilterEnabled());
}

// Values from a file are held to the ranges the tools work in.
TEST_F(PresetXmlTest, ValuesReadFromAFileAreHeldToTheirRanges) {
  const auto preset = readProfile(QStringLiteral(
      "<profile><redeye>5</redeye><correction><vtOpacity>300</vtOpacity><iOutLUTstrength>10000</"
      "iOutLUTstrength>"
      "<strength>-20</strength><tintScale>900</tintScale><shrp_scal_1>nan</shrp_scal_1>"
      "<fbSkinToningType>99</fbSkinToningType><fbSmoothMode>abc</fbSmoothMode><iDeltaR>2147483647</iDeltaR>"
      "<noiseStrength>99999999999</noiseStrength></correction>"
      "<correctionLayer1><iFinishExposure>500</iFinishExposure><mask.type>9</mask.type>"
      "<mask.feather>7</mask.feather><mask.transparency>-1</mask.transparency><mask.centerX>inf</"
      "mask.centerX>"
      "</correctionLayer1>"
      "<correctionLayer2><mask.type>2</mask.type><mask.width>0</mask.width><mask.height>0</mask.height>"
      "</correctionLayer2>"
      "<correctionLayer3><mask.type>2</mask.type><mask.width>2</mask.width><mask.height>0.001</mask.height>"
      "</correctionLayer3></profile>"));
  // Whole numbers end at the nearest limit: 300 becomes 100 and -20 becomes 0. The tint scale is
  // held after its conversion from percent, so 900 means 9.0 and ends at 1.5. The noise strength
  // does not even fit 32 bits and must still give a usable value. Not-a-number has no nearest
  // limit and becomes 0.
  const VTLParams &p = preset->paramsBlock(0);
  // The redeye element sits directly under the profile, yet its value is kept in the main block.
  EXPECT_EQ(p.redeye, 1);
  EXPECT_EQ(p.vtOpacity, 100);
  EXPECT_EQ(p.iOutLUTstrength, 200);
  EXPECT_EQ(p.strength, 0);
  EXPECT_FLOAT_EQ(p.tintScale, 1.5f);
  EXPECT_FLOAT_EQ(p.shrp_scal_1, 0.0f);
  EXPECT_EQ(p.fbSkinToningType, 4);
  EXPECT_EQ(p.fbSmoothMode, 0);
  EXPECT_EQ(p.iDeltaR, 255);
  EXPECT_EQ(p.noiseStrength, 30);
  const QVTLParams &set = *preset->params();
  EXPECT_EQ(set.block(1).iFinishExposure, 100);
  // Mask values of a layer are held as well: type 9 becomes 5 and feather 7 becomes 1, while an
  // infinite centre becomes 0.
  EXPECT_EQ(set.mask(1).type, 5);
  EXPECT_FLOAT_EQ(set.mask(1).feather, 1.0f);
  EXPECT_FLOAT_EQ(set.mask(1).transparency, 0.0f);
  EXPECT_FLOAT_EQ(set.mask(1).centerX, 0.0f);
  // A radial mask keeps an extent it can be drawn with.
  EXPECT_GT(set.mask(2).width, 0.0f);
  // Zero width and height are raised above zero; the exact minimum is left open here.
  EXPECT_GT(set.mask(2).height, 0.0f);
  // Each side is judged by itself: the width of 2 stays, while the height of 0.001 is raised to
  // 0.2.
  EXPECT_FLOAT_EQ(set.mask(3).width, 2.0f);
  EXPECT_FLOAT_EQ(set.mask(3).height, 0.2f);
}

// The plain name element and the "user" entry of the names list fill the same slot, and whichever
// comes later in the file wins.
TEST_F(PresetXmlTest, LanguageMapsAndTheProfileLevelName) {
  const auto laterMap = readProfile(QStringLiteral(
      "<profile><name>Flat</name><names><name lang=\"user\">Mapped</name><name>no language</name>"
      "<label lang=\"fr\">skipped</label><name lang=\"de\">Sonne</name></names></profile>"));
  // The comparison is exact, so it also shows what was dropped: a name without a language and an
  // element that is not called "name".
  EXPECT_EQ(laterMap->names(), (QMap<QString, QString>{{"user", "Mapped"}, {"de", "Sonne"}}));
  const auto laterFlat =
      readProfile(QStringLiteral("<profile><names><name lang=\"user\">Mapped</name></names><name>Flat</name>"
                                 "<description>Plain</description></profile>"));
  // Here the plain name comes last and replaces "Mapped". A plain description is stored under
  // "user" in the same way.
  EXPECT_EQ(laterFlat->names().value(QStringLiteral("user")), QStringLiteral("Flat"));
  EXPECT_EQ(laterFlat->descriptions().value(QStringLiteral("user")), QStringLiteral("Plain"));
}

// An icon without a format is dropped, so three elements give two icons.
TEST_F(PresetXmlTest, IconsAreReadOnlyWhenAskedAndAlwaysWritten) {
  const QString xml =
      QStringLiteral("<profile><icons><icon format=\"builtIn\">Oi9TdHlsZS9wcmVzZXRfaWNvbnMvYS5zdmc=</icon>"
                     "<icon>bm8gZm9ybWF0</icon><icon format=\"png\">A!Q=</icon></icons></profile>");
  const auto withIcons = readProfile(xml, true);
  ASSERT_EQ(withIcons->icons().size(), 2);
  EXPECT_EQ(withIcons->icons().at(0).data, QByteArray(":/Style/preset_icons/a.svg"));
  EXPECT_EQ(withIcons->icons().at(1).format, QStringLiteral("png"));
  // The stray "!" in the Base64 text is skipped, so "A!Q=" decodes like "AQ==" to a single byte.
  EXPECT_EQ(withIcons->icons().at(1).data, QByteArray::fromBase64("AQ=="));
  EXPECT_EQ(withIcons->iconOfFormat(QStringLiteral("png")).data, withIcons->icons().at(1).data);
  // Formats are matched with case, and a miss gives an icon with an empty format instead of an
  // error.
  EXPECT_TRUE(withIcons->iconOfFormat(QStringLiteral("PNG")).format.isEmpty());

  const auto withoutIcons = readProfile(xml, false);
  EXPECT_TRUE(withoutIcons->icons().isEmpty());
  // The icons element is written even when it is empty. A preset read without its icons is
  // therefore written without them too.
  EXPECT_TRUE(writeProfile(*withoutIcons).endsWith(QStringLiteral("<icons/></profile>")));
}

TEST_F(PresetXmlTest, LayerElementsAreWrittenOnlyForMaskedLayers) {
  Preset preset;
  QVTLParams &set = *preset.params();
  // Clears the masks first, so the test does not depend on the types a new preset starts with. It
  // begins at 1 because layer 0 is the main correction and has no layer element.
  for (int layer = 1; layer < kParamLayerCount; ++layer)
    set.mask(layer).type = 0;
  QString written = writeProfile(preset);
  EXPECT_FALSE(written.contains(QStringLiteral("correctionLayer")));
  set.mask(2).type = 3;
  written = writeProfile(preset);
  EXPECT_FALSE(written.contains(QStringLiteral("correctionLayer1")));
  EXPECT_TRUE(written.contains(QStringLiteral("<correctionLayer2>")));
  EXPECT_FALSE(written.contains(QStringLiteral("correctionLayer3")));
}

// An unknown element has to be skipped together with its children. If the reader stopped inside
// it, the keys that follow would be looked for at the wrong depth and the uid at the end would be
// lost.
TEST_F(PresetXmlTest, UnknownChildrenAreSkippedAndReadingGoesOn) {
  const auto preset = readProfile(QStringLiteral(
      "<profile><future><deep>1</deep></future><correctionLayer1><mask.type>3</mask.type>"
      "<newKey><x/></newKey><iFinishTint>12</iFinishTint></correctionLayer1><uid>5</uid></profile>"));
  EXPECT_EQ(preset->uid(), 5);
  EXPECT_EQ(preset->params()->mask(1).type, 3);
  EXPECT_EQ(preset->paramsBlock(1).iFinishTint, 12);
}

// Reading stops at the error but still returns the preset, with the values read so far: the uid
// before the error is there, the readonly flag after it is not. Callers have to ask the reader
// whether it failed.
TEST_F(PresetXmlTest, AChildElementInsideAValueIsAnError) {
  bool error = false;
  const auto preset = readProfile(QStringLiteral("<profile><uid>3</uid><correction><TCC>1<b/></TCC></"
                                                 "correction><readonly>true</readonly></profile>"),
                                  true, &error);
  EXPECT_TRUE(error);
  EXPECT_EQ(preset->uid(), 3);
  EXPECT_FALSE(preset->isReadOnly());
}

// Sends a preset with unusual values through the current layout and back. The names include one
// with spaces at both ends, the description has characters that XML must escape, and the second
// icon holds control bytes that could not stand in the text unencoded.
TEST_F(PresetXmlTest, LayoutThreeRoundTripKeepsThePreset) {
  Preset preset;
  preset.setNames({{"en", "Sun"}, {"de", "Sonne"}, {"user", " Mine "}});
  preset.setDescriptions({{"en", "Warm & <bright>"}});
  preset.setUid(12);
  preset.setCurrent(true);
  preset.setReadOnly(true);
  preset.setIcons(
      {{QStringLiteral("svg"), QByteArray("<svg/>")}, {QStringLiteral("other"), QByteArray("\x01\x02", 2)}});
  VTLParams &p = preset.paramsBlock(0);
  p.TCCOn = true;
  p.TCC = 150;
  p.tintScale = 1.25f;
  p.boutLUT = true;
  p.bGroupLooks = true;
  p.outLUT = guidFromHex("7215dd55be396c262099798f7d37f084");
  // A stored 0 must come back as 0 and not be taken for a missing value.
  p.fbSkinToningType = 0;
  p.redeye = 0;
  QVTLParams &set = *preset.params();
  set.setGradFilterEnabled(true);
  // Gives layer 3 a mask type so that its element is written at all; the finishing values below
  // depend on it.
  set.mask(3).type = 1;
  set.mask(3).transparency = 0.25f;
  set.block(3).bGroupFinishing = true;
  set.block(3).bFinishContrast = true;
  set.block(3).iFinishContrast = -40;

  const auto back = readProfile(writeProfile(preset));
  EXPECT_TRUE(*back == preset);
  // No version was set above, so this is the one a new preset starts with.
  EXPECT_EQ(back->version(), 3);
  EXPECT_EQ(back->paramsBlock(0).outLUT, p.outLUT);
  EXPECT_FLOAT_EQ(back->params()->mask(3).transparency, 0.25f);
  EXPECT_EQ(back->paramsBlock(0).redeye, 0);
}

// The older layout has room for one name and no group switches. The name is chosen for the
// interface language, here French, and as there is none the English one is taken before the
// German. A switch whose group is off has to be written as off, because the group itself can't be
// stored.
TEST_F(PresetXmlTest, LayoutTwoGatesSwitchesByGroupsAndWritesTheCurrentName) {
  setLanguage(QStringLiteral("fr_FR"));
  Preset preset;
  preset.setVersion(2);
  preset.setNames({{"en", "Sun"}, {"de", "Sonne"}});
  VTLParams &p = preset.paramsBlock(0);
  p.iFidelity = 50;
  p.TCCOn = true;
  p.bGroupColor = false;
  p.tintScale = 1.5f;
  p.bGroupEyes = false;
  const QString written = writeProfile(preset);
  EXPECT_TRUE(
      written.startsWith(QStringLiteral("<profile><name>Sun</name><description></description><uid>0</uid>")));
  EXPECT_EQ(elementText(written, QStringLiteral("VTVersion")), QStringLiteral("2"));
  EXPECT_EQ(elementText(written, QStringLiteral("redeye")), QStringLiteral("0"));
  // The fidelity is written under another key and as a fraction, so 50 becomes 0.5.
  EXPECT_EQ(elementText(written, QStringLiteral("DCFLevel")), QStringLiteral("0.5"));
  // TCCOn is true in memory, but its colour group is off. The tint scale likewise comes out as 100
  // and not as the 150 that 1.5 would give.
  EXPECT_EQ(elementText(written, QStringLiteral("TCCOn")), QStringLiteral("false"));
  EXPECT_EQ(elementText(written, QStringLiteral("tintScale")), QStringLiteral("100"));
  EXPECT_EQ(elementText(written, QStringLiteral("ASSOn")), QStringLiteral("true"));
  EXPECT_FALSE(written.contains(QStringLiteral("bGroup")));
  EXPECT_FALSE(written.contains(QStringLiteral("icons")));

  // Reading it back does not know the older keys: the fidelity stays as constructed.
  const auto back = readProfile(written);
  EXPECT_EQ(back->version(), 2);
  EXPECT_EQ(back->paramsBlock(0).iFidelity, 50);
  EXPECT_EQ(back->names().value(QStringLiteral("user")), QStringLiteral("Sun"));
  // The gated switch is lost for good: it was true in the original preset and comes back false.
  EXPECT_FALSE(back->paramsBlock(0).TCCOn);
}

// A preset of a version without a layout of its own is written in the current layout, not dropped.
TEST_F(PresetXmlTest, OtherVersionsAreWrittenInTheCurrentLayout) {
  // These versions surround 2 and 3, the two with a layout of their own.
  for (int version : {0, 1, 4, 7}) {
    const auto preset =
        readProfile(QStringLiteral("<profile><names><name lang=\"en\">Odd</name></names><VTVersion>%1"
                                   "</VTVersion><correction><TCC>42</TCC></correction></profile>")
                        .arg(version));
    EXPECT_EQ(preset->version(), version);
    const QString written = writeProfile(*preset);
    // Stops here on an empty text, since reading it back would say nothing more.
    ASSERT_FALSE(written.isEmpty()) << version;
    const auto back = readProfile(written);
    EXPECT_EQ(back->name(QStringLiteral("en")), QStringLiteral("Odd")) << version;
    EXPECT_EQ(back->paramsBlock(0).TCC, 42) << version;
    // The odd number is kept while the preset is in memory, but the written file carries 3 to
    // match the layout it uses.
    EXPECT_EQ(elementText(written, QStringLiteral("VTVersion")), QStringLiteral("3")) << version;
  }
}

// The colour group of a graduated layer is not stored, yet its sky and foliage looks depend on it.
TEST_F(PresetXmlTest, GraduatedLayerLooksSurviveAFile) {
  const struct {
    const char *name;
    bool sky;
    bool foliage;
  } cases[] = {{"sky", true, false}, {"foliage", false, true}, {"neither", false, false}};
  for (const auto &c : cases) {
    Preset preset;
    QVTLParams &set = *preset.params();
    set.setGradFilterEnabled(true);
    // Without a mask type the layer would not be written and the test would compare starting
    // values.
    set.mask(1).type = 3;
    VTLParams &layer = set.block(1);
    layer.bGroupFinishing = true;
    // The colour group is on exactly when one of the two looks is. Reading has to restore it by
    // the same rule, since the file does not hold it; the third row makes sure it is not simply
    // turned on for every layer.
    layer.bGroupColor = c.sky || c.foliage;
    layer.bBuiltinInLutSky = c.sky;
    layer.bBuiltinInLutFoliage = c.foliage;
    layer.iBuiltinInLutSky = 51;
    layer.guidBuiltinInlutSky = guidFromHex("9b898c586addc5d7f27a03b2790523f4");
    const auto back = readProfile(writeProfile(preset));
    EXPECT_EQ(back->paramsBlock(1).bGroupColor, c.sky || c.foliage) << c.name;
    EXPECT_TRUE(*back == preset) << c.name;
  }
}

} // namespace
