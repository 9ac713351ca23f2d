/*
 * Analysis turns an image into a heap-allocated profile; applying joins that profile with the
 * settings block into a plan, corrects the pixels by it and reports the strength used.
 */
#include "engines/correction/correctionengine.h"

#include <new>

#include "engines/correction/coresettings.h"
#include "engines/correction/correctionplan.h"
#include "engines/correction/imageanalysis.h"
#include "engines/correction/imagecorrector.h"

namespace vtlengine {

const char *CorrectionEngine::defaultCascadeDir() { return VTL_CASCADE_DIR; }

CorrectionEngine::CorrectionEngine(const char *cascadeDir) : m_faces(cascadeDir) {}

// The tag is read through the pointer itself, so a non-null handle must point to readable memory.
CorrectionEngine *CorrectionEngine::fromHandle(void *handle) {
  auto *engine = static_cast<CorrectionEngine *>(handle);
  return engine != nullptr && engine->m_magic == kMagic ? engine : nullptr;
}

EngineProfile *CorrectionEngine::failedProfile(int width, int height) {
  auto *profile = new (std::nothrow) EngineProfile();
  if (profile != nullptr) {
    profile->header.magic = VTL_PROFILE_MAGIC;
    profile->header.size = sizeof(EngineProfile);
    profile->header.width = width;
    profile->header.height = height;
    profile->header.status = VTL_PROFILE_FAILED;
  }
  return profile;
}

EngineProfile *CorrectionEngine::analyse(const ImageView *image) {
  if (image == nullptr) {
    return failedProfile(0, 0);
  }
  // release() hands ownership of the profile to the caller.
  return analyseImage(*image, &m_faces, singleThreaded()).release();
}

int CorrectionEngine::apply(const ImageView &image, const EngineProfile &profile, std::uint8_t *block) {
  const CoreSettings settings = readCoreSettings(block);
  // Leaves before the write-back, so a disabled block keeps its strength field as it came.
  if (!settings.enabled) {
    return 0;
  }
  // Read once, so planning and correcting share one mode even if the switch changes meanwhile.
  const bool single = singleThreaded();
  const CorrectionPlan plan = makePlan(image, profile, settings, single, &m_smallLayers);
  correctImage(image, plan, single);
  writeStrength(block, plan.tone.strengthUsed);
  return 0;
}

} // namespace vtlengine
