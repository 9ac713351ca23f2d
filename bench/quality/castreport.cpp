/*
 * Measures how well the cast estimate recovers casts of known strength. Each photo that loads is
 * analysed once as it is, and that result becomes the baseline handed to the line of each of its
 * cast copies. The copies come from the damages that list cast gains, in table order, and go
 * through the same analysis and printing. Each printed line returns the shift it leaves, which is
 * summed per kind of copy for the closing means.
 */
#include "bench/quality/castreport.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/quality/damages.h"
#include "bench/support/benchsupport.h"
#include "engines/common/pixelaccess.h"
#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"

namespace quality {

namespace {

// What one analysis yields. u and v are the estimated cast as log red/green and log blue/green,
// the same axes as the laid-on cast, so the two can be subtracted directly.
struct Found {
  vtlengine::CastEstimate estimate;
  vtlengine::CastTrace trace;
  double u = 0.0, v = 0.0;
  float share = 0.0f;
  vtlengine::ProfileStats stats;
};

// Takes the picture by value because the view points into its pixels, which must stay alive and
// unchanged through the analysis. The statistics are copied out before the profile is freed on
// return.
Found estimateOf(vtlengine::CorrectionEngine &engine, Picture copy) {
  Found f;
  vtlengine::ImageView view;
  vtlengine::makeImageView(copy.rgb.data(), copy.width, copy.height, copy.width * 3, vtlengine::FormatRgb8, &view);
  std::unique_ptr<vtlengine::EngineProfile> profile(engine.analyse(&view));
  f.estimate = vtlengine::estimateCast(profile->stats, &f.trace);
  f.stats = profile->stats;
  // A ratio to green drops any common brightness factor: an illuminant of 1.3, 1.0, 0.7 gives u
  // 0.262 and v -0.357 at whatever scale.
  f.u = std::log(f.estimate.illuminant[0] / f.estimate.illuminant[1]);
  f.v = std::log(f.estimate.illuminant[2] / f.estimate.illuminant[1]);
  f.share = vtlengine::castRemovalShare(f.estimate, 2);
  return f;
}

// One copy's line; returns the shift left after the removal (for the good photo, the shift it adds).
double printLine(const std::string &name, const char *copy, double tu, double tv, const Found &f,
               const Found &own) {
  // Length of the laid-on cast, 0.443 for gains 1.3, 1.0, 0.7. It is zero for the good photo,
  // whose relative remainder is then printed as 0 instead of dividing by zero.
  const double truth = std::hypot(tu, tv);
  // What the removal takes back, against what was laid on; for the good photo, what it would move.
  const double leftU = tu - f.share * f.u, leftV = tv - f.share * f.v;
  // Error of the change in the estimate against the good photo's own, so a lean the scene already
  // had cancels out.
  const double moved = std::hypot(f.u - own.u - tu, f.v - own.v - tv);
  const vtlengine::CastTrace &t = f.trace;
  // The values must keep the order of the headings in printCastReport; the two lists are matched
  // by position alone.
  std::printf("%-14.14s %-9s %6.3f %6.3f  %6.3f %6.3f %5.3f %5.3f  %4.2f %4.2f %5.3f %5.2f  "
              "%6.3f %6.3f %4.2f %4.2f %4.2f  %6.3f %6.3f %4.2f  %4.2f %4.2f  %5.0f %5.0f %5.0f  %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f  %5.3f %5.3f %5.3f  %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f  %4.2f  %6.3f %6.3f %4.2f %5.3f %4.2f %4.2f  %6.3f %6.3f %5.3f %4.2f %4.2f\n",
              name.c_str(), copy, tu, tv, f.u, f.v, std::hypot(f.u - tu, f.v - tv), moved,
              f.estimate.confidence, f.share, std::hypot(leftU, leftV),
              truth > 0.0 ? std::hypot(leftU, leftV) / truth : 0.0, t.greyU, t.greyV, t.greyConfidence,
              t.greyShare, t.bandAgreement, t.topU, t.topV, t.topConfidence, t.agreedConfidence, t.denial,
              t.bandCount[0], t.bandCount[1], t.bandCount[2], t.bandU[0], t.bandV[0], t.bandU[1], t.bandV[1],
              t.bandU[2], t.bandV[2], t.redClipped, t.greenClipped, t.blueClipped,
              t.topBandU[0], t.topBandV[0], t.topBandU[1], t.topBandV[1], t.topBandU[2], t.topBandV[2], t.edgeConfidence,
              f.stats.faceKeyValid ? f.stats.faceU : 0.0f, f.stats.faceKeyValid ? f.stats.faceV : 0.0f,
              f.stats.faceSkin, f.stats.faceCoverage, t.skinConfidence, t.farConfidence, t.pixelU, t.pixelV, f.stats.channelNoise, t.tintConfidence, t.skinTintConfidence);
  return std::hypot(leftU, leftV);
}

} // namespace

int printCastReport(const std::vector<Photo> &photos,
                    const std::function<bool(const Photo &, const std::string &, Picture *)> &load) {
  std::printf("%-14s %-9s %6s %6s  %6s %6s %5s %5s  %4s %4s %5s %5s  %6s %6s %4s %4s %4s  %6s %6s %4s  %4s %4s  %5s %5s %5s  %6s %6s %6s %6s %6s %6s  %5s %5s %5s  %6s %6s %6s %6s %6s %6s  %4s  %6s %6s %4s %5s %4s %4s  %6s %6s %5s %4s %4s\n",
              "photo", "copy", "trueu", "truev", "estu", "estv", "err", "moved", "conf", "shr", "left", "left%",
              "greyu", "greyv", "gcnf", "gsup", "band", "topu", "topv", "tcnf", "agr", "deny", "shad", "mid", "high", "shu", "shv", "midu", "midv", "hiu", "hiv", "rclip", "gclip", "bclip", "tshu", "tshv", "tmidu", "tmidv", "thiu", "thiv", "edge", "faceu", "facev", "skin", "fcov", "scnf", "far", "pixu", "pixv", "noise", "tint", "sktn");
  const std::filesystem::path folder = benchsupport::makePrivateFolder("vtl-casts");
  vtlengine::CorrectionEngine engine;
  // The order must follow the cast variants in allDamages, with the untouched photo first.
  static const char *const kLabels[] = {"none", "warm", "cool", "mildwarm", "mildcool", "green", "magenta"};
  constexpr int kCopies = sizeof(kLabels) / sizeof(kLabels[0]);
  double sumLeft[kCopies] = {}, sumShare[kCopies] = {};
  int count = 0;
  for (const Photo &photo : photos) {
    Picture reference;
    // A photo that fails to load is left out of the count too, so the means cover loaded photos
    // only.
    if (!load(photo, folder.string(), &reference)) {
      continue;
    }
    ++count;
    const Found own = estimateOf(engine, reference);
    sumLeft[0] += printLine(photo.name, kLabels[0], 0.0, 0.0, own, own);
    sumShare[0] += own.share;
    int copy = 1;
    // Damages without cast gains add no copies. The counter runs on across damages, so labels 1 to
    // 6 fall to warm, cool, the two mild casts, green and magenta; its bound keeps the sums inside
    // their arrays.
    for (const Damage &d : allDamages()) {
      for (std::size_t i = 0; i < d.castGains.size() && copy < kCopies; ++i, ++copy) {
        const auto &g = d.castGains[i];
        const Found f = estimateOf(engine, d.variants[i](reference));
        // Gains before normalising serve here, since the normalising factor cancels in the ratios.
        sumLeft[copy] += printLine(photo.name, kLabels[copy], std::log(g[0] / g[1]), std::log(g[2] / g[1]), f, own);
        sumShare[copy] += f.share;
      }
    }
  }
  benchsupport::removeFolder(folder);
  for (int c = 0; c < kCopies && count > 0; ++c) {
    std::printf("mean %-9s share %4.2f  left %5.3f\n", kLabels[c], sumShare[c] / count, sumLeft[c] / count);
  }
  // Fails when no photo could be loaded, in which case no means are printed either.
  return count > 0 ? 0 : 1;
}

} // namespace quality
