/*
 * Builds the inputs the engine tests share: a flat picture over its own buffer, a face record
 * derived from two eye points, and a guard that makes creating a classifier fail while it lives.
 * The guard installs its module for the whole process, not for one engine.
 */
#include "tests/faceengine/engine/enginetestkit.h"

#include <cmath>

#include "faceengine/analysis/agegender.h"

TestPicture::TestPicture(std::uint32_t width, std::uint32_t height, std::uint8_t luma) {
  // Chroma sizes round up, so a width of 63 has 32 chroma columns.
  const std::uint32_t cw = (width + 1) / 2, ch = (height + 1) / 2;
  pixels.assign(std::size_t(width) * height + 2 * std::size_t(cw) * ch, 128);
  std::fill(pixels.begin(), pixels.begin() + std::ptrdiff_t(width) * height, luma);
  image.format = BeautyFormat_Planar420;
  image.width = width;
  image.height = height;
  // The planes point into pixels, so the vector must not be resized afterwards.
  image.planes[0] = {std::int32_t(width), pixels.data()};
  image.planes[1] = {std::int32_t(cw), pixels.data() + std::size_t(width) * height};
  image.planes[2] = {std::int32_t(cw), pixels.data() + std::size_t(width) * height + std::size_t(cw) * ch};
}

VTL_FACE faceWithEyes(std::int32_t id, VTL_POINT eye1, VTL_POINT eye2) {
  VTL_FACE face;
  face.id = id;
  face.eye1 = eye1;
  face.eye2 = eye2;
  // Eyes at (330, 120) and (390, 120) are 60 apart: the side is 132, the centre (360, 150) lies
  // half the eye distance below the eyes, and the box starts at (294, 84). Eyes at one point give
  // a box without size.
  const double d = std::hypot(double(eye2.x - eye1.x), double(eye2.y - eye1.y));
  const double side = 2.2 * d;
  const double cx = (eye1.x + eye2.x) / 2.0, cy = (eye1.y + eye2.y) / 2.0 + d / 2;
  face.x = int(cx - side / 2);
  face.y = int(cy - side / 2);
  face.width = face.height = int(side);
  return face;
}

namespace {

FaceEngineStatus createNoClassifier(const AgeGenderModule *, FaceAllocator *,
                                    AgeGenderClassifier **classifier) {
  if (classifier)
    *classifier = nullptr;
  return FaceStatus_Unsupported;
}

const AgeGenderModuleOperations kNoClassifierOperations = {nullptr, &createNoClassifier, nullptr};
const AgeGenderModule kNoClassifier = {&kNoClassifierOperations};

} // namespace

ClassifierUnavailable::ClassifierUnavailable() {
  AgeGender_InstallModule(&kNoClassifier);
}

// Installs null, not the module that was there before, so guards must not be nested: the inner one
// would end the outer one's effect.
ClassifierUnavailable::~ClassifierUnavailable() {
  AgeGender_InstallModule(nullptr);
}
