// The correction's row passes must give every pixel the values of the pixel-at-a-time correction, for
// every combination of stages, at every row width (the passes' loops run several pixels at a time and
// finish the row one by one), and on colours outside 0..1, at black and at white.

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engines/common/srgb.h"
#include "engines/correction/correctionplan.h"
#include "engines/correction/correctionrows.h"

namespace {

using vtlengine::CorrectionPlan;

// A small layer row of values 0..1.2 and a column map onto it, as the corrector builds them.
struct Layers {
  // The three layers have the same length, and the columns index into all of them.
  std::vector<float> a, b, glow;
  vtlengine::ColumnMap columns;
};

Layers makeLayers(int width, std::mt19937 &random) {
  Layers l;
  // Widths below ten give a single layer sample, where both neighbours of a column are the same
  // one.
  const int small = std::max(1, width / 5);
  std::uniform_real_distribution<float> value(0.0f, 1.2f);
  for (int i = 0; i < small; ++i) {
    l.a.push_back(value(random));
    l.b.push_back(value(random) - 0.4f);
    l.glow.push_back(value(random) - 0.1f);
  }
  for (int x = 0; x < width; ++x) {
    // Maps pixel centres onto layer centres. With width 17 and three samples, x = 8 gives 8.5 * 3
    // / 17 - 0.5 = 1, so samples 1 and 2 with weight 0. The clamp holds the outer pixels to the
    // end samples, and x1 is limited so that it never passes the last one.
    const float sx = std::clamp((x + 0.5f) * small / width - 0.5f, 0.0f, static_cast<float>(small - 1));
    l.columns.x0.push_back(static_cast<int>(sx));
    l.columns.x1.push_back(std::min(l.columns.x0.back() + 1, small - 1));
    l.columns.t.push_back(sx - static_cast<float>(l.columns.x0.back()));
  }
  return l;
}

// Colours mostly in 0..1 with a share at 0, at 1, just outside and far outside, and skin-like ones.
std::vector<float> makeColours(int width, std::mt19937 &random) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float specials[] = {0.0f, 1.0f, -0.02f, 1.03f, 1.0e-4f, 0.999f, 2.5f, -0.6f};
  std::vector<float> rgb;
  for (int x = 0; x < width; ++x) {
    // One pixel in eight, on average, is built from special values, drawn per channel so that
    // black, white and out-of-range channels mix in one colour; another one in eight is near skin.
    const int kind = static_cast<int>(random() % 8);
    for (int k = 0; k < 3; ++k) {
      if (kind == 0) {
        rgb.push_back(specials[random() % 8]);
      } else if (kind == 1) {
        const float skin[3] = {0.8f, 0.6f, 0.5f};
        rgb.push_back(skin[k] + 0.1f * unit(random) - 0.05f);
      } else {
        rgb.push_back(unit(random));
      }
    }
  }
  return rgb;
}

// Each of the nine low bits of stages switches one part of the plan, so 0 to 511 covers every
// combination; 20, for instance, is 4 + 16, the curve with fidelity. Most amounts are drawn even
// when their stage is off. The vivid bit, 128, is independent of the fidelity bit, 16.
CorrectionPlan makeRowPlan(unsigned stages, std::mt19937 &random) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  CorrectionPlan plan;
  plan.baseLayer = (stages & 1u) != 0;
  plan.tone.localContrast = (stages & 2u) != 0 ? 0.2f + unit(random) : 0.0f;
  plan.tone.shadowLift = unit(random);
  plan.tone.highlightRecovery = unit(random);
  if ((stages & 4u) != 0) {
    // One entry more than kCurveSize puts knots at both 0 and 1. The last entry is 1.02, so the
    // curve itself can push a colour past white.
    plan.tone.curve.table.resize(vtlengine::ToneCurve::kCurveSize + 1);
    for (std::size_t i = 0; i < plan.tone.curve.table.size(); ++i) {
      const float v = static_cast<float>(i) / vtlengine::ToneCurve::kCurveSize;
      plan.tone.curve.table[i] = std::pow(v, 0.7f) * 1.02f;
    }
  }
  plan.vibrancy = (stages & 8u) != 0;
  plan.vibrancyAmount = unit(random);
  plan.fidelity = (stages & 16u) != 0;
  plan.fidelityAmount = unit(random) * 0.5f;
  plan.fidelityVivid = (stages & 128u) != 0 ? 0.1f : 0.0f;
  plan.skinTone = (stages & 32u) != 0;
  // The added 0.3 keeps the amount well above zero, so the stage has something to do whenever it
  // is on.
  plan.skinToneAmount = unit(random) + 0.3f;
  plan.diffusion = (stages & 64u) != 0;
  plan.diffusionAmount = unit(random) * 0.5f;
  plan.sharpen = (stages & 256u) != 0;
  plan.sharpenAmount = unit(random) * 2.0f;
  plan.sharpenThreshold = 0.01f + unit(random) * 0.02f;
  return plan;
}

// Compares bytes, not values: 0 and -0 count as different, while two NaNs with the same bits count
// as equal, neither of which == would do.
bool sameBits(const std::vector<float> &a, const std::vector<float> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

TEST(CorrectionRows, PassesGiveEachPixelTheOneByOneValues) {
  std::mt19937 random(7);
  // Shared by all widths and stages on purpose: a width of 1 follows one of 203, so a pass that
  // relied on what an earlier row left behind would show here.
  vtlengine::RowWork work;
  for (unsigned stages = 0; stages < 512; ++stages) {
    for (int width : {1, 3, 8, 17, 64, 203}) {
      const CorrectionPlan plan = makeRowPlan(stages, random);
      const Layers layers = makeLayers(width, random);
      const std::vector<float> colours = makeColours(width, random);
      std::vector<float> lumaRow(static_cast<std::size_t>(width)), blurred(lumaRow.size());
      // Luma and its blurred copy differ by up to 0.05 either way, which falls on both sides of
      // the sharpening thresholds of 0.01 to 0.03.
      std::uniform_real_distribution<float> wobble(-0.05f, 0.05f);
      for (int x = 0; x < width; ++x) {
        const float *p = colours.data() + 3 * x;
        lumaRow[x] = vtlengine::luma(p[0], p[1], p[2]);
        blurred[x] = lumaRow[x] + wobble(random);
      }
      // The inputs are bare pointers into lumaRow, blurred and layers, which must stay alive and
      // unresized until both corrections have run.
      vtlengine::RowInputs in;
      in.luma = lumaRow.data();
      in.blurred = blurred.data();
      in.baseA = layers.a.data();
      in.baseB = layers.b.data();
      in.glow = layers.glow.data();
      in.columns = &layers.columns;
      in.skinHue = 2.1f;
      std::vector<float> expected = colours, got = colours;
      vtlengine::correctPixelsOneByOne(plan, in, width, expected.data());
      // splitColours receives only pointers, so the three planes need their full width beforehand.
      // correctRowApart then leaves its result in the same planes, from where it is interleaved
      // again for the comparison.
      work.red.resize(static_cast<std::size_t>(width));
      work.green.resize(work.red.size());
      work.blue.resize(work.red.size());
      vtlengine::splitColours(colours.data(), width, work.red.data(), work.green.data(), work.blue.data());
      vtlengine::correctRowApart(plan, in, width, work);
      for (int x = 0; x < width; ++x) {
        got[3 * x] = work.red[x];
        got[3 * x + 1] = work.green[x];
        got[3 * x + 2] = work.blue[x];
      }
      // Stops at the first mismatch. The seed is fixed, but the plans come from one running
      // sequence, so changing the loops or any draw changes the later cases.
      ASSERT_TRUE(sameBits(got, expected)) << "stages " << stages << ", width " << width;
    }
  }
}

TEST(CorrectionRows, CastAndBlackRowGivesEachPixelTheStepsValues) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  vtlengine::RowWork work;
  struct Case {
    const char *name;
    bool tint;
    float tintWhite;
    float blackPoint;
  };
  // The cases turn the cast, its near-white part and the black point on separately and together,
  // since each combination may take its own path through the row pass.
  const Case cases[] = {{"black only", false, 0.0f, 0.05f},
                        {"cast", true, 0.0f, 0.0f},
                        {"cast and near white", true, 0.8f, 0.0f},
                        {"cast, near white and black", true, 1.0f, 0.04f}};
  for (const Case &c : cases) {
    for (int width : {1, 5, 8, 33, 160}) {
      CorrectionPlan plan;
      plan.tint = c.tint;
      plan.tintWhite = c.tintWhite;
      plan.tone.blackPoint = c.blackPoint;
      // Gains that push bright colours past white and take others below black.
      plan.tintMatrix = {1.25f, 0.05f, -0.1f, 0.02f, 1.0f, 0.0f, -0.15f, 0.1f, 0.8f};
      std::vector<float> colours;
      for (int x = 0; x < width; ++x) {
        const bool bright = random() % 3 == 0;
        for (int k = 0; k < 3; ++k) {
          // Near-white pixels with a clipped channel or two, as well as ordinary ones and exact ends.
          const float v = bright ? (random() % 2 == 0 ? 1.0f : 0.96f + 0.04f * unit(random)) : unit(random);
          // A sample in eleven becomes exactly zero, even in a bright pixel, so clipped and black
          // channels meet in one colour.
          colours.push_back(random() % 11 == 0 ? 0.0f : v);
        }
      }
      std::vector<float> expected = colours, got = colours;
      for (int x = 0; x < width; ++x) {
        vtlengine::applyTintAndBlack(plan, expected.data() + 3 * x);
      }
      vtlengine::tintAndBlackRow(plan, width, got.data(), work);
      EXPECT_TRUE(sameBits(got, expected)) << c.name << ", width " << width;
    }
  }
}

TEST(CorrectionRows, InlineLookupsGiveTheFastFunctionsValues) {
  // Every float from 0 to past 1 at a fine step, the table's knots and the values either side of them.
  const float *toLinear = vtlengine::srgbToLinearTable();
  const float *toSrgb = vtlengine::linearToSrgbTable();
  std::vector<float> values;
  // nextafter moves the loop off zero, where the proportional part adds nothing. Further up the
  // step is about a hundred-thousandth of the value, so small values are covered as finely, in
  // proportion, as large ones.
  for (float v = 0.0f; v < 1.2f; v = std::nextafter(v, 2.0f) + v * 1.0e-5f) {
    values.push_back(v);
  }
  // Just beside a knot a rounding difference could select the neighbouring table interval, so both
  // adjacent floats are tried. The last knot's upper neighbour lies just past 1.
  for (int i = 0; i <= vtlengine::kSrgbTableSize; ++i) {
    const float knot = static_cast<float>(i) / vtlengine::kSrgbTableSize;
    values.insert(values.end(), {knot, std::nextafter(knot, 0.0f), std::nextafter(knot, 2.0f)});
  }
  for (float v : values) {
    ASSERT_EQ(vtlengine::srgbTableLookup(toLinear, v), vtlengine::srgbToLinearFast(v)) << v;
    // Below 0.0031308 the sRGB encoding is a straight line instead of a power curve, so the bare
    // table lookup is held to linearToSrgbFast only from there up.
    if (v >= 0.0031308f) {
      ASSERT_EQ(vtlengine::srgbTableLookup(toSrgb, v), vtlengine::linearToSrgbFast(v)) << v;
    }
  }
}
