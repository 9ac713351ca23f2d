// Writes the detector's face models from OpenCV's frontal and profile cascades, with the pre-checks
// (the small kind's too) from a second frontal cascade:
//   vtl_cascadeconvert <frontal.xml> <profile.xml> <precheck.xml> <output.cpp>
#include <cstdio>
#include <fstream>

#include "faceengine/detector/tools/cascadeconverter.h"

namespace {
// Score scale of the frontal model. Measured on faces of 30 to 90 pixels pasted onto wallpapers: 988
// lets small faces stay below the scan's summed threshold of 350 (45 of 50 found); 1200 to 1300 and
// 1550 to 2200 find 47; the face-free wallpapers first give a false face at 2400 (at 1700 when
// darkened). At 1300 the astronaut's 320-pixel copy merges into a box in which the eye search loses
// one eye.
// The profile model gets the same score per unit of leaf value (about 2346), which finds 37 of 50
// profile composites: 1.25 to 1.3 times as much find 38, but from 1.02 times a 25-pixel false profile
// shows below the chin of the astronaut's mirror image at 194 pixels, and from 1.4 times a profile box
// three times a pasted frontal face's size hides that face and one of mate-backgrounds' photos shows a
// false face. The other missed profiles fall between the scan's grid positions or are too harshly lit
// for the window contrast check.
constexpr double kFrontalScoreScale = 1200;
// The leading classifiers that always reject at once: every one. Each tolerated miss of the dark
// photos' tolerance lets a whole source stage pass, so twelve or twenty strict classifiers with six or
// ten misses turned darkened wallpapers, photos and composites into hundreds of false faces, which
// also hid most of the composites' faces.
constexpr std::int32_t kStrictSpan = 0x7FFFFF;
// The half-profile kind confirms with the profile tables, their score 1.15 times the profile kind's:
// on the real photos that finds the darkened 37-pixel face of messi5 beside every face the other
// kinds find (1.3 times finds the same). With the profile tables' own first stages as its pre-check
// it cost 5 ms per photo, and 1.3 times found one turned face of sample1 more but a false face on the
// turned dragonfly photo. Cuts of the profile tables show false faces from the first 24 of their 26
// stages (18 stages: 15 false faces on the face photos, 14 stages: 111).
constexpr double kHalfProfileScoreFactor = 1.15;
// The pre-checks, the first stages of the second frontal cascade. Five pass the windows that lead to a
// frontal face (the same boxes on the real photos and their darkened and turned copies) and leave a
// third as many windows to the confirmation as the frontal tables' first eight stages, for about 1 ms
// less per photo. Six serve the half-profile kind: a window's walks share where the frontal one
// rejected, which brings the kind's cost from 5 ms per photo with the profile tables' own first eight
// stages (2.5 ms with four stages of these) to about one.
constexpr std::int32_t kFrontalPreCheckStages = 5;
constexpr std::int32_t kHalfProfilePreCheckStages = 6;
// The profile kind's pre-check, three of the same stages in place of the profile tables' own first
// eight: the frontal walks of a window have mostly rejected it already, and the real photos take about
// 6 ms less each (43.3 to 36.6 ms, medians of alternated runs) with the same faces found, a few of
// them in other boxes. It passes twice as many windows (9 % of them) and leaves 58 % of the profile
// windows the tables' own stages confirm; two stages leave 74 % at about the same cost, five or six
// lose the three-quarter face of basketball1.
constexpr std::int32_t kProfilePreCheckStages = 3;
// The small kind's pre-check: the second frontal cascade's first three stages shrunk from its own 24
// units straight to 14 (shrunk from the 22-unit pre-checks, rounding twice, four to six stages lose a
// tenth to a quarter of the windows the small tables confirm). On faces of 48 to 72 pixels pasted into
// 1200-pixel photos they pass every window the small kind's whole tables confirm on the scan grid (17
// of 17; four or five stages 15 of 16, six 13 of 16; the alt-tree cascade's first three stages 16 of
// 17), eight times as many windows as its own first eight stages, and still leave the scan of the real
// photos 3 % fewer instructions (the small kind's share is 13 %): most windows leave them sooner.
constexpr std::int32_t kSmallPreCheckStages = 3;
// A pre-check's score only needs to be positive: a margin of 4 above its last threshold counts. The
// margin stays below the last stage's 53 records times 3462, under 2^18, so its product with the
// scale stays inside 32 bits.
constexpr std::int32_t kPreCheckScoreScale = 16384;
} // namespace

int main(int argc, char **argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s frontal.xml profile.xml precheck.xml output.cpp\n", argv[0]);
    return 2;
  }
  ConvertedCascade frontal, profile, precheckSource;
  std::string error;
  if (!ConvertCascade(argv[1], &frontal, &error) || !ConvertCascade(argv[2], &profile, &error) ||
      !ConvertCascade(argv[3], &precheckSource, &error)) {
    std::fprintf(stderr, "vtl_cascadeconvert: %s\n", error.c_str());
    return 1;
  }
  const std::int32_t profileScale =
      std::int32_t(kFrontalScoreScale * frontal.leafScale / profile.leafScale + 0.5);
  const std::int32_t halfScale = std::int32_t(profileScale * kHalfProfileScoreFactor + 0.5);
  // The small-face kind: the frontal tables over 14-unit windows.
  const ConvertedCascade small = ShrinkCascade(frontal, 14);
  const ConvertedCascade precheck =
      precheckSource.window == 22 ? precheckSource : ShrinkCascade(precheckSource, 22);
  const ConvertedCascade smallPrecheck = ShrinkCascade(precheckSource, 14);
  // The largest margin of a pre-check is what its last stage's own records can add (each stage but the
  // last is followed by as many records undoing it).
  for (const std::int32_t stages :
       {kFrontalPreCheckStages, kHalfProfilePreCheckStages, kProfilePreCheckStages, kSmallPreCheckStages}) {
    std::int32_t own = 0, end = 0;
    for (std::int32_t k = 0; k < stages; ++k) {
      own = precheck.stageEnds[std::size_t(k)] - end - own;
      end = precheck.stageEnds[std::size_t(k)];
    }
    if (std::int64_t(own) * ConvertedMaxResponse * kPreCheckScoreScale >= (std::int64_t(1) << 32)) {
      std::fprintf(stderr, "vtl_cascadeconvert: a pre-check's score would overflow\n");
      return 1;
    }
  }
  const std::vector<ConvertedModelSource> models = {
      {"FaceDetector_FrontalModels", &frontal, 8, std::int32_t(kFrontalScoreScale), kStrictSpan, 4, 0, ""},
      {"FaceDetector_ProfileModels", &profile, 8, profileScale, kStrictSpan, 13, 0, ""},
      // Its variant 0 is unused: the small kind's pre-check takes that slot.
      {"FaceDetector_SmallModels", &small, 8, std::int32_t(kFrontalScoreScale), kStrictSpan, 7, 0, ""},
      // Its variant 0 is unused: the half-profile kind's pre-check takes that slot.
      {"FaceDetector_HalfProfileModels", &profile, 0, halfScale, kStrictSpan, 9, 0,
       "FaceDetector_ProfileModels"},
      {"FaceDetector_PreCheckModels", &precheck, kFrontalPreCheckStages, kPreCheckScoreScale, kStrictSpan, 4,
       kHalfProfilePreCheckStages, ""},
      {"FaceDetector_ProfilePreCheckModels", &precheck, kProfilePreCheckStages, kPreCheckScoreScale,
       kStrictSpan, 13, kProfilePreCheckStages, "FaceDetector_PreCheckModels"},
      {"FaceDetector_SmallPreCheckModels", &smallPrecheck, kSmallPreCheckStages, kPreCheckScoreScale,
       kStrictSpan, 7, kSmallPreCheckStages, ""},
  };
  // Each distinct licence notice of the sources.
  std::string notices;
  for (int i = 1; i <= 3; ++i) {
    const std::string notice = ReadCascadeNotice(argv[i]);
    if (notice.empty()) {
      std::fprintf(stderr, "vtl_cascadeconvert: %s carries no licence notice\n", argv[i]);
      return 1;
    }
    if (notices.find(notice) == std::string::npos)
      notices += (notices.empty() ? "" : "\n") + notice;
  }
  std::ofstream out(argv[4], std::ios::binary);
  out << WriteCascadeSource(models, notices);
  out.close();
  if (!out) {
    std::fprintf(stderr, "vtl_cascadeconvert: %s cannot be written\n", argv[4]);
    return 1;
  }
  std::printf("frontal %zu records, profile %zu records, pre-check %d records\n", frontal.records.size(),
              profile.records.size(), precheck.stageEnds[std::size_t(kHalfProfilePreCheckStages) - 1]);
  return 0;
}
