/*
 * Fills the result straight from the platform, so isRaw is put back to false on failure.
 */
#include "panels/raw/rawimageinfo.h"

#include "document/qvtlplatform.h"

RawImageInfo rawImageInfo(QVTLPlatform *platform) {
  RawImageInfo info;
  int width = 0;
  int height = 0;
  if (platform == nullptr ||
      platform->sourceInfo(&info.isRaw, &info.camera, &info.lens, &width, &height) != 0)
    info.isRaw = false;
  return info;
}
