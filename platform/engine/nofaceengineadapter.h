/*
 * Answers the FaceEngineAdapter interface with no engine behind it, so calling code can go through
 * the same calls either way. The class has no fields and keeps nothing between calls: faces added
 * or set through it are dropped, and a later getBeautifyFaces still reports none.
 */
#pragma once

#include "platform/engine/faceengineadapter.h"

// The adapter for platforms without a face engine (tests, benchmarks): nothing is beautified, every
// beautification succeeds and no face is ever found.
class NoFaceEngineAdapter : public FaceEngineAdapter {
public:
  bool faceEnginePresent() const override;
  // The one override that returns true. The others return false, releaseFaces and releaseFaceState
  // included, where it does not mean that something was left unfreed.
  bool beautify(const EngineParamRecord &record, const ImageDescriptor &picture, bool blueFirst,
                bool useRecommendations, bool relative, EngineSession *session) override;
  bool prepareFacePicture(EngineSession *session, const ImageDescriptor &picture, bool blueFirst) override;
  bool detectAndAnalyseFaces(const ImageDescriptor &picture, bool wantConfigs, bool blueFirst,
                             EngineSession *session, const VTL_FACE *userFaces, int userFaceCount) override;
  bool getBeautifyFaces(EngineSession *session, VTL_FACE **faces, int *count) override;
  bool analyseFaces(EngineSession *session, bool wantConfigs, const ImageDescriptor &picture,
                    bool blueFirst) override;
  bool redetectFaces(EngineSession *session, const ImageDescriptor &picture, bool blueFirst) override;
  bool releaseFaces(EngineSession *session) override;
  bool addBeautifyFaces(EngineSession *session, const VTL_FACE *faces, int count) override;
  bool setBeautifyFace(EngineSession *session, const VTL_FACE &face) override;
  bool releaseFaceState(EngineSession *session) override;
};
