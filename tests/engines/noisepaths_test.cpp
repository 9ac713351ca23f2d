// The noise filter's instruction paths, called directly: every path gives the scalar loops' bytes.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engines/noise/noisefilter.h"
#include "engines/noise/noiseprofile.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// A scene with edges and gradients under Gaussian noise, alpha patterned.
TestImage noisyScene(int width, int height, int format, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> gauss(0.0f, 8.0f / 255.0f);
  return makeImage(width, height, format, [&](int x, int y) {
    const float base = (x / 5 + y / 7) % 2 == 0 ? 0.3f : 0.6f;
    return Rgb{base + 0.2f * static_cast<float>(x) / width + gauss(random), base + gauss(random),
               0.8f - 0.4f * static_cast<float>(y) / height + gauss(random)};
  });
}

// Levels for the dark half of the bands and for the bright half.
vtlnoise::NoiseProfile levels(float luma, float chroma, float brightLuma) {
  vtlnoise::NoiseProfile profile;
  vtlnoise::emptyProfile(profile, 0, 0, 0);
  for (int b = 0; b < vtlnoise::kBands; ++b) {
    profile.sigma[0][b] = b < vtlnoise::kBands / 2 ? luma : brightLuma;
    profile.sigma[1][b] = chroma;
    profile.sigma[2][b] = chroma;
  }
  return profile;
}

vtlnoise::NoiseProfile levels(float luma, float chroma) { return levels(luma, chroma, luma); }

// The same levels with a pooled luma level of heavy noise: searched on blocks of 2 x 2 pixels.
vtlnoise::NoiseProfile heavy(vtlnoise::NoiseProfile profile) {
  profile.overall[0] = 6.0f / 255.0f;
  profile.overall[1] = profile.sigma[1][0];
  profile.overall[2] = profile.sigma[2][0];
  return profile;
}

// Heavy luma noise with little colour noise at full size beside it, as a JPEG leaves grain (a level that
// falls at half size as noise does): the colour is smoothed at half size.
vtlnoise::NoiseProfile coarse(vtlnoise::NoiseProfile profile) {
  profile = heavy(profile);
  profile.overall[1] = profile.overall[2] = 0.2f * profile.overall[0];
  profile.scaleExponent = 0.7f;
  return profile;
}

std::vector<std::uint8_t> filtered(const TestImage &picture, const vtlnoise::NoiseProfile &profile,
                                   vtlnoise::NoisePath path, int chunkColumns = 0) {
  TestImage copy = picture;
  vtlengine::ImageView view;
  EXPECT_TRUE(
      vtlengine::makeImageView(copy.bytes.data(), copy.width, copy.height, copy.stride, copy.format, &view));
  vtlnoise::FilterSettings settings;
  settings.strength = 80;
  settings.path = path;
  settings.chunkColumns = chunkColumns;
  vtlnoise::filterNoise(view, profile, settings);
  return copy.bytes;
}

TEST(NoisePaths, EveryPathGivesTheScalarBytesAtEverySizeAndFormat) {
  struct Case {
    int width, height, format;
  };
  // Widths that end mid-vector, a row of one pixel, and a width across two column chunks; 8 and 16 bits,
  // with and without alpha.
  const Case cases[] = {{1, 1, 0},   {7, 3, 1},   {37, 41, 2}, {1030, 36, 0},
                        {45, 70, 3}, {19, 33, 4}, {64, 9, 7}};
  // Noise everywhere, and luma noise in the dark bands only (blocks of bright pixels skip the search); each
  // searched per pixel and on blocks, with the colour on the pixels and at half size.
  const vtlnoise::NoiseProfile profiles[] = {levels(6.0f / 255.0f, 9.0f / 255.0f),
                                             levels(6.0f / 255.0f, 9.0f / 255.0f, 0.2f / 255.0f),
                                             heavy(levels(6.0f / 255.0f, 9.0f / 255.0f)),
                                             heavy(levels(6.0f / 255.0f, 9.0f / 255.0f, 0.2f / 255.0f)),
                                             coarse(levels(6.0f / 255.0f, 9.0f / 255.0f)),
                                             coarse(levels(6.0f / 255.0f, 9.0f / 255.0f, 0.2f / 255.0f))};
  for (const vtlnoise::NoiseProfile &profile : profiles) {
    for (const Case &c : cases) {
      const TestImage picture =
          noisyScene(c.width, c.height, c.format, static_cast<unsigned>(c.width * 7 + c.format));
      const std::vector<std::uint8_t> scalar = filtered(picture, profile, vtlnoise::NoisePath::Scalar);
      if (c.width * c.height > 16) {
        EXPECT_NE(scalar, picture.bytes) << c.width << " x " << c.height << " format " << c.format;
      }
      for (vtlnoise::NoisePath path :
           {vtlnoise::NoisePath::Sse2, vtlnoise::NoisePath::Avx2, vtlnoise::NoisePath::Avx512}) {
        EXPECT_EQ(filtered(picture, profile, path), scalar)
            << c.width << " x " << c.height << " format " << c.format << " path " << static_cast<int>(path);
      }
    }
  }
}

TEST(NoisePaths, EveryChunkWidthGivesTheBytesOfTheWidest) {
  // The machine picks narrower chunks the more processors it has: a picture's bytes must not depend on
  // it. Wider than several chunks, ending mid-chunk, over more than one tile of rows.
  const TestImage picture = noisyScene(701, 150, 0, 11);
  const vtlnoise::NoiseProfile profiles[] = {levels(6.0f / 255.0f, 9.0f / 255.0f),
                                             heavy(levels(6.0f / 255.0f, 9.0f / 255.0f, 0.2f / 255.0f)),
                                             coarse(levels(6.0f / 255.0f, 9.0f / 255.0f))};
  for (const vtlnoise::NoiseProfile &profile : profiles) {
    const std::vector<std::uint8_t> widest = filtered(picture, profile, vtlnoise::bestNoisePath(), 256);
    ASSERT_NE(widest, picture.bytes);
    for (int columns : {0, 64, 96, 160, 224}) {
      EXPECT_EQ(filtered(picture, profile, vtlnoise::bestNoisePath(), columns), widest)
          << columns << " columns";
    }
  }
}

TEST(NoisePaths, AProfileWithoutNoiseWorthASearchLeavesThePictureAsItIs) {
  const TestImage picture = noisyScene(50, 40, 0, 3);
  EXPECT_EQ(filtered(picture, levels(0.1f / 255.0f, 0.1f / 255.0f), vtlnoise::bestNoisePath()),
            picture.bytes);
  // Luma noise alone is still filtered.
  EXPECT_NE(filtered(picture, levels(6.0f / 255.0f, 0.0f), vtlnoise::bestNoisePath()), picture.bytes);
}

TEST(NoisePaths, LumaNoiseBelowHalfAnEightBitStepIsNotSearched) {
  // A dark noisy half beside a bright noisy half; the profile gives the bright bands a level below half
  // an 8-bit step and no colour noise, so only the dark half is smoothed.
  std::mt19937 random(5);
  std::normal_distribution<float> gauss(0.0f, 6.0f / 255.0f);
  const int width = 96, height = 40;
  for (int format : {0, 4}) {
    const TestImage picture = makeImage(width, height, format, [&](int x, int) {
      const float base = x < width / 2 ? 0.2f : 0.8f;
      const float grey = base + gauss(random);
      return Rgb{grey, grey, grey};
    });
    const std::vector<std::uint8_t> out =
        filtered(picture, levels(6.0f / 255.0f, 0.0f, 0.4f / 255.0f), vtlnoise::bestNoisePath());
    TestImage result = picture;
    result.bytes = out;
    int darkChanged = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgb before = picture.pixel(x, y), after = result.pixel(x, y);
        const bool same = before.r == after.r && before.g == after.g && before.b == after.b;
        // Beyond the search's reach from the dark half, and a block further.
        if (x >= width / 2 + 16 + 8) {
          EXPECT_TRUE(same) << x << ", " << y << " format " << format;
        } else if (x < width / 2 - 8 && !same) {
          ++darkChanged;
        }
      }
    }
    EXPECT_GT(darkChanged, (width / 2 - 8) * height / 2) << "format " << format;
  }
}

TEST(NoisePaths, ABandWithTheFilterReachBelowItGivesItsRowsAsOneCall) {
  // Heights that end a band mid-block and mid-tile; both searches, and the colour at half size.
  for (const vtlnoise::NoiseProfile &profile :
       {levels(6.0f / 255.0f, 9.0f / 255.0f), heavy(levels(6.0f / 255.0f, 9.0f / 255.0f)),
        coarse(levels(6.0f / 255.0f, 9.0f / 255.0f))}) {
    for (int own : {37, 64, 71}) {
      const TestImage picture = noisyScene(90, 140, 0, static_cast<unsigned>(own));
      const std::vector<std::uint8_t> whole = filtered(picture, profile, vtlnoise::bestNoisePath());
      TestImage band = picture;
      band.height = own + vtlnoise::kFilterReach;
      band.bytes.resize(static_cast<std::size_t>(band.stride) * band.height);
      const std::vector<std::uint8_t> banded = filtered(band, profile, vtlnoise::bestNoisePath());
      const std::size_t ownBytes = static_cast<std::size_t>(band.stride) * own;
      EXPECT_TRUE(std::equal(banded.begin(), banded.begin() + static_cast<std::ptrdiff_t>(ownBytes), whole.begin()))
          << own << " rows, heavy " << (profile.overall[0] > 0.0f) << ", colour " << profile.overall[1];
    }
  }
}

TEST(NoisePaths, ACropComesOutAsThePictureAwayFromItsCutEdges) {
  // A picture tall enough for tiles that take their context above from the tile before, and wide enough
  // for several column chunks; a crop of it lays its tiles and chunks elsewhere (on the same blocks and
  // lanes). Away from the crop's edges (the filter's reach) both give the same bytes.
  const int width = 1100, height = 1100;
  const int cropX = 240, cropY = 100, cropWidth = 600, cropHeight = 300, margin = 8;
  for (int format : {0, 7}) {
    const TestImage picture = noisyScene(width, height, format, static_cast<unsigned>(11 + format));
    TestImage crop = makeImage(cropWidth, cropHeight, format, [](int, int) { return Rgb{0, 0, 0}; });
    const std::size_t pixelBytes = (is16(format) ? 2 : 1) * (hasAlpha(format) ? 4 : 3);
    auto cropRow = [&](const std::vector<std::uint8_t> &bytes, int y) {
      return bytes.data() + static_cast<std::size_t>(cropY + y) * picture.stride + cropX * pixelBytes;
    };
    for (int y = 0; y < cropHeight; ++y) {
      std::memcpy(crop.bytes.data() + static_cast<std::size_t>(y) * crop.stride, cropRow(picture.bytes, y),
                  cropWidth * pixelBytes);
    }
    for (const vtlnoise::NoiseProfile &profile :
         {levels(6.0f / 255.0f, 9.0f / 255.0f), heavy(levels(6.0f / 255.0f, 9.0f / 255.0f)),
          coarse(levels(6.0f / 255.0f, 9.0f / 255.0f))}) {
      const std::vector<std::uint8_t> whole = filtered(picture, profile, vtlnoise::bestNoisePath());
      const std::vector<std::uint8_t> part = filtered(crop, profile, vtlnoise::bestNoisePath());
      int differing = 0;
      for (int y = margin; y < cropHeight - margin; ++y) {
        const std::uint8_t *a = part.data() + static_cast<std::size_t>(y) * crop.stride + margin * pixelBytes;
        differing += std::memcmp(a, cropRow(whole, y) + margin * pixelBytes, (cropWidth - 2 * margin) * pixelBytes) != 0;
      }
      EXPECT_EQ(differing, 0) << "format " << format << ", heavy " << (profile.overall[0] > 0.0f)
                              << ", colour " << profile.overall[1];
      EXPECT_NE(whole, picture.bytes);
    }
  }
}

TEST(NoisePaths, TheBlockSearchSmoothsHeavyNoiseAsThePixelSearchDoesWithoutBlockSteps) {
  // Grey fields and a step under heavy noise; the same levels searched per pixel and on blocks.
  std::mt19937 random(9);
  std::normal_distribution<float> gauss(0.0f, 8.0f / 255.0f);
  const int width = 128, height = 96;
  auto cleanAt = [](int x, int y) { return x < 64 ? 0.3f : 0.3f + 0.3f * static_cast<float>(y >= 48); };
  const TestImage clean = makeImage(width, height, 0, [&](int x, int y) {
    const float v = cleanAt(x, y);
    return Rgb{v, v, v};
  });
  const TestImage noisy = makeImage(width, height, 0, [&](int x, int y) {
    const float v = cleanAt(x, y);
    return Rgb{v + gauss(random), v + gauss(random), v + gauss(random)};
  });
  const vtlnoise::NoiseProfile perPixel = levels(6.0f / 255.0f, 9.0f / 255.0f);
  TestImage pixels = noisy, blocks = noisy;
  pixels.bytes = filtered(noisy, perPixel, vtlnoise::bestNoisePath());
  blocks.bytes = filtered(noisy, heavy(perPixel), vtlnoise::bestNoisePath());
  ASSERT_NE(pixels.bytes, blocks.bytes);
  auto error = [&](const TestImage &image) {
    double sum = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const float d = image.pixel(x, y).g - clean.pixel(x, y).g;
        sum += d * d;
      }
    }
    return std::sqrt(sum / (width * height));
  };
  EXPECT_LT(error(blocks), 1.1 * error(pixels));
  EXPECT_LT(error(blocks), 0.5 * error(noisy));
  // Steps between neighbours of one block and of two blocks are alike on the flat field.
  double inside = 0, across = 0;
  for (int y = 4; y < 44; ++y) {
    for (int x = 4; x < 60; x += 2) {
      inside += std::fabs(blocks.pixel(x, y).g - blocks.pixel(x + 1, y).g) +
                std::fabs(blocks.pixel(y, x).g - blocks.pixel(y, x + 1).g);
      across += std::fabs(blocks.pixel(x + 1, y).g - blocks.pixel(x + 2, y).g) +
                std::fabs(blocks.pixel(y, x + 1).g - blocks.pixel(y, x + 2).g);
    }
  }
  EXPECT_LT(across, 1.2 * inside);
  EXPECT_GT(across, 0.8 * inside);
  // The step keeps its height.
  EXPECT_GT(blocks.pixel(100, 52).g - blocks.pixel(100, 43).g, 0.27f);
}

TEST(NoisePaths, TheBlockSearchRemovesGrainOnFlatFieldsAndKeepsFineStripes) {
  // Heavy noise on a flat grey field (left) and on fine stripes of two pixels a side (right), whose contrast
  // is a few times the noise's; searched on blocks. The stripes run down the picture and along it, on the
  // blocks' rows and columns and across them (a block then holds a light and a dark pixel): a block's pixels
  // share their weights, but each averages its own neighbours.
  const float sigma = 8.0f / 255.0f;
  const int width = 160, height = 120;
  struct Case {
    bool across; // stripes along the rows
    int shift;   // of the stripes against the blocks
  };
  for (const Case c : {Case{false, 0}, Case{true, 0}, Case{false, 1}, Case{true, 1}}) {
    std::mt19937 random(31);
    std::normal_distribution<float> gauss(0.0f, sigma);
    auto light = [&](int x, int y) { return (((c.across ? y : x) + c.shift) / 2) % 2 == 1; };
    auto cleanAt = [&](int x, int y) { return x < 80 ? 0.45f : light(x, y) ? 0.52f : 0.38f; };
    const TestImage noisy = makeImage(width, height, 0, [&](int x, int y) {
      const float v = cleanAt(x, y);
      return Rgb{v + gauss(random), v + gauss(random), v + gauss(random)};
    });
    TestImage out = noisy;
    out.bytes = filtered(noisy, heavy(levels(6.0f / 255.0f, 9.0f / 255.0f)), vtlnoise::bestNoisePath());
    const std::string name = std::string(c.across ? "across" : "down") + " shift " + std::to_string(c.shift);
    // The field, every row (the window is cut at the picture's top and bottom): no noise left to speak of,
    // and its level kept.
    double sum = 0, squares = 0;
    int count = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 8; x < 64; ++x) {
        const double d = out.pixel(x, y).g - cleanAt(x, y);
        sum += d;
        squares += d * d;
        ++count;
      }
    }
    EXPECT_LT(std::sqrt(squares / count), 0.25 * sigma) << name;
    EXPECT_LT(std::fabs(sum / count), 0.3 / 255.0) << name;
    // The stripes keep most of their contrast: the light pixels' mean against the dark ones'.
    double lightSum = 0, darkSum = 0;
    int lights = 0, darks = 0;
    for (int y = 8; y < height - 8; ++y) {
      for (int x = 96; x < width - 8; ++x) {
        (light(x, y) ? lightSum : darkSum) += out.pixel(x, y).g;
        ++(light(x, y) ? lights : darks);
      }
    }
    EXPECT_GT(lightSum / lights - darkSum / darks, 0.8 * (0.52 - 0.38)) << name;
  }
}

} // namespace

namespace {

// Colour differences of a pixel: blue and red less luma.
std::pair<float, float> colourOf(const Rgb &c) {
  const float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
  return {c.b - luma, c.r - luma};
}

} // namespace

TEST(NoisePaths, TheColourAtHalfSizeSmoothsAsOnThePixelsAndKeepsColourEdges) {
  // A green field beside a red one (a colour step at x = 80) under white luma grain and colour noise in
  // smooth blotches, as a JPEG's colour at half size leaves them; the same band levels filtered with the
  // colour smoothed on the pixels and at half size.
  const int width = 160, height = 96;
  std::mt19937 random(21);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  // Blotches: noise on a grid of 4 x 4 pixels, bilinearly spread.
  const int gw = width / 4 + 2, gh = height / 4 + 2;
  std::vector<float> blotchB(static_cast<std::size_t>(gw * gh)), blotchR(blotchB.size());
  for (std::size_t i = 0; i < blotchB.size(); ++i) {
    blotchB[i] = 4.0f / 255.0f * gauss(random);
    blotchR[i] = 4.0f / 255.0f * gauss(random);
  }
  auto spread = [&](const std::vector<float> &grid, int x, int y) {
    const float fx = (x + 0.5f) / 4.0f, fy = (y + 0.5f) / 4.0f;
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = fx - ix, ty = fy - iy;
    auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j * gw + i)]; };
    return (1 - ty) * ((1 - tx) * at(ix, iy) + tx * at(ix + 1, iy)) +
           ty * ((1 - tx) * at(ix, iy + 1) + tx * at(ix + 1, iy + 1));
  };
  auto cleanAt = [](int x) { return x < 80 ? Rgb{0.35f, 0.5f, 0.35f} : Rgb{0.6f, 0.4f, 0.35f}; };
  const TestImage clean = makeImage(width, height, 0, [&](int x, int) { return cleanAt(x); });
  const TestImage noisy = makeImage(width, height, 0, [&](int x, int y) {
    const Rgb c = cleanAt(x);
    const float grain = 6.0f / 255.0f * gauss(random);
    const float db = spread(blotchB, x, y), dr = spread(blotchR, x, y);
    return Rgb{c.r + grain + dr, c.g + grain - (0.2126f * dr + 0.0722f * db) / 0.7152f, c.b + grain + db};
  });
  const vtlnoise::NoiseProfile levelsOfBoth = levels(6.0f / 255.0f, 1.0f / 255.0f);
  // Pooled colour noise as large as the luma's keeps the colour on the pixels.
  vtlnoise::NoiseProfile onPixels = heavy(levelsOfBoth);
  onPixels.overall[1] = onPixels.overall[2] = onPixels.overall[0];
  TestImage pixels = noisy, halves = noisy;
  pixels.bytes = filtered(noisy, onPixels, vtlnoise::bestNoisePath());
  halves.bytes = filtered(noisy, coarse(levelsOfBoth), vtlnoise::bestNoisePath());
  ASSERT_NE(pixels.bytes, halves.bytes);
  // The colour's error to the clean fields away from the step and the picture's edges, and how far the two
  // smoothings lie apart there.
  auto colourError = [&](const TestImage &image) {
    double sum = 0;
    int count = 0;
    for (int y = 8; y < height - 8; ++y) {
      for (int x = 8; x < width - 8; ++x) {
        if (std::abs(x - 80) < 12) {
          continue;
        }
        const auto [b, r] = colourOf(image.pixel(x, y));
        const auto [cb, cr] = colourOf(clean.pixel(x, y));
        sum += (b - cb) * (b - cb) + (r - cr) * (r - cr);
        ++count;
      }
    }
    return std::sqrt(sum / count);
  };
  EXPECT_LT(colourError(halves), 1.05 * colourError(pixels));
  EXPECT_LT(colourError(halves), 0.8 * colourError(noisy));
  double apart = 0;
  int count = 0;
  for (int y = 8; y < height - 8; ++y) {
    for (int x = 8; x < width - 8; ++x) {
      if (std::abs(x - 80) >= 12) {
        const auto [b0, r0] = colourOf(pixels.pixel(x, y));
        const auto [b1, r1] = colourOf(halves.pixel(x, y));
        apart += std::fabs(b0 - b1) + std::fabs(r0 - r1);
        count += 2;
      }
    }
  }
  EXPECT_LT(apart / count, 1.5 / 255.0);
  // The colour step keeps its height: the red difference two pixels either side of it, in every row.
  for (int y = 0; y < height; ++y) {
    const float step = colourOf(halves.pixel(82, y)).second - colourOf(halves.pixel(77, y)).second;
    const float cleanStep = colourOf(clean.pixel(82, y)).second - colourOf(clean.pixel(77, y)).second;
    EXPECT_GT(step, 0.8f * cleanStep) << "row " << y;
  }
}

TEST(NoisePaths, LevelsThatDoNotFallAtHalfSizeKeepTheColourOnThePixels) {
  // Little colour noise beside the luma's, but a luma level that stays at half size: texture, whose colour
  // detail the half-size colour would blur. The colour stays on the pixels, as with colour noise as large
  // as the luma's.
  const TestImage picture = noisyScene(120, 90, 0, 17);
  const vtlnoise::NoiseProfile bands = levels(6.0f / 255.0f, 1.0f / 255.0f);
  vtlnoise::NoiseProfile texture = coarse(bands);
  texture.scaleExponent = 0.0f;
  vtlnoise::NoiseProfile onPixels = heavy(bands);
  onPixels.overall[1] = onPixels.overall[2] = onPixels.overall[0];
  const std::vector<std::uint8_t> kept = filtered(picture, texture, vtlnoise::bestNoisePath());
  EXPECT_EQ(kept, filtered(picture, onPixels, vtlnoise::bestNoisePath()));
  EXPECT_NE(kept, filtered(picture, coarse(bands), vtlnoise::bestNoisePath()));
}
