#include "engines/correction/imageanalysis.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engines/correction/castback.h"
#include "engines/correction/channeltops.h"
#include "engines/correction/coresettings.h"
#include "engines/correction/facefinder.h"
#include "engines/correction/facewhitepatch.h"
#include "engines/common/parallelfor.h"
#include "engines/common/planefilter.h"
#include "engines/correction/skinmodel.h"
#include "engines/correction/toneplan.h"
#include "engines/common/srgb.h"

namespace vtlengine {

namespace {

constexpr int kRowsPerChunk = 16;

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
  double brightStep = 0.0;
  double brightStepCount = 0.0;
  double saturation[2] = {0.0, 0.0};
  double saturationCount[2] = {0.0, 0.0};
};

// Bins a log-chromaticity (u, v) into the chroma histogram of a chunk's sums.
template <typename Sums>
void addChroma(Sums &sum, float u, float v) {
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

// The log2 luminance of a colour's linear red, green and blue.
double log2LuminanceOfLinear(const float *lin) {
  const double y = 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
  return std::log2(y + 1.0e-4);
}

double log2Luminance(float r, float g, float b) {
  const float lin[3] = {srgbToLinearFast(r), srgbToLinearFast(g), srgbToLinearFast(b)};
  return log2LuminanceOfLinear(lin);
}

// How much of a pixel's luminance sits in clipped channels: a colour cast that pushes one weak
// channel (blue, red) past white is not overexposure of the whole pixel.
double clippedWeight(const float *p) {
  return (p[0] >= kClipLevel ? 0.2126 : 0.0) + (p[1] >= kClipLevel ? 0.7152 : 0.0) +
         (p[2] >= kClipLevel ? 0.0722 : 0.0);
}

// How much a colour looks like skin of any complexion, also under a mild coloured light: a warm hue
// within about half a right angle of the natural skin hue, at the moderate chroma of skin.
float skinLikeness(const float *p) {
  constexpr float kSkinR = 0.87f, kSkinG = 0.67f, kSkinB = 0.55f;
  static const float skinHue = std::atan2(0.5f * kSkinR - 0.418688f * kSkinG - 0.081312f * kSkinB,
                                          -0.168736f * kSkinR - 0.331264f * kSkinG + 0.5f * kSkinB);
  const float y = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  const float cb = -0.168736f * p[0] - 0.331264f * p[1] + 0.5f * p[2];
  const float cr = 0.5f * p[0] - 0.418688f * p[1] - 0.081312f * p[2];
  constexpr float kPi = 3.14159265f;
  float distance = std::fabs(std::atan2(cr, cb) - skinHue);
  if (distance > kPi) {
    distance = 2.0f * kPi - distance;
  }
  return offHueSkinWeight(y, std::sqrt(cb * cb + cr * cr), distance);
}

// The central part of a face box on the small copy, which is skin, not hair or background; false for a
// face without the width it was measured in.
bool centralFaceBox(const RgbPlane &small, const VTL_FAE_FACE &f, int *x0, int *x1, int *y0, int *y1) {
  if (f.measureWidth <= 0) {
    return false;
  }
  const double scale = static_cast<double>(small.width) / f.measureWidth;
  *x0 = std::clamp(static_cast<int>((f.face[0] + 0.25 * f.face[2]) * scale), 0, small.width - 1);
  *x1 = std::clamp(static_cast<int>((f.face[0] + 0.75 * f.face[2]) * scale), *x0 + 1, small.width);
  *y0 = std::clamp(static_cast<int>((f.face[1] + 0.25 * f.face[3]) * scale), 0, small.height - 1);
  *y1 = std::clamp(static_cast<int>((f.face[1] + 0.80 * f.face[3]) * scale), *y0 + 1, small.height);
  return true;
}

// What the faces' measurement reads of one pixel of a face's central box.
struct FacePixel {
  double logLuminance = 0.0;
  float skin = 0.0f;
  float top = 0.0f; // the brightest channel
  float u = 0.0f, v = 0.0f;
  bool skinColour = false; // u and v (log red/green, blue/green) tell the skin's colour
};

// The central boxes of a profile's faces (those with the width they were measured in), in face order.
struct FaceBox {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

std::vector<FaceBox> faceBoxes(const RgbPlane &small, const VTL_FAE_FACE *faces, int count) {
  std::vector<FaceBox> boxes;
  for (int i = 0; i < count; ++i) {
    FaceBox box;
    if (centralFaceBox(small, faces[i], &box.x0, &box.x1, &box.y0, &box.y1)) {
      boxes.push_back(box);
    }
  }
  return boxes;
}

// Rows of a box read at a time: a band's pixels are held only until they are summed.
constexpr int kFaceBandRows = 64;

// Reads the pixels of rows [y0, y1) of a box on all processors into a list, row by row; the caller sums
// the list in its order, so that its sums are the same whatever the thread count.
template <typename Read>
void readFaceBand(const RgbPlane &small, const FaceBox &box, int y0, int y1, bool singleThreaded,
                  const Read &read) {
  const int width = box.x1 - box.x0;
  parallelFor(y1 - y0, 8, singleThreaded, [&](int begin, int end) {
    for (int r = begin; r < end; ++r) {
      const std::size_t at = static_cast<std::size_t>(r) * width;
      for (int x = box.x0; x < box.x1; ++x) {
        read(small.pixel(x, y0 + r), at + static_cast<std::size_t>(x - box.x0));
      }
    }
  });
}

} // namespace

float faceSkinLikeness(const RgbPlane &small, const VTL_FAE_FACE &face, bool singleThreaded) {
  const std::vector<FaceBox> boxes = faceBoxes(small, &face, 1);
  if (boxes.empty()) {
    return 0.0f;
  }
  const FaceBox &box = boxes.front();
  std::vector<float> skins;
  double skin = 0.0;
  double count = 0.0;
  for (int y = box.y0; y < box.y1; y += kFaceBandRows) {
    const int end = std::min(box.y1, y + kFaceBandRows);
    skins.resize(static_cast<std::size_t>(end - y) * (box.x1 - box.x0));
    readFaceBand(small, box, y, end, singleThreaded,
                 [&](const float *p, std::size_t i) { skins[i] = skinLikeness(p); });
    for (const float s : skins) {
      skin += s;
      count += 1.0;
    }
  }
  return static_cast<float>(skin / count);
}

void measureFaces(const RgbPlane &small, EngineProfile *profile, bool singleThreaded) {
  const std::vector<FaceBox> boxes = faceBoxes(small, profile->faces.data(), profile->faceCount);
  const auto readPixel = [](const float *p, FacePixel *f) {
    f->logLuminance = log2Luminance(p[0], p[1], p[2]);
    f->skin = skinLikeness(p);
    f->top = std::max({p[0], p[1], p[2]});
    f->skinColour = f->top < kClipLevel && std::min({p[0], p[1], p[2]}) > 0.06f;
    if (f->skinColour) {
      const float g = srgbToLinearFast(p[1]);
      f->u = std::log(srgbToLinearFast(p[0]) / g);
      f->v = std::log(srgbToLinearFast(p[2]) / g);
    }
  };
  std::vector<FacePixel> band;
  double sum = 0.0;
  double count = 0.0;
  double skin = 0.0;
  std::vector<float> tops;
  std::vector<float> clippedShares;
  std::vector<float> faceU, faceV;
  for (const FaceBox &box : boxes) {
    Histogram top;
    double clipped = 0.0;
    for (int y = box.y0; y < box.y1; y += kFaceBandRows) {
      const int end = std::min(box.y1, y + kFaceBandRows);
      band.resize(static_cast<std::size_t>(end - y) * (box.x1 - box.x0));
      readFaceBand(small, box, y, end, singleThreaded,
                   [&](const float *p, std::size_t i) { readPixel(p, &band[i]); });
      for (const FacePixel &f : band) {
        sum += f.logLuminance;
        skin += f.skin;
        top.add(f.top);
        if (f.skinColour) {
          faceU.push_back(f.u);
          faceV.push_back(f.v);
        }
        if (f.top >= kClipLevel) {
          clipped += 1.0;
        }
        count += 1.0;
      }
    }
    const float whitePatch = largestWhitePatch(small, box.x0, box.y0, box.x1, box.y1, kClipLevel);
    profile->stats.faceWhitePatch = std::max(profile->stats.faceWhitePatch, whitePatch);
    tops.push_back(top.percentile(0.98f));
    const double area = static_cast<double>(box.x1 - box.x0) * (box.y1 - box.y0);
    clippedShares.push_back(static_cast<float>(clipped / area));
  }
  if (count > 0.0) {
    profile->stats.faceSkin = static_cast<float>(skin / count);
    // The middle face: a face found on a bright window or a lamp is white where the others are not.
    std::nth_element(tops.begin(), tops.begin() + tops.size() / 2, tops.end());
    profile->stats.faceTop = tops[tops.size() / 2];
    const auto middle = clippedShares.begin() + clippedShares.size() / 2;
    std::nth_element(clippedShares.begin(), middle, clippedShares.end());
    profile->stats.faceClipped = *middle;
    if (!faceU.empty()) {
      // The median keeps the eyes, brows and lips out of the skin's colour.
      const std::size_t half = faceU.size() / 2;
      std::nth_element(faceU.begin(), faceU.begin() + half, faceU.end());
      std::nth_element(faceV.begin(), faceV.begin() + half, faceV.end());
      profile->stats.faceU = faceU[half];
      profile->stats.faceV = faceV[half];
    }
    profile->stats.faceKeyValid = true;
    profile->stats.faceLogKey = sum / count;
    profile->stats.faceCoverage =
        static_cast<float>(count / (static_cast<double>(small.width) * small.height));
  }
}

namespace {

struct GreySums {
  static constexpr int kCells = ProfileStats::kGreyBands * ProfileStats::kGreyBins;
  std::array<double, kCells> count{}, u{}, v{};
  static constexpr int kChroma = ProfileStats::kChromaBins * ProfileStats::kChromaBins;
  std::array<std::uint32_t, kChroma> chroma{};
  std::array<double, kChroma> chromaU{}, chromaV{};
  static constexpr int kBandChroma = ProfileStats::kGreyBands * kChroma;
  std::array<std::uint32_t, kBandChroma> bandChroma{};
  std::array<double, kBandChroma> bandChromaU{}, bandChromaV{};
  double textured = 0.0;
};

// The least local contrast that tells texture from noise: noise moves neighbouring pixels by chance,
// and where it moves the three channels alike (a JPEG's luma noise) a flat coloured surface would
// pass for grey. The noise level is read from the quietest quarter of the picture: the green log
// light's departure from the mean of its four neighbours. `channelNoise` gets the same quarter point
// of the departures of red and blue from green's departure: noise that each channel has of its own,
// which shading and luma noise leave alone.
// The log light of each channel of the small copy, as the black point leaves them, and whether a pixel
// is usable (no channel below the floor, none clipped): filled once, and read by both grey-pixel passes.
struct GreyRows {
  static constexpr float kFloor = 0.06f; // encoded; darker channels are mostly quantisation
  int width = 0;
  std::vector<float> logs;
  std::vector<std::uint8_t> usable;

  void fill(const RgbPlane &small, float veil, float unveil, bool singleThreaded) {
    width = small.width;
    const std::size_t pixels = static_cast<std::size_t>(small.height) * width;
    logs.resize(3 * pixels);
    usable.resize(pixels);
    const float *toLinear = srgbToLinearTable();
    parallelFor(small.height, kRowsPerChunk, singleThreaded, [&](int begin, int end) {
      for (int y = begin; y < end; ++y) {
        for (int x = 0; x < width; ++x) {
          const float *p = small.pixel(x, y);
          const std::size_t i = static_cast<std::size_t>(y) * width + x;
          float q[3];
          for (int k = 0; k < 3; ++k) {
            q[k] = (p[k] - veil) * unveil;
          }
          const float mn = std::min(q[0], std::min(q[1], q[2]));
          const float mx = std::max(p[0], std::max(p[1], p[2]));
          usable[i] = mn >= kFloor && mx < kClipLevel;
          for (int k = 0; k < 3; ++k) {
            logs[3 * i + k] = std::log(srgbTableLookup(toLinear, std::max(q[k], kFloor)));
          }
        }
      }
    });
  }
  // By the pixel's index in the whole picture.
  float log(std::size_t i, int k) const { return logs[3 * i + k]; }
  bool isUsable(std::size_t i) const { return usable[i] != 0; }
};

// Workers that go through a picture's chunks of rows for the grey-pixel statistics, whatever the number
// of processors.
constexpr int kGreyWorkers = 4;

// Runs fill(c, sums) for every chunk c of rows on at most kGreyWorkers workers, each into cleared sums
// of its own, and add(sums) in chunk order. A worker holds its chunk's sums until the chunks before it
// have been added, so the sums held at once are one per worker, not one per chunk (a picture's worth of
// them was megabytes at the analysis's largest moment), and the total is summed in the same order
// whatever the number of processors.
template <typename Sums>
void foldGreyChunks(int chunks, bool singleThreaded, const std::function<void(int, Sums &)> &fill,
                    const std::function<void(const Sums &)> &add) {
  std::atomic<int> next{0};
  std::mutex lock;
  std::condition_variable turn;
  int added = 0;       // under lock: chunks added so far
  bool broken = false; // under lock: a chunk failed, so the chunks after it are never added
  parallelFor(std::min(kGreyWorkers, chunks), 1, singleThreaded, [&](int, int) {
    for (int c = next.fetch_add(1); c < chunks; c = next.fetch_add(1)) {
      const auto sums = std::make_unique<Sums>();
      try {
        fill(c, *sums);
        std::unique_lock<std::mutex> guard(lock);
        turn.wait(guard, [&] { return added == c || broken; });
        if (broken) {
          return;
        }
        add(*sums);
        ++added;
      } catch (...) {
        {
          const std::lock_guard<std::mutex> guard(lock);
          broken = true;
        }
        turn.notify_all();
        throw;
      }
      turn.notify_all();
    }
  });
}

float greyContrastFloor(const RgbPlane &small, const GreyRows &rows, bool singleThreaded, float *channelNoise) {
  const int w = small.width;
  const int h = small.height;
  constexpr int kBins = 1024;
  constexpr float kTop = 0.25f;
  const int chunks = (h + kRowsPerChunk - 1) / kRowsPerChunk;
  using Counts = std::array<std::uint32_t, 2 * kBins>;
  std::array<double, 2 * kBins> total{};
  foldGreyChunks<Counts>(chunks, singleThreaded, [&](int c, Counts &counts) {
    for (int y = std::max(1, c * kRowsPerChunk); y < std::min(h - 1, (c + 1) * kRowsPerChunk); ++y) {
      for (int x = 1; x < w - 1; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        if (!rows.isUsable(i)) {
          continue;
        }
        float departure[3];
        for (int k = 0; k < 3; ++k) {
          const float around =
              0.25f * (rows.log(i - 1, k) + rows.log(i + 1, k) + rows.log(i - w, k) + rows.log(i + w, k));
          departure[k] = rows.log(i, k) - around;
        }
        const int bin = static_cast<int>(std::fabs(departure[1]) * (kBins / kTop));
        ++counts[std::min(bin, kBins - 1)];
        const float own = 0.5f * (std::fabs(departure[0] - departure[1]) + std::fabs(departure[2] - departure[1]));
        ++counts[kBins + std::min(static_cast<int>(own * (kBins / kTop)), kBins - 1)];
      }
    }
  }, [&](const Counts &counts) {
    for (int b = 0; b < 2 * kBins; ++b) {
      total[b] += counts[b];
    }
  });
  auto quarterPoint = [&](int first) {
    double n = 0.0;
    for (int b = 0; b < kBins; ++b) {
      n += total[first + b];
    }
    double seen = 0.0;
    int quarter = 0;
    while (quarter < kBins - 1 && seen + total[first + quarter] < 0.25 * n) {
      seen += total[first + quarter++];
    }
    return n > 0.0 ? (quarter + 0.5f) * (kTop / kBins) : 0.0f;
  };
  *channelNoise = quarterPoint(kBins);
  // For Gaussian noise of sigma the quarter point is 0.36 sigma, and a contrast of 6 sigma is
  // rarely reached by noise alone.
  constexpr float kTexture = 0.08f;
  const float sigma = quarterPoint(0) / 0.36f;
  return std::max(kTexture, 6.0f * sigma);
}

// The step to the next pixel right and below.
float stepAt(const FloatPlane &p, int x, int y) {
  const float c = p.at(x, y);
  return std::abs(p.at(x + 1, y) - c) + std::abs(p.at(x, y + 1) - c);
}

// How soft the photo's strongest edges are. A crisp edge keeps its full step between neighbours on
// the half-size copy as here; an edge spread over a few pixels has twice the step there. Judged on
// the strongest edges only, the subject in focus, not a blurred background.
float measureEdgeSpread(const RgbPlane &small) {
  const int hw = small.width / 2;
  const int hh = small.height / 2;
  if (hw < 3 || hh < 3) {
    return 1.0f;
  }
  FloatPlane full(2 * hw, 2 * hh);
  for (int y = 0; y < full.height; ++y) {
    for (int x = 0; x < full.width; ++x) {
      const float *p = small.pixel(x, y);
      full.at(x, y) = luma(p[0], p[1], p[2]);
    }
  }
  FloatPlane half(hw, hh);
  for (int y = 0; y < hh; ++y) {
    for (int x = 0; x < hw; ++x) {
      half.at(x, y) = 0.25f * (full.at(2 * x, 2 * y) + full.at(2 * x + 1, 2 * y) + full.at(2 * x, 2 * y + 1) +
                               full.at(2 * x + 1, 2 * y + 1));
    }
  }
  // Steps where the next pixel right and below exist (the last row and column of the half copy
  // have none).
  FloatPlane coarse(hw - 1, hh - 1);
  constexpr int kBins = 1024;
  std::vector<int> counts(kBins, 0);
  for (int y = 0; y < coarse.height; ++y) {
    for (int x = 0; x < coarse.width; ++x) {
      const float g = stepAt(half, x, y);
      coarse.at(x, y) = g;
      ++counts[std::min(kBins - 1, static_cast<int>(g * (kBins / 2)))];
    }
  }
  // The strongest 2 % of the coarse steps.
  const int wanted = std::max(1, static_cast<int>(0.02 * coarse.values.size()));
  int bin = kBins - 1;
  for (int seen = counts[bin]; seen < wanted && bin > 0;) {
    seen += counts[--bin];
  }
  const float cut = std::max(static_cast<float>(bin) / (kBins / 2), 0.02f);
  double coarseSum = 0.0;
  double fineSum = 0.0;
  for (int y = 0; y < coarse.height; ++y) {
    for (int x = 0; x < coarse.width; ++x) {
      const float g = coarse.at(x, y);
      if (g < cut) {
        continue;
      }
      float fine = 0.0f;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          fine = std::max(fine, stepAt(full, 2 * x + dx, 2 * y + dy));
        }
      }
      coarseSum += g;
      fineSum += fine;
    }
  }
  if (fineSum <= 0.0) {
    return 1.0f;
  }
  return static_cast<float>(coarseSum / fineSum);
}

// The noise of the encoded luma: how far a pixel departs from the mean of its four neighbours, at the
// quarter point of the picture's pixels, where texture rarely reaches. For Gaussian noise of sigma that
// point is 0.356 sigma.
float measureLumaNoise(const RgbPlane &small) {
  const int w = small.width;
  const int h = small.height;
  if (w < 3 || h < 3) {
    return 0.0f;
  }
  constexpr int kBins = 1024;
  constexpr float kTop = 0.1f;
  std::vector<std::uint32_t> counts(kBins, 0);
  auto lumaAt = [&](int x, int y) {
    const float *p = small.pixel(x, y);
    return luma(p[0], p[1], p[2]);
  };
  std::size_t n = 0;
  for (int y = 1; y < h - 1; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      const float around = 0.25f * (lumaAt(x - 1, y) + lumaAt(x + 1, y) + lumaAt(x, y - 1) + lumaAt(x, y + 1));
      const int bin = static_cast<int>(std::fabs(lumaAt(x, y) - around) * (kBins / kTop));
      ++counts[std::min(bin, kBins - 1)];
      ++n;
    }
  }
  std::size_t seen = 0;
  int quarter = 0;
  while (quarter < kBins - 1 && seen + counts[quarter] < n / 4) {
    seen += counts[quarter++];
  }
  return (quarter + 0.5f) * (kTop / kBins) / 0.356f;
}

// The grey-pixel statistics: for each pixel with enough texture, how far the log contrasts of red and
// blue stray from green's (relative to green's), binned with the pixel's log-chromaticity.
void measureGreyPixels(const RgbPlane &small, ProfileStats *s, bool singleThreaded) {
  const int w = small.width;
  const int h = small.height;
  if (w < 3 || h < 3) {
    return;
  }
  // A veil adds the same to every channel, which flattens the contrasts and pulls every colour
  // towards neutral; the pixels are judged as the black point the correction sets will leave them.
  CoreSettings fullBlack;
  fullBlack.blackEnhancement = 12;
  const float veil = blackPointFor(*s, fullBlack);
  const float unveil = 1.0f / (1.0f - veil);
  const int chunks = (h + kRowsPerChunk - 1) / kRowsPerChunk;
  GreyRows rows;
  rows.fill(small, veil, unveil, singleThreaded);
  const float minContrast = greyContrastFloor(small, rows, singleThreaded, &s->channelNoise);
  GreySums total;
  foldGreyChunks<GreySums>(chunks, singleThreaded, [&](int c, GreySums &sum) {
      for (int y = std::max(1, c * kRowsPerChunk); y < std::min(h - 1, (c + 1) * kRowsPerChunk); ++y) {
        for (int x = 1; x < w - 1; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * w + x;
          const std::size_t l = i - 1, r = i + 1, up = i - w, down = i + w;
          if (!rows.isUsable(i) || !rows.isUsable(l) || !rows.isUsable(r) || !rows.isUsable(up) ||
              !rows.isUsable(down)) {
            continue;
          }
          float dx[3], dy[3];
          for (int k = 0; k < 3; ++k) {
            dx[k] = rows.log(r, k) - rows.log(l, k);
            dy[k] = rows.log(down, k) - rows.log(up, k);
          }
          const float contrast = std::fabs(dx[1]) + std::fabs(dy[1]);
          if (contrast < minContrast) {
            continue;
          }
          sum.textured += 1.0;
          const float stray = std::fabs(dx[0] - dx[1]) + std::fabs(dx[2] - dx[1]) + std::fabs(dy[0] - dy[1]) +
                              std::fabs(dy[2] - dy[1]);
          const float greyness = stray / (2.0f * contrast);
          const int bin = static_cast<int>(greyness / ProfileStats::kGreyRange * ProfileStats::kGreyBins);
          if (bin >= ProfileStats::kGreyBins) {
            continue;
          }
          const float *p = small.pixel(x, y);
          const float e = (luma(p[0], p[1], p[2]) - veil) * unveil;
          const int band = e < 0.3f ? 0 : e < 0.65f ? 1 : 2;
          const int cell = band * ProfileStats::kGreyBins + bin;
          const float u = rows.log(i, 0) - rows.log(i, 1);
          const float v = rows.log(i, 2) - rows.log(i, 1);
          sum.count[cell] += 1.0;
          sum.u[cell] += u;
          sum.v[cell] += v;
          if (greyness < ProfileStats::kGreyCut) {
            addChroma(sum, u, v);
            constexpr int n = ProfileStats::kChromaBins;
            const float scale = n / (2.0f * ProfileStats::kChromaRange);
            const int iu = static_cast<int>((u + ProfileStats::kChromaRange) * scale);
            const int iv = static_cast<int>((v + ProfileStats::kChromaRange) * scale);
            if (iu >= 0 && iu < n && iv >= 0 && iv < n) {
              const int at = band * GreySums::kChroma + iv * n + iu;
              ++sum.bandChroma[at];
              sum.bandChromaU[at] += u;
              sum.bandChromaV[at] += v;
            }
          }
        }
      }
  }, [&](const GreySums &p) {
    total.textured += p.textured;
    for (int i = 0; i < GreySums::kCells; ++i) {
      total.count[i] += p.count[i];
      total.u[i] += p.u[i];
      total.v[i] += p.v[i];
    }
    for (int i = 0; i < GreySums::kChroma; ++i) {
      total.chroma[i] += p.chroma[i];
      total.chromaU[i] += p.chromaU[i];
      total.chromaV[i] += p.chromaV[i];
    }
    for (int i = 0; i < GreySums::kBandChroma; ++i) {
      total.bandChroma[i] += p.bandChroma[i];
      total.bandChromaU[i] += p.bandChromaU[i];
      total.bandChromaV[i] += p.bandChromaV[i];
    }
  });
  for (int i = 0; i < GreySums::kBandChroma; ++i) {
    s->greyBandChroma[i] = total.bandChroma[i];
    if (total.bandChroma[i] > 0) {
      s->greyBandChromaU[i] = static_cast<float>(total.bandChromaU[i] / total.bandChroma[i]);
      s->greyBandChromaV[i] = static_cast<float>(total.bandChromaV[i] / total.bandChroma[i]);
    }
  }
  for (int i = 0; i < GreySums::kChroma; ++i) {
    s->greyChroma[i] = total.chroma[i];
    if (total.chroma[i] > 0) {
      s->greyChromaU[i] = static_cast<float>(total.chromaU[i] / total.chroma[i]);
      s->greyChromaV[i] = static_cast<float>(total.chromaV[i] / total.chroma[i]);
    }
  }
  for (int i = 0; i < GreySums::kCells; ++i) {
    s->greyCount[i] = static_cast<float>(total.count[i]);
    if (total.count[i] > 0.0) {
      s->greyU[i] = static_cast<float>(total.u[i] / total.count[i]);
      s->greyV[i] = static_cast<float>(total.v[i] / total.count[i]);
    }
  }
  s->texturedFraction = static_cast<float>(total.textured / (static_cast<double>(w) * h));
}

// What an unclipped pixel (x, y) of luma e and brightest channel mx adds to a chunk's sums of the bright
// tones' texture and of the saturation of two tonal bands.
template <typename Sums>
inline void addBrightTexture(const RgbPlane &small, int x, int y, const float *p, float e, float mx, Sums &sum) {
  const int band = e >= 0.4f && e < 0.6f ? 0 : e >= 0.8f && e < 0.95f ? 1 : -1;
  if (band >= 0) {
    const float mn = std::min(p[0], std::min(p[1], p[2]));
    sum.saturation[band] += (mx - mn) / std::max(mx, 1.0e-3f);
    sum.saturationCount[band] += 1.0;
  }
  if (mx >= 0.9f && x + 1 < small.width && y + 1 < small.height) {
    const float *right = small.pixel(x + 1, y);
    const float *below = small.pixel(x, y + 1);
    sum.brightStep += std::fabs(luma(right[0], right[1], right[2]) - e) +
                      std::fabs(luma(below[0], below[1], below[2]) - e);
    sum.brightStepCount += 1.0;
  }
}

template <typename Sums>
void addBrightTextureSums(const Sums &part, Sums &total) {
  total.brightStep += part.brightStep;
  total.brightStepCount += part.brightStepCount;
  for (int b = 0; b < 2; ++b) {
    total.saturation[b] += part.saturation[b];
    total.saturationCount[b] += part.saturationCount[b];
  }
}

// The statistics of the summed texture and saturation that enough pixels tell.
template <typename Sums>
void finishBrightTexture(const Sums &total, double pixels, ProfileStats &s) {
  // A few hundred pixels of a picture tell a tonal band's texture and colour.
  const double enough = std::max(50.0, 0.0005 * pixels);
  if (total.brightStepCount >= enough) {
    s.brightStep = static_cast<float>(total.brightStep / total.brightStepCount);
  }
  if (total.saturationCount[0] >= enough) {
    s.midSaturation = static_cast<float>(total.saturation[0] / total.saturationCount[0]);
  }
  if (total.saturationCount[1] >= enough) {
    s.brightSaturation = static_cast<float>(total.saturation[1] / total.saturationCount[1]);
  }
}

struct BrightTextureSums {
  double brightStep = 0.0;
  double brightStepCount = 0.0;
  double saturation[2] = {0.0, 0.0};
  double saturationCount[2] = {0.0, 0.0};
};

} // namespace

void measureBrightTexture(const RgbPlane &small, ProfileStats *stats, bool singleThreaded,
                          const RgbPlane *leaveOut) {
  const int w = small.width;
  const int h = small.height;
  const int chunks = (h + kRowsPerChunk - 1) / kRowsPerChunk;
  std::vector<BrightTextureSums> parts(static_cast<std::size_t>(chunks));
  parallelFor(chunks, 1, singleThreaded, [&](int begin, int end) {
    for (int c = begin; c < end; ++c) {
      for (int y = c * kRowsPerChunk; y < std::min(h, (c + 1) * kRowsPerChunk); ++y) {
        for (int x = 0; x < w; ++x) {
          const float *p = small.pixel(x, y);
          const float mx = std::max(p[0], std::max(p[1], p[2]));
          const float *other = leaveOut != nullptr ? leaveOut->pixel(x, y) : nullptr;
          const bool left = other != nullptr && std::max(other[0], std::max(other[1], other[2])) >= kClipLevel;
          if (mx < kClipLevel && !left) {
            addBrightTexture(small, x, y, p, luma(p[0], p[1], p[2]), mx, parts[c]);
          }
        }
      }
    }
  });
  BrightTextureSums total;
  for (const BrightTextureSums &p : parts) {
    addBrightTextureSums(p, total);
  }
  finishBrightTexture(total, static_cast<double>(w) * h, *stats);
}

void measureTones(const RgbPlane &small, ProfileStats *stats, bool singleThreaded, bool exposureOnly) {
  ProfileStats &s = *stats;
  const int w = small.width;
  const int h = small.height;
  const int chunks = (h + kRowsPerChunk - 1) / kRowsPerChunk;

  std::vector<Histogram> lumaParts(static_cast<std::size_t>(chunks));
  std::vector<Histogram> maxParts(static_cast<std::size_t>(chunks));
  std::vector<Histogram> minParts(static_cast<std::size_t>(chunks));
  std::vector<std::array<Histogram, 3>> channelParts(static_cast<std::size_t>(chunks));
  parallelFor(chunks, 1, singleThreaded, [&](int begin, int end) {
    for (int c = begin; c < end; ++c) {
      for (int y = c * kRowsPerChunk; y < std::min(h, (c + 1) * kRowsPerChunk); ++y) {
        for (int x = 0; x < w; ++x) {
          const float *p = small.pixel(x, y);
          lumaParts[c].add(luma(p[0], p[1], p[2]));
          maxParts[c].add(std::max(p[0], std::max(p[1], p[2])));
          minParts[c].add(std::min(p[0], std::min(p[1], p[2])));
          for (int k = 0; k < 3; ++k) {
            channelParts[c][k].add(p[k]);
          }
        }
      }
    }
  });
  for (int c = 0; c < chunks; ++c) {
    s.luma.merge(lumaParts[c]);
    s.maxChannel.merge(maxParts[c]);
    s.minChannel.merge(minParts[c]);
    for (int k = 0; k < 3; ++k) {
      s.channels[k].merge(channelParts[c][k]);
    }
  }

  const float keyLow = s.luma.percentile(0.01f);
  const float keyHigh = s.luma.percentile(0.99f);
  const float whiteLow = std::min(s.maxChannel.percentile(0.97f), kClipLevel - 0.02f);

  std::vector<ChunkSums> parts(static_cast<std::size_t>(chunks));
  const float *toLinear = srgbToLinearTable();
  parallelFor(chunks, 1, singleThreaded, [&](int begin, int end) {
    for (int c = begin; c < end; ++c) {
      ChunkSums &sum = parts[c];
      for (int y = c * kRowsPerChunk; y < std::min(h, (c + 1) * kRowsPerChunk); ++y) {
        for (int x = 0; x < w; ++x) {
          const float *p = small.pixel(x, y);
          const float e = luma(p[0], p[1], p[2]);
          const float mx = std::max(p[0], std::max(p[1], p[2]));
          // The channels' linear light, looked up once for every sum that reads it.
          float lin[3];
          bool linearRead = false;
          const auto linear = [&]() -> const float * {
            if (!linearRead) {
              for (int k = 0; k < 3; ++k) {
                lin[k] = srgbTableLookup(toLinear, p[k]);
              }
              linearRead = true;
            }
            return lin;
          };
          if (e >= keyLow && e <= keyHigh) {
            sum.logSum += log2LuminanceOfLinear(linear());
            sum.logCount += 1.0;
          }
          if (mx >= kClipLevel) {
            sum.clipped += clippedWeight(p);
          }
          sum.skin += skinWeight(p[0], p[1], p[2]);
          if (exposureOnly) {
            continue;
          }
          if (mx < kClipLevel && mx >= whiteLow) {
            for (int k = 0; k < 3; ++k) {
              sum.white[k] += linear()[k];
            }
            sum.whiteCount += 1.0;
          }
          if (e > 0.08f && mx < kClipLevel) {
            linear();
            for (int k = 0; k < 3; ++k) {
              sum.grey[k] += lin[k];
            }
            sum.greyCount += 1.0;
            if (e > 0.12f && e < 0.92f) {
              const float u = std::log((lin[0] + 0.002f) / (lin[1] + 0.002f));
              const float v = std::log((lin[2] + 0.002f) / (lin[1] + 0.002f));
              addChroma(sum, u, v);
            }
          }
          if (mx < kClipLevel) {
            addBrightTexture(small, x, y, p, e, mx, sum);
          }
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
    addBrightTextureSums(p, total);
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
  finishBrightTexture(total, pixels, s);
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
}

void measureStatistics(const RgbPlane &small, EngineProfile *profile, bool singleThreaded) {
  ProfileStats &s = profile->stats;
  measureTones(small, &s, singleThreaded);
  measureGreyPixels(small, &s, singleThreaded);
  s.edgeSpread = measureEdgeSpread(small);
  s.lumaNoise = measureLumaNoise(small);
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
  // The statistics do not read the faces, so the face search runs beside them; only the faces' own
  // measurement waits for both.
  // The face search comes first, for the loop's caller: a caller done with its own part only waits,
  // while a worker done with the statistics goes on to help with the search's window sizes.
  std::vector<VTL_FAE_FACE> found;
  std::exception_ptr failures[2]; // the statistics', the face search's
  parallelFor(2, 1, singleThreaded, [&](int begin, int end) {
    for (int job = begin; job < end; ++job) {
      const bool statistics = job == 1;
      try {
        if (statistics) {
          measureStatistics(small, profile.get(), singleThreaded);
        } else if (faces != nullptr) {
          found = faces->find(small, singleThreaded);
        }
      } catch (...) {
        failures[statistics ? 0 : 1] = std::current_exception();
      }
    }
  });
  for (const std::exception_ptr &failure : failures) {
    if (failure) {
      std::rethrow_exception(failure);
    }
  }
  profile->faceCount = std::min(static_cast<int>(found.size()), kMaxProfileFaces);
  for (int i = 0; i < profile->faceCount; ++i) {
    profile->faces[i] = found[static_cast<std::size_t>(i)];
  }
  profile->header.faceCount = profile->faceCount;
  measureFaces(small, profile.get(), singleThreaded);
  measureCastBack(small, profile.get(), singleThreaded);
  return profile;
}

} // namespace vtlengine
