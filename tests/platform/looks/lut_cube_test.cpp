// Reading, composing and applying 3D look tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/looks/lutreader.h"
#include "platform/looks/luttable.h"
#include "tests/support/tempdir.h"

namespace {

using ColourMap = std::function<void(const float in[3], float out[3])>;

// An affine colour map: tetrahedral interpolation reproduces it exactly, so it is its own oracle.
void affineMap(const float in[3], float out[3]) {
  // The three channels are treated differently, so a swapped channel shows: (1, 0, 0) becomes
  // (0.8, 1, 0.25). Inputs from 0 to 1 stay within that range, so clamping does not disturb the
  // comparison.
  out[0] = 0.2f + 0.6f * in[0];
  out[1] = 1.0f - in[1];
  out[2] = 0.5f * in[2] + 0.25f * in[0];
}

// Red runs in the innermost loop because the file format has red varying fastest. The size must be
// at least 2, since the steps divide by n - 1, and the header has to name the same size and end
// with a line break.
std::string cubeText(int n, const ColourMap &map, const std::string &header) {
  std::string text = header;
  char line[96];
  for (int b = 0; b < n; ++b) {
    for (int g = 0; g < n; ++g) {
      for (int r = 0; r < n; ++r) {
        const float in[3] = {r / float(n - 1), g / float(n - 1), b / float(n - 1)};
        float out[3];
        map(in, out);
        // Seven decimals keep the rounding of the text below the 1e-6 that the reader test allows.
        std::snprintf(line, sizeof line, "%.7f %.7f %.7f\n", out[0], out[1], out[2]);
        text += line;
      }
    }
  }
  return text;
}

std::string writeCube(const TempDir &dir, const std::string &name, const std::string &text) {
  const std::string path = dir.file(name);
  // Written as raw bytes, so the line endings and byte-order marks under test reach the reader
  // unchanged.
  writeFileBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
  return path;
}

std::uint32_t readPath(LutTable &table, const std::string &path) {
  table.path = path;
  return readLutFile(table, "cube");
}

// Cuts the fraction off instead of rounding: 0.5 gives 127, not 128. Callers allow a difference of
// one step.
int expected8(float value) {
  return static_cast<int>(std::min(std::max(value, 0.0f), 1.0f) * 255.0f);
}

} // namespace

TEST(LutCubeReader, ReadsStandardFilesOfCommonSizes) {
  TempDir dir;
  // A 17-point file whose data follow the size line directly, and a 33-point one with a title and domain.
  const std::string plain =
      writeCube(dir, "a.cube", cubeText(17, affineMap, "# made by a grader\nLUT_3D_SIZE 17\n"));
  const std::string titled =
      writeCube(dir, "b.cube",
                cubeText(33, affineMap,
                         "TITLE \"Warm\"\n# comment\nLUT_3D_SIZE 33\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n"));
  for (const auto &[path, size] : {std::pair{plain, 17}, std::pair{titled, 33}}) {
    LutTable table;
    ASSERT_EQ(readPath(table, path), kLutReadOk) << path;
    EXPECT_EQ(table.size, size);
    // Entry (r, g, b) holds the mapping of that grid colour; red varies fastest in the file.
    const float in[3] = {3.0f / (size - 1), 1.0f / (size - 1), 2.0f / (size - 1)};
    float out[3];
    affineMap(in, out);
    // Three different indices, so a reader that mixed up the axes would return another colour.
    const float *e = table.entry(3, 1, 2);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(e[c], out[c], 1e-6) << path;
    }
  }
}

TEST(LutCubeReader, ResultCodes) {
  // Each line takes 6 characters, which the cases below rely on: substr(6) drops one line,
  // substr(12) drops two and substr(0, 36) keeps six. The altered tables therefore still have
  // eight data lines, and only the bad number can be the cause of the refusal.
  const std::string grid2 = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
  const auto crOnly = [](std::string text) {
    std::replace(text.begin(), text.end(), '\n', '\r');
    return text;
  };
  struct Case {
    const char *name;
    std::string text;
    std::uint32_t result;
    int size;
  };
  // Two layouts are covered: data directly after the keywords, and an older one where a blank line
  // comes before the data. A wrong DOMAIN keyword is refused in one arrangement and passed over in
  // another, and both outcomes are held fixed here. An unusable size has a result code of its own,
  // apart from malformed text.
  const std::vector<Case> cases = {
      {"size one", "LUT_3D_SIZE 1\n\n0 0 0\n", kLutReadBadSize, 0},
      {"size above the limit", "LUT_3D_SIZE 66\n\n0 0 0\n", kLutReadBadSize, 0},
      {"hexadecimal size", "LUT_3D_SIZE 0x2\nDOMAIN_MIN 0 0 0\n\n" + grid2, kLutReadOk, 2},
      {"byte-order mark before the size line", "\xEF\xBB\xBFLUT_3D_SIZE 2\r\n" + grid2, kLutReadOk, 2},
      {"byte-order mark, older layout", "\xEF\xBB\xBFLUT_3D_SIZE 2\nx\n\n" + grid2, kLutReadOk, 2},
      {"carriage returns alone", crOnly("LUT_3D_SIZE 2\n" + grid2), kLutReadOk, 2},
      {"carriage returns alone, older layout", crOnly("LUT_3D_SIZE 2\nx\n\n" + grid2), kLutReadOk, 2},
      {"no size line", "TITLE \"x\"\n" + grid2, kLutReadMalformed, 0},
      {"one-dimensional table", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n", kLutReadMalformed, 0},
      {"too few data lines", "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n", kLutReadMalformed, 0},
      {"too many data lines", "LUT_3D_SIZE 2\n" + grid2 + "0 0 0\n", kLutReadMalformed, 0},
      {"data line with two numbers", "LUT_3D_SIZE 2\n0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n",
       kLutReadMalformed, 0},
      {"bad domain keyword in the header", "LUT_3D_SIZE 2\nTITLE x\nDOMAIN_MID 0 0 0\n\n" + grid2,
       kLutReadMalformed, 0},
      {"bad domain line passed over", "LUT_3D_SIZE 2\nDOMAIN_MID 0 0 0\n# data\n" + grid2, kLutReadOk, 2},
      {"empty domain", "LUT_3D_SIZE 2\nDOMAIN_MIN 1 1 1\nDOMAIN_MAX 1 1 1\n" + grid2, kLutReadMalformed, 0},
      {"empty file", "", kLutReadMalformed, 0},
      {"infinity, older layout", "LUT_3D_SIZE 2\nx\n\n0 0 0\ninf 0 0\n" + grid2.substr(12), kLutReadMalformed,
       0},
      {"NaN, older layout", "LUT_3D_SIZE 2\nx\n\n" + grid2.substr(0, 36) + "1 nan 1\n1 1 1\n",
       kLutReadMalformed, 0},
      {"minus infinity, standard layout", "LUT_3D_SIZE 2\n-inf 0 0\n" + grid2.substr(6), kLutReadMalformed,
       0},
      {"overflowing number, standard layout", "LUT_3D_SIZE 2\n1e99 0 0\n" + grid2.substr(6),
       kLutReadMalformed, 0},
  };
  TempDir dir;
  for (const Case &c : cases) {
    // A new table for each case, so a size left by an earlier read cannot make a later one pass.
    LutTable table;
    EXPECT_EQ(readPath(table, writeCube(dir, "case.cube", c.text)), c.result) << c.name;
    if (c.result == kLutReadOk) {
      EXPECT_EQ(table.size, c.size) << c.name;
    }
  }
  // A file that is not there gives the same code as one that cannot be parsed.
  LutTable missing;
  EXPECT_EQ(readPath(missing, dir.file("missing.cube")), kLutReadMalformed);
}

TEST(LutCubeReader, OlderLayoutReadsAsBefore) {
  // Header lines before the blank line are ignored, even when they look like data; a later size line
  // starts a new table over the first.
  const std::string grid2 = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
  // Each entry is 1 minus the one in grid2, so the corners tell which table was kept: the black
  // corner reads 1 here and 0 there.
  const std::string inverted = "1 1 1\n0 1 1\n1 0 1\n0 0 1\n1 1 0\n0 1 0\n1 0 0\n0 0 0\n";
  // The grey line before the blank one would make nine data lines for a table of eight if it were
  // counted.
  const std::string text =
      "LUT_3D_SIZE 2\nfirst\n0.5 0.5 0.5\n\n" + grid2 + "LUT_3D_SIZE 2\nx\n#\n" + inverted;
  LutTable table;
  ASSERT_EQ(readCubeText(table, text), kLutReadOk);
  EXPECT_FLOAT_EQ(table.entry(0, 0, 0)[0], 1.0f);
  EXPECT_FLOAT_EQ(table.entry(1, 1, 1)[2], 0.0f);
}

TEST(LutCubeReader, DomainScalesTheInput) {
  // A table over 0..2 holding the identity of that range maps 0.5 to 0.5 (the grid's quarter point).
  std::string text = "LUT_3D_SIZE 2\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\n";
  text += "0 0 0\n2 0 0\n0 2 0\n2 2 0\n0 0 2\n2 0 2\n0 2 2\n2 2 2\n";
  LutTable table;
  ASSERT_EQ(readCubeText(table, text), kLutReadOk);
  // These lie at 0.25, 0.125 and 0.5 of the domain. Without the scaling, 0.5 would be taken for
  // the middle of the grid and come out as 1.0.
  const float colour[3] = {0.5f, 0.25f, 1.0f};
  float out[3];
  sampleLutColour(table, colour, out);
  EXPECT_NEAR(out[0], 0.5f, 1e-6);
  EXPECT_NEAR(out[1], 0.25f, 1e-6);
  EXPECT_NEAR(out[2], 1.0f, 1e-6);
}

TEST(LutApply, StrengthsZeroHundredAndTwoHundred) {
  TempDir dir;
  LutTable table;
  ASSERT_EQ(readPath(table, writeCube(dir, "affine.cube", cubeText(17, affineMap, "LUT_3D_SIZE 17\n"))),
            kLutReadOk);
  // One RGB pixel per strength, red first.
  const std::uint8_t colour[3] = {200, 40, 120};
  for (int strength : {0, 50, 100, 200, 250}) {
    std::uint8_t pixel[4] = {colour[0], colour[1], colour[2], 0};
    applyLut(&table, pixel, 4, 1, 1, false, false, false, kLutTetrahedral, strength);
    const float c[3] = {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f};
    float once[3], twice[3], want[3];
    affineMap(c, once);
    affineMap(once, twice);
    // Up to 100 the result moves from the input to the look, and from 100 to 200 on to the look
    // applied twice; 250 counts as 200. For red 200 the input is 0.784, once gives 0.671 and twice
    // 0.602, so strength 50 yields 185 and strength 200 yields 153.
    const double s = std::min(strength, 200);
    for (int i = 0; i < 3; ++i) {
      want[i] = s <= 100 ? static_cast<float>(c[i] + (once[i] - c[i]) * s / 100.0)
                         : static_cast<float>(once[i] + (twice[i] - once[i]) * (s - 100.0) / 100.0);
      EXPECT_NEAR(pixel[i], expected8(want[i]), 1) << "strength " << strength << " channel " << i;
    }
    // At strength 0 the tolerance of one step is not enough: the pixel has to stay exactly as it
    // was.
    if (strength == 0) {
      EXPECT_EQ(pixel[0], colour[0]);
      EXPECT_EQ(pixel[1], colour[1]);
      EXPECT_EQ(pixel[2], colour[2]);
    }
  }
}

TEST(LutApply, ChannelOrderDepthAndAlpha) {
  LutTable table;
  ASSERT_EQ(readCubeText(table, cubeText(9, affineMap, "LUT_3D_SIZE 9\n")), kLutReadOk);
  // The same colour blue first with alpha, and red first in 16 bits with alpha.
  std::uint8_t bgra[4] = {120, 40, 200, 77};
  applyLut(&table, bgra, 4, 1, 1, false, true, true, kLutTetrahedral, 100);
  // Multiplying by 257 carries 8 bits to 16 exactly, as 255 * 257 is 65535. Both pixels are
  // therefore the same fractions of full scale and share one expected colour.
  std::uint16_t rgba[4] = {200 * 257, 40 * 257, 120 * 257, 1234};
  // The row length is given in bytes, so four 16-bit samples make 8.
  applyLut(&table, reinterpret_cast<std::uint8_t *>(rgba), 8, 1, 1, true, false, true, kLutTetrahedral, 100);
  const float c[3] = {200 / 255.0f, 40 / 255.0f, 120 / 255.0f};
  float want[3];
  affineMap(c, want);
  EXPECT_NEAR(bgra[2], expected8(want[0]), 1);
  EXPECT_NEAR(bgra[1], expected8(want[1]), 1);
  EXPECT_NEAR(bgra[0], expected8(want[2]), 1);
  EXPECT_EQ(bgra[3], 77);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(rgba[i], want[i] * 65535.0f, 2.0f) << i;
  }
  EXPECT_EQ(rgba[3], 1234);
}

TEST(LutApply, IdentityChangesASampleByAtMostOneStepAndOutputsClamp) {
  LutTable identity;
  setIdentityLut(identity, 17);
  std::vector<std::uint8_t> ramp(256 * 3);
  for (int i = 0; i < 256 * 3; ++i) {
    // Three equal bytes per pixel, so the 256 pixels run through every 8-bit value in all
    // channels.
    ramp[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i / 3);
  }
  std::vector<std::uint8_t> mapped = ramp;
  applyLut(&identity, mapped.data(), 256 * 3, 256, 1, false, true, false, kLutTetrahedral, 100);
  for (std::size_t i = 0; i < ramp.size(); ++i) {
    // Since fractions are cut off, a result that lands just below a whole number loses one step
    // even with an identity table.
    EXPECT_LE(std::abs(int(mapped[i]) - int(ramp[i])), 1) << i;
  }
  LutTable bright;
  ASSERT_EQ(readCubeText(bright, cubeText(
                                     2,
                                     [](const float in[3], float out[3]) {
                                       for (int c = 0; c < 3; ++c) {
                                         // The two grid values are -1 and 2, beyond both ends. A
                                         // sample of 250 maps to about 1.94 and has to stop at
                                         // 255; a sample of 10 maps to about -0.88 and has to stop
                                         // at 0.
                                         out[c] = in[c] * 3.0f - 1.0f;
                                       }
                                     },
                                     "LUT_3D_SIZE 2\n")),
            kLutReadOk);
  std::uint8_t pixel[3] = {250, 10, 128};
  applyLut(&bright, pixel, 3, 1, 1, false, false, false, kLutTetrahedral, 100);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
}

TEST(LutCompose, CompositionPerformsTheLooksInOrder) {
  LutTable first, second;
  ASSERT_EQ(readCubeText(first, cubeText(17, affineMap, "LUT_3D_SIZE 17\n")), kLutReadOk);
  ASSERT_EQ(readCubeText(second, cubeText(
                                     17,
                                     [](const float in[3], float out[3]) {
                                       // Moves the channels round by one place. As the first look
                                       // treats its channels differently, applying the two in the
                                       // wrong order would give another colour.
                                       out[0] = in[1];
                                       out[1] = in[2];
                                       out[2] = in[0];
                                     },
                                     "LUT_3D_SIZE 17\n")),
            kLutReadOk);
  LutTable composite;
  // The composite starts out empty, so this first step has to make it equal to the first look.
  ASSERT_TRUE(composeLut(composite, &first, 100));
  ASSERT_TRUE(composeLut(composite, &second, 60));
  // A null look is accepted and must change nothing, or the comparison with the two separate steps
  // would fail.
  ASSERT_TRUE(composeLut(composite, nullptr, 100));
  std::uint8_t once[3] = {30, 160, 220};
  std::uint8_t stepwise[3] = {30, 160, 220};
  applyLut(&composite, once, 3, 1, 1, false, false, false, kLutTetrahedral, 100);
  applyLut(&first, stepwise, 3, 1, 1, false, false, false, kLutTetrahedral, 100);
  applyLut(&second, stepwise, 3, 1, 1, false, false, false, kLutTetrahedral, 60);
  for (int c = 0; c < 3; ++c) {
    // The stepwise path drops to 8 bits between the looks and the composite does not, so they may
    // part by one step.
    EXPECT_NEAR(once[c], stepwise[c], 1) << c;
  }
  LutTable small;
  setIdentityLut(small, 8);
  const std::vector<float> before = composite.grid;
  // A grid of 8 does not fit a composite of 17. The call has to refuse before it touches the
  // composite, which the comparison of the whole grid shows.
  EXPECT_FALSE(composeLut(composite, &small, 100));
  EXPECT_EQ(composite.grid, before);
}

TEST(LutApply, OneTableServesBothChannelOrdersAtOnce) {
  LutTable table;
  ASSERT_EQ(readCubeText(table, cubeText(17, affineMap, "LUT_3D_SIZE 17\n")), kLutReadOk);
  const int width = 700, height = 700;
  std::vector<std::uint8_t> bgr(width * height * 3), rgb(width * height * 3);
  for (int i = 0; i < width * height; ++i) {
    // The casts wrap at 256, and the different factors keep the channels apart, so that a mix-up
    // of red and blue becomes visible.
    const std::uint8_t r = static_cast<std::uint8_t>(i * 7), g = static_cast<std::uint8_t>(i * 3),
                       b = static_cast<std::uint8_t>(i);
    bgr[i * 3] = b, bgr[i * 3 + 1] = g, bgr[i * 3 + 2] = r;
    rgb[i * 3] = r, rgb[i * 3 + 1] = g, rgb[i * 3 + 2] = b;
  }
  // Both threads use one table with opposite channel orders. If a call kept its order or other
  // working state in the table, it would spoil the colours of the other.
  std::thread blueFirst(
      [&] { applyLut(&table, bgr.data(), width * 3, width, height, false, true, false, 2, 100); });
  std::thread redFirst(
      [&] { applyLut(&table, rgb.data(), width * 3, width, height, false, false, false, 2, 100); });
  blueFirst.join();
  redFirst.join();
  for (int i = 0; i < width * height; ++i) {
    ASSERT_EQ(bgr[i * 3], rgb[i * 3 + 2]) << i;
    ASSERT_EQ(bgr[i * 3 + 2], rgb[i * 3]) << i;
  }
}

namespace {

// The tetrahedral rule written out case by case: the six tetrahedra of a cell chosen by the order of
// the fractions, the first tested case winning a tie.
void referenceSample(const LutTable &t, float x, float y, float z, float out[3]) {
  const int n = t.size;
  const float top = static_cast<float>(n - 1);
  // Written so that NaN, which fails the comparison, becomes 0 like a negative position does.
  // Turning NaN into an integer below would be undefined.
  x = x > 0.0f ? std::min(x, top) : 0.0f;
  y = y > 0.0f ? std::min(y, top) : 0.0f;
  z = z > 0.0f ? std::min(z, top) : 0.0f;
  const int i = static_cast<int>(x), j = static_cast<int>(y), k = static_cast<int>(z);
  // On the top edge there is no next grid point, so the neighbour is the point itself; the
  // fraction is 0 there.
  const int i1 = std::min(i + 1, n - 1), j1 = std::min(j + 1, n - 1), k1 = std::min(k + 1, n - 1);
  const float fx = x - static_cast<float>(i), fy = y - static_cast<float>(j), fz = z - static_cast<float>(k);
  const float *a, *b;
  float w0, w1, w2, w3;
  // The path runs from the cell's low corner to its high one, taking the axis with the largest
  // fraction first. The weights add up to 1: fractions 0.75, 0.5 and 0.25 give 0.25 for each of
  // the four corners.
  if (fx >= fy && fy >= fz) {
    a = t.entry(i1, j, k), b = t.entry(i1, j1, k), w0 = 1 - fx, w1 = fx - fy, w2 = fy - fz, w3 = fz;
  } else if (fx >= fy && fx >= fz) {
    a = t.entry(i1, j, k), b = t.entry(i1, j, k1), w0 = 1 - fx, w1 = fx - fz, w2 = fz - fy, w3 = fy;
  } else if (fx >= fy) {
    a = t.entry(i, j, k1), b = t.entry(i1, j, k1), w0 = 1 - fz, w1 = fz - fx, w2 = fx - fy, w3 = fy;
  } else if (fz >= fy) {
    a = t.entry(i, j, k1), b = t.entry(i, j1, k1), w0 = 1 - fz, w1 = fz - fy, w2 = fy - fx, w3 = fx;
  } else if (fz >= fx) {
    a = t.entry(i, j1, k), b = t.entry(i, j1, k1), w0 = 1 - fy, w1 = fy - fz, w2 = fz - fx, w3 = fx;
  } else {
    a = t.entry(i, j1, k), b = t.entry(i1, j1, k), w0 = 1 - fy, w1 = fy - fx, w2 = fx - fz, w3 = fz;
  }
  const float *c000 = t.entry(i, j, k), *c111 = t.entry(i1, j1, k1);
  for (int c = 0; c < 3; ++c)
    out[c] = w0 * c000[c] + w1 * a[c] + w2 * b[c] + w3 * c111[c];
}

// Comparing bit patterns is stricter than ==, which treats 0 and -0 as equal. Copying the bytes
// avoids reading a float through an integer pointer, which the language does not allow.
std::uint32_t bits(float value) {
  std::uint32_t out;
  std::memcpy(&out, &value, sizeof out);
  return out;
}

// A table of an odd size whose entries go past both ends of the range, so clamping shows.
LutTable scrambledTable() {
  LutTable table;
  setIdentityLut(table, 6);
  // A fixed start gives the same table on every run, and the unsigned arithmetic below wraps by
  // definition.
  std::uint32_t state = 12345;
  for (float &value : table.grid) {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly and give 0 up to just under 1, which is then stretched
    // to about -0.2 to 1.2.
    value = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 1.4f - 0.2f;
  }
  return table;
}

} // namespace

TEST(LutApply, SamplesAreTheTetrahedralRuleBitForBit) {
  const LutTable table = scrambledTable();
  // Grid points, ties of two and three fractions, the top edge, outside the grid and NaN.
  const float positions[] = {0.0f, 0.5f, 1.0f, 1.25f, 2.5f, 2.75f, 4.999f, 5.0f, 7.0f, -1.0f, std::nanf("")};
  for (float x : positions)
    for (float y : positions)
      for (float z : positions) {
        float got[3], want[3];
        sampleLutTetrahedral(table, x, y, z, got);
        referenceSample(table, x, y, z, want);
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(bits(got[c]), bits(want[c])) << x << ' ' << y << ' ' << z << " channel " << c;
      }
}

TEST(LutApply, EightBitPixelsAtFullStrengthMapAsTheRuleSamplesThem) {
  const LutTable table = scrambledTable();
  // Every combination of these values, blue first, with and without a fourth sample.
  const int values[] = {0, 1, 50, 51, 102, 127, 128, 200, 254, 255};
  for (int channels : {3, 4}) {
    std::vector<std::uint8_t> pixels;
    for (int r : values)
      for (int g : values)
        for (int b : values) {
          pixels.insert(pixels.end(), {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)});
          // The fourth sample varies from pixel to pixel, so one that was mapped or shifted would
          // be noticed.
          if (channels == 4)
            pixels.push_back(std::uint8_t(r ^ g));
        }
    // The look is applied in place, so the input has to be kept for the reference.
    const std::vector<std::uint8_t> before = pixels;
    const int width = static_cast<int>(pixels.size()) / channels;
    applyLut(&table, pixels.data(), width * channels, width, 1, false, true, channels == 4, kLutTetrahedral,
             100);
    const float scale = 5.0f / 255.0f;
    for (int p = 0; p < width; ++p) {
      const std::uint8_t *in = &before[static_cast<std::size_t>(p * channels)];
      const std::uint8_t *out = &pixels[static_cast<std::size_t>(p * channels)];
      float want[3];
      referenceSample(table, in[2] * scale, in[1] * scale, in[0] * scale, want);
      for (int c = 0; c < 3; ++c) {
        const float value = want[c] * 255.0f;
        // Clamps first and then cuts the fraction off, so entries below 0 give 0 and those above 1
        // give 255. No tolerance is allowed here.
        const int expected = value > 0.0f ? static_cast<int>(std::min(value, 255.0f)) : 0;
        // The pixels are stored blue first, so channel 0 of the reference, red, is found at index
        // 2.
        ASSERT_EQ(out[2 - c], expected) << "pixel " << p << " channel " << c;
      }
      if (channels == 4) {
        ASSERT_EQ(out[3], in[3]);
      }
    }
  }
}
