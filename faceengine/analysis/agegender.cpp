#include "faceengine/analysis/agegender.h"

namespace {

FaceEngineStatus unsupported(const AgeGenderModule *) {
  return FaceStatus_Unsupported;
}

const AgeGenderModule kModule = {&unsupported, &AgeGender_Create};

} // namespace

const AgeGenderModule *AgeGender_GetModule() {
  return &kModule;
}

FaceEngineStatus AgeGender_Create(const AgeGenderModule *, FaceAllocator *allocator,
                                  AgeGenderClassifier **classifier) {
  if (!classifier)
    return FaceStatus_BadArgument;
  *classifier = nullptr;
  if (!allocator)
    return FaceStatus_Failed;
  return FaceStatus_Unsupported;
}
