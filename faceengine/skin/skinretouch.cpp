#include "faceengine/skin/skinretouch.h"

FaceEngineStatus Beauty_SmoothSkin(BeautyLibrary *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_ReduceShine(BeautyLibrary *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_ShineRegionFromFace(BeautyLibrary *, BeautyFaceWork *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_DeflashBuildMask(BeautyLibrary *, BeautyFaceWork *, const BeautyImage *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_DeflashDetectShine(BeautyLibrary *, BeautyFaceWork *, const BeautyImage *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_CheekSkinColour(BeautyLibrary *, BeautyFaceWork *, std::int32_t *, BeautyRect *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_BuildCheekMasks(BeautyLibrary *, BeautyImage *) {
  return FaceStatus_Unsupported;
}
