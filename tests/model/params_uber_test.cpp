/*
 * Checks how one strength value rescales a whole parameter block towards zero or towards each
 * field's maximum. The slider helper builds a block from the defaults, and scaleByUberStrength
 * turns it into the scaled block that the tests compare. Strength 100 plus the bias is the point
 * where the base values come back unchanged. Below it fields shrink towards zero, above it they
 * grow towards the limits looked up with parameterMaximum.
 */
#include <gtest/gtest.h>

#include "model/uberparams.h"
#include "platform/params/paramoperations.h"

namespace {

// TCC is zeroed first so that the scaled TCC in the table starts from 0. The prepare hook runs
// after that and before the copy into UberParams, so it can override any default.
UberParams slider(int strength, int bias, void (*prepare)(VTLParams &) = nullptr) {
  VTLParams base;
  setDefaultParams(base);
  base.TCC = 0;
  if (prepare)
    prepare(base);
  UberParams u(base);
  u.uberStrength = strength;
  u.uberBias = bias;
  return u;
}

TEST(ParamsUber, Maxima) {
  const struct {
    const char *name;
    float maximum;
  } cases[] = {
      {"iStrength", 150.0f},    {"iTCC", 200.0f},    {"fTintScale", 1.5f},  {"iNoiseSensitivity", 6.0f},
      {"fSkinToneScale", 1.0f}, {"fContrast", 1.0f}, {"shrp_scal_1", 2.0f}, {"iBlackEnhance", 25.0f},
      {"iTeeth", 100.0f},       {"", 100.0f}};
  for (const auto &c : cases)
    EXPECT_FLOAT_EQ(parameterMaximum(QString::fromLatin1(c.name)), c.maximum) << c.name;
}

// Below the bias point the share is strength / (100 + bias): 100 / 150 turns level 50 into 33 and
// strength 100 into 66, fractions dropped. Above it, 150 covers half the way up, so 50 becomes 75.
TEST(ParamsUber, ScalingExamples) {
  struct Case {
    const char *name;
    int strength;
    int bias;
    int baseLevel;
    int level;
    int strengthValue;
    int tcc;
    int black;
    int noiseStrength;
    int noiseDetail;
  } cases[] = {
      // Base values: face level as given, strength 100, TCC 0, black enhancement 12, noise offsets 0.
      {"bias point", 100, 0, 50, 50, 100, 0, 12, 0, 0},
      {"full strength", 200, 0, 50, 100, 150, 200, 25, 30, -5},
      {"zero strength", 0, 0, 50, 0, 0, 0, 0, -30, 5},
      {"half way up", 150, 0, 50, 75, 125, 100, 18, 15, -2},
      {"below a raised bias", 100, 50, 50, 33, 66, 0, 7, -10, 1},
      {"bias point after a rebase", 120, 20, 50, 50, 100, 0, 12, 0, 0},
      {"bias of 100 behaves as 99", 250, 100, 50, 100, 150, 200, 25, 30, -5},
      {"bias of -100 behaves as -99", 0, -100, 40, 0, 0, 0, 0, -30, 5},
      {"below a bias of 100", 100, 100, 50, 25, 50, 0, 6, -15, 2},
      {"beyond the top", 400, 0, 50, 100, 150, 200, 25, 30, -5},
  };
  for (const Case &c : cases) {
    UberParams u = slider(c.strength, c.bias);
    u.fbTeeth = u.fbCatchlight = u.iMascara = c.baseLevel;
    const VTLParams r = scaleByUberStrength(u);
    EXPECT_EQ(r.fbTeeth, c.level) << c.name;
    EXPECT_EQ(r.fbCatchlight, c.level) << c.name;
    EXPECT_EQ(r.iMascara, c.level) << c.name;
    EXPECT_EQ(r.strength, c.strengthValue) << c.name;
    EXPECT_EQ(r.TCC, c.tcc) << c.name;
    EXPECT_EQ(r.iBlackEnhance, c.black) << c.name;
    EXPECT_EQ(r.noiseStrength, c.noiseStrength) << c.name;
    EXPECT_EQ(r.noiseDetail, c.noiseDetail) << c.name;
  }
}

// At 150 contrast goes half the way from 0.5 to its maximum 1.0, giving 0.75; at 50 it is halved
// to 0.25.
TEST(ParamsUber, FloatFieldsScaleUnrounded) {
  const VTLParams up = scaleByUberStrength(slider(150, 0));
  EXPECT_FLOAT_EQ(up.contrast, 0.75f);
  EXPECT_FLOAT_EQ(up.shrp_scal_1, 1.25f);
  EXPECT_FLOAT_EQ(up.skinToneScale, 1.0f);
  const VTLParams down = scaleByUberStrength(slider(50, 0));
  EXPECT_FLOAT_EQ(down.contrast, 0.25f);
  EXPECT_FLOAT_EQ(down.tintScale, 0.0f);
}

TEST(ParamsUber, AutomaticStrengthGivesWayToTheScaledStrength) {
  const UberParams atBias = slider(100, 0);
  EXPECT_TRUE(paramsEqual(scaleByUberStrength(atBias), atBias));
  EXPECT_TRUE(scaleByUberStrength(atBias).ASSOn);
  // Strength 140 with bias 40 is again the bias point, so nothing is scaled and the automatic mode
  // stays on.
  EXPECT_TRUE(scaleByUberStrength(slider(140, 40)).ASSOn);
  for (int strength : {0, 99, 101, 200})
    EXPECT_FALSE(scaleByUberStrength(slider(strength, 0)).ASSOn) << strength;

  // Exposure that does not take effect keeps automatic strength as it is.
  EXPECT_TRUE(scaleByUberStrength(slider(150, 0, [](VTLParams &p) { p.bGroupTone = false; })).ASSOn);
  EXPECT_TRUE(scaleByUberStrength(slider(150, 0, [](VTLParams &p) { p.exposureOn = false; })).ASSOn);
}

TEST(ParamsUber, UnscaledFieldsKeepTheirBaseValues) {
  // Runs at full strength, where a scaled field would have reached its maximum, so 40, 60 and 70
  // coming back shows these fields are left alone.
  const VTLParams r = scaleByUberStrength(slider(200, 0, [](VTLParams &p) {
    p.iFinishExposure = 40;
    p.governor = 60;
    p.vtOpacity = 70;
  }));
  EXPECT_EQ(r.iFinishExposure, 40);
  EXPECT_EQ(r.governor, 60);
  EXPECT_EQ(r.vtOpacity, 70);
  EXPECT_EQ(r.iOutLUTstrength, 100);
  EXPECT_TRUE(r.fbSmoothOn);
  EXPECT_FALSE(r.fbTeethOn);
}

} // namespace
