// The rules every correction keeps: switches, pixel formats, threads, odd pictures.

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "engines/correction/imageanalysis.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// Every stage on, with amounts that make each one visible.
VTLCOREPARAM everythingOn() {
  // Contrast and dynamic range are not switched on below. Their rows in kSwitches count on
  // defaultBlock() having them on, or switching them off would change nothing.
  VTLCOREPARAM p = defaultBlock();
  // The strength must come from the block and not be chosen by the engine, because the exposure
  // row of kSwitches turns its stage off by setting iStrength to 0.
  p.bUseAutomaticStrengthSelection = 0;
  p.iStrength = 120;
  p.bAbnormalTintRemoval = 1;
  p.fTintScale = 1.0f;
  p.bVibrancy = 1;
  p.iVibrancy = 120;
  p.bInfrared = 1;
  p.bLightDiffusion = 1;
  // Beyond what a crisp picture holds of its own.
  p.bSharpen = 1;
  p.fSharpenScale = 1.0f;
  p.bDCF = 1;
  p.eDCFMode = 1;
  p.eBiasMode = 3;
  p.fBiasScale = 1.0f;
  p.eContrastMode = 1;
  return p;
}

// One stage under test: `off` takes it out of a block, and `otherAmount`, applied after `off`,
// changes only the stage's settings. It must not undo what `off` set, so the exposure row leaves
// iStrength alone.
struct Switch {
  const char *name;
  std::function<void(VTLCOREPARAM &)> off;
  std::function<void(VTLCOREPARAM &)> otherAmount;
};

const Switch kSwitches[] = {
    {"tint", [](VTLCOREPARAM &p) { p.bAbnormalTintRemoval = 0; },
     [](VTLCOREPARAM &p) { p.fTintScale = 1.5f, p.eTintMode = 3; }},
    {"vibrancy", [](VTLCOREPARAM &p) { p.bVibrancy = 0; }, [](VTLCOREPARAM &p) { p.iVibrancy = 200; }},
    {"contrast", [](VTLCOREPARAM &p) { p.bContrast = 0; },
     [](VTLCOREPARAM &p) { p.iContrast = 100, p.eContrastMode = 0; }},
    {"sharpen", [](VTLCOREPARAM &p) { p.bSharpen = 0; }, [](VTLCOREPARAM &p) { p.fSharpenScale = 2.0f; }},
    {"skin tone", [](VTLCOREPARAM &p) { p.bInfrared = 0; }, [](VTLCOREPARAM &p) { p.fInfrared = 0.2f; }},
    {"light diffusion", [](VTLCOREPARAM &p) { p.bLightDiffusion = 0; },
     [](VTLCOREPARAM &p) { p.fLightDiffusion = 1.0f; }},
    {"dynamic range", [](VTLCOREPARAM &p) { p.bDynamicRange = 0; }, [](VTLCOREPARAM &) {}},
    {"fidelity", [](VTLCOREPARAM &p) { p.bDCF = 0; }, [](VTLCOREPARAM &p) { p.fDCF = 1.0f, p.eDCFMode = 0; }},
    {"exposure", [](VTLCOREPARAM &p) { p.iStrength = 0; },
     [](VTLCOREPARAM &p) { p.iBlackEnhancement = 25, p.eAggressiveness = 2, p.iMaxStrength = 150; }},
};

// A scene with a cast, dark shadows, bright sky, skin and texture: every stage has work.
TestImage busyScene(int format) {
  return makeImage(320, 200, format, [](int x, int y) {
    const float u = x / 320.0f, v = y / 200.0f;
    if (v < 0.3f)
      return Rgb{0.9f, 0.92f, 0.95f};
    if (u > 0.6f && u < 0.8f && v > 0.4f && v < 0.7f)
      return Rgb{0.86f, 0.62f, 0.52f};
    // The ground brightens down the picture, from about 0.19 at row 60 to about 0.40 at the
    // bottom, with a ripple of up to 0.05 either way as texture. The gains of 1.15 on red and 0.8
    // on blue give it a warm cast.
    const float t = 0.1f + 0.3f * v + 0.05f * std::sin(x * 0.9f) * std::cos(y * 0.6f);
    return Rgb{t * 1.15f, t, t * 0.8f};
  });
}

} // namespace

TEST(Switches, EachSwitchOffLeavesItsStageOutExactly) {
  vtlengine::CorrectionEngine engine;
  const TestImage scene = busyScene(0);
  const Corrected allOn = correct(engine, scene, everythingOn());
  for (const Switch &s : kSwitches) {
    VTLCOREPARAM a = everythingOn();
    s.off(a);
    // Copied after `off`, so the two blocks differ only in settings of the stage that is off. For
    // dynamic range, whose `otherAmount` is empty, they are equal and the difference from `allOn`
    // is the telling check.
    VTLCOREPARAM b = a;
    s.otherAmount(b);
    const Corrected outA = correct(engine, scene, a);
    const Corrected outB = correct(engine, scene, b);
    EXPECT_EQ(outA.image.bytes, outB.image.bytes)
        << s.name << ": an amount of a stage that is off must not count";
    // Without this the equality above would also hold for a stage that finds nothing to do in the
    // scene.
    EXPECT_NE(outA.image.bytes, allOn.image.bytes) << s.name << ": the stage has an effect when on";
  }
}

TEST(Switches, EverythingOffIsTheIdentityInEveryFormat) {
  vtlengine::CorrectionEngine engine;
  for (int format = 0; format < 8; ++format) {
    const TestImage scene = busyScene(format);
    VTLCOREPARAM p = neutralBlock();
    p.iBlackEnhancement = 25; // belongs to the exposure, which is off
    p.iContrast = 100;
    p.fSharpenScale = 2.0f;
    const Corrected out = correct(engine, scene, p);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.image.bytes, scene.bytes) << "format " << format;
    // The second way to the identity: every stage stays on with a visible amount, and bEnabled
    // alone has to overrule them all.
    VTLCOREPARAM disabled = everythingOn();
    disabled.bEnabled = 0;
    EXPECT_EQ(correct(engine, scene, disabled).image.bytes, scene.bytes) << "format " << format;
  }
}

TEST(Formats, AllEightFormatsGiveTheSameCorrectionAndKeepAlpha) {
  vtlengine::CorrectionEngine engine;
  const TestImage scene8 = busyScene(0);
  const Corrected reference = correct(engine, scene8, everythingOn());
  for (int format = 0; format < 8; ++format) {
    // The same 8-bit values in every layout (16-bit as v * 257).
    const TestImage scene =
        makeImage(scene8.width, scene8.height, format, [&](int x, int y) { return scene8.pixel(x, y); });
    const Corrected out = correct(engine, scene, everythingOn());
    ASSERT_EQ(out.result, 0) << "format " << format;
    EXPECT_EQ(out.block.iStrength, reference.block.iStrength);
    double worst = 0.0;
    bool alphaKept = true;
    // Becomes true as soon as one green value of a 16-bit result is no widened 8-bit value.
    bool finerThan8Bits = false;
    for (int y = 0; y < scene.height; ++y) {
      for (int x = 0; x < scene.width; ++x) {
        const Rgb a = reference.image.pixel(x, y), b = out.image.pixel(x, y);
        worst = std::max({worst, double(std::fabs(a.r - b.r)), double(std::fabs(a.g - b.g)),
                          double(std::fabs(a.b - b.b))});
        // Alpha is compared with the picture's own input, not with the reference, and must match
        // exactly while the colours have a tolerance.
        if (hasAlpha(format) && out.image.alpha(x, y) != scene.alpha(x, y)) {
          alphaKept = false;
        }
        if (is16(format)) {
          const double v = b.g * 65535.0;
          // An 8-bit value v is stored as v * 257, so a remainder marks a level between two of
          // them: 32896 is 128 * 257 and leaves 0, while 32900 leaves 4.
          finerThan8Bits |= std::fmod(std::lround(v), 257.0) != 0.0;
        }
      }
    }
    // 16-bit results are not rounded to 8 bits, nothing more.
    EXPECT_LE(worst, 1.0 / 255.0) << "format " << format;
    EXPECT_TRUE(alphaKept) << "format " << format;
    if (is16(format)) {
      EXPECT_TRUE(finerThan8Bits) << "16-bit results keep 16-bit precision, format " << format;
    }
  }
}

TEST(Threads, OneThreadAndManyGiveIdenticalBytes) {
  // 733 is prime, so the rows never split evenly among several workers, and uneven last shares are
  // covered too.
  const TestImage scene = makeScene(1100, 733, 7, -1.0f);
  vtlengine::CorrectionEngine single;
  single.setSingleThreaded(true);
  vtlengine::CorrectionEngine many;
  const Corrected a = correct(single, scene, everythingOn());
  const Corrected b = correct(many, scene, everythingOn());
  // Bytes are compared without a tolerance: floating-point sums depend on the order of adding, so
  // a result that follows the split of the work among threads can show here.
  EXPECT_EQ(a.image.bytes, b.image.bytes);
  EXPECT_EQ(a.block.iStrength, b.block.iStrength);
}

// The grey-pixel statistics sum chunks of rows on a few workers, each holding one chunk's sums at a time
// and adding them in chunk order: every chunk must be counted once, from cleared sums, whichever worker
// takes it.
TEST(Threads, GreyStatisticsAreTheSameOnOneThreadAndOnMany) {
  // Textured greys and tints whose chunks of rows take unequal times (flat bands hold no textured pixel).
  vtlengine::RgbPlane small;
  small.width = 1024;
  small.height = 683;
  small.rgb.resize(3 * static_cast<std::size_t>(small.width) * small.height);
  // The fixed seed gives the same grain on each run, so a failure can be repeated.
  std::mt19937 random(72);
  std::uniform_real_distribution<float> grain(-0.04f, 0.04f);
  for (int y = 0; y < small.height; ++y) {
    // Every third band of 40 rows is flat: rows 80 to 119, then 200 to 239, and so on.
    const bool flat = (y / 40) % 3 == 2;
    for (int x = 0; x < small.width; ++x) {
      const float base = 0.2f + 0.6f * x / small.width;
      // The tint raises red and lowers blue by the same amount, at most 0.05. With the grain,
      // values stay between about 0.11 and 0.89, so nothing needs clipping.
      const float tint = 0.05f * std::sin(0.01f * (x + 3 * y));
      float *p = small.pixel(x, y);
      p[0] = base + tint + (flat ? 0.0f : grain(random));
      p[1] = base + (flat ? 0.0f : grain(random));
      p[2] = base - tint + (flat ? 0.0f : grain(random));
    }
  }
  auto one = std::make_unique<vtlengine::EngineProfile>();
  vtlengine::measureStatistics(small, one.get(), true);
  // Guards the comparisons below: with hardly any textured pixels the sums could be empty and
  // agree for no good reason.
  ASSERT_GT(one->stats.texturedFraction, 0.1f);
  // Which worker takes which chunk can change from run to run, so one agreeing run would prove
  // little. Each run fills a new profile, so no sums carry over from the last.
  for (int run = 0; run < 5; ++run) {
    auto many = std::make_unique<vtlengine::EngineProfile>();
    vtlengine::measureStatistics(small, many.get(), false);
    const vtlengine::ProfileStats &a = one->stats;
    const vtlengine::ProfileStats &b = many->stats;
    // Exact equality is meant, for floating-point values as well: with the chunks added in a fixed
    // order, the rounding is the same however many workers there are.
    EXPECT_EQ(a.channelNoise, b.channelNoise) << run;
    EXPECT_EQ(a.texturedFraction, b.texturedFraction) << run;
    EXPECT_EQ(a.greyCount, b.greyCount) << run;
    EXPECT_EQ(a.greyU, b.greyU) << run;
    EXPECT_EQ(a.greyV, b.greyV) << run;
    EXPECT_EQ(a.greyChroma, b.greyChroma) << run;
    EXPECT_EQ(a.greyChromaU, b.greyChromaU) << run;
    EXPECT_EQ(a.greyChromaV, b.greyChromaV) << run;
    EXPECT_EQ(a.greyBandChroma, b.greyBandChroma) << run;
    EXPECT_EQ(a.greyBandChromaU, b.greyBandChromaU) << run;
    EXPECT_EQ(a.greyBandChromaV, b.greyBandChromaV) << run;
  }
}

TEST(Repeats, ASecondCorrectionOfThePictureGivesWhatAFreshEngineGives) {
  const TestImage scene = busyScene(0);
  TestImage touched = scene;
  // The patch of 40 by 40 pixels lies on the darker ground, clear of sky and skin, so the picture
  // changes locally while its size stays the same.
  for (int y = 100; y < 140; ++y)
    for (int x = 20; x < 60; ++x)
      touched.setPixel(x, y, Rgb{0.95f, 0.95f, 0.95f}, 255);
  VTLCOREPARAM lighter = everythingOn();
  lighter.iStrength = 140;
  VTLCOREPARAM strongCast = everythingOn();
  strongCast.eTintMode = 3;
  strongCast.fTintScale = 1.5f;
  // Keeps the mode and scale of strongCast and clears only the switch, so layers kept with the
  // cast removed would be wrong for this block.
  VTLCOREPARAM noCast = strongCast;
  noCast.bAbnormalTintRemoval = 0;
  // `first` is the block of the two corrections that fill the engine's layers; `picture` and
  // `block` are what is then asked of it. `picture` is a reference, so scene and touched must
  // outlive the table.
  struct Case {
    const char *name;
    VTLCOREPARAM first;
    const TestImage &picture;
    VTLCOREPARAM block;
  };
  // The small layers of the first corrections serve the same pixels with the same cast removal only.
  // Every picture is corrected with the scene's profile, so only the pixels or the block differ.
  const Case cases[] = {{"another strength", everythingOn(), scene, lighter},
                        {"a bright patch", everythingOn(), touched, everythingOn()},
                        {"no cast removal", strongCast, scene, noCast}};
  for (const Case &c : cases) {
    // The engine keeps a picture's small layers from its second correction on.
    vtlengine::CorrectionEngine engine;
    correct(engine, scene, c.first);
    const Corrected first = correct(engine, scene, c.first);
    vtlengine::CorrectionEngine fresh;
    const Corrected again = correctWithProfileOf(engine, scene, c.picture, c.block);
    // Shows that the case really asks for a different result; otherwise handing back the earlier
    // picture would pass the comparison with the fresh engine.
    EXPECT_NE(again.image.bytes, first.image.bytes) << c.name;
    EXPECT_EQ(again.image.bytes, correctWithProfileOf(fresh, scene, c.picture, c.block).image.bytes)
        << c.name;
  }
}

TEST(Robustness, OddPicturesAndExtremeValuesNeitherCrashNorHang) {
  vtlengine::CorrectionEngine engine;
  struct Case {
    int width, height;
    float value;
  };
  // Single pixels, single rows and columns, and a picture of 3 by 2 leave hardly any neighbours to
  // work with. Blue is 0.2 in the even columns, so even the cases of value 0 and 1 are not plain
  // black or white.
  const Case cases[] = {{1, 1, 0.5f},   {1, 20000, 0.3f}, {20000, 1, 0.3f},
                        {64, 64, 0.0f}, {64, 64, 1.0f},   {3, 2, 0.9f}};
  VTLCOREPARAM extreme = everythingOn();
  extreme.iStrength = 150;
  extreme.iContrast = 100;
  extreme.fSharpenScale = 2.0f;
  extreme.fTintScale = 1.5f;
  extreme.iVibrancy = 200;
  extreme.iBlackEnhancement = 25;
  VTLCOREPARAM outOfRange = everythingOn();
  outOfRange.iStrength = 1000000;
  outOfRange.iContrast = -5;
  outOfRange.fSharpenScale = 1.0e30f;
  outOfRange.fTintScale = -3.0f;
  outOfRange.eTintMode = 99;
  outOfRange.iMaxStrength = -1;
  outOfRange.bUseAutomaticStrengthSelection = 1;
  // The bits of a quiet NaN, copied straight into the field. A NaN fails every ordered comparison,
  // so limiting a value by `<` and `>` alone can let it through.
  std::uint32_t nan = 0x7fc00000u;
  std::memcpy(&outOfRange.fLightDiffusion, &nan, sizeof nan);
  for (const Case &c : cases) {
    for (int format : {0, 7}) {
      const TestImage image = makeImage(c.width, c.height, format, [&](int x, int) {
        return Rgb{c.value, c.value, x % 2 ? c.value : 0.2f};
      });
      for (const VTLCOREPARAM &p : {extreme, outOfRange, defaultBlock()}) {
        const Corrected out = correct(engine, image, p);
        EXPECT_EQ(out.result, 0) << c.width << "x" << c.height;
        // The returned strength must lie within 0 to 150 even for the block that asks for 1000000
        // with a maximum of -1.
        EXPECT_GE(out.block.iStrength, 0);
        EXPECT_LE(out.block.iStrength, 150);
      }
    }
  }
  // Black stays black and white stays white under the defaults.
  const TestImage black = makeImage(50, 50, 0, [](int, int) { return Rgb{0, 0, 0}; });
  const TestImage white = makeImage(50, 50, 0, [](int, int) { return Rgb{1, 1, 1}; });
  // Equality of bytes allows not even one level of lift in black, nor one level of loss in white.
  EXPECT_EQ(correct(engine, black, defaultBlock()).image.bytes, black.bytes);
  EXPECT_EQ(correct(engine, white, defaultBlock()).image.bytes, white.bytes);
}

TEST(Threads, EnginesCorrectingAtOnceDoNotDisturbEachOther) {
  // The two scenes differ in size, format and exposure, so state shared between engines would have
  // much to mix up.
  const TestImage dark = makeScene(640, 480, 0, -1.2f);
  const TestImage bright = makeScene(480, 640, 5, 0.6f);
  vtlengine::CorrectionEngine reference;
  const Corrected expectedDark = correct(reference, dark, everythingOn());
  const Corrected expectedBright = correct(reference, bright, everythingOn());
  // Sized before any thread starts: each thread writes only its own element, so no lock is needed
  // and the vector never reallocates under them.
  std::vector<Corrected> results(6);
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    // `i` is captured by value because the loop goes on changing it while the threads run. The
    // rest is held by reference and stays alive until the joins below.
    threads.emplace_back([&, i] {
      vtlengine::CorrectionEngine own;
      results[i] = correct(own, i % 2 ? bright : dark, everythingOn());
    });
  }
  // All threads must be joined before the results are read, and before the vector of threads is
  // destroyed, since destroying a joinable std::thread ends the program.
  for (std::thread &t : threads) {
    t.join();
  }
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(results[i].image.bytes, (i % 2 ? expectedBright : expectedDark).image.bytes) << "engine " << i;
  }
}
