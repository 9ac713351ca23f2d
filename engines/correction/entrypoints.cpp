// The C edge of the correction engine: argument checks, and no exception gets past it.

#include <exception>
#include <new>
#include <type_traits>

#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "engines/api/vtlengineapi.h"

// C linkage keeps each name unmangled, and default visibility exports it even from a library built
// with hidden symbols.
#define VTL_EXPORT extern "C" __attribute__((visibility("default")))

using vtlengine::CorrectionEngine;
using vtlengine::EngineProfile;

namespace {

// The answer when not even a failed profile can be allocated: never null, never freed.
VTL_PROFILE_HEADER g_outOfMemoryProfile = {VTL_PROFILE_MAGIC, 0, 0, 0, 0, 0, 0, {}, VTL_PROFILE_FAILED};

// Gives VTL_Calc a non-null header to return: a null profile becomes the static fallback, which
// VTL_ReleaseProfile recognises by its address.
VTL_PROFILE_HEADER *orOutOfMemory(EngineProfile *profile) {
  return profile != nullptr ? &profile->header : &g_outOfMemoryProfile;
}

} // namespace

// An exception from the constructor, such as a failed allocation, becomes a null handle, because C
// callers cannot catch it.
VTL_EXPORT VTL_ENGINE VTL_CreateEngine(void) {
  try {
    return new CorrectionEngine();
  } catch (...) {
    return nullptr;
  }
}

VTL_EXPORT void _SetFilterRecord(void *filterRecord) {
  // The engine works only on the image descriptors it is given; a host record changes nothing.
  (void)filterRecord;
}

VTL_EXPORT VTL_PROFILE_HEADER *VTL_Calc(const VTL_ENGINE_IMAGE *image, const void *reserved1, VTL_ENGINE engine,
                                        int featureMask, int reserved2, void *reserved3, void *reserved4,
                                        void *reserved5, int reserved6) {
  (void)reserved1, (void)featureMask, (void)reserved2, (void)reserved3, (void)reserved4, (void)reserved5,
      (void)reserved6;
  // Taken before the try block so that both failure paths below can pass the size on, as 0 x 0
  // when there is no image.
  const int width = image != nullptr ? image->width : 0;
  const int height = image != nullptr ? image->height : 0;
  try {
    CorrectionEngine *self = CorrectionEngine::fromHandle(engine);
    vtlengine::ImageView view;
    // The null tests must come first, because the arguments of makeImageView are read through
    // image. On success view describes the pixels for analyse.
    if (self == nullptr || image == nullptr ||
        !vtlengine::makeImageView(image->pixels, image->width, image->height, image->stride, image->format,
                                  &view)) {
      return orOutOfMemory(CorrectionEngine::failedProfile(width, height));
    }
    return orOutOfMemory(self->analyse(&view));
  } catch (...) {
    return orOutOfMemory(CorrectionEngine::failedProfile(width, height));
  }
}

VTL_EXPORT int VTL_FAEFaceCount(const VTL_PROFILE_HEADER *profile) {
  const EngineProfile *p = vtlengine::profileFrom(profile);
  // A pointer that profileFrom turns down and a profile marked as failed both count as having no
  // faces.
  return p != nullptr && (p->header.status & VTL_PROFILE_FAILED) == 0 ? p->faceCount : 0;
}

// Null as previous starts the walk, and passing back each record returned gives the next one. The
// records lie inside the profile, so the pointers are good only until it is released.
VTL_EXPORT const VTL_FAE_FACE *VTL_EnumFAEFaceRect(const VTL_PROFILE_HEADER *profile, const VTL_FAE_FACE *previous) {
  const EngineProfile *p = vtlengine::profileFrom(profile);
  const int count = VTL_FAEFaceCount(profile);
  if (p == nullptr || count == 0) {
    return nullptr;
  }
  if (previous == nullptr) {
    return &p->faces[0];
  }
  const VTL_FAE_FACE *first = &p->faces[0];
  if (previous < first || previous >= first + count) {
    return nullptr;
  }
  // With two faces, passing the second gives first + 2, which is the end, so the walk finishes
  // with null.
  const VTL_FAE_FACE *next = previous + 1;
  return next < first + count ? next : nullptr;
}

VTL_EXPORT bool VTL_AbnormalTintDetected(const VTL_PROFILE_HEADER *profile, int tintMode) {
  const EngineProfile *p = vtlengine::profileFrom(profile);
  if (p == nullptr || (p->header.status & VTL_PROFILE_FAILED) != 0) {
    return false;
  }
  // The answer comes from the stored statistics alone, so no image or engine is needed.
  return vtlengine::tintDetected(p->stats, tintMode);
}

// Returns -1 for a bad engine, image or params, -2 for a profile that is foreign or failed, -3 for
// an exception, and otherwise what the engine's apply returns. The arguments are tested first, so
// a call with both a bad image and a bad profile gets -1. The percent argument has no effect.
VTL_EXPORT int VTL_Apply(const VTL_ENGINE_IMAGE *image, VTL_ENGINE engine, const VTL_PROFILE_HEADER *profile,
                         VTLCOREPARAM *params, void *reserved1, int percent, void *reserved2) {
  (void)reserved1, (void)percent, (void)reserved2;
  try {
    CorrectionEngine *self = CorrectionEngine::fromHandle(engine);
    const EngineProfile *p = vtlengine::profileFrom(profile);
    vtlengine::ImageView view;
    if (self == nullptr || image == nullptr || params == nullptr ||
        !vtlengine::makeImageView(image->pixels, image->width, image->height, image->stride, image->format,
                                  &view)) {
      return -1;
    }
    if (p == nullptr || (p->header.status & VTL_PROFILE_FAILED) != 0) {
      return -2;
    }
    return self->apply(view, *p, reinterpret_cast<std::uint8_t *>(params));
  } catch (...) {
    return -3;
  }
}

// A handle that fromHandle turns into null is ignored without any report.
VTL_EXPORT void VTL_SetSingleThreadedEngine(VTL_ENGINE engine, bool singleThreaded) {
  if (CorrectionEngine *self = CorrectionEngine::fromHandle(engine)) {
    self->setSingleThreaded(singleThreaded);
  }
}

VTL_EXPORT void VTL_ReleaseProfile(VTL_PROFILE_HEADER *profile) {
  // The fallback profile is static storage and must never reach delete, so it is told apart by
  // address before anything is written.
  if (profile == nullptr || profile == &g_outOfMemoryProfile || vtlengine::profileFrom(profile) == nullptr) {
    return;
  }
  // Clear the magic so that a second release of the same pointer is caught.
  profile->magic = 0;
  // Deleted as an EngineProfile, the type that was allocated, and not as the header the caller
  // holds.
  delete reinterpret_cast<EngineProfile *>(profile);
}

// Deleting null does nothing, so a null result from fromHandle needs no test.
VTL_EXPORT void VTL_DestroyEngine(VTL_ENGINE engine) { delete CorrectionEngine::fromHandle(engine); }

// Each entry point is compared with its public function type, so a changed parameter or return
// type stops the build instead of breaking callers that use those types.
static_assert(std::is_same<decltype(&VTL_CreateEngine), VTL_CreateEngine_t>::value, "entry type");
static_assert(std::is_same<decltype(&_SetFilterRecord), VTL_SetFilterRecord_t>::value, "entry type");
static_assert(std::is_same<decltype(&VTL_Calc), VTL_Calc_t>::value, "entry type");
static_assert(std::is_same<decltype(&VTL_FAEFaceCount), VTL_FAEFaceCount_t>::value, "entry type");
static_assert(std::is_same<decltype(&VTL_EnumFAEFaceRect), VTL_EnumFAEFaceRect_t>::value, "entry type");
static_assert(std::is_same<decltype(&VTL_AbnormalTintDetected), VTL_AbnormalTintDetected_t>::value, "entry type");
static_assert(std::is_same<decltype(&VTL_Apply), VTL_Apply_t>::value, "entry type");
static_assert(std::is_same<decltype(&VTL_SetSingleThreadedEngine), VTL_SetSingleThreadedEngine_t>::value,
              "entry type");
static_assert(std::is_same<decltype(&VTL_ReleaseProfile), VTL_ReleaseProfile_t>::value, "entry type");
static_assert(std::is_same<decltype(&VTL_DestroyEngine), VTL_DestroyEngine_t>::value, "entry type");
