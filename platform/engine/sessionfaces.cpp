/*
 * Takes a session's face state down in order: the list goes back through the engine, so it must go
 * before the engine is destroyed.
 */
#include "platform/engine/sessionfaces.h"

SessionFaces::~SessionFaces() {
  release();
}

void SessionFaces::releaseList() {
  if (engine != nullptr && list != nullptr)
    FaceEngine_ReleaseFaces(engine, list, count);
  list = nullptr;
  count = 0;
}

void SessionFaces::releasePicture() {
  pixels.clear();
  pixels.shrink_to_fit();
  picture = BeautyImage{};
}

void SessionFaces::keepPictureBytes() {
  // The swap copies no bytes; any older spare block lands in pixels and is let go there.
  spareBytes.swap(pixels);
  releasePicture();
}

void SessionFaces::release() {
  configurations.clear();
  releaseList();
  FaceEngine_Destroy(engine);
  engine = nullptr;
  releasePicture();
  spareBytes = FacePictureBytes();
}
