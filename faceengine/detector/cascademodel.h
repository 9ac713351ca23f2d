#pragma once

#include <cstddef>
#include <cstdint>

#include "faceengine/detector/featureevaluators.h"

struct CascadeStage {
  const void *records;
  std::int32_t recordCount;
  std::int32_t recordSize;
};

// A trained cascade: thresholds never decrease along it and the last one is finalThreshold.
struct CascadeModel {
  const CascadeStage *stages;
  std::int32_t stageCount;
  std::int32_t unused;
  std::int32_t finalThreshold;
  std::int32_t scoreScale;
  // (strictSpan x 128 + 512) >> 10 leading classifiers always reject at once.
  std::int32_t strictSpan;
  std::uint8_t unused2[3];
  std::uint8_t modelNumber;
  const void *firstTable;
  std::uint8_t zero[24];
};

static_assert(sizeof(CascadeModel) == 64 && offsetof(CascadeModel, finalThreshold) == 16 &&
                  offsetof(CascadeModel, modelNumber) == 31,
              "models keep their compiled-in layout");
static_assert(sizeof(CascadeStage) == 16, "stage descriptors are 16 bytes");

// Everything an evaluator reads of one window.
struct WindowContext {
  // The integral element just above and left of the window's top-left pixel.
  const std::uint32_t *integralOrigin;
  std::int32_t stride;
  std::int32_t scale;
  std::int32_t angle;
  std::int32_t unitScale;
  std::int32_t rowStep;
  std::int32_t baseSize;
  std::int32_t contrastNormaliser;
  std::int32_t areaNormaliser;
  std::int32_t tolerance;
  const EvaluatorSet *evaluatorSet;
};

// Score >= 0, or -1 when the window is rejected.
std::int32_t FaceDetector_EvaluateCascade(const WindowContext *context, const CascadeModel *model);

enum : int { CascadePoseTableCount = 5, CascadeSlotCount = 96 };

// The pose tables in this order: 0, +90, -90, +45, -45.
enum CascadePoseTable {
  CascadePoseFrontal,
  CascadePoseProfile,
  CascadePoseProfileMirrored,
  CascadePoseHalf,
  CascadePoseHalfMirrored
};

// Slot of orientation index o: 4 o + variant + 2 (base window 22).
struct CascadeModelTables {
  const CascadeModel *slots[CascadePoseTableCount][CascadeSlotCount];
  const CascadeModel *eye;
};

inline int FaceDetector_CascadeSlot(int orientation, int variant, int baseSize) {
  return 4 * orientation + variant + (baseSize == 22 ? 2 : 0);
}

// The compiled-in models: the upright frontal model at 0, 90, 180 and 270 degrees with the small
// frontal model in those orientations' 14-pixel slots, the profile model for poses +90 and -90 and the
// half-profile model for poses +45 and -45 there; the tilted frontal kinds (30 and 45 degrees) are the
// upright frontal tables walked over the windows turned upright; the eye model.
const CascadeModelTables *FaceDetector_BuiltinModels();

// The eye model (kind 2): OpenCV's eye cascade over 14-unit windows, walked strictly.
extern const CascadeModel FaceDetector_EyeModel;

// Variants 0 and 1 of the converted frontal (kind 4), profile (kind 13) and small frontal (kind 7, the
// frontal tables over 14-unit windows) models. Their variant 0 slots hold their pre-checks
// (FaceDetector_PreCheckModels[0], FaceDetector_ProfilePreCheckModels[0],
// FaceDetector_SmallPreCheckModels[0]) in place of their own tables' first stages.
extern const CascadeModel FaceDetector_FrontalModels[2];
extern const CascadeModel FaceDetector_ProfileModels[2];
extern const CascadeModel FaceDetector_SmallModels[2];
// The half-profile kind (kind 9) confirms with [1], the whole profile tables at a higher score scale.
extern const CascadeModel FaceDetector_HalfProfileModels[2];
// The pre-checks, from other frontal tables than the frontal model's: [0] the frontal kind's, [1] the
// half-profile kind's, one stage longer (walks of one window share where [0] rejected).
extern const CascadeModel FaceDetector_PreCheckModels[2];
// The profile kind's pre-check (both the same): the first stages of the pre-checks' records.
extern const CascadeModel FaceDetector_ProfilePreCheckModels[2];
// The small kind's pre-check (both the same): the second frontal tables' first stages over 14-unit
// windows.
extern const CascadeModel FaceDetector_SmallPreCheckModels[2];
