#pragma once

#include "platform/engine/faceengineadapter.h"

// The adapter while no face engine is built in: nothing is beautified and every call succeeds.
class NoFaceEngineAdapter : public FaceEngineAdapter {
public:
  bool faceEnginePresent() const override;
  bool beautify(const EngineParamRecord &record, const ImageDescriptor &picture, bool blueFirst,
                bool useRecommendations, bool relative, EngineSession *session) override;
};
