#pragma once

#include "platform/base/imagedescriptor.h"

struct EngineParamRecord;
class EngineSession;

// The platform's side of the face engine as the correction pipeline uses it: beautification of one
// layer's record on a picture with the faces of the analysis session.
class FaceEngineAdapter {
public:
  virtual ~FaceEngineAdapter() = default;

  // Whether a face engine is there to beautify with.
  virtual bool faceEnginePresent() const = 0;
  // Beautifies the picture in place; true when nothing failed (also when there was nothing to do).
  // useRecommendations starts each face from the engine's recommended configuration, relative takes the
  // record's levels relative to it.
  virtual bool beautify(const EngineParamRecord &record, const ImageDescriptor &picture, bool blueFirst,
                        bool useRecommendations, bool relative, EngineSession *session) = 0;
};
