#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "faceengine/engine/faceengine.h"
#include "platform/engine/facepicture.h"

// The face state of one analysis session: the face engine object, its face list, the engine's
// recommended configuration of each face, and the prepared 4:2:0 picture the faces were found on.
// Every face-engine call that may overlap with another holds the face lock.
struct SessionFaces {
  SessionFaces() = default;
  ~SessionFaces();
  SessionFaces(const SessionFaces &) = delete;
  SessionFaces &operator=(const SessionFaces &) = delete;

  // Frees the configurations and the list, destroys the engine and frees the picture.
  void release();
  // Releases the list through the engine (the list is the engine's).
  void releaseList();
  void releasePicture();
  // Lets go of the picture but keeps its bytes in `spareBytes`, for the beautify of the same photo.
  void keepPictureBytes();

  FaceEngine *engine = nullptr;
  VTL_FACE *list = nullptr;
  std::int32_t count = 0;
  std::vector<FaceBeautyConfig> configurations;
  // The longer side of the picture the faces' coordinates belong to; 0 while none was prepared.
  int faceScaleSide = 0;
  FacePictureBytes pixels;
  BeautyImage picture{};
  // The bytes of a face picture let go of while the photo's beautify is still to come: its own picture of
  // the same size reuses their pages, which a new block would take fresh from the kernel, cleared.
  FacePictureBytes spareBytes;
  bool beautifyOn = false;
  std::mutex lock;
};
