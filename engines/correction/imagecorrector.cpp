#include "engines/correction/imagecorrector.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "engines/common/parallelfor.h"
#include "engines/common/planefilter.h"
#include "engines/correction/skinmodel.h"
#include "engines/common/srgb.h"

namespace vtlengine {

namespace {

// Strips small enough that a 1200-pixel preview keeps every worker of the budget busy.
constexpr int kStripRows = 32;

// Reference skin colour whose hue skin-tone correction pulls towards.
constexpr float kSkinR = 0.87f, kSkinG = 0.67f, kSkinB = 0.55f;

inline float bump(float x, float centre, float halfWidth) {
  const float t = (x - centre) / halfWidth;
  return t * t < 1.0f ? 1.0f - t * t : 0.0f;
}

// Where each column of the image falls between two columns of a small layer.
struct ColumnMap {
  std::vector<int> x0, x1;
  std::vector<float> t;
};

struct StripContext {
  const ImageView &image;
  const CorrectionPlan &plan;
  const std::vector<float> &kernel;
  const ColumnMap &columns;
  float skinHue;
  int stripRows;
  // Luma of the rows around each strip boundary, taken before any strip writes: a strip reads its
  // neighbours' rows from here, never from pixels another strip may already have corrected.
  const std::vector<std::vector<float>> &boundaryLuma;
};

void lumaRow(const ImageView &image, const CorrectionPlan &plan, int y, float *rgbScratch, float *out) {
  readRgb(image, y, 0, image.width, rgbScratch);
  for (int x = 0; x < image.width; ++x) {
    float *p = rgbScratch + 3 * x;
    applyTintAndBlack(plan, p);
    out[x] = luma(p[0], p[1], p[2]);
  }
}

// Turns skin whose hue has gone off towards the natural skin hue, by `amount` (0..1).
void pullSkinHue(float *p, float amount, float targetHue) {
  const float y = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  const float cb = -0.168736f * p[0] - 0.331264f * p[1] + 0.5f * p[2];
  const float cr = 0.5f * p[0] - 0.418688f * p[1] - 0.081312f * p[2];
  const float radius = std::sqrt(cb * cb + cr * cr);
  if (radius < 1.0e-4f) {
    return;
  }
  float hue = std::atan2(cr, cb);
  float delta = targetHue - hue;
  constexpr float kPi = 3.14159265f;
  if (delta > kPi) delta -= 2.0f * kPi;
  if (delta < -kPi) delta += 2.0f * kPi;
  const float weight = offHueSkinWeight(y, radius, std::fabs(delta)) * amount;
  if (!(weight > 0.0f)) {
    return;
  }
  delta = std::clamp(delta, -0.44f, 0.44f);
  hue += weight * 0.6f * delta;
  const float ncb = radius * std::cos(hue);
  const float ncr = radius * std::sin(hue);
  p[0] = y + 1.402f * ncr;
  p[1] = y - 0.344136f * ncb - 0.714136f * ncr;
  p[2] = y + 1.772f * ncb;
}

// Brings a colour back into 0..1 by moving it towards its own luma: hue and luma stay, the
// chroma that does not fit goes.
inline void fitGamut(float *p) {
  const float mx = std::max(p[0], std::max(p[1], p[2]));
  const float mn = std::min(p[0], std::min(p[1], p[2]));
  if (mx <= 1.0f && mn >= 0.0f) {
    return;
  }
  const float l = std::clamp(luma(p[0], p[1], p[2]), 0.0f, 1.0f);
  float t = 1.0f;
  if (mx > 1.0f && mx - l > 1.0e-6f) {
    t = std::min(t, (1.0f - l) / (mx - l));
  }
  if (mn < 0.0f && l - mn > 1.0e-6f) {
    t = std::min(t, l / (l - mn));
  }
  for (int k = 0; k < 3; ++k) {
    p[k] = std::clamp(l + (p[k] - l) * t, 0.0f, 1.0f);
  }
}

// A colour that was not white stays below white: what the corrections push above the shoulder is
// compressed towards white without reaching it (hue kept), so no new highlights clip.
inline void keepBelowWhite(float *p, float inputMax) {
  constexpr float kShoulder = 0.94f;
  constexpr float kSpan = 0.996f - kShoulder;
  const float mx = std::max(p[0], std::max(p[1], p[2]));
  if (inputMax >= 0.998f || mx <= kShoulder || mx <= inputMax) {
    return;
  }
  const float from = std::max(kShoulder, inputMax);
  const float room = 0.996f - from;
  if (room <= 0.0f) {
    return;
  }
  const float limited = from + room * (1.0f - std::exp(-(mx - from) / std::max(1.0e-3f, std::min(room, kSpan))));
  const float scale = limited / mx;
  for (int k = 0; k < 3; ++k) {
    p[k] *= scale;
  }
}

// Working rows of one strip, reused from strip to strip by the same worker.
struct Scratch {
  std::vector<float> rgb, lumaRows, horizontal, blurred, rowA, rowB, rowGlow;
};

// One row of a small layer at image row y: the vertical half of the bilinear upsampling.
void layerRow(const FloatPlane &plane, float sy, std::vector<float> *out) {
  out->resize(static_cast<std::size_t>(plane.width));
  sy = std::clamp(sy, 0.0f, static_cast<float>(plane.height - 1));
  const int y0 = static_cast<int>(sy);
  const int y1 = std::min(y0 + 1, plane.height - 1);
  const float ty = sy - static_cast<float>(y0);
  for (int x = 0; x < plane.width; ++x) {
    const float a = plane.at(x, y0);
    (*out)[x] = a + ty * (plane.at(x, y1) - a);
  }
}

inline float columnSample(const std::vector<float> &row, const ColumnMap &m, int x) {
  const float a = row[m.x0[x]];
  return a + m.t[x] * (row[m.x1[x]] - a);
}

void correctStrip(const StripContext &c, int y0, int y1, Scratch &scratch) {
  const ImageView &image = c.image;
  const CorrectionPlan &plan = c.plan;
  const int w = image.width;
  const int h = image.height;
  const int radius = plan.sharpen ? static_cast<int>(c.kernel.size() / 2) : 0;
  const int ry0 = std::max(0, y0 - radius);
  const int ry1 = std::min(h, y1 + radius);
  const std::size_t rows = static_cast<std::size_t>(ry1 - ry0);
  std::vector<float> &rgb = scratch.rgb;
  std::vector<float> &lumaRows = scratch.lumaRows;
  rgb.resize(rows * w * 3);
  lumaRows.resize(rows * w);
  for (int y = ry0; y < ry1; ++y) {
    float *row = rgb.data() + static_cast<std::size_t>(y - ry0) * w * 3;
    float *l = lumaRows.data() + static_cast<std::size_t>(y - ry0) * w;
    if (y >= y0 && y < y1) {
      lumaRow(image, plan, y, row, l);
      continue;
    }
    // A neighbour's row: from the band of the boundary it lies next to.
    const int boundary = y < y0 ? y0 / c.stripRows : y1 / c.stripRows;
    const int bandStart = std::max(0, boundary * c.stripRows - radius);
    const float *band = c.boundaryLuma[boundary].data() + static_cast<std::size_t>(y - bandStart) * w;
    std::copy(band, band + w, l);
  }
  std::vector<float> &blurred = scratch.blurred;
  if (plan.sharpen) {
    std::vector<float> &horizontal = scratch.horizontal;
    horizontal.resize(rows * w);
    const int r = radius;
    const float *taps = c.kernel.data();
    // Only the columns within r of an edge need clamping; the sums run in the same order everywhere.
    const int left = std::min(r, w);
    const int right = std::max(left, w - r);
    auto clamped = [&](const float *in, float *out, int x) {
      float s = 0.0f;
      for (int i = -r; i <= r; ++i) {
        s += taps[i + r] * in[std::clamp(x + i, 0, w - 1)];
      }
      out[x] = s;
    };
    for (std::size_t j = 0; j < rows; ++j) {
      const float *in = lumaRows.data() + j * w;
      float *out = horizontal.data() + j * w;
      for (int x = 0; x < left; ++x) {
        clamped(in, out, x);
      }
      for (int x = left; x < right; ++x) {
        const float *window = in + (x - r);
        float s = 0.0f;
        for (int i = 0; i <= 2 * r; ++i) {
          s += taps[i] * window[i];
        }
        out[x] = s;
      }
      for (int x = right; x < w; ++x) {
        clamped(in, out, x);
      }
    }
    blurred.resize(static_cast<std::size_t>(y1 - y0) * w);
    for (int y = y0; y < y1; ++y) {
      float *out = blurred.data() + static_cast<std::size_t>(y - y0) * w;
      std::fill(out, out + w, 0.0f);
      for (int i = -r; i <= r; ++i) {
        const int sy = std::clamp(y + i, 0, h - 1) - ry0;
        const float k = c.kernel[i + r];
        const float *in = horizontal.data() + static_cast<std::size_t>(sy) * w;
        for (int x = 0; x < w; ++x) {
          out[x] += k * in[x];
        }
      }
    }
  }
  const float threshold2 = plan.sharpenThreshold * plan.sharpenThreshold;
  for (int y = y0; y < y1; ++y) {
    float *row = rgb.data() + static_cast<std::size_t>(y - ry0) * w * 3;
    const float *lrow = lumaRows.data() + static_cast<std::size_t>(y - ry0) * w;
    const float sy = (y + 0.5f) * plan.smallHeight / h - 0.5f;
    if (plan.baseLayer) {
      layerRow(plan.baseA, sy, &scratch.rowA);
      layerRow(plan.baseB, sy, &scratch.rowB);
    }
    if (plan.diffusion) {
      layerRow(plan.glow, sy, &scratch.rowGlow);
    }
    for (int x = 0; x < w; ++x) {
      float *p = row + 3 * x;
      const float e = lrow[x];
      const float inputMax = std::max(p[0], std::max(p[1], p[2]));
      float t = e;
      if (plan.baseLayer) {
        const float base = columnSample(scratch.rowA, c.columns, x) * e + columnSample(scratch.rowB, c.columns, x);
        const float detail = e - base;
        if (plan.tone.localContrast > 0.0f) {
          // Large steps are edges, not texture: their gain falls off, so no halos.
          const float q = detail / 0.2f;
          t += plan.tone.localContrast * detail / (1.0f + q * q);
        }
        // A diffusion filter scatters light over the whole frame: fine texture softens as the
        // highlights bloom.
        if (plan.diffusion) {
          t -= std::min(1.0f, 2.0f * plan.diffusionAmount) * detail;
        }
        t += plan.tone.shadowLift * 0.06f * bump(base, 0.22f, 0.22f) -
             plan.tone.highlightRecovery * 0.05f * bump(base, 0.87f, 0.13f);
      }
      if (!plan.tone.curve.empty()) {
        t = plan.tone.curve.map(t);
      }
      float ratio = 1.0f;
      if (t != e) {
        if (e > 1.0e-3f) {
          ratio = t / e;
          p[0] *= ratio;
          p[1] *= ratio;
          p[2] *= ratio;
        } else {
          p[0] += t - e;
          p[1] += t - e;
          p[2] += t - e;
        }
      }
      if (plan.vibrancy || plan.fidelity) {
        const float l = luma(p[0], p[1], p[2]);
        const float mx = std::max(p[0], std::max(p[1], p[2]));
        const float mn = std::min(p[0], std::min(p[1], p[2]));
        const float sat = std::clamp(mx - mn, 0.0f, 1.0f);
        float boost = 0.0f;
        if (plan.vibrancy) {
          const float spare = 1.0f - 0.8f * skinWeight(p[0], p[1], p[2]);
          boost += plan.vibrancyAmount * (1.0f - sat) * (1.0f - sat) * spare;
        }
        if (plan.fidelity) {
          const float brightened = ratio > 1.0f ? std::min(1.0f, std::log2(ratio) / 1.5f) : 0.0f;
          boost += plan.fidelityAmount * brightened + plan.fidelityVivid;
        }
        for (int k = 0; k < 3; ++k) {
          p[k] = l + (p[k] - l) * (1.0f + boost);
        }
      }
      if (plan.skinTone) {
        pullSkinHue(p, plan.skinToneAmount, c.skinHue);
      }
      if (plan.diffusion) {
        const float g = std::clamp(columnSample(scratch.rowGlow, c.columns, x), 0.0f, 1.0f) * plan.diffusionAmount;
        for (int k = 0; k < 3; ++k) {
          p[k] = 1.0f - (1.0f - p[k]) * (1.0f - g);
        }
      }
      if (plan.sharpen) {
        float d = e - blurred[static_cast<std::size_t>(y - y0) * w + x];
        // Coring: differences at the level of noise are left alone.
        d *= d * d / (d * d + threshold2);
        const float add = plan.sharpenAmount * d;
        p[0] += add;
        p[1] += add;
        p[2] += add;
      }
      fitGamut(p);
      keepBelowWhite(p, inputMax);
    }
    writeRgb(image, y, 0, w, row);
  }
}

} // namespace

void correctImage(const ImageView &image, const CorrectionPlan &plan, bool singleThreaded) {
  const std::vector<float> kernel = plan.sharpen ? gaussianKernel(plan.sharpenSigma) : std::vector<float>{1.0f};
  ColumnMap columns;
  columns.x0.resize(static_cast<std::size_t>(image.width));
  columns.x1.resize(static_cast<std::size_t>(image.width));
  columns.t.resize(static_cast<std::size_t>(image.width));
  for (int x = 0; x < image.width; ++x) {
    const float sx = std::clamp((x + 0.5f) * plan.smallWidth / image.width - 0.5f, 0.0f,
                                static_cast<float>(plan.smallWidth - 1));
    columns.x0[x] = static_cast<int>(sx);
    columns.x1[x] = std::min(columns.x0[x] + 1, plan.smallWidth - 1);
    columns.t[x] = sx - static_cast<float>(columns.x0[x]);
  }
  const float skinHue = std::atan2(0.5f * kSkinR - 0.418688f * kSkinG - 0.081312f * kSkinB,
                                   -0.168736f * kSkinR - 0.331264f * kSkinG + 0.5f * kSkinB);
  const int radius = plan.sharpen ? static_cast<int>(kernel.size() / 2) : 0;
  const int stripRows = std::max(kStripRows, 2 * radius);
  const int strips = (image.height + stripRows - 1) / stripRows;
  std::vector<std::vector<float>> boundaryLuma(static_cast<std::size_t>(strips));
  if (radius > 0) {
    parallelFor(strips - 1, 1, singleThreaded, [&](int begin, int end) {
      std::vector<float> scratch(static_cast<std::size_t>(image.width) * 3);
      for (int b = begin + 1; b <= end; ++b) {
        const int from = std::max(0, b * stripRows - radius);
        const int to = std::min(image.height, b * stripRows + radius);
        boundaryLuma[b].resize(static_cast<std::size_t>(to - from) * image.width);
        for (int y = from; y < to; ++y) {
          lumaRow(image, plan, y, scratch.data(),
                  boundaryLuma[b].data() + static_cast<std::size_t>(y - from) * image.width);
        }
      }
    });
  }
  const StripContext context{image, plan, kernel, columns, skinHue, stripRows, boundaryLuma};
  // Working rows are handed from strip to strip, so each thread allocates them about once.
  std::mutex spareLock;
  std::vector<std::unique_ptr<Scratch>> spare;
  parallelFor(strips, 1, singleThreaded, [&](int begin, int end) {
    std::unique_ptr<Scratch> scratch;
    {
      const std::lock_guard<std::mutex> lock(spareLock);
      if (!spare.empty()) {
        scratch = std::move(spare.back());
        spare.pop_back();
      }
    }
    if (!scratch) {
      scratch = std::make_unique<Scratch>();
    }
    for (int s = begin; s < end; ++s) {
      correctStrip(context, s * stripRows, std::min(image.height, (s + 1) * stripRows), *scratch);
    }
    const std::lock_guard<std::mutex> lock(spareLock);
    spare.push_back(std::move(scratch));
  });
}

} // namespace vtlengine
