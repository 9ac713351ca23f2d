/*
 * Both cheek functions just report FaceStatus_Unsupported and leave their arguments untouched.
 */
#include "faceengine/skin/skinretouch.h"

FaceEngineStatus Beauty_CheekSkinColour(BeautyLibrary *, BeautyFaceWork *, std::int32_t *, BeautyRect *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_BuildCheekMasks(BeautyLibrary *, BeautyImage *) {
  return FaceStatus_Unsupported;
}
