/*
 * Chooses the cascade for each pose, orientation, variant and window size, and runs a cascade on
 * one window. FaceDetector_BuiltinModels hands out a single table of pointers, filled on first
 * use; tilted orientations reuse the frontal models under another modelNumber.
 * FaceDetector_EvaluateCascade walks the chosen model's records in order and gives up at the first
 * miss that the tolerance does not cover.
 */
#include "faceengine/detector/cascademodel.h"

namespace {

// Orientation indices of the tilted frontal kinds: 30, 60, 120, 150, 210, 240, 300 and 330 degrees,
// and 45, 135, 225 and 315.
constexpr int kTilt30[] = {2, 4, 8, 10, 14, 16, 20, 22};
constexpr int kTilt45[] = {3, 9, 15, 21};

struct TurnedModels {
  CascadeModel tilt30[2], tilt45[2];
};

// The upright frontal tables under the numbers of the tilted kinds, which turn their windows upright.
TurnedModels turnedModels() {
  TurnedModels m{};
  for (int v = 0; v < 2; ++v) {
    m.tilt30[v] = FaceDetector_FrontalModels[v];
    m.tilt30[v].modelNumber = 5;
    m.tilt45[v] = FaceDetector_FrontalModels[v];
    m.tilt45[v].modelNumber = 6;
  }
  return m;
}

CascadeModelTables builtinTables() {
  // Static because the table stores pointers into it, and the table itself lives until the program
  // ends.
  static const TurnedModels turned = turnedModels();
  CascadeModelTables t{};
  for (int v = 0; v < 2; ++v) {
    for (int o : kTilt30)
      t.slots[CascadePoseFrontal][FaceDetector_CascadeSlot(o, v, 22)] = &turned.tilt30[v];
    for (int o : kTilt45)
      t.slots[CascadePoseFrontal][FaceDetector_CascadeSlot(o, v, 22)] = &turned.tilt45[v];
  }
  // Orientations count in steps of 15 degrees, so 0, 6, 12 and 18 are the four upright ones. Slots
  // filled neither here nor above stay null.
  for (int o = 0; o < 24; o += 6)
    for (int v = 0; v < 2; ++v) {
      const int slot = FaceDetector_CascadeSlot(o, v, 22);
      // Variant 0 of every kind here is a pre-check of its own.
      t.slots[CascadePoseFrontal][slot] =
          v == 0 ? &FaceDetector_PreCheckModels[0] : &FaceDetector_FrontalModels[1];
      t.slots[CascadePoseFrontal][FaceDetector_CascadeSlot(o, v, 14)] =
          v == 0 ? &FaceDetector_SmallPreCheckModels[0] : &FaceDetector_SmallModels[1];
      const CascadeModel *profile =
          v == 0 ? &FaceDetector_ProfilePreCheckModels[0] : &FaceDetector_ProfileModels[1];
      t.slots[CascadePoseProfile][slot] = profile;
      t.slots[CascadePoseProfileMirrored][slot] = profile;
      const CascadeModel *half =
          v == 0 ? &FaceDetector_PreCheckModels[1] : &FaceDetector_HalfProfileModels[1];
      t.slots[CascadePoseHalf][slot] = half;
      t.slots[CascadePoseHalfMirrored][slot] = half;
    }
  t.eye = &FaceDetector_EyeModel;
  return t;
}

} // namespace

const CascadeModelTables *FaceDetector_BuiltinModels() {
  static const CascadeModelTables tables = builtinTables();
  return &tables;
}

std::int32_t FaceDetector_EvaluateCascade(const WindowContext *context, const CascadeModel *model) {
  const EvaluatorSet *set = context->evaluatorSet;
  const std::int32_t t = context->tolerance;
  std::int32_t strict = 0;
  std::int32_t misses = 0;
  if (t > 0) {
    // An eighth of strictSpan, rounded, is the number of leading records that allow no miss. A
    // span of 200 gives strict = 25, and t = 50 then allows (50 * 25) >> 7 = 9 misses, or 5 for
    // tilted or small windows.
    strict = (model->strictSpan * 128 + 512) >> 10;
    misses = (t * strict) >> 7;
    const std::int32_t a = context->angle;
    const bool upright = a == 0 || a == 90 || a == 180 || a == -90;
    if (!(upright && context->baseSize > 21))
      misses = (misses + 1) >> 1;
  }
  std::int32_t sum = 0;
  std::int32_t previous = 0;
  std::int32_t index = 0;
  for (std::int32_t stage = 0; stage < model->stageCount; ++stage) {
    const CascadeStage &s = model->stages[stage];
    const auto *bytes = static_cast<const std::uint8_t *>(s.records);
    for (std::int32_t i = 0; i < s.recordCount; ++i, ++index) {
      // recordSize belongs to the stage, so records are stepped through by bytes and not as an
      // array of WeakClassifier.
      const auto *record = reinterpret_cast<const WeakClassifier *>(bytes + std::ptrdiff_t(i) * s.recordSize);
      const std::int32_t response = set->evaluate[record->kind](context, record);
      if (sum + response < record->threshold) {
        if (t <= 0 || index < strict || misses == 0)
          return -1;
        // The response itself is dropped. With sum 110, previous 100 and threshold 130, a response
        // of 5 misses and sum becomes 140.
        --misses;
        // The miss is replaced by the gap to the previous threshold, which keeps the sum on course.
        sum += record->threshold - previous;
      } else {
        sum += response;
      }
      previous = record->threshold;
    }
  }
  // Scales the margin over finalThreshold by a factor with 16 fraction bits: 400 * 16384 >> 16 =
  // 100. The unsigned shift keeps the result from 0 to 65535, so -1 is left to mean rejection.
  return std::int32_t(
      ((std::uint32_t(sum) - std::uint32_t(model->finalThreshold)) * std::uint32_t(model->scoreScale)) >> 16);
}
