#include "engines/correction/correctionplan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engines/common/parallelfor.h"
#include "engines/common/smallcopy.h"
#include "engines/common/smoothstep.h"
#include "engines/correction/castback.h"
#include "engines/correction/correctionrows.h"
#include "engines/correction/tintestimate.h"

namespace vtlengine {

namespace {

constexpr float kGuidedEps = 0.01f;
// The sharpening scale a crisp photo holds already.
constexpr float kOwnSharpening = 0.5f;
// Noise (encoded luma spread) from which sharpening stops, and below which it acts in full.
constexpr float kNoisyLuma = 0.02f;
constexpr float kQuietLuma = 0.008f;

// The box means of two planes at once, each on a thread of the budget: one fork for both keeps the
// plan quick also when the cores are busy.
void boxMeansOfTwo(const FloatPlane &first, const FloatPlane &second, int radius, bool singleThreaded,
                   FloatPlane *outFirst, FloatPlane *outSecond) {
  parallelFor(2, 1, singleThreaded, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      *(i == 0 ? outFirst : outSecond) = boxMean(i == 0 ? first : second, radius);
    }
  });
}

void guidedCoefficients(const FloatPlane &guide, int radius, bool singleThreaded, FloatPlane *outA,
                        FloatPlane *outB) {
  FloatPlane squares(guide.width, guide.height);
  for (std::size_t i = 0; i < guide.values.size(); ++i) {
    squares.values[i] = guide.values[i] * guide.values[i];
  }
  FloatPlane mean;
  FloatPlane meanSq;
  boxMeansOfTwo(guide, squares, radius, singleThreaded, &mean, &meanSq);
  FloatPlane a(guide.width, guide.height);
  FloatPlane b(guide.width, guide.height);
  for (std::size_t i = 0; i < guide.values.size(); ++i) {
    const float var = std::max(0.0f, meanSq.values[i] - mean.values[i] * mean.values[i]);
    a.values[i] = var / (var + kGuidedEps);
    b.values[i] = mean.values[i] - a.values[i] * mean.values[i];
  }
  boxMeansOfTwo(a, b, radius, singleThreaded, outA, outB);
}

} // namespace

CorrectionPlan makePlan(const ImageView &image, const EngineProfile &profile, const CoreSettings &settings,
                        bool singleThreaded, SmallLayerMemory *memory) {
  CorrectionPlan plan;
  const ProfileStats &stats = profile.stats;
  // The tone steps act on the photo as the cast removal leaves it, and decide from it as well.
  if (settings.tintRemoval && settings.tintScale > 0.0f) {
    const CastEstimate cast = estimateCast(stats);
    bool identity = true;
    plan.tintMatrix = castRemovalMatrix(cast, settings.tintMode, settings.tintScale, &identity);
    plan.tint = !identity;
    plan.tintWhite = highlightNeutralShare(plan.tintMatrix);
    plan.tone = planTone(statsAfterCastRemoval(profile, settings, cast), settings);
  } else {
    plan.tone = planTone(stats, settings);
  }
  plan.diffusion = settings.lightDiffusion && settings.lightDiffusionAmount > 0.0f;
  plan.diffusionAmount = settings.lightDiffusionAmount * 0.5f;
  plan.baseLayer = plan.tone.localContrast > 0.0f || plan.tone.shadowLift > 0.0f ||
                   plan.tone.highlightRecovery > 0.0f || plan.diffusion;
  plan.vibrancy = settings.vibrancy && settings.vibrancyAmount > 0;
  plan.vibrancyAmount = settings.vibrancyAmount / 100.0f * 0.5f;
  plan.fidelity = settings.fidelity && settings.fidelityAmount > 0.0f;
  plan.fidelityAmount = settings.fidelityAmount * 0.35f;
  plan.fidelityVivid = settings.fidelityMode == 1 ? settings.fidelityAmount * 0.15f : 0.0f;
  plan.skinTone = settings.skinTone && settings.skinToneScale > 0.0f;
  plan.skinToneAmount = settings.skinToneScale;
  const float longSide = static_cast<float>(std::max(image.width, image.height));
  // A crisp photo already carries about the preset's sharpening of its own: the scale asks for the
  // total, so a crisp photo gets only what lies beyond that and a soft one the whole of it.
  const float crisp = 1.0f - smoothstep(1.15f, 1.5f, stats.edgeSpread);
  // A noisy photo is not sharpened: whatever noise the filter before the engine left, sharpening would
  // raise it with the detail.
  plan.sharpenAmount = std::max(0.0f, settings.sharpenScale - kOwnSharpening * crisp) *
                       smoothstep(kNoisyLuma, kQuietLuma, stats.lumaNoise);
  plan.sharpen = settings.sharpen && plan.sharpenAmount > 0.0f;
  // Differences at the level of the photo's own noise are left alone.
  plan.sharpenThreshold = std::max(plan.sharpenThreshold, 2.0f * stats.lumaNoise);
  // Radii follow the picture: the same look on the preview and on the full-size photo.
  plan.sharpenSigma = std::max(0.8f, 0.8f * longSide / 1200.0f);

  if (!plan.baseLayer && !plan.diffusion) {
    return plan;
  }
  std::shared_ptr<const SmallLayers> layers = memory != nullptr ? memory->find(image, plan) : nullptr;
  if (!layers || (plan.baseLayer && !layers->hasBase)) {
    auto made = std::make_shared<SmallLayers>();
    RgbPlane small = makeSmallCopy(image, kApplySmallSide, singleThreaded);
    made->width = small.width;
    made->height = small.height;
    made->guide = FloatPlane(small.width, small.height);
    RowWork work;
    for (int y = 0; y < small.height; ++y) {
      tintAndBlackRow(plan, small.width, small.pixel(0, y), work);
      for (int x = 0; x < small.width; ++x) {
        const float *p = small.pixel(x, y);
        made->guide.at(x, y) = luma(p[0], p[1], p[2]);
      }
    }
    if (plan.baseLayer) {
      const int radius = std::max(1, static_cast<int>(std::lround(0.02f * std::max(small.width, small.height))));
      guidedCoefficients(made->guide, radius, singleThreaded, &made->baseA, &made->baseB);
      made->hasBase = true;
    }
    if (memory != nullptr) {
      memory->keep(image, plan, made);
    }
    layers = std::move(made);
  }
  plan.smallWidth = layers->width;
  plan.smallHeight = layers->height;
  const FloatPlane &guide = layers->guide;
  const int smallLong = std::max(layers->width, layers->height);
  if (plan.baseLayer) {
    plan.baseA = layers->baseA;
    plan.baseB = layers->baseB;
  }
  if (plan.diffusion) {
    FloatPlane highlights(layers->width, layers->height);
    for (std::size_t i = 0; i < guide.values.size(); ++i) {
      const float v = plan.tone.curve.empty() ? guide.values[i] : plan.tone.curve.map(guide.values[i]);
      const float h = std::max(0.0f, v - 0.6f) / 0.4f;
      highlights.values[i] = h * h;
    }
    plan.glow = gaussianBlur(highlights, std::max(0.7f, 0.025f * smallLong));
  }
  return plan;
}

} // namespace vtlengine
