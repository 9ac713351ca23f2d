// Writes the detector's eye model from OpenCV's eye cascade:
//   vtl_eyemodelconvert <eye.xml> <output.cpp>
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "faceengine/detector/tools/cascadeconverter.h"

namespace {
// The eye model's window: the eye search's passes walk it at 14 to 19 pixels.
constexpr int kEyeWindow = 14;
// Responses of the eye model's tables lie in 0..1643.
constexpr std::int32_t kEyeMaxResponse = 1643;
// The first 22 of the cascade's 24 stages. Measured on the real photos' faces (27 found in the 320-pixel
// copies, as found and darkened to 0.35): all 24 give both eyes to 6 and 3 of them, 22 to 9 (8 within a
// quarter of an eye distance of the eyes of their landmarks) and 4, 20 to 12 and 5 but with four pairs
// farther off. OpenCV's search with all 24 stages at their own 20 units gives 12 and 6.
constexpr int kEyeStages = 22;
// Score per unit of margin above the last threshold: a candidate position's summed score of 100 is a
// margin of 800 (about 0.6 of the source's leaf values), which finds 9 faces' eyes where 1600 finds 5
// and 400 finds more single eyes off the eyes. The largest margin of the 22nd stage's 88 records,
// times the scale, stays inside 32 bits.
constexpr std::int32_t kEyeScoreScale = 8192;
// The eye walk is strict; the span is the layout's five leading classifiers all the same.
constexpr std::int32_t kEyeStrictSpan = 40;
constexpr std::uint8_t kEyeModelNumber = 2;
} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s eye.xml output.cpp\n", argv[0]);
    return 2;
  }
  ConvertedCascade source;
  std::string error;
  if (!ConvertCascade(argv[1], &source, &error, kEyeMaxResponse)) {
    std::fprintf(stderr, "vtl_eyemodelconvert: %s\n", error.c_str());
    return 1;
  }
  // The 22-unit window with the source's 20 units one unit inside, shrunk to 14: the window's contrast
  // then takes in a border around the eye as the source's does (its 20 units filling the 14 found fewer
  // eyes: 5 and 1).
  const ConvertedCascade eye = ShrinkCascade(source, kEyeWindow);
  const int stages = std::min(kEyeStages, int(eye.stageEnds.size()));
  if (!CascadeScoreFits(eye, eye.stageEnds[std::size_t(stages) - 1], kEyeScoreScale)) {
    std::fprintf(stderr, "vtl_eyemodelconvert: the eye model's score would overflow\n");
    return 1;
  }
  const std::string notice = ReadCascadeNotice(argv[1]);
  if (notice.empty()) {
    std::fprintf(stderr, "vtl_eyemodelconvert: %s carries no licence notice\n", argv[1]);
    return 1;
  }
  ConvertedModelSource model{"FaceDetector_EyeModel", &eye, stages, kEyeScoreScale, kEyeStrictSpan,
                             kEyeModelNumber,         0,    ""};
  model.single = true;
  std::ofstream out(argv[2], std::ios::binary);
  out << WriteCascadeSource({model}, notice);
  out.close();
  if (!out) {
    std::fprintf(stderr, "vtl_eyemodelconvert: %s cannot be written\n", argv[2]);
    return 1;
  }
  std::printf("eye %zu records in %zu stages\n", eye.records.size(), eye.stageEnds.size());
  return 0;
}
