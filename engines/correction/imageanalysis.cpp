#include "engines/correction/imageanalysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engines/correction/facefinder.h"
#include "engines/common/parallelfor.h"
#include "engines/correction/skinmodel.h"
#include "engines/common/srgb.h"

namespace vtlengine {

namespace {

constexpr int kRowsPerChunk = 16;
constexpr float kClipLevel = 0.985f;

struct ChunkSums {
  std::array<std::uint32_t, ProfileStats::kChromaBins * ProfileStats::kChromaBins> chroma{};
  std::array<double, ProfileStats::kChromaBins * ProfileStats::kChromaBins> chromaU{};
  std::array<double, ProfileStats::kChromaBins * ProfileStats::kChromaBins> chromaV{};
  double logSum = 0.0;
  double logCount = 0.0;
  double grey[3] = {0.0, 0.0, 0.0};
  double greyCount = 0.0;
  double white[3] = {0.0, 0.0, 0.0};
  double whiteCount = 0.0;
  double skin = 0.0;
  double clipped = 0.0;
};

double log2Luminance(float r, float g, float b) {
  const double y = 0.2126 * srgbToLinearFast(r) + 0.7152 * srgbToLinearFast(g) + 0.0722 * srgbToLinearFast(b);
  return std::log2(y + 1.0e-4);
}

// How much of a pixel's luminance sits in clipped channels: a colour cast that pushes one weak
// channel (blue, red) past white is not overexposure of the whole pixel.
double clippedWeight(const float *p) {
  return (p[0] >= kClipLevel ? 0.2126 : 0.0) + (p[1] >= kClipLevel ? 0.7152 : 0.0) +
         (p[2] >= kClipLevel ? 0.0722 : 0.0);
}

void measureFaces(const RgbPlane &small, EngineProfile *profile) {
  double sum = 0.0;
  double count = 0.0;
  for (int i = 0; i < profile->faceCount; ++i) {
    const VTL_FAE_FACE &f = profile->faces[i];
    if (f.measureWidth <= 0) {
      continue;
    }
    const double scale = static_cast<double>(small.width) / f.measureWidth;
    // The central part of the face box is skin, not hair or background.
    const int x0 = std::clamp(static_cast<int>((f.face[0] + 0.25 * f.face[2]) * scale), 0, small.width - 1);
    const int x1 = std::clamp(static_cast<int>((f.face[0] + 0.75 * f.face[2]) * scale), x0 + 1, small.width);
    const int y0 = std::clamp(static_cast<int>((f.face[1] + 0.25 * f.face[3]) * scale), 0, small.height - 1);
    const int y1 = std::clamp(static_cast<int>((f.face[1] + 0.80 * f.face[3]) * scale), y0 + 1, small.height);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const float *p = small.pixel(x, y);
        sum += log2Luminance(p[0], p[1], p[2]);
        count += 1.0;
      }
    }
  }
  if (count > 0.0) {
    profile->stats.faceKeyValid = true;
    profile->stats.faceLogKey = sum / count;
    profile->stats.faceCoverage =
        static_cast<float>(count / (static_cast<double>(small.width) * small.height));
  }
}

} // namespace

void measureStatistics(const RgbPlane &small, EngineProfile *profile, bool singleThreaded) {
  ProfileStats &s = profile->stats;
  const int w = small.width;
  const int h = small.height;
  const int chunks = (h + kRowsPerChunk - 1) / kRowsPerChunk;

  std::vector<Histogram> lumaParts(static_cast<std::size_t>(chunks));
  std::vector<Histogram> maxParts(static_cast<std::size_t>(chunks));
  std::vector<Histogram> minParts(static_cast<std::size_t>(chunks));
  parallelFor(chunks, 1, singleThreaded, [&](int begin, int end) {
    for (int c = begin; c < end; ++c) {
      for (int y = c * kRowsPerChunk; y < std::min(h, (c + 1) * kRowsPerChunk); ++y) {
        for (int x = 0; x < w; ++x) {
          const float *p = small.pixel(x, y);
          lumaParts[c].add(luma(p[0], p[1], p[2]));
          maxParts[c].add(std::max(p[0], std::max(p[1], p[2])));
          minParts[c].add(std::min(p[0], std::min(p[1], p[2])));
        }
      }
    }
  });
  for (int c = 0; c < chunks; ++c) {
    s.luma.merge(lumaParts[c]);
    s.maxChannel.merge(maxParts[c]);
    s.minChannel.merge(minParts[c]);
  }

  const float keyLow = s.luma.percentile(0.01f);
  const float keyHigh = s.luma.percentile(0.99f);
  const float whiteLow = std::min(s.maxChannel.percentile(0.97f), kClipLevel - 0.02f);

  std::vector<ChunkSums> parts(static_cast<std::size_t>(chunks));
  parallelFor(chunks, 1, singleThreaded, [&](int begin, int end) {
    for (int c = begin; c < end; ++c) {
      ChunkSums &sum = parts[c];
      for (int y = c * kRowsPerChunk; y < std::min(h, (c + 1) * kRowsPerChunk); ++y) {
        for (int x = 0; x < w; ++x) {
          const float *p = small.pixel(x, y);
          const float e = luma(p[0], p[1], p[2]);
          const float mx = std::max(p[0], std::max(p[1], p[2]));
          if (e >= keyLow && e <= keyHigh) {
            sum.logSum += log2Luminance(p[0], p[1], p[2]);
            sum.logCount += 1.0;
          }
          if (mx >= kClipLevel) {
            sum.clipped += clippedWeight(p);
          } else if (mx >= whiteLow) {
            for (int k = 0; k < 3; ++k) {
              sum.white[k] += srgbToLinearFast(p[k]);
            }
            sum.whiteCount += 1.0;
          }
          if (e > 0.08f && mx < kClipLevel) {
            float lin[3];
            for (int k = 0; k < 3; ++k) {
              lin[k] = srgbToLinearFast(p[k]);
              sum.grey[k] += lin[k];
            }
            sum.greyCount += 1.0;
            if (e > 0.12f && e < 0.92f) {
              const float u = std::log((lin[0] + 0.002f) / (lin[1] + 0.002f));
              const float v = std::log((lin[2] + 0.002f) / (lin[1] + 0.002f));
              constexpr int n = ProfileStats::kChromaBins;
              const float scale = n / (2.0f * ProfileStats::kChromaRange);
              const int iu = static_cast<int>((u + ProfileStats::kChromaRange) * scale);
              const int iv = static_cast<int>((v + ProfileStats::kChromaRange) * scale);
              if (iu >= 0 && iu < n && iv >= 0 && iv < n) {
                ++sum.chroma[iv * n + iu];
                sum.chromaU[iv * n + iu] += u;
                sum.chromaV[iv * n + iu] += v;
              }
            }
          }
          sum.skin += skinWeight(p[0], p[1], p[2]);
        }
      }
    }
  });
  ChunkSums total;
  std::vector<double> chromaU(s.chroma.size(), 0.0), chromaV(s.chroma.size(), 0.0);
  for (const ChunkSums &p : parts) {
    for (std::size_t i = 0; i < p.chroma.size(); ++i) {
      chromaU[i] += p.chromaU[i];
      chromaV[i] += p.chromaV[i];
    }
    total.logSum += p.logSum;
    total.logCount += p.logCount;
    total.greyCount += p.greyCount;
    total.whiteCount += p.whiteCount;
    total.skin += p.skin;
    total.clipped += p.clipped;
    for (std::size_t i = 0; i < p.chroma.size(); ++i) {
      s.chroma[i] += p.chroma[i];
    }
    for (int k = 0; k < 3; ++k) {
      total.grey[k] += p.grey[k];
      total.white[k] += p.white[k];
    }
  }
  for (std::size_t i = 0; i < s.chroma.size(); ++i) {
    if (s.chroma[i] > 0) {
      s.chromaU[i] = static_cast<float>(chromaU[i] / s.chroma[i]);
      s.chromaV[i] = static_cast<float>(chromaV[i] / s.chroma[i]);
    }
  }
  const double pixels = static_cast<double>(w) * h;
  s.logKey = total.logCount > 0.0 ? total.logSum / total.logCount : -3.0;
  s.clippedFraction = static_cast<float>(total.clipped / pixels);
  s.skinFraction = static_cast<float>(total.skin / pixels);
  if (total.greyCount > 0.0) {
    for (int k = 0; k < 3; ++k) {
      s.greyWorld[k] = static_cast<float>(total.grey[k] / total.greyCount);
    }
  }
  if (total.whiteCount >= std::max(4.0, 0.002 * pixels)) {
    s.whitePatchValid = true;
    for (int k = 0; k < 3; ++k) {
      s.whitePatch[k] = static_cast<float>(total.white[k] / total.whiteCount);
    }
  }
  measureFaces(small, profile);
}

std::unique_ptr<EngineProfile> analyseImage(const ImageView &image, FaceFinder *faces, bool singleThreaded) {
  auto profile = std::make_unique<EngineProfile>();
  profile->header.magic = VTL_PROFILE_MAGIC;
  profile->header.size = sizeof(EngineProfile);
  profile->header.width = image.width;
  profile->header.height = image.height;
  const RgbPlane small = makeSmallCopy(image, kAnalysisLongSide, singleThreaded);

  profile->header.measureWidth = small.width;
  profile->header.measureHeight = small.height;
  if (faces != nullptr) {
    std::vector<VTL_FAE_FACE> found = faces->find(small);
    profile->faceCount = std::min(static_cast<int>(found.size()), kMaxProfileFaces);
    for (int i = 0; i < profile->faceCount; ++i) {
      profile->faces[i] = found[i];
    }
  }
  profile->header.faceCount = profile->faceCount;
  measureStatistics(small, profile.get(), singleThreaded);
  return profile;
}

} // namespace vtlengine
