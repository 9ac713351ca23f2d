#include "engines/noise/noiseprofile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engines/common/parallelfor.h"

namespace vtlnoise {

namespace {

using vtlengine::ImageView;

constexpr int kBlock = 16;             // measured pixels per block side
constexpr int kBorder = 2;             // extra pixels read around a block
constexpr int kRead = kBlock + 2 * kBorder;
constexpr int kMaxBlocks = 40000;      // a sample of large pictures is enough
constexpr int kMinBandBlocks = 6;
constexpr float kPercentile = 0.25f;
// The flattest quarter of the blocks underestimates the level of pure noise by this factor.
constexpr float kPercentileBias = 0.955f;
// sqrt(pi / 2) / 6: mean absolute response of the 3x3 Laplacian mask to unit white noise, inverted.
constexpr float kLaplacianScale = 0.20888f;

// Levels (in 0..255 units) above which noise is worth removing: luma, chroma.
constexpr float kStandardThreshold[2] = {2.0f, 3.2f};
constexpr float kSensitiveThreshold[2] = {1.3f, 2.2f};

struct BlockResult {
  bool valid = false;
  int band = 0;
  float sigma[kChannels] = {0, 0, 0};
  // The part of each level that does not carry over to half size as white noise does: the texture's.
  // The colour planes' part is measured on every other block only (chromaHalves).
  float clean[kChannels] = {0, 0, 0};
  bool chromaHalves = false;
  float halfSigma = 0;
};

// The 3x3 Laplacian response at c in a plane of the given row stride.
inline float laplacianAt(const float *c, int stride) {
  return 4.0f * c[0] - 2.0f * (c[-1] + c[1] + c[-stride] + c[stride]) + c[-stride - 1] + c[-stride + 1] +
         c[stride - 1] + c[stride + 1];
}

// The value readByteRow gives each 8-bit sample: a block's few samples a row are looked up, not converted.
struct ByteValues {
  float value[256];
  constexpr ByteValues() : value() {
    for (int k = 0; k < 256; ++k) {
      value[k] = k * (1.0f / 255.0f);
    }
  }
};
constexpr ByteValues kByteValues{};

// A row of a block's read area as red, green and blue rows.
struct ReadRow {
  float red[kRead], green[kRead], blue[kRead];
};

template <int step, bool blueFirst>
void readByteValues(const std::uint8_t *p, ReadRow &out) {
  constexpr int r = blueFirst ? 2 : 0, b = blueFirst ? 0 : 2;
  for (int i = 0; i < kRead; ++i, p += step) {
    out.red[i] = kByteValues.value[p[r]];
    out.green[i] = kByteValues.value[p[1]];
    out.blue[i] = kByteValues.value[p[b]];
  }
}

void readRow(const ImageView &image, int y, int x0, ReadRow &out) {
  const vtlengine::PixelFormat &f = image.format;
  if (f.is16) {
    float rgb[kRead * 3];
    vtlengine::readRgb(image, y, x0, kRead, rgb);
    for (int i = 0; i < kRead; ++i) {
      out.red[i] = rgb[3 * i];
      out.green[i] = rgb[3 * i + 1];
      out.blue[i] = rgb[3 * i + 2];
    }
    return;
  }
  const std::uint8_t *p = image.row(y) + static_cast<std::ptrdiff_t>(x0) * f.samplesPerPixel;
  if (f.samplesPerPixel == 3) {
    f.blueFirst ? readByteValues<3, true>(p, out) : readByteValues<3, false>(p, out);
  } else {
    f.blueFirst ? readByteValues<4, true>(p, out) : readByteValues<4, false>(p, out);
  }
}

// The luma at half size (2 x 2 means of the whole read area) and the interior of that plane.
constexpr int kHalf = kRead / 2;
constexpr int kHalfInner = kHalf - 2;

// What the levels of a block are summed from: the block's own luma and each channel's absolute 3x3
// Laplacian response over it, and the responses of the half-size luma over its interior, and of the
// half-size colour planes when chromaHalves.
struct BlockValues {
  bool chromaHalves;
  float own[kBlock * kBlock];
  float responses[kChannels][kBlock * kBlock];
  float halfResponses[kChannels][kHalfInner * kHalfInner];
};

// Reads the block at (x0, y0) into values; false when too many of its samples are clipped.
bool readBlock(const ImageView &image, int x0, int y0, bool chromaHalves, BlockValues &values) {
  ReadRow rgb;
  float planes[kChannels][kRead * kRead];
  int clipped = 0;
  for (int y = 0; y < kRead; ++y) {
    readRow(image, y0 + y, x0, rgb);
    for (int x = 0; x < kRead; ++x) {
      const float r = rgb.red[x], g = rgb.green[x], b = rgb.blue[x];
      const float luma = 0.2126f * r + 0.7152f * g + 0.0722f * b;
      planes[0][y * kRead + x] = luma;
      planes[1][y * kRead + x] = b - luma;
      planes[2][y * kRead + x] = r - luma;
    }
    if (y < kBorder || y >= kBorder + kBlock) {
      continue;
    }
    // Without branches, so that the count vectorises.
    int rowClipped = 0;
    for (int x = kBorder; x < kBorder + kBlock; ++x) {
      const float r = rgb.red[x], g = rgb.green[x], b = rgb.blue[x];
      const float lo = std::min(r, std::min(g, b)), hi = std::max(r, std::max(g, b));
      rowClipped += static_cast<int>(lo <= 0.5f / 255.0f) | static_cast<int>(hi >= 254.5f / 255.0f);
    }
    clipped += rowClipped;
  }
  // Clipped samples hide the noise.
  if (clipped > kBlock * kBlock / 10) {
    return false;
  }
  // The measured area is 18 x 18 starting one pixel into the read area; the block's own pixels are its
  // interior.
  for (int y = 0; y < kBlock; ++y) {
    for (int c = 0; c < kChannels; ++c) {
      const float *row = planes[c] + (kBorder + y) * kRead + kBorder;
      float *out = values.responses[c] + y * kBlock;
      for (int x = 0; x < kBlock; ++x) {
        out[x] = std::fabs(laplacianAt(row + x, kRead));
      }
    }
    const float *own = planes[0] + (kBorder + y) * kRead + kBorder;
    for (int x = 0; x < kBlock; ++x) {
      values.own[y * kBlock + x] = own[x];
    }
  }
  values.chromaHalves = chromaHalves;
  for (int c = 0; c < (chromaHalves ? kChannels : 1); ++c) {
    float half[kHalf * kHalf];
    for (int y = 0; y < kHalf; ++y) {
      for (int x = 0; x < kHalf; ++x) {
        const float *p = planes[c] + 2 * y * kRead + 2 * x;
        half[y * kHalf + x] = 0.25f * (p[0] + p[1] + p[kRead] + p[kRead + 1]);
      }
    }
    for (int y = 0; y < kHalfInner; ++y) {
      for (int x = 0; x < kHalfInner; ++x) {
        values.halfResponses[c][y * kHalfInner + x] =
            std::fabs(laplacianAt(half + (y + 1) * kHalf + x + 1, kHalf));
      }
    }
  }
  return true;
}

// The levels of `count` read blocks. Each block's sums run row by row as for a block alone; the blocks'
// sums are interleaved, so that the processor adds several at a time instead of waiting for each sum's
// previous addition.
template <int count>
void sumBlocks(const BlockValues *values, BlockResult *const *results) {
  double plain[count] = {};
  double sums[count][kChannels] = {};
  double half[count][kChannels] = {};
  for (int i = 0; i < kBlock * kBlock; ++i) {
    for (int b = 0; b < count; ++b) {
      plain[b] += values[b].own[i];
      for (int c = 0; c < kChannels; ++c) {
        sums[b][c] += values[b].responses[c][i];
      }
    }
  }
  for (int i = 0; i < kHalfInner * kHalfInner; ++i) {
    for (int b = 0; b < count; ++b) {
      for (int c = 0; c < (values[b].chromaHalves ? kChannels : 1); ++c) {
        half[b][c] += values[b].halfResponses[c][i];
      }
    }
  }
  for (int b = 0; b < count; ++b) {
    BlockResult &result = *results[b];
    for (int c = 0; c < kChannels; ++c) {
      const float full = static_cast<float>(sums[b][c] / (kBlock * kBlock)) * kLaplacianScale;
      const float halved = static_cast<float>(half[b][c] / (kHalfInner * kHalfInner)) * kLaplacianScale;
      result.sigma[c] = full;
      // White noise keeps a quarter of its variance under 2 x 2 means, a scene's coarser texture all of it:
      // what falls by three quarters is the noise.
      result.clean[c] = std::sqrt(std::max(0.0f, full * full - halved * halved) * (4.0f / 3.0f));
    }
    result.halfSigma = static_cast<float>(half[b][0] / (kHalfInner * kHalfInner)) * kLaplacianScale;
    result.chromaHalves = values[b].chromaHalves;
    const float mean = static_cast<float>(plain[b] / (kBlock * kBlock));
    result.band = std::clamp(static_cast<int>(mean * kBands), 0, kBands - 1);
    result.valid = true;
  }
}

// Measures the blocks of one row of the grid, kGroup readable blocks at a time.
void measureBlockRow(const ImageView &image, int row, int columns, int spacing, BlockResult *results) {
  const int y0 = row * spacing;
  constexpr int kGroup = 4;
  BlockValues values[kGroup];
  BlockResult *waiting[kGroup];
  int filled = 0;
  for (int i = 0; i < columns; ++i) {
    results[i] = BlockResult{};
    // A checkerboard of the blocks is enough for the colour planes' texture, and saves half its cost.
    if (!readBlock(image, i * spacing, y0, ((i + row) & 1) == 0, values[filled])) {
      continue;
    }
    waiting[filled++] = &results[i];
    if (filled == kGroup) {
      sumBlocks<kGroup>(values, waiting);
      filled = 0;
    }
  }
  for (int b = 0; b < filled; ++b) {
    sumBlocks<1>(&values[b], &waiting[b]);
  }
}

float lowPercentile(std::vector<float> &values) {
  if (values.empty()) {
    return 0.0f;
  }
  const std::size_t k = static_cast<std::size_t>(kPercentile * static_cast<float>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
  return values[k] / kPercentileBias;
}

} // namespace

int formatFromFlags(int flags) {
  const bool redFirst = (flags & 1) != 0;
  const bool alpha = (flags & 2) != 0;
  const bool is16 = (flags & 24) != 0;
  if (is16) {
    return alpha ? (redFirst ? vtlengine::FormatRgba16 : vtlengine::FormatBgra16)
                 : (redFirst ? vtlengine::FormatRgb16 : vtlengine::FormatBgr16);
  }
  return alpha ? (redFirst ? vtlengine::FormatRgba8 : vtlengine::FormatBgra8)
               : (redFirst ? vtlengine::FormatRgb8 : vtlengine::FormatBgr8);
}

void emptyProfile(NoiseProfile &profile, int width, int height, int mode) {
  std::memset(&profile, 0, sizeof profile);
  profile.magic = kProfileMagic;
  profile.version = kProfileVersion;
  profile.width = width;
  profile.height = height;
  profile.mode = mode;
  profile.scale = 1.0f;
  profile.scaleExponent = 1.0f;
}

bool isValidProfile(const NoiseProfile &profile) {
  if (profile.magic != kProfileMagic || profile.version != kProfileVersion) {
    return false;
  }
  for (int c = 0; c < kChannels; ++c) {
    for (int b = 0; b < kBands; ++b) {
      if (!std::isfinite(profile.sigma[c][b]) || profile.sigma[c][b] < 0.0f) {
        return false;
      }
    }
    if (!(profile.textureShare[c] >= 0.0f && profile.textureShare[c] <= 1.0f)) {
      return false;
    }
  }
  return true;
}

void measureNoise(const ImageView &image, int mode, NoiseProfile &profile) {
  emptyProfile(profile, image.width, image.height, mode);
  if (image.width < kRead || image.height < kRead) {
    return;
  }
  // Block grid: evenly spread, at most kMaxBlocks blocks.
  const int columns = (image.width - 2 * kBorder) / kBlock;
  const int rows = (image.height - 2 * kBorder) / kBlock;
  const double thin = std::sqrt(static_cast<double>(columns) * rows / kMaxBlocks);
  const int keep = thin > 1.0 ? static_cast<int>(std::ceil(thin)) : 1;
  const int usedColumns = (columns + keep - 1) / keep;
  const int usedRows = (rows + keep - 1) / keep;
  std::vector<BlockResult> results(static_cast<std::size_t>(usedColumns) * usedRows);
  vtlengine::parallelFor(usedRows, 4, false, [&](int begin, int end) {
    for (int j = begin; j < end; ++j) {
      measureBlockRow(image, j, usedColumns, keep * kBlock,
                      results.data() + static_cast<std::size_t>(j) * usedColumns);
    }
  });

  std::vector<float> perBand[kChannels][kBands];
  std::vector<float> all[kChannels];
  std::vector<float> halves;
  for (const BlockResult &r : results) {
    if (!r.valid) {
      continue;
    }
    for (int c = 0; c < kChannels; ++c) {
      perBand[c][r.band].push_back(r.sigma[c]);
      all[c].push_back(r.sigma[c]);
    }
    halves.push_back(r.halfSigma);
    ++profile.bandBlocks[r.band];
    ++profile.blocks;
  }
  if (profile.blocks == 0) {
    return;
  }
  for (int c = 0; c < kChannels; ++c) {
    profile.overall[c] = lowPercentile(all[c]);
  }
  // A scene's fine texture (fur, needles, gravel) gives Laplacian responses as noise does; what the blocks
  // at or below each level lose at half size as white noise does tells how much of that level is noise.
  for (int c = 0; c < kChannels; ++c) {
    const float level = profile.overall[c] * kPercentileBias;
    double clean = 0.0, plain = 0.0;
    for (const BlockResult &r : results) {
      if (r.valid && (c == 0 || r.chromaHalves) && r.sigma[c] <= level) {
        clean += static_cast<double>(r.clean[c]) * r.clean[c];
        plain += static_cast<double>(r.sigma[c]) * r.sigma[c];
      }
    }
    const double share = plain > 0.0 ? std::min(1.0, std::sqrt(clean / plain)) : 1.0;
    profile.textureShare[c] = static_cast<float>(1.0 - share);
  }
  // How the level falls at half size: 1 for uncorrelated noise, less for coarse grain.
  const float half = lowPercentile(halves);
  if (profile.overall[0] > 0.5f / 255.0f && half > 0.0f) {
    const float ratio = std::clamp(half / profile.overall[0], 0.5f, 1.0f);
    profile.scaleExponent = -std::log2(ratio);
  }
  for (int c = 0; c < kChannels; ++c) {
    bool have[kBands];
    for (int b = 0; b < kBands; ++b) {
      have[b] = static_cast<int>(perBand[c][b].size()) >= kMinBandBlocks;
      profile.sigma[c][b] = have[b] ? lowPercentile(perBand[c][b]) : 0.0f;
    }
    // Bands without enough blocks take the nearest measured band, else the pooled level.
    for (int b = 0; b < kBands; ++b) {
      if (have[b]) {
        continue;
      }
      float value = profile.overall[c];
      for (int d = 1; d < kBands; ++d) {
        if (b - d >= 0 && have[b - d]) {
          value = profile.sigma[c][b - d];
          break;
        }
        if (b + d < kBands && have[b + d]) {
          value = profile.sigma[c][b + d];
          break;
        }
      }
      profile.sigma[c][b] = value;
    }
  }
  setProfileMode(profile, mode);
}

void setProfileMode(NoiseProfile &profile, int mode) {
  profile.mode = mode;
  profile.worthRemoving = 0;
  if (profile.blocks == 0) {
    return;
  }
  const float *threshold = mode == kModeSensitive ? kSensitiveThreshold : kStandardThreshold;
  // Only the noise in the levels is worth removing, not the texture.
  const auto noise = [&](int c) { return profile.overall[c] * (1.0f - profile.textureShare[c]); };
  const float luma = noise(0) * 255.0f;
  const float chroma = std::max(noise(1), noise(2)) * 255.0f;
  profile.worthRemoving = (luma >= threshold[0] || chroma >= threshold[1]) ? 1 : 0;
}

void scaleProfile(const NoiseProfile &in, double ratio, NoiseProfile &out) {
  out = in;
  if (!(ratio > 0.0 && ratio < 1.0)) {
    return;
  }
  const float factor = static_cast<float>(std::pow(ratio, static_cast<double>(in.scaleExponent)));
  for (int c = 0; c < kChannels; ++c) {
    out.overall[c] = in.overall[c] * factor;
    for (int b = 0; b < kBands; ++b) {
      out.sigma[c][b] = in.sigma[c][b] * factor;
    }
  }
  out.width = std::max(1, static_cast<int>(std::lround(in.width * ratio)));
  out.height = std::max(1, static_cast<int>(std::lround(in.height * ratio)));
  out.scale = static_cast<float>(in.scale * ratio);
}

float levelAt(const NoiseProfile &profile, int channel, float luma) {
  const float pos = luma * kBands - 0.5f;
  if (pos <= 0.0f) {
    return profile.sigma[channel][0];
  }
  if (pos >= kBands - 1) {
    return profile.sigma[channel][kBands - 1];
  }
  const int b = static_cast<int>(pos);
  const float t = pos - static_cast<float>(b);
  return profile.sigma[channel][b] + t * (profile.sigma[channel][b + 1] - profile.sigma[channel][b]);
}

} // namespace vtlnoise
