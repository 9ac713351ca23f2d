// Writes the detector's face models from OpenCV's frontal and profile cascades:
//   vtl_cascadeconvert <frontal.xml> <profile.xml> <output.cpp>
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
} // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s frontal.xml profile.xml output.cpp\n", argv[0]);
    return 2;
  }
  ConvertedCascade frontal, profile;
  std::string error;
  if (!ConvertCascade(argv[1], &frontal, &error) || !ConvertCascade(argv[2], &profile, &error)) {
    std::fprintf(stderr, "vtl_cascadeconvert: %s\n", error.c_str());
    return 1;
  }
  const std::int32_t profileScale =
      std::int32_t(kFrontalScoreScale * frontal.leafScale / profile.leafScale + 0.5);
  // The small-face kind: the frontal tables over 14-unit windows.
  const ConvertedCascade small = ShrinkCascade(frontal, 14);
  const std::vector<ConvertedModelSource> models = {
      {"FaceDetector_FrontalModels", &frontal, 8, std::int32_t(kFrontalScoreScale), kStrictSpan, 4},
      {"FaceDetector_ProfileModels", &profile, 8, profileScale, kStrictSpan, 13},
      {"FaceDetector_SmallModels", &small, 8, std::int32_t(kFrontalScoreScale), kStrictSpan, 7},
  };
  const std::string notice = ReadCascadeNotice(argv[1]);
  if (notice.empty()) {
    std::fprintf(stderr, "vtl_cascadeconvert: %s carries no licence notice\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << WriteCascadeSource(models, notice);
  out.close();
  if (!out) {
    std::fprintf(stderr, "vtl_cascadeconvert: %s cannot be written\n", argv[3]);
    return 1;
  }
  std::printf("frontal %zu records, profile %zu records\n", frontal.records.size(), profile.records.size());
  return 0;
}
