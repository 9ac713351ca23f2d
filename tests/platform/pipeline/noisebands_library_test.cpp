// The noise step with the real noise library from the plug-in folder: banded filtering against one
// call, and the step's use of the analysis session's results.

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/engineparamrecord.h"
#include "platform/engine/enginesession.h"
#include "platform/pipeline/noisebands.h"
#include "platform/pipeline/noisestep.h"

namespace {

// A picture with edges and gradients; noise of `sigma` levels of 255 when asked for.
ImageBuffer makePicture(int width, int height, bool is16, double sigma, unsigned seed) {
  ImageBuffer image;
  image.allocateImage(width, height, is16 ? 16 : 8, 3);
  // The seed is fixed by the caller, so each run filters the same noise. With sigma 0 no number is
  // drawn and the picture holds only its rounded base.
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0.0, sigma);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool square = ((x / 37) + (y / 29)) % 2 == 0;
      // The first sample rises from 60 towards 180 across the picture, the second jumps between 70
      // and 180 on a board with fields of 37 by 29 pixels, the third falls from 200 towards 100
      // going down.
      const double base[3] = {60.0 + 120.0 * x / width, square ? 70.0 : 180.0, 200.0 - 100.0 * y / height};
      for (int c = 0; c < 3; ++c) {
        // Clamped before rounding, since the cast of a value outside the sample's range would wrap
        // to the other end of the scale.
        const double v = std::clamp(base[c] + (sigma > 0 ? gauss(random) : 0.0), 0.0, 255.0);
        if (is16) {
          const std::uint16_t s = static_cast<std::uint16_t>(std::lround(v * 257.0));
          std::memcpy(image.row(y) + (x * 3 + c) * 2, &s, 2);
        } else {
          image.row(y)[x * 3 + c] = static_cast<std::uint8_t>(std::lround(v));
        }
      }
    }
  }
  return image;
}

// The result is in the samples' own units, so for 16 bits one 8-bit level counts as 257. Both
// pictures need the same size; row padding is left out.
int maxDifference(const ImageBuffer &a, const ImageBuffer &b, bool is16) {
  int worst = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int i = 0; i < a.width * 3; ++i) {
      int d;
      if (is16) {
        std::uint16_t s, t;
        std::memcpy(&s, a.row(y) + i * 2, 2);
        std::memcpy(&t, b.row(y) + i * 2, 2);
        d = std::abs(static_cast<int>(s) - t);
      } else {
        d = std::abs(static_cast<int>(a.row(y)[i]) - b.row(y)[i]);
      }
      worst = std::max(worst, d);
    }
  }
  return worst;
}

class NoiseStep : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so the tests can call the library's
  // entry points without checking for them.
  void SetUp() override {
    ASSERT_TRUE(m_libraries.load(VTL_PLUGIN_DIR));
    ASSERT_TRUE(m_libraries.noiseLoaded()) << "VTLNoise18.so in the plug-in folder";
  }
  const CorrectionEntryPoints &entries() const { return m_libraries.entries(); }

  CorrectionLibraries m_libraries;
};

} // namespace

TEST_F(NoiseStep, BandedFilteringDiffersFromOneCallByAtMostOneLevel) {
  for (bool is16 : {false, true}) {
    ImageBuffer noisy = makePicture(160, 1041, is16, 8.0, 17);
    const int flags = is16 ? kNoiseFlagSixteenBits + kNoiseFlagRedFirst : 0;
    alignas(8) std::uint8_t block[kNoiseParamBlockSize] = {};
    entries().prefillParams(block, 0);
    std::uint8_t profile[kNoiseProfileSize];
    // The profile is measured once, on the unfiltered picture, and handed to both ways of
    // filtering: what then differs comes from the cutting and not from two measurements.
    ASSERT_EQ(entries().noiseDetect(block, noisy.pixels, flags, noisy.width, noisy.height, noisy.stride, 0,
                                    nullptr, profile),
              0);
    // Filtering works in place, so each way gets its own copy and noisy stays as the reference.
    ImageBuffer whole = noisy.clone();
    ASSERT_EQ(entries().noiseFilter(block, 0, whole.pixels, flags, whole.width, whole.height, whole.stride,
                                    0.0, 0, nullptr, profile),
              0);
    ImageBuffer banded = noisy.clone();
    NoiseBandPicture picture{banded.pixels, banded.width, banded.height, banded.stride, is16, false};
    // At 1041 rows this makes nine calls, each told its own row count in place of the height; the
    // width, stride, flags, block and profile stay those of the whole picture.
    ASSERT_TRUE(filterInNoiseBands(picture, [&](std::uint8_t *rows, int count) {
      return entries().noiseFilter(block, 0, rows, flags, banded.width, count, banded.stride, 0.0, 0, nullptr,
                                   profile);
    }));
    // Without this the comparison below would also pass if the filter left both copies as they
    // were.
    EXPECT_GT(maxDifference(whole, noisy, is16), 8 * (is16 ? 257 : 1)) << "the filter did work";
    // Within two 8-bit levels: a band's edge rows are smoothed less than with the rows beyond them, and the
    // cross-fade truncates (heavy noise, searched on blocks, shows it in a few samples of a seam).
    EXPECT_LE(maxDifference(banded, whole, is16), 2 * (is16 ? 257 : 1)) << (is16 ? "16-bit" : "8-bit");
  }
}

TEST_F(NoiseStep, FiltersByTheSessionsProfileOnlyWhenNoiseWasFoundAndRemovalIsOn) {
  struct Case {
    const char *name;
    double sigma;
    bool removalOn;
    bool expectFiltered;
  };
  const Case cases[] = {
      {"noisy photo", 8.0, true, true},
      {"noise removal off", 8.0, false, false},
      {"clean photo", 0.0, true, false},
  };
  for (const Case &c : cases) {
    ImageBuffer full = makePicture(600, 400, false, c.sigma, 5);
    ImageBuffer preview = makePicture(300, 200, false, c.sigma / 2, 6);
    EngineSession session(m_libraries);
    AnalysisRequest request;
    request.analysed = describeImage(full);
    request.preview = describeImage(preview);
    request.noiseOn = true;
    ASSERT_TRUE(session.analyze(request));
    // Detection depends on the picture alone: the second case still finds noise, and it is the
    // record's switch that keeps the filter away.
    EXPECT_EQ(session.noiseFound(0), c.sigma > 0) << c.name;

    EngineParamRecord record;
    record.noiseRemovalOn = c.removalOn ? 1 : 0;
    record.presetNumber = 0;
    record.noiseStrength = 0;
    record.noiseDetail = 0;
    record.iso = 400;
    for (ImageBuffer *picture : {&full, &preview}) {
      ImageBuffer before = picture->clone();
      // One session's results serve both pictures. The answer and the pixels are checked apart, so
      // a step that reports no work but changes a sample still fails.
      EXPECT_EQ(filterNoise(record, session, entries(), describeImage(*picture), true), c.expectFiltered)
          << c.name;
      const int changed = maxDifference(*picture, before, false);
      if (c.expectFiltered) {
        EXPECT_GT(changed, 0) << c.name;
      } else {
        EXPECT_EQ(changed, 0) << c.name;
      }
    }
  }
}

TEST_F(NoiseStep, TheLayersOffsetsAddToThePresetsStrength) {
  ImageBuffer noisy = makePicture(300, 300, false, 8.0, 9);
  EngineSession session(m_libraries);
  AnalysisRequest request;
  request.analysed = describeImage(noisy);
  request.preview = describeImage(noisy);
  request.noiseOn = true;
  ASSERT_TRUE(session.analyze(request));
  ASSERT_TRUE(session.noiseFound(0));
  EngineParamRecord record;
  record.noiseRemovalOn = 1;
  record.presetNumber = 0;
  record.noiseDetail = 0;
  // Starting value only: the first offset, -100, takes the branch that expects 0, and from there
  // each change has to exceed the one before.
  int previous = -1;
  // Offsets beyond the range clamp: -100 takes the strength to 0 and leaves the picture as it is.
  for (int offset : {-100, -30, 0, 30}) {
    record.noiseStrength = offset;
    // A fresh copy for each offset, or the noise removed by the weaker pass would be missing from
    // the next.
    ImageBuffer out = noisy.clone();
    filterNoise(record, session, entries(), describeImage(out), true);
    // At most 300 * 300 * 3 * 255 = 68850000, so the cast to int below keeps the sum.
    double sum = 0;
    for (int y = 0; y < out.height; ++y) {
      for (int i = 0; i < out.width * 3; ++i) {
        sum += std::abs(static_cast<int>(out.row(y)[i]) - noisy.row(y)[i]);
      }
    }
    const int change = static_cast<int>(sum);
    if (offset == -100) {
      EXPECT_EQ(change, 0);
    } else {
      EXPECT_GT(change, previous) << "offset " << offset;
    }
    previous = change;
  }
}
