#pragma once

#include <mutex>

#include "faceengine/engine/faceengine.h"
#include "platform/base/imagedescriptor.h"

struct EngineParamRecord;
class EngineSession;

// The platform's side of the face engine: converts the platform's pictures into the engine's planar
// 4:2:0 picture, finds and analyses the faces of an analysis session, keeps the session's face list
// and recommended configurations, and takes faces the user placed or moved. Operations on a session
// answer false without one.
class FaceEngineAdapter {
public:
  virtual ~FaceEngineAdapter();

  // Whether a face engine is there to beautify with.
  virtual bool faceEnginePresent() const;
  // Beautifies the picture in place; true when nothing failed (also when there was nothing to do).
  // useRecommendations starts each face from the engine's recommended configuration, relative takes the
  // record's levels relative to it. The skin features and the eye and mouth features each work on the
  // picture as it came, so that an eye or mouth feature changes its own region and no other pixel; the
  // warps (eye enlargement, slimming) move the result.
  virtual bool beautify(const EngineParamRecord &record, const ImageDescriptor &picture, bool blueFirst,
                        bool useRecommendations, bool relative, EngineSession *session);

  // Replaces the session's prepared picture by a YUV copy of picture.
  virtual bool prepareFacePicture(EngineSession *session, const ImageDescriptor &picture, bool blueFirst);
  // The analysis step: starts the session's face state afresh, then imports the user's faces or detects
  // faces, and analyses them. Does nothing and answers false when the session's beautification is off.
  virtual bool detectAndAnalyseFaces(const ImageDescriptor &picture, bool wantConfigs, bool blueFirst,
                                     EngineSession *session, const VTL_FACE *userFaces, int userFaceCount);
  // The session's list, with missing eyes filled in; false without a face engine.
  virtual bool getBeautifyFaces(EngineSession *session, VTL_FACE **faces, int *count);
  virtual bool analyseFaces(EngineSession *session, bool wantConfigs, const ImageDescriptor &picture,
                            bool blueFirst);
  virtual bool redetectFaces(EngineSession *session, const ImageDescriptor &picture, bool blueFirst);
  virtual bool releaseFaces(EngineSession *session);
  // Imports faces made from the given ids and eyes; false without a face engine.
  virtual bool addBeautifyFaces(EngineSession *session, const VTL_FACE *faces, int count);
  // Replaces the face of the same id, every box made from its eyes, in a fresh face engine.
  virtual bool setBeautifyFace(EngineSession *session, const VTL_FACE &face);
  virtual bool releaseFaceState(EngineSession *session);
};

// Held around every Beautify call with blemish removal: the engine's blemish removal is not safe twice
// at once in a process. Taken after a session's face lock, never before it.
std::mutex &faceBlemishLock();

// The face box and roll made from the two eyes: a square of 2.2 eye distances around the point half an
// eye distance below the middle of the eye line.
void faceBoxFromEyes(VTL_FACE &face);

// Places missing eyes (at (0, 0)) from the landmarks, the other eye or the box; an eye that would
// fall outside the box stays missing.
void fillMissingEyes(VTL_FACE &face);
