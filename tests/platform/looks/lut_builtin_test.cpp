// The built-in looks do what their names promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/looks/builtinlookdesign.h"
#include "platform/looks/builtinlooks.h"
#include "platform/looks/lookregistry.h"

namespace {

struct Colour {
  float r, g, b;
};

Colour mapped(BuiltinLookKind kind, Colour c) {
  const float in[3] = {c.r, c.g, c.b};
  float out[3];
  builtinLookMap(kind, in, out);
  return {out[0], out[1], out[2]};
}

// The largest channel less the smallest, so any grey gives 0, kDull gives 0.08 and kVivid gives
// 0.80.
float chroma(Colour c) {
  return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

// The weights add up to 1, so a grey keeps its own value: kGrey gives 0.5. They are applied to the
// encoded values, without a step to linear light.
float luma(Colour c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Takes the worst channel, so a shift in a single channel cannot be averaged away by the other
// two.
float difference(Colour a, Colour b) {
  return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

const Colour kGrey{0.5f, 0.5f, 0.5f};
const Colour kSky{0.40f, 0.62f, 0.92f};
const Colour kLeaf{0.30f, 0.52f, 0.18f};
const Colour kBark{0.55f, 0.36f, 0.14f};
const Colour kSkin{0.86f, 0.66f, 0.56f};
const Colour kDull{0.50f, 0.45f, 0.42f};
const Colour kVivid{0.90f, 0.15f, 0.10f};

} // namespace

TEST(BuiltinLookDesign, FinishingLooksAtFullStrength) {
  using K = BuiltinLookKind;
  const Colour warm = mapped(K::TemperatureWarm, kGrey);
  const Colour cool = mapped(K::TemperatureCool, kGrey);
  EXPECT_GT(warm.r - warm.b, 0.1f);
  EXPECT_GT(cool.b - cool.r, 0.1f);
  const Colour magenta = mapped(K::TintMagenta, kGrey);
  const Colour green = mapped(K::TintGreen, kGrey);
  EXPECT_LT(magenta.g, std::min(magenta.r, magenta.b) - 0.03f);
  EXPECT_GT(green.g, std::max(green.r, green.b) + 0.03f);
  // White balance moves keep the brightness of a mid grey.
  for (Colour c : {warm, cool, magenta, green}) {
    EXPECT_NEAR(luma(c), luma(kGrey), 0.03f);
  }
  EXPECT_LT(chroma(mapped(K::SaturationLess, kVivid)), 1e-4f);
  // kDull starts at a chroma of 0.08, so the result has to exceed 0.144.
  EXPECT_GT(chroma(mapped(K::SaturationMore, kDull)), 1.8f * chroma(kDull));
  // Vibrancy raises dull colours far more than vivid ones, and spares skin.
  const float dullGain = chroma(mapped(K::VibrancyMore, kDull)) / chroma(kDull);
  const float vividGain = chroma(mapped(K::VibrancyMore, kVivid)) / chroma(kVivid);
  EXPECT_GT(dullGain, 1.4f);
  // kVivid already has a chroma of 0.80, so this allows at most 0.92. The gain asked of the dull
  // colour would take it to 1.12, more than the 0 to 1 range can hold.
  EXPECT_LT(vividGain, 1.15f);
  EXPECT_LT(chroma(mapped(K::VibrancyMore, kSkin)) / chroma(kSkin), dullGain);
  EXPECT_LT(chroma(mapped(K::VibrancyLess, kDull)), 0.5f * chroma(kDull));
  EXPECT_GT(chroma(mapped(K::OutputVibrancy, kDull)), chroma(kDull));
  // One stop less light: half the linear value of a mid grey.
  const Colour nd = mapped(K::NeutralDensity, kGrey);
  // Undoes the sRGB curve, whose power branch holds for both values here. A grey of 0.5 is about
  // 0.214 linear; half of that is 0.107, which encodes to about 0.36, so halving the encoded value
  // would be wrong.
  const double linearBefore = std::pow((0.5 + 0.055) / 1.055, 2.4);
  const double linearAfter = std::pow((nd.g + 0.055) / 1.055, 2.4);
  EXPECT_NEAR(linearAfter / linearBefore, 0.5, 0.01);
}

TEST(BuiltinLookDesign, SkyAndFoliageLooksKeepToTheirHues) {
  using K = BuiltinLookKind;
  struct Case {
    K kind;
    Colour target;
  };
  const Case cases[] = {{K::SkyDeepBlue, kSky},         {K::SkyClear, kSky},
                        {K::FoliageGreenFresh, kLeaf},  {K::FoliageGreenLush, kLeaf},
                        {K::FoliageGreenSpring, kLeaf}, {K::FoliageBrownAutumn, kBark},
                        {K::FoliageBrownGolden, kBark}};
  for (const Case &c : cases) {
    const Colour after = mapped(c.kind, c.target);
    EXPECT_GT(chroma(after), 1.15f * chroma(c.target)) << static_cast<int>(c.kind);
    for (Colour other : {kGrey, kSkin, kSky, kLeaf, kBark, Colour{0.05f, 0.05f, 0.08f}, Colour{1, 1, 1}}) {
      // The look's own target has to change, so it is left out of the check for untouched colours.
      // The exact comparison works because the list holds copies of the same constants.
      if (other.r == c.target.r && other.g == c.target.g && other.b == c.target.b) {
        continue;
      }
      EXPECT_LT(difference(mapped(c.kind, other), other), 0.01f)
          << static_cast<int>(c.kind) << " changes (" << other.r << ", " << other.g << ", " << other.b << ")";
    }
  }
}

TEST(BuiltinLookDesign, GeneratedFilesHoldTheDesign) {
  LookRegistry registry(VTL_PLUGIN_DIR, "");
  registry.scanLookFolders(true);
  for (const BuiltinLookFile &file : builtinLookFiles()) {
    const auto table = registry.lookById(file.fixedId, true);
    // Stops here on a missing table, because the sampling below dereferences it.
    ASSERT_NE(table, nullptr) << file.relativePath;
    for (Colour c : {kSky, kLeaf, kBark, kSkin, kVivid}) {
      const float in[3] = {c.r, c.g, c.b};
      float fromFile[3];
      sampleLutColour(*table, in, fromFile);
      const Colour want = mapped(file.kind, c);
      // The table interpolates between grid points while the design is evaluated at the colour
      // itself, so the two may differ slightly even when the file is right.
      EXPECT_LT(difference({fromFile[0], fromFile[1], fromFile[2]}, want), 0.03f) << file.relativePath;
    }
  }
}
