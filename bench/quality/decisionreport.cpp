#include "bench/quality/decisionreport.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "bench/quality/damages.h"
#include "bench/support/benchsupport.h"
#include "engines/common/pixelaccess.h"
#include "engines/correction/castback.h"
#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "engines/correction/toneplan.h"
#include "engines/noise/noiseprofile.h"

namespace quality {

int printDecisionReport(const std::vector<Photo> &photos,
                        const std::function<bool(const Photo &, const std::string &, Picture *)> &load,
                        const std::vector<Damage> &damages, const vtlengine::CoreSettings &settings) {
  const std::filesystem::path privateFolder = benchsupport::makePrivateFolder("vtl-decisions");
  vtlengine::CorrectionEngine engine;
  // room: headroom (EV) of the brightest colours; top: of the very brightest specks (channel, luma);
  // p1: the luma's 1st percentile; cast: the estimate in log red/green, log blue/green; share: what
  // the conservative tint mode would remove of it; supp: the share of the grey pixels in its cluster;
  // noise: the spread of the luma's noise; face: the share of skin in the faces found; chn: the noise each
  // channel has of its own; step: the mean luma step of the colours just short of white; sat+: how much
  // more saturated the bright tones are than the mid-tones; own: how surely the clipped highlights are the
  // scene's own light; lights: how surely the photo was exposed for its lights (the brake on brightening);
  // chclip: the share of the copy clipped in red, green, blue and in all three; nz: the noise library's
  // levels (luma, blue and red difference, 0..255) and whether it finds them worth removing in mode 0 and
  // mode 5; dr: the dynamic range step's shadow lift and highlight recovery; tex: the share of each noise
  // level that the noise library takes for the scene's texture.
  std::printf(
      "%-14s %-16s %6s %6s %6s %11s %6s %6s %6s %4s %6s %6s %6s %6s %5s %5s  %-12s  %13s  %13s  %s\n",
      "photo", "damage", "unc", "key", "room", "top", "clip", "p1", "black", "str", "ev", "castu", "castv",
      "conf", "share", "supp", "noise  face   chn", "grey world", "white patch",
      " step   sat+  own   near  clip  lclip fkey ftop fclip | near clip lclip fskin (after the cast "
      "removal)  own str ev black"
      "  lights  chclip (red green blue all)  nz (luma cb cr 0 5)  dr (lift recovery)  tex (luma cb cr)");
  for (const Photo &photo : photos) {
    Picture reference;
    if (!load(photo, privateFolder.string(), &reference)) {
      continue;
    }
    const LabPicture lab = toLab(reference);
    for (const Damage &d : damages) {
      for (std::size_t v = 0; v < d.variants.size(); ++v) {
        Picture copy = d.variants[v](reference);
        const double unc = meanDeltaE(lab, copy);
        vtlengine::ImageView view;
        vtlengine::makeImageView(copy.rgb.data(), copy.width, copy.height, copy.width * 3,
                                 vtlengine::FormatRgb8, &view);
        vtlengine::EngineProfile *profile = engine.analyse(&view);
        const vtlengine::ProfileStats &stats = profile->stats;
        // The tone decides from the copy as the cast removal leaves it.
        const vtlengine::ProfileStats toneStats = vtlengine::statsAfterCastRemoval(*profile, settings);
        const vtlengine::TonePlan tone = vtlengine::planTone(toneStats, settings);
        const vtlengine::ExposureEvidence evidence = vtlengine::exposureEvidence(toneStats, 0.0f);
        const vtlengine::CastEstimate e = vtlengine::estimateCast(stats);
        std::printf("%-14.14s %-14.14s%2s %6.2f %6.2f %6.2f %5.2f %5.2f %6.3f %6.3f %6.3f %4d %6.2f %6.3f "
                    "%6.3f %6.2f %5.2f %5.2f",
                    photo.name.c_str(), d.name, d.variants.size() > 1 ? std::to_string(v + 1).c_str() : "",
                    unc, evidence.key, evidence.headroom, evidence.top, evidence.lumaTop,
                    stats.clippedFraction, stats.luma.percentile(0.01f), tone.blackPoint, tone.strengthUsed,
                    tone.exposureEv, std::log(e.illuminant[0] / e.illuminant[1]),
                    std::log(e.illuminant[2] / e.illuminant[1]), e.confidence,
                    vtlengine::castRemovalShare(e, 2), e.support);
        std::printf("  %6.4f %5.2f %5.3f", stats.lumaNoise, stats.faceSkin, stats.channelNoise);
        std::printf("  %6.3f %6.3f  %6.3f %6.3f%s", std::log(stats.greyWorld[0] / stats.greyWorld[1]),
                    std::log(stats.greyWorld[2] / stats.greyWorld[1]),
                    std::log(stats.whitePatch[0] / stats.whitePatch[1]),
                    std::log(stats.whitePatch[2] / stats.whitePatch[1]),
                    stats.whitePatchValid ? "" : " (none)");
        std::printf("  %6.3f %6.3f %4.2f", stats.brightStep, stats.brightSaturation - stats.midSaturation,
                    evidence.ownLight);
        // The bright tones below clipping (strongest channel 0.8..0.985) and at it (strongest channel and
        // luma), the faces' key (log2 luminance), the middle face's brightest tones and its share at white.
        std::printf("  %5.3f %5.3f %5.3f %5.2f %4.2f %4.2f",
                    stats.maxChannel.fractionAbove(0.8f) - stats.maxChannel.fractionAbove(0.985f),
                    stats.maxChannel.fractionAbove(0.985f), stats.luma.fractionAbove(0.985f),
                    stats.faceKeyValid ? stats.faceLogKey : 0.0, stats.faceTop, stats.faceClipped);
        // The same after the cast removal (what the tone decides from), and the exposure the copy's own
        // statistics would give.
        const vtlengine::TonePlan own = vtlengine::planTone(stats, settings);
        std::printf("  | %5.3f %5.3f %5.3f %5.2f %4.2f %4.2f %4.2f  own %4d %6.3f %6.3f  lights %4.2f"
                    "  chclip %5.3f %5.3f %5.3f %5.3f",
                    toneStats.maxChannel.fractionAbove(0.8f) - toneStats.maxChannel.fractionAbove(0.985f),
                    toneStats.maxChannel.fractionAbove(0.985f), toneStats.luma.fractionAbove(0.985f),
                    toneStats.faceSkin, toneStats.faceTop, toneStats.faceClipped, toneStats.faceWhitePatch,
                    own.strengthUsed, own.exposureEv, own.blackPoint, evidence.forLights,
                    stats.channels[0].fractionAbove(0.985f), stats.channels[1].fractionAbove(0.985f),
                    stats.channels[2].fractionAbove(0.985f), stats.minChannel.fractionAbove(0.985f));
        vtlnoise::NoiseProfile noise{};
        vtlnoise::measureNoise(view, 0, noise);
        const int standard = noise.worthRemoving;
        vtlnoise::setProfileMode(noise, 5);
        std::printf("  nz %5.2f %5.2f %5.2f %d %d  dr %4.2f %4.2f  tex %4.2f %4.2f %4.2f\n",
                    noise.overall[0] * 255.0f, noise.overall[1] * 255.0f, noise.overall[2] * 255.0f, standard,
                    noise.worthRemoving, tone.shadowLift, tone.highlightRecovery, noise.textureShare[0],
                    noise.textureShare[1], noise.textureShare[2]);
        delete profile;
      }
    }
  }
  benchsupport::removeFolder(privateFolder);
  return 0;
}

} // namespace quality
