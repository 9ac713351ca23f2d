/*
 * Pins down the rules of the parameter records: their starting values, which differences count
 * when two records are compared, when a group is active, and what a masked copy drops. The tests
 * on VTLParams mostly start from a record filled by setDefaultParams, change a few fields and
 * check the answer, so a changed default can upset rules further down. The comparison tests are
 * tables in which a lambda edits two fresh records and a flag gives the expected answer.
 * VTLRAWParams records are used as their constructor leaves them. No test hands state to another.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/params/lutkey.h"
#include "platform/params/paramoperations.h"
#include "platform/params/vtlparams.h"
#include "platform/params/vtlrawparams.h"

namespace {

// Goes through setDefaultParams instead of trusting the constructor, and returns a separate record
// that the caller is free to edit.
VTLParams defaults() {
  VTLParams p;
  setDefaultParams(p);
  return p;
}

// The spelling matters, since isGroupActive is also expected to reject "tone" in lower case.
// Finishing is not in this list, so tests that need it look at bGroupFinishing directly.
const char *const kGroups[] = {"Tone", "Color",  "Details", "Face",       "Eyes",
                               "Skin", "Makeup", "Looks",   "Preprocess", "QuickCorrect"};

TEST(ParamsRecord, NewRecordHasTheDocumentedDefaults) {
  const VTLParams p = defaults();
  // The name travels with the value so that a failure inside the loop tells which switch was
  // wrong.
  struct Case {
    const char *name;
    bool actual;
    bool expected;
  } flags[] = {
      {"bGroupTone", p.bGroupTone, true},
      {"bGroupColor", p.bGroupColor, false},
      {"bGroupDetails", p.bGroupDetails, true},
      {"bGroupFace", p.bGroupFace, false},
      {"bGroupEyes", p.bGroupEyes, true},
      {"bGroupSkin", p.bGroupSkin, true},
      {"bGroupMakeup", p.bGroupMakeup, false},
      {"bGroupLooks", p.bGroupLooks, false},
      {"bGroupPreprocess", p.bGroupPreprocess, false},
      {"bGroupQuickCorrect", p.bGroupQuickCorrect, false},
      {"bGroupFinishing", p.bGroupFinishing, false},
      {"ASSOn", p.ASSOn, true},
      {"exposureOn", p.exposureOn, true},
      {"contrastOn", p.contrastOn, true},
      {"sharpenOn", p.sharpenOn, true},
      {"noiseRemovalOn", p.noiseRemovalOn, true},
      {"fbSmoothOn", p.fbSmoothOn, true},
      {"bFAE", p.bFAE, true},
      {"tintOn", p.tintOn, false},
      {"TCCOn", p.TCCOn, false},
      {"skinToneCorrectionOn", p.skinToneCorrectionOn, false},
      {"DCFOn", p.DCFOn, false},
      {"lightDiffusionOn", p.lightDiffusionOn, false},
      {"skinDepthOn", p.skinDepthOn, false},
      {"fbTeethOn", p.fbTeethOn, false},
      {"fbCatchlightOn", p.fbCatchlightOn, false},
      {"fbBlemishOn", p.fbBlemishOn, false},
      {"fbSkinToningOn", p.fbSkinToningOn, false},
      {"binLUT", p.binLUT, false},
      {"boutLUT", p.boutLUT, false},
      {"bPreprocessEV", p.bPreprocessEV, false},
      {"bNeutralDensity", p.bNeutralDensity, false},
      {"bBuiltinInLutFoliage", p.bBuiltinInLutFoliage, false},
      {"bFinishTemp", p.bFinishTemp, false},
      {"bMascara", p.bMascara, false},
      {"bBackground", p.bBackground, false},
  };
  for (const Case &c : flags)
    EXPECT_EQ(c.actual, c.expected) << c.name;

  EXPECT_EQ(p.redeye, 1);
  EXPECT_EQ(p.tintMethod, 1);
  EXPECT_EQ(p.governor, 50);
  EXPECT_EQ(p.strength, 100);
  EXPECT_FLOAT_EQ(p.contrast, 0.5f);
  EXPECT_FLOAT_EQ(p.skinToneScale, 1.0f);
  // paramsEqual ignores this field, so a changed default would slip past the comparison at the end
  // of this test.
  EXPECT_EQ(p.iNoiseSensitivity, -1);
  EXPECT_EQ(p.vtOpacity, 100);
  EXPECT_EQ(p.skinDepthBias, 2);
  EXPECT_EQ(p.fbSkinToningType, 2);
  EXPECT_EQ(p.iBlackEnhance, 12);
  EXPECT_EQ(p.iNeutralDensity, 70);
  EXPECT_EQ(p.colorSkinToning, 0xFFF5BCA9u);
  EXPECT_EQ(p.colorMakeup5, 0xFF960000u);
  EXPECT_TRUE(p.inLUT.isNone());
  EXPECT_TRUE(p.outLUT.isNone());
  EXPECT_TRUE(p.guidBuiltinInlutSky.isNone());
  EXPECT_EQ(guidToHex(p.guidBuiltinInlutFoliageGreen), "7215dd55be396c262099798f7d37f084");
  EXPECT_EQ(guidToHex(p.guidBuiltinInlutFoliageBrown), "a5dc5b180d3e730407cdf780dd7e3a8c");
  // Ties defaultParams to setDefaultParams. It cannot replace the checks above, because the
  // comparison skips some fields, for example strength while ASSOn is true.
  EXPECT_TRUE(paramsEqual(p, defaultParams()));
}

TEST(ParamsRecord, ResetLayerLeavesEverythingOffButFullOpacity) {
  VTLParams p = defaults();
  // The record is made dirty first, so that the reset has a look, its key and a delta to undo
  // besides the defaults.
  p.boutLUT = true;
  p.outLUT = guidFromHex("0102030405060708090a0b0c0d0e0f10");
  p.iDeltaR = 5;
  resetLayerParams(p);
  for (const char *group : kGroups)
    EXPECT_FALSE(isGroupActive(group, p)) << group;
  // Repeats the groups that are on by default at the level of their switches, and adds Finishing,
  // which the loop does not cover.
  EXPECT_FALSE(p.bGroupTone || p.bGroupEyes || p.bGroupSkin || p.bGroupDetails || p.bGroupFinishing);
  EXPECT_TRUE(p.outLUT.isNone());
  // setDefaultParams stores a real key here, so an empty one shows that the reset does more than
  // restore the defaults.
  EXPECT_TRUE(p.guidBuiltinInlutFoliageGreen.isNone());
  EXPECT_EQ(p.redeye, 0);
  // The exception among the values checked here: opacity stays at 100 where redeye drops from 1 to
  // 0.
  EXPECT_EQ(p.vtOpacity, 100);
}

TEST(ParamsRecord, GroupActivity) {
  VTLParams p = defaults();
  // An unknown name answers false instead of failing. The lower-case "tone" counts as unknown too,
  // although bGroupTone is on.
  EXPECT_FALSE(isGroupActive("Gradfilter", p));
  EXPECT_FALSE(isGroupActive("tone", p));
  // The value 2 does not count as red-eye removal, so Eyes becomes inactive even though bGroupEyes
  // is still true. The comparison and the masked copy treat 2 like 0 as well.
  p.redeye = 2;
  EXPECT_FALSE(isGroupActive("Eyes", p));
  // A delta other than zero, here a negative one, is enough by itself: bGroupQuickCorrect is still
  // false.
  p.iDeltaB = -3;
  EXPECT_TRUE(isGroupActive("QuickCorrect", p));
  // Neutral density likewise activates Preprocess while bGroupPreprocess is false.
  p.bNeutralDensity = true;
  EXPECT_TRUE(isGroupActive("Preprocess", p));
}

TEST(ParamsRecord, LutKeyText) {
  const std::string zeros(32, '0');
  // A key is read as sixteen numbers of up to two digits. With 31 digits the last number is the
  // lone 8, printed as 08; with 30 digits only fifteen numbers exist, and an x stops the reading,
  // so both give zeros rather than a partial key. Spaces before a number and text after the
  // sixteenth do no harm, and output is in lower case.
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"7215dd55be396c262099798f7d37f084", "7215dd55be396c262099798f7d37f084"},
      {"7215DD55BE396C262099798F7D37F084", "7215dd55be396c262099798f7d37f084"},
      // 31 digits: the sixteenth number is the single last digit.
      {"7215dd55be396c262099798f7d37f08", "7215dd55be396c262099798f7d37f008"},
      {"7215dd55be396c262099798f7d37f0", zeros},
      {"7215dd55be39xc262099798f7d37f084", zeros},
      {" 72 15 dd 55 be 39 6c 26 20 99 79 8f 7d 37 f0 84", "7215dd55be396c262099798f7d37f084"},
      {"7215dd55be396c262099798f7d37f084 and more", "7215dd55be396c262099798f7d37f084"},
      {"", zeros},
  };
  for (const Case &c : cases)
    EXPECT_EQ(guidToHex(guidFromHex(c.text)), c.expected) << '"' << c.text << '"';

  LutKey key = guidFromHex("a5dc5b180d3e730407cdf780dd7e3a8c");
  EXPECT_FALSE(guidEqual(key, LutKey()));
  // clearGuid empties its argument in place as well as returning an empty key; the next line
  // checks the argument itself.
  EXPECT_TRUE(clearGuid(key).isNone());
  EXPECT_TRUE(guidEqual(key, LutKey()));
}

// Equality here means having the same effect by certain rules, not being the same field by field.
// A level or key may count while its feature is off (fbTeeth, iFinishTemp, inLUT), whereas a
// switch under a group that is off does not (tintOn, bFinishTemp).
TEST(ParamsRecord, ComparisonRules) {
  struct Case {
    const char *name;
    // The lambda receives both records because some rules need the same setting on both sides
    // before b alone departs from it.
    std::function<void(VTLParams &a, VTLParams &b)> change;
    bool equal;
  } cases[] = {
      {"unchanged", [](VTLParams &, VTLParams &) {}, true},
      {"level of a face feature that is off", [](VTLParams &, VTLParams &b) { b.fbTeeth = 70; }, false},
      {"switch under an off group",
       [](VTLParams &a, VTLParams &b) {
         // The group is set alike on both sides, which leaves tintOn as the only difference. The
         // next row repeats this with the group on and expects the opposite answer.
         a.bGroupColor = b.bGroupColor = false;
         b.tintOn = true;
       },
       true},
      {"switch under an on group",
       [](VTLParams &a, VTLParams &b) {
         a.bGroupColor = b.bGroupColor = true;
         b.tintOn = true;
       },
       false},
      {"group switch", [](VTLParams &, VTLParams &b) { b.bGroupLooks = true; }, false},
      {"strength under automatic strength", [](VTLParams &, VTLParams &b) { b.strength = 140; }, true},
      {"maximum under automatic strength", [](VTLParams &, VTLParams &b) { b.governor = 80; }, false},
      {"aggressiveness under automatic strength", [](VTLParams &, VTLParams &b) { b.aggressive = 2; }, false},
      {"strength without automatic strength",
       [](VTLParams &a, VTLParams &b) {
         // With ASSOn off, strength counts and governor does not, the reverse of the rows for
         // automatic strength. ASSOn must change on both sides, or its own difference would decide
         // the result.
         a.ASSOn = b.ASSOn = false;
         b.strength = 140;
       },
       false},
      {"maximum without automatic strength",
       [](VTLParams &a, VTLParams &b) {
         a.ASSOn = b.ASSOn = false;
         b.governor = 80;
       },
       true},
      {"automatic strength switch", [](VTLParams &, VTLParams &b) { b.ASSOn = false; }, false},
      {"foliage key while foliage is off",
       [](VTLParams &, VTLParams &b) { clearGuid(b.guidBuiltinInlutFoliageGreen); }, true},
      {"foliage key while foliage is on",
       [](VTLParams &a, VTLParams &b) {
         // The foliage keys count only while this switch is on. bGroupColor stays off here, and
         // the key still makes the records differ.
         a.bBuiltinInLutFoliage = b.bBuiltinInLutFoliage = true;
         clearGuid(b.guidBuiltinInlutFoliageBrown);
       },
       false},
      {"quick-correct group without deltas", [](VTLParams &, VTLParams &b) { b.bGroupQuickCorrect = true; },
       true},
      {"quick-correct group with a delta",
       [](VTLParams &a, VTLParams &b) {
         // The deltas are equal, so they make no difference themselves. Being nonzero, they make
         // the group switch count, which the row above shows being ignored when all deltas are
         // zero.
         a.iDeltaG = b.iDeltaG = 4;
         b.bGroupQuickCorrect = true;
       },
       false},
      {"a delta", [](VTLParams &, VTLParams &b) { b.iDeltaR = 1; }, false},
      {"noise sensitivity", [](VTLParams &, VTLParams &b) { b.iNoiseSensitivity = 4; }, true},
      {"red-eye 2 against 0", [](VTLParams &a, VTLParams &b) { a.redeye = 2, b.redeye = 0; }, true},
      {"red-eye 1 against 2", [](VTLParams &, VTLParams &b) { b.redeye = 2; }, false},
      {"input look key while its look is off",
       [](VTLParams &, VTLParams &b) { b.inLUT = guidFromHex("0102030405060708090a0b0c0d0e0f10"); }, false},
      {"finishing value while finishing is off", [](VTLParams &, VTLParams &b) { b.iFinishTemp = 10; },
       false},
      {"finishing switch while finishing is off", [](VTLParams &, VTLParams &b) { b.bFinishTemp = true; },
       true},
      {"sharpening amount", [](VTLParams &, VTLParams &b) { b.shrp_scal_1 = 0.75f; }, false},
      {"background colour", [](VTLParams &, VTLParams &b) { b.colorBackground = 0xFF00FF00u; }, false},
  };
  for (const Case &c : cases) {
    // Fresh records for every row, so that no edit leaks into the next rule.
    VTLParams a = defaults();
    VTLParams b = defaults();
    c.change(a, b);
    EXPECT_EQ(paramsEqual(a, b), c.equal) << c.name;
    // paramsDiffer has to be the exact opposite of paramsEqual for the same pair.
    EXPECT_EQ(paramsDiffer(a, b), !c.equal) << c.name;
  }
}

// The whiteBalance mode decides which colour fields count: temperature in mode 129, the custom
// pair in mode 128. Fields that the mode does not use may differ freely.
TEST(ParamsRecord, RawComparisonRules) {
  struct Case {
    const char *name;
    std::function<void(VTLRAWParams &a, VTLRAWParams &b)> change;
    bool equal;
  } cases[] = {
      {"temperature in mode 0", [](VTLRAWParams &, VTLRAWParams &b) { b.temperature = 5000; }, true},
      {"temperature in mode 129",
       [](VTLRAWParams &a, VTLRAWParams &b) {
         // Both sides get the same mode, because a difference in the mode would hide the rule for
         // temperature.
         a.whiteBalance = b.whiteBalance = 129;
         b.temperature = 5000;
       },
       false},
      {"tint in mode 128",
       [](VTLRAWParams &a, VTLRAWParams &b) {
         a.whiteBalance = b.whiteBalance = 128;
         b.tint = 9;
       },
       true},
      {"custom pair in mode 128",
       [](VTLRAWParams &a, VTLRAWParams &b) {
         a.whiteBalance = b.whiteBalance = 128;
         b.customWb2 = 7;
       },
       false},
      {"custom pair in mode 129",
       [](VTLRAWParams &a, VTLRAWParams &b) {
         // Together with the row before, this shows that the custom pair matters in mode 128 and
         // is ignored in mode 129.
         a.whiteBalance = b.whiteBalance = 129;
         b.customWb1 = 7;
       },
       true},
      {"output depth", [](VTLRAWParams &, VTLRAWParams &b) { b.outputDepth = 1; }, true},
      {"fill range", [](VTLRAWParams &, VTLRAWParams &b) { b.fillRange = 0.5; }, false},
      {"editor settings", [](VTLRAWParams &, VTLRAWParams &b) { b.editorSettings = true; }, false},
  };
  for (const Case &c : cases) {
    VTLRAWParams a;
    VTLRAWParams b;
    c.change(a, b);
    EXPECT_EQ(rawParamsEqual(a, b), c.equal) << c.name;
    EXPECT_EQ(rawParamsDiffer(a, b), !c.equal) << c.name;
  }

  // The reset works on the record behind the pointer, so the caller sees exposure go back to 0 and
  // temperature from 3000 to 6500.
  auto shared = std::make_shared<VTLRAWParams>();
  shared->exposure = 1.5f;
  shared->temperature = 3000;
  resetRawParams(shared);
  EXPECT_EQ(shared->exposure, 0.0f);
  EXPECT_EQ(shared->temperature, 6500);
  // An empty pointer is accepted. Nothing is checked afterwards; the test passes when the call
  // returns.
  resetRawParams(std::shared_ptr<VTLRAWParams>());
}

TEST(ParamsRecord, FaceFeatureChecks) {
  VTLParams p = defaults();
  // Smoothing is on by default, so it is switched off to leave no face feature to find.
  p.fbSmoothOn = false;
  EXPECT_FALSE(hasFaceFeatures(p));

  // The catch light alone at level 0 is no face feature.
  p.fbCatchlightOn = true;
  // The level is set explicitly, since the case depends on a switch that is on with a level of 0.
  p.fbCatchlight = 0;
  EXPECT_FALSE(hasFaceFeatures(p));
  EXPECT_FALSE(hasActiveFaceFeatures(p));

  p.fbCatchlight = 10;
  EXPECT_TRUE(hasActiveFaceFeatures(p));
  // The two checks part here: hasActiveFaceFeatures respects the group switch, while
  // hasFaceFeatures looks only at the feature and still answers true.
  p.bGroupEyes = false;
  EXPECT_FALSE(hasActiveFaceFeatures(p));
  EXPECT_TRUE(hasFaceFeatures(p));

  // The makeup strokes have no group: they count with every group off.
  VTLParams q = defaults();
  // Smoothing is still switched on in this record, yet it does not count as active once its group
  // is off.
  disableAllGroups(q);
  EXPECT_FALSE(hasActiveFaceFeatures(q));
  q.bLipliner = true;
  EXPECT_TRUE(hasActiveFaceFeatures(q));
}

TEST(ParamsRecord, DisableAllGroupsSwitchesEveryGroupOff) {
  VTLParams p = defaults();
  // Turns on the seven groups that are off by default, so that all eleven are on before the call
  // and each one has to be cleared.
  p.bGroupColor = p.bGroupFace = p.bGroupMakeup = p.bGroupLooks = true;
  p.bGroupPreprocess = p.bGroupQuickCorrect = p.bGroupFinishing = true;
  disableAllGroups(p);
  EXPECT_FALSE(p.bGroupTone || p.bGroupColor || p.bGroupDetails || p.bGroupFace || p.bGroupEyes ||
               p.bGroupSkin || p.bGroupMakeup || p.bGroupLooks || p.bGroupPreprocess ||
               p.bGroupQuickCorrect || p.bGroupFinishing);
  // Only the group switches are cleared. The features below them keep their settings, unlike in
  // groupMaskedCopy, which clears them in the copy.
  EXPECT_TRUE(p.exposureOn);
}

// The copy folds the group switches into the single features: what a group switches off is off in
// the copy. The return value is false when a feature that takes effect cannot be carried over.
TEST(ParamsRecord, GroupMaskedCopy) {
  VTLParams masked;
  EXPECT_TRUE(groupMaskedCopy(masked, defaults()));
  EXPECT_TRUE(masked.exposureOn);
  EXPECT_EQ(masked.redeye, 1);

  VTLParams p = defaults();
  p.bGroupTone = false;
  p.redeye = 2;
  // A look under a group that is off has no effect, so it is dropped and the call still returns
  // true. With the group on, the same switch makes it return false further down.
  p.bGroupLooks = false;
  p.boutLUT = true;
  p.bGroupFinishing = true;
  // iFinishTemp has a value but its own switch is off, so the copy gets 0. iFinishTint has its
  // switch on and keeps 20.
  p.iFinishTemp = 30;
  p.iFinishTint = 20;
  p.bFinishTint = true;
  EXPECT_TRUE(groupMaskedCopy(masked, p));
  EXPECT_FALSE(masked.exposureOn);
  EXPECT_FALSE(masked.contrastOn);
  EXPECT_FALSE(masked.bGroupTone);
  EXPECT_EQ(masked.redeye, 0);
  EXPECT_FALSE(masked.boutLUT);
  EXPECT_EQ(masked.iFinishTemp, 0);
  EXPECT_EQ(masked.iFinishTint, 20);

  // Finishing values of a layer that is off do not count either.
  p.bGroupFinishing = false;
  // masked still holds the tint of 20 from the previous call, so the checks below also show that
  // old contents are overwritten.
  groupMaskedCopy(masked, p);
  EXPECT_FALSE(masked.bFinishTint);
  EXPECT_EQ(masked.iFinishTint, 0);

  // Features the programming interface lacks, once they take effect.
  const std::function<void(VTLParams &)> lacking[] = {
      [](VTLParams &q) { q.bGroupLooks = q.boutLUT = true; },
      [](VTLParams &q) { q.bGroupPreprocess = q.binLUT = true; },
      [](VTLParams &q) { q.bGroupPreprocess = q.bPreprocessEV = true; },
      [](VTLParams &q) { q.bGroupColor = q.bBuiltinOutLutVibrancy = true; },
      [](VTLParams &q) { q.bGroupColor = q.bBuiltinInLutSky = true; },
      [](VTLParams &q) { q.bGroupColor = q.bBuiltinInLutFoliage = true; },
  };
  // Every row switches on both the group and the feature, since the feature alone would have no
  // effect and would be dropped quietly.
  for (const auto &change : lacking) {
    VTLParams q = defaults();
    change(q);
    EXPECT_FALSE(groupMaskedCopy(masked, q));
  }
  VTLParams nd = defaults();
  // bGroupPreprocess is off, so the density is dropped and the call succeeds, although
  // isGroupActive reports Preprocess as active for the same setting.
  nd.bNeutralDensity = true;
  EXPECT_TRUE(groupMaskedCopy(masked, nd));
  EXPECT_FALSE(masked.bNeutralDensity);
}

} // namespace
