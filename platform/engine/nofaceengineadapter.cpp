/*
 * Gives each adapter call a fixed answer without reading the session, pictures or faces passed in,
 * so the calls may come in any order.
 */
#include "platform/engine/nofaceengineadapter.h"

bool NoFaceEngineAdapter::faceEnginePresent() const {
  return false;
}

bool NoFaceEngineAdapter::beautify(const EngineParamRecord &, const ImageDescriptor &, bool, bool, bool,
                                   EngineSession *) {
  // Success leaves the picture and the session as they were; false would report a failure where
  // there was nothing to do.
  return true;
}

bool NoFaceEngineAdapter::prepareFacePicture(EngineSession *, const ImageDescriptor &, bool) {
  return false;
}

bool NoFaceEngineAdapter::detectAndAnalyseFaces(const ImageDescriptor &, bool, bool, EngineSession *,
                                                const VTL_FACE *, int) {
  return false;
}

bool NoFaceEngineAdapter::getBeautifyFaces(EngineSession *, VTL_FACE **faces, int *count) {
  // Both outputs are set although the call returns false, so a caller that reads them anyway sees
  // an empty list. Either pointer may be null.
  if (faces != nullptr)
    *faces = nullptr;
  if (count != nullptr)
    *count = 0;
  return false;
}

bool NoFaceEngineAdapter::analyseFaces(EngineSession *, bool, const ImageDescriptor &, bool) {
  return false;
}

bool NoFaceEngineAdapter::redetectFaces(EngineSession *, const ImageDescriptor &, bool) {
  return false;
}

bool NoFaceEngineAdapter::releaseFaces(EngineSession *) {
  return false;
}

bool NoFaceEngineAdapter::addBeautifyFaces(EngineSession *, const VTL_FACE *, int) {
  return false;
}

bool NoFaceEngineAdapter::setBeautifyFace(EngineSession *, const VTL_FACE &) {
  return false;
}

bool NoFaceEngineAdapter::releaseFaceState(EngineSession *) {
  return false;
}
