/*
 * Builds platform objects for callers that know only the interface. The destructor is private, so
 * an object whose set-up fails goes back through release() and the caller gets null.
 */
#include "platform/engine/faceengineadapter.h"
#include "platform/ivtlplatform.h"
#include "platform/vtlplatformwin.h"

IVTLPlatform *VTLPlatform_Create(const char *appId, const char *pluginFolder, const char *tempFolder,
                                 const char *looksFolder, bool lowResOnly, bool lowResPrecalc) {
  auto *platform = new VTLPlatformWin();
  if (!platform->initialise(appId ? appId : "", pluginFolder ? pluginFolder : "",
                            tempFolder ? tempFolder : "", looksFolder ? looksFolder : "", lowResOnly,
                            lowResPrecalc)) {
    platform->release();
    return nullptr;
  }
  return platform;
}

IVTLPlatform *VTLPlatform_CreateLowRes(IVTLPlatform *source, int, bool lowResOnly, bool lowResPrecalc) {
  auto *from = dynamic_cast<VTLPlatformWin *>(source);
  if (from == nullptr)
    return nullptr;
  // A clone can add the preview-only state but not drop it: with a preview-only source, lowResOnly
  // false still gives true here. lowResPrecalc counts only in that state.
  const bool previewOnly = from->isLowResOnly() || lowResOnly;
  auto *clone = new VTLPlatformWin();
  if (!clone->initialise(from->appId(), from->pluginFolder(), from->tempFolder(), from->looksFolder(),
                         previewOnly, previewOnly && lowResPrecalc)) {
    clone->release();
    return nullptr;
  }
  clone->cloneImageFrom(*from);
  return clone;
}

void VTLPlatform_FaceBoxFromEyes(VTL_FACE *face) {
  if (face != nullptr)
    faceBoxFromEyes(*face);
}
