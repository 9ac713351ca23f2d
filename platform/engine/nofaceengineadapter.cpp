#include "platform/engine/nofaceengineadapter.h"

bool NoFaceEngineAdapter::faceEnginePresent() const {
  return false;
}

bool NoFaceEngineAdapter::beautify(const EngineParamRecord &, const ImageDescriptor &, bool, bool, bool,
                                   EngineSession *) {
  return true;
}
