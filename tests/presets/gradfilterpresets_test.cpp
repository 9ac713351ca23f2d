/*
 * Checks the built-in graduated filter presets: their list, the masks and finishing values they
 * write into a QVTLParams set, and the search that recognises a preset from a set. The tests fill
 * a four-layer set by caption or directly from a list entry, then read the blocks and masks back.
 * Layers 1 and 2 carry the preset; layer 0 belongs to the rest of the picture and has to survive a
 * fill. The last test calls the mask arithmetic by itself with hand-picked numbers.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "model/qvtlparams.h"
#include "presets/gradfilterpresets.h"

namespace {

// The order matters: captions are compared by index, and the first six are vignettes (mask shape
// 1), the last six linear gradients (shape 2).
const QStringList kCaptions = {
    "Heavy Portrait Vignette", "Light Portrait Vignette",   "Brighten Edges Vignette",
    "Edge Depth Vignette",     "Center Boost Vignette",     "Reset Vignette",
    "Blue Sky Field Gradient", "Desert Landscape Gradient", "Amber Field Gradient",
    "Waterfront Gradient",     "Shadow Floor Gradient",     "Reset Linear Gradient"};

// A set whose layers carry values no preset writes, so that a fill has to replace them.
QVTLParams usedSet() {
  QVTLParams set(4);
  set.block(0).strength = 77;
  set.block(0).ASSOn = false;
  set.mask(0).feather = 0.3f;
  set.block(1).iFinishTint = 9;
  set.block(3).bGroupFinishing = true;
  set.mask(3).type = 1;
  set.cropFrame().width = 0.5f;
  return set;
}

TEST(GradFilterPresets, TwelveEntriesInOrderWithTheirShapes) {
  const QList<GradFilterPreset> &list = builtInGradFilterPresets();
  ASSERT_EQ(list.size(), kCaptions.size());
  for (int i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list.at(i).sourceCaption, kCaptions.at(i));
    // This program runs under a translation of one caption; the others have none and stay as they are.
    EXPECT_EQ(list.at(i).caption,
              QCoreApplication::translate("QObject", kCaptions.at(i).toUtf8().constData()));
    EXPECT_EQ(list.at(i).maskShape(), i < 6 ? 1 : 2) << i;
  }
}

TEST(GradFilterPresets, MaskGeometry) {
  struct Case {
    const char *caption;
    int type1;
    int type2;
    float width;
    float height;
    float feather;
  };
  const Case cases[] = {
      {"Heavy Portrait Vignette", 2, 2, 1.1791f, 1.1791f, 0.8f},
      {"Brighten Edges Vignette", 2, 2, 0.9924f, 1.2805f, 0.75f},
      {"Amber Field Gradient", 3, 4, 0.0f, 0.5f, 0.5f},
      {"Shadow Floor Gradient", 3, 4, 0.0f, 0.075f, 1.0f},
  };
  for (const Case &c : cases) {
    QVTLParams set(4);
    ASSERT_TRUE(applyGradFilterPreset(builtInGradFilterPresets(), &set, QString::fromLatin1(c.caption)));
    for (int layer = 1; layer <= 2; ++layer) {
      const LayerMask &mask = set.mask(layer);
      EXPECT_EQ(mask.type, layer == 1 ? c.type1 : c.type2) << c.caption;
      // The expected sizes are given to four decimals, so the tolerance is half a unit of the last
      // one.
      EXPECT_NEAR(mask.width, c.width, 5e-5) << c.caption;
      EXPECT_NEAR(mask.height, c.height, 5e-5) << c.caption;
      EXPECT_FLOAT_EQ(mask.feather, c.feather) << c.caption;
      EXPECT_FLOAT_EQ(mask.transparency, 0.0f) << c.caption;
      EXPECT_FLOAT_EQ(mask.centerX, 0.5f) << c.caption;
      // A vignette uses the same ellipse for both layers and inverts the second, so the layers
      // cover opposite sides of one edge. Linear gradients need no inversion because their layers
      // have different types, 3 and 4.
      EXPECT_EQ(mask.invert, c.type1 == 2 && layer == 2) << c.caption;
      EXPECT_TRUE(set.block(layer).bGroupFinishing) << c.caption;
    }
    EXPECT_TRUE(set.isGradFilterEnabled());
  }
}

TEST(GradFilterPresets, FillValuesAndWhatAFillKeepsOrReplaces) {
  QVTLParams set = usedSet();
  const QVTLParams before = usedSet();
  ASSERT_TRUE(
      applyGradFilterPreset(builtInGradFilterPresets(), &set, QStringLiteral("Blue Sky Field Gradient")));
  EXPECT_EQ(set.block(0).strength, 77);
  EXPECT_FLOAT_EQ(set.mask(0).feather, 0.3f);
  // usedSet() put 9 here and this preset has no tint, so 0 shows that a fill clears old values as
  // well as writing its own.
  EXPECT_EQ(set.block(1).iFinishTint, 0);
  EXPECT_TRUE(set.block(1).bFinishExposure);
  EXPECT_EQ(set.block(1).iFinishExposure, -15);
  EXPECT_EQ(set.block(1).iBuiltinInLutSky, 51);
  EXPECT_EQ(guidToHex(set.block(1).guidBuiltinInlutSky), "9b898c586addc5d7f27a03b2790523f4");
  EXPECT_TRUE(set.block(2).bGroupColor);
  EXPECT_EQ(set.block(2).iBuiltinInLutFoliageGreen, 100);
  EXPECT_TRUE(set.block(2).guidBuiltinInlutFoliageBrown.isNone());
  // Layer 3 and the crop frame become those of a fresh set.
  const QVTLParams fresh(4);
  EXPECT_EQ(set.mask(3), fresh.mask(3));
  EXPECT_EQ(set.block(3).bGroupFinishing, fresh.block(3).bGroupFinishing);
  EXPECT_EQ(set.cropFrame(), fresh.cropFrame());

  QVTLParams untouched = usedSet();
  // Captions match case-sensitively. A caption that is not found returns false and must leave the
  // set as it was, including the layers a successful fill resets.
  EXPECT_FALSE(applyGradFilterPreset(builtInGradFilterPresets(), &untouched,
                                     QStringLiteral("heavy portrait vignette")));
  EXPECT_FALSE(applyGradFilterPreset(builtInGradFilterPresets(), &untouched, QStringLiteral("Sepia")));
  EXPECT_EQ(untouched.block(1).iFinishTint, before.block(1).iFinishTint);
  EXPECT_EQ(untouched.cropFrame(), before.cropFrame());
}

TEST(GradFilterPresets, EachEntryIsFoundAgainAfterATransparencyChange) {
  const QList<GradFilterPreset> &list = builtInGradFilterPresets();
  for (int i = 0; i < list.size(); ++i) {
    QVTLParams set = usedSet();
    list.at(i).fill(&set);
    // Transparency must not take part in the comparison, otherwise a preset would no longer be
    // recognised once its strength is adjusted.
    set.mask(1).transparency = 0.4f;
    set.mask(2).transparency = 0.7f;
    const GradFilterPreset *found = findGradFilterPreset(list, &set);
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(found->sourceCaption, list.at(i).sourceCaption);
    // The value and its switch change together, so the set differs from the entry in a finishing
    // value that does count.
    set.block(2).iFinishVibrancy += 1;
    set.block(2).bFinishVibrancy = true;
    EXPECT_EQ(findGradFilterPreset(list, &set), nullptr) << i;
  }
}

TEST(GradFilterPresets, BuildLayerMaskAspectAndLinearHeights) {
  LayerMask mask;
  buildLayerMask(&mask, 1, true, -100, 200, 50, 30, 0.2f, 0.7f, 40);
  // The ratio is 0.1 and the squares add up to 4, so 1.01 * height * height = 4: height is about
  // 1.990 and width about 0.199. The last argument, 40, becomes a transparency of 1 - 0.4 = 0.6.
  EXPECT_NEAR(mask.width / mask.height, 0.1f, 1e-6);
  EXPECT_NEAR(mask.width * mask.width + mask.height * mask.height, 4.0f, 1e-5);
  EXPECT_FLOAT_EQ(mask.transparency, 0.6f);
  EXPECT_FLOAT_EQ(mask.angle, 30.0f);
  EXPECT_FLOAT_EQ(mask.centerY, 0.7f);
  buildLayerMask(&mask, 1, false, 0, 100, 50, 0, 0.5f, 0.8f, 100);
  EXPECT_EQ(mask.type, 3);
  // With the centre at 0.8 the two layers get different heights: 0.1 is half of the 0.2 beyond the
  // centre, and 0.4 below is half of the 0.8 before it.
  EXPECT_NEAR(mask.height, 0.1f, 1e-6);
  buildLayerMask(&mask, 2, false, 0, 100, 50, 0, 0.5f, 0.8f, 100);
  EXPECT_EQ(mask.type, 4);
  EXPECT_NEAR(mask.height, 0.4f, 1e-6);
  // 1.05 lies halfway between 0.1 and 2.0 (0.95 of 1.9), so the result is halfway between 0 and
  // 200.
  EXPECT_FLOAT_EQ(interpolateLinear(0.1f, 0.0f, 2.0f, 200.0f, 1.05f), 100.0f);
}

} // namespace
