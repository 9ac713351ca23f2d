// The noise library through its C entry points, loaded from the plug-in folder as the platform
// loads it.

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engines/api/noiseredeyeapi.h"
#include "tests/engines/enginetestsupport.h"
#include "tests/engines/noiselibrary.h"

using namespace enginetest;

namespace {

// A raw parameter block addressed by byte offsets, as a C caller hands it over. It starts all
// zero, so a field that a test leaves unset reads as 0, the ISO included. get and set go through
// memcpy, which keeps access to the byte array free of aliasing trouble.
struct Block {
  alignas(8) std::uint8_t bytes[kNoiseParamBlockSize] = {};
  int get(std::size_t offset) const {
    std::int32_t v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
  }
  void set(std::size_t offset, int v) { std::memcpy(bytes + offset, &v, 4); }
};

struct Profile {
  std::uint8_t bytes[kNoiseProfileSize] = {};
};

int noiseFlags(int format) {
  // Formats 0, 3, 4 and 5 leave out the red-first flag and the others carry it. Each flag is added
  // at most once, so the sum equals a bitwise or as long as the flags are separate bits.
  const bool blueFirst = format == 0 || format == 3 || format == 4 || format == 5;
  return (blueFirst ? 0 : kNoiseFlagRedFirst) + (is16(format) ? kNoiseFlagSixteenBits : 0) +
         (hasAlpha(format) ? kNoiseFlagAlpha : 0);
}

// Gaussian noise of `sigma` levels (of 255) on every colour sample, independently of the library.
void addNoise(TestImage &image, double sigma, unsigned seed) {
  // The seed fixes the sequence, so a run can be repeated, and two images of the same size given
  // the same seed and sigma get the same offsets.
  std::mt19937 random(seed);
  // Samples run from 0 to 1, so sigma is scaled from levels: 8 levels become 8 / 255, about 0.031.
  std::normal_distribution<float> gauss(0.0f, static_cast<float>(sigma / 255.0));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      Rgb c = image.pixel(x, y);
      c.r += gauss(random);
      c.g += gauss(random);
      c.b += gauss(random);
      // Alpha is written back as it was read, so that later alpha checks see only what the filter
      // does.
      image.setPixel(x, y, c, hasAlpha(image.format) ? image.alpha(x, y) : 0);
    }
  }
}

// A clean picture with flat areas, soft gradients, hard edges and a little texture.
TestImage cleanPicture(int width, int height, int format) {
  return makeImage(width, height, format, [=](int x, int y) {
    const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
    float r = 0.25f + 0.5f * u, g = 0.3f + 0.4f * v, b = 0.6f - 0.3f * u;
    // Every other tile of a 40-pixel checkerboard is darkened to 60 per cent, which makes the hard
    // edges. A picture no larger than 40 by 40 lies wholly in the first, darkened tile and has no
    // such edge.
    if ((x / 40 + y / 40) % 2 == 0) {
      r *= 0.6f;
      g *= 0.6f;
    }
    const float dx = u - 0.5f, dy = v - 0.5f;
    // 0.04 is 0.2 squared in coordinates relative to the picture, so the shape is an ellipse
    // unless the picture is square: at 320 by 240 it reaches 64 pixels sideways and 48 up and
    // down. It comes after the tiles and covers them.
    if (dx * dx + dy * dy < 0.04f) {
      r = 0.85f;
      g = 0.7f + 0.05f * std::sin(x * 0.3f);
      b = 0.2f;
    }
    return Rgb{r, g, b};
  });
}

// Returns true only when the library answers 0. A false result does not tell a picture without
// noise from a refused call, so tests of bad input call the library directly.
bool detect(TestImage &image, int mode, Profile *profile) {
  Block block;
  noiseLibrary().prefill(block.bytes, 0);
  // The mode is set after prefill, because prefill writes the preset's own mode into the block.
  block.set(kNoiseModeOffset, mode);
  return noiseLibrary().detect(block.bytes, image.bytes.data(), noiseFlags(image.format), image.width,
                               image.height, image.stride, 0, nullptr, profile->bytes) == 0;
}

// Filters the image in place and returns the library's code, 0 for success. Callers that need the
// noisy picture again must pass a copy.
int filter(TestImage &image, const Profile &profile, int strength, int detail, int preset = 0) {
  Block block;
  noiseLibrary().prefill(block.bytes, preset);
  // Strength and detail must follow prefill, which would otherwise overwrite them with the
  // preset's values.
  block.set(kNoiseStrengthOffset, strength);
  block.set(kNoiseDetailOffset, detail);
  return noiseLibrary().filter(block.bytes, preset, image.bytes.data(), noiseFlags(image.format), image.width,
                               image.height, image.stride, 0.0, 0, nullptr, profile.bytes);
}

// Root-mean-square difference in levels of 255 over the colour samples.
double rms(const TestImage &a, const TestImage &b) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const Rgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += (p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b);
    }
  }
  // The mean is taken over three colour samples per pixel and alpha is left out. A difference of 8
  // / 255 in every sample gives 8.
  return std::sqrt(sum / (3.0 * a.width * a.height)) * 255.0;
}

class NoiseLibrary : public ::testing::Test {
protected:
  // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to call
  // entries that failed to load.
  void SetUp() override { ASSERT_TRUE(noiseLibrary().ok()) << "VTLNoise18.so with its four entries"; }
};

} // namespace

TEST_F(NoiseLibrary, PresetsGiveTheirModesAndRangesAdjustedByIso) {
  const int modes[5] = {0, 0, 5, 5, 5};
  for (int preset = 0; preset < 5; ++preset) {
    // Fresh blocks for each preset, since prefill writes its results into them. The ISO has to be
    // in place before the call because the strength is adjusted by it.
    Block unknown, low, high;
    unknown.set(kNoiseIsoOffset, -1);
    low.set(kNoiseIsoOffset, 100);
    high.set(kNoiseIsoOffset, 3200);
    const char *camera = "Maker Model";
    // The block holds the pointer itself, not the text, so its bytes are copied in.
    std::memcpy(high.bytes + kNoiseCameraOffset, &camera, sizeof camera);
    EXPECT_EQ(noiseLibrary().prefill(unknown.bytes, preset), 0);
    noiseLibrary().prefill(low.bytes, preset);
    noiseLibrary().prefill(high.bytes, preset);
    for (const Block *b : {&unknown, &low, &high}) {
      EXPECT_EQ(b->get(kNoiseModeOffset), modes[preset]) << "preset " << preset;
      EXPECT_GE(b->get(kNoiseStrengthOffset), 0);
      EXPECT_LE(b->get(kNoiseStrengthOffset), 100);
      EXPECT_GE(b->get(kNoiseDetailOffset), 0);
      EXPECT_LE(b->get(kNoiseDetailOffset), 10);
    }
    // The strict comparisons, together with the range checks above, require a strength from 1 to
    // 99 at unknown ISO: there must be room to go up for a high ISO and down for a low one.
    EXPECT_GT(high.get(kNoiseStrengthOffset), unknown.get(kNoiseStrengthOffset)) << "preset " << preset;
    EXPECT_LT(low.get(kNoiseStrengthOffset), unknown.get(kNoiseStrengthOffset)) << "preset " << preset;
    // Equality is allowed here, since a detail already at 0 could not go lower.
    EXPECT_LE(high.get(kNoiseDetailOffset), unknown.get(kNoiseDetailOffset));
    // The caller's facts stay where it put them.
    EXPECT_EQ(high.get(kNoiseIsoOffset), 3200);
    const char *kept = nullptr;
    std::memcpy(&kept, high.bytes + kNoiseCameraOffset, sizeof kept);
    // Both sides are const char pointers, so this compares addresses and not the text.
    EXPECT_EQ(kept, camera);
  }
  // Both blocks keep an ISO of 0, so only the preset can account for the difference.
  Block first, strongest;
  noiseLibrary().prefill(first.bytes, 0);
  noiseLibrary().prefill(strongest.bytes, 4);
  EXPECT_GT(strongest.get(kNoiseStrengthOffset), first.get(kNoiseStrengthOffset));
  EXPECT_LT(strongest.get(kNoiseDetailOffset), first.get(kNoiseDetailOffset));
  // An unknown preset is an answer, filled like the default.
  Block odd;
  EXPECT_NE(noiseLibrary().prefill(odd.bytes, 7), 0);
  EXPECT_EQ(odd.get(kNoiseModeOffset), 0);
  EXPECT_EQ(odd.get(kNoiseStrengthOffset), first.get(kNoiseStrengthOffset));
}

TEST_F(NoiseLibrary, GaussianNoiseIsDetectedInEveryFormatAndCleanPicturesAreNot) {
  for (int format = 0; format < 8; ++format) {
    TestImage clean = cleanPicture(320, 240, format);
    Profile p;
    EXPECT_FALSE(detect(clean, 0, &p)) << "format " << format;
    EXPECT_FALSE(detect(clean, 5, &p)) << "format " << format;
    TestImage noisy = clean;
    // The seed changes with the format, so detection does not hang on one lucky noise pattern.
    addNoise(noisy, 8.0, 11u + format);
    EXPECT_TRUE(detect(noisy, 0, &p)) << "format " << format;
    TestImage light = clean;
    addNoise(light, 3.0, 5u);
    EXPECT_TRUE(detect(light, 5, &p)) << "the sensitive mode finds light noise, format " << format;
  }
  TestImage photo;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &photo));
  Profile p;
  // Real texture and grain-like detail must not be taken for noise in the standard mode.
  EXPECT_FALSE(detect(photo, 0, &p)) << "a clean photo";
  addNoise(photo, 8.0, 3u);
  EXPECT_TRUE(detect(photo, 0, &p));
}

TEST_F(NoiseLibrary, FilteringRemovesNoiseInEveryFormatLeavingAlphaAndIsDeterministic) {
  for (int format = 0; format < 8; ++format) {
    const TestImage clean = cleanPicture(200, 150, format);
    TestImage noisy = clean;
    addNoise(noisy, 8.0, 21u);
    Profile p;
    ASSERT_TRUE(detect(noisy, 0, &p));
    // Two copies are needed because the filter works in place; equal bytes then show that the
    // result depends on the input alone.
    TestImage once = noisy, twice = noisy;
    EXPECT_EQ(filter(once, p, 50, 5), 0);
    EXPECT_EQ(filter(twice, p, 50, 5), 0);
    EXPECT_EQ(once.bytes, twice.bytes) << "format " << format;
    // Noise of 8 levels leaves an error near 8, so the filtered picture has to come within about
    // 4.8 levels of the clean one.
    EXPECT_LT(rms(once, clean), 0.6 * rms(noisy, clean)) << "format " << format;
    if (hasAlpha(format)) {
      for (int y = 0; y < noisy.height; y += 7) {
        for (int x = 0; x < noisy.width; x += 5) {
          ASSERT_EQ(once.alpha(x, y), noisy.alpha(x, y)) << "format " << format;
        }
      }
    }
  }
}

TEST_F(NoiseLibrary, StrengthAndDetailMoveTheResultMonotonically) {
  TestImage clean = cleanPicture(240, 180, 0);
  TestImage noisy = clean;
  addNoise(noisy, 8.0, 4u);
  Profile p;
  ASSERT_TRUE(detect(noisy, 0, &p));

  TestImage unchanged = noisy;
  EXPECT_EQ(filter(unchanged, p, 0, 5), 0);
  EXPECT_EQ(unchanged.bytes, noisy.bytes) << "strength 0 changes nothing";

  // Starting from 0 makes even the lowest strength show a real change. Each step filters a fresh
  // copy of the noisy picture, so changes do not add up from one strength to the next.
  double previous = 0.0;
  for (int strength : {10, 25, 50, 75, 100}) {
    TestImage out = noisy;
    filter(out, p, strength, 5);
    const double change = rms(out, noisy);
    EXPECT_GT(change, previous) << "strength " << strength;
    previous = change;
  }
  // The order is reversed for detail: a higher value keeps more of the picture and so changes it
  // less. The start lies above the largest possible difference, 255 levels, so the first step
  // passes.
  previous = 1e9;
  for (int detail = 0; detail <= 10; detail += 2) {
    TestImage out = noisy;
    filter(out, p, 60, detail);
    const double change = rms(out, noisy);
    EXPECT_LT(change, previous) << "detail " << detail;
    previous = change;
  }
}

TEST_F(NoiseLibrary, AProfileScaledForThePreviewFiltersItAsTheFullProfileFiltersThePhoto) {
  // A detailed photo, where smoothing for the wrong noise level shows.
  TestImage full;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &full));
  addNoise(full, 8.0, 8u);
  Profile fullProfile;
  ASSERT_TRUE(detect(full, 0, &fullProfile));
  const int w = full.width / 2, h = full.height / 2;
  const TestImage preview = downscale(full, w, h);

  TestImage fullResult = full;
  filter(fullResult, fullProfile, 50, 5);
  // The reference is the photo filtered at full size and then reduced; the preview takes the other
  // order, reduced first and then filtered.
  const TestImage expected = downscale(fullResult, w, h);

  Profile scaled;
  ASSERT_EQ(noiseLibrary().scaledown(scaled.bytes, fullProfile.bytes, 0.5), 0);
  // Both previews start from the same pixels and use the same settings, so the profile alone makes
  // the difference.
  TestImage withScaled = preview, withFull = preview;
  filter(withScaled, scaled, 50, 5);
  filter(withFull, fullProfile, 50, 5);

  const double scaledError = rms(withScaled, expected);
  EXPECT_LT(scaledError, 0.9 * rms(withFull, expected)) << "the full-size profile over-smooths the preview";
  EXPECT_LT(scaledError, rms(preview, expected)) << "the preview is filtered, not left as it was";
  // A ratio of 1 or more keeps the profile.
  Profile same;
  ASSERT_EQ(noiseLibrary().scaledown(same.bytes, fullProfile.bytes, 1.0), 0);
  EXPECT_EQ(std::memcmp(same.bytes, fullProfile.bytes, kNoiseProfileSize), 0);
}

TEST_F(NoiseLibrary, AProfileGivenAnotherModeIsTheOneThatModeMeasures) {
  // The pointer is called directly below, so a library without this entry must stop the test here.
  ASSERT_NE(noiseLibrary().forMode, nullptr);
  // Clean, noisy between the two modes' thresholds, plainly noisy, 16-bit, too small to measure.
  struct Case {
    int width, height, format;
    double sigma;
  };
  for (const Case &c : {Case{240, 160, 0, 0.0}, Case{240, 160, 0, 1.8}, Case{240, 160, 1, 6.0},
                        Case{200, 150, 2, 3.0}, Case{12, 12, 0, 6.0}}) {
    TestImage image = cleanPicture(c.width, c.height, c.format);
    if (c.sigma > 0)
      addNoise(image, c.sigma, 7);
    // The library's two modes: 0 (standard) and 5 (sensitive).
    for (const std::pair<int, int> &modes : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}}) {
      const int from = modes.first, to = modes.second;
      Profile measured, direct, derived;
      // The answer is ignored on purpose: a profile from a picture in which the first mode found
      // no noise must still convert to the other mode.
      detect(image, from, &measured);
      const bool found = detect(image, to, &direct);
      // Success has to agree with a direct measurement in the target mode, so finding no noise
      // there must also come back as nonzero.
      EXPECT_EQ(noiseLibrary().forMode(measured.bytes, to, derived.bytes) == 0, found)
          << c.width << "x" << c.height << " sigma " << c.sigma << ", mode " << from << " -> " << to;
      // The bytes are compared even when no noise was found. Both profiles start as zeros, so
      // whatever one call writes in that case the other must write too.
      EXPECT_EQ(std::memcmp(derived.bytes, direct.bytes, kNoiseProfileSize), 0)
          << c.width << "x" << c.height << " sigma " << c.sigma << ", mode " << from << " -> " << to;
    }
  }
  Profile garbage, out;
  std::memset(garbage.bytes, 0x5a, kNoiseProfileSize);
  EXPECT_NE(noiseLibrary().forMode(garbage.bytes, 5, out.bytes), 0);
}

TEST_F(NoiseLibrary, BadInputIsAnAnswerNotACrash) {
  Profile empty; // never made by the library
  TestImage image = cleanPicture(16, 16, 0);
  // Kept to show that a refused call leaves the pixels alone.
  const std::vector<std::uint8_t> before = image.bytes;
  EXPECT_NE(filter(image, empty, 50, 5), 0);
  EXPECT_EQ(image.bytes, before);
  Profile made;
  Block block;
  noiseLibrary().prefill(block.bytes, 0);
  // The stride of 30 fits ten pixels of three bytes, so the null pixel pointer is the only thing
  // wrong.
  EXPECT_NE(noiseLibrary().detect(block.bytes, nullptr, 0, 10, 10, 30, 0, nullptr, made.bytes), 0);
  EXPECT_NE(noiseLibrary().detect(block.bytes, image.bytes.data(), 0, 16, 16, 10, 0, nullptr, made.bytes), 0)
      << "a stride shorter than a row";
  EXPECT_NE(noiseLibrary().scaledown(made.bytes, nullptr, 0.5), 0);
  EXPECT_NE(noiseLibrary().prefill(nullptr, 0), 0);

  // Tiny and extreme pictures are filtered without harm.
  TestImage noisy = cleanPicture(64, 64, 0);
  addNoise(noisy, 8.0, 1u);
  Profile p;
  ASSERT_TRUE(detect(noisy, 0, &p));
  // Texture shares (bytes 304..315) outside 0..1 make a profile that is refused, not given another mode.
  for (float share : {-0.5f, 1.5f, std::nanf("")}) {
    Profile odd = p, out;
    // Overwrites the second of the three shares, at bytes 308 to 311. A NaN fails both a below-0
    // and an above-1 comparison, so it needs to be caught in its own right.
    std::memcpy(odd.bytes + 304 + 4, &share, 4);
    EXPECT_LT(noiseLibrary().forMode(odd.bytes, 5, out.bytes), 0) << share;
  }
  for (auto size : {std::pair<int, int>{1, 1}, {1, 2000}, {2000, 1}, {3, 3}}) {
    TestImage small = cleanPicture(size.first, size.second, 5);
    Profile own;
    detect(small, 0, &own);
    // The profile comes from the 64 by 64 picture, since one this small may yield none of its own.
    // Detection above only has to return.
    EXPECT_EQ(filter(small, p, 100, 0), 0) << size.first << "x" << size.second;
  }
  // A profile whose levels are absurd still filters to valid pixels.
  Profile absurd = p;
  const float huge = 1e30f;
  // Covers 48 floats, bytes 48 to 239, and leaves the rest of the profile as measured.
  for (std::size_t offset = 48; offset < 48 + 3 * 16 * 4; offset += 4) {
    std::memcpy(absurd.bytes + offset, &huge, 4);
  }
  TestImage extreme = noisy;
  EXPECT_EQ(filter(extreme, absurd, 100, 0), 0);
  float darkest = 1.0f;
  for (int y = 0; y < extreme.height; ++y) {
    for (int x = 0; x < extreme.width; ++x) {
      const Rgb c = extreme.pixel(x, y);
      darkest = std::min({darkest, c.r, c.g, c.b});
    }
  }
  // The clean picture's darkest sample is about 0.25 * 0.6 = 0.15, so 0.05 leaves room for noise
  // but not for pixels driven to black.
  EXPECT_GT(darkest, 0.05f) << "smoothed, not blacked out";
  for (float level : {0.0f, 1.0f}) {
    TestImage flat = makeImage(50, 50, 3, [=](int, int) { return Rgb{level, level, level}; });
    const std::vector<std::uint8_t> flatBefore = flat.bytes;
    Profile own;
    EXPECT_FALSE(detect(flat, 5, &own));
    // Uses the noisy picture's profile at full strength, so the filter really works on the flat
    // levels at both ends of the range.
    EXPECT_EQ(filter(flat, p, 100, 0), 0);
    EXPECT_EQ(flat.bytes, flatBefore) << "a flat picture stays flat";
  }
}

TEST_F(NoiseLibrary, ConcurrentCallsGiveTheSameBytesAsOneCallAlone) {
  // Calls at the same time share the process's thread budget, so each runs with a different number
  // of helpers; the bytes must not depend on it.
  TestImage noisy = cleanPicture(300, 260, 0);
  addNoise(noisy, 8.0, 31u);
  Profile p;
  ASSERT_TRUE(detect(noisy, 0, &p));
  TestImage alone = noisy;
  // The reference is made before any thread starts, so it runs without competition.
  filter(alone, p, 70, 3);
  std::vector<TestImage> copies(8, noisy);
  std::vector<std::thread> threads;
  for (TestImage &copy : copies) {
    // Each thread writes only its own copy and shares the profile for reading. The vector is never
    // resized while they run, so the captured references stay valid.
    threads.emplace_back([&copy, &p]() { filter(copy, p, 70, 3); });
  }
  for (std::thread &t : threads) {
    // All threads must finish before the copies are read, and a std::thread destroyed while still
    // joinable would end the process.
    t.join();
  }
  for (const TestImage &copy : copies) {
    EXPECT_EQ(copy.bytes, alone.bytes);
  }
}
