#pragma once

#include <functional>
#include <string>

#include "platform/base/imagedescriptor.h"

class FaceEngineAdapter;
struct VTL_FACE;

// What one analysis of an image is run with.
struct AnalysisRequest {
  // The image the statistics are taken from (the full-size source, or the preview when the
  // platform analyses the preview) and the preview of the same photo.
  ImageDescriptor analysed;
  ImageDescriptor preview;
  // Without a preview, makes one when the red-eye search is to run, beside the other steps; the pixels
  // must stay valid through the analysis. An empty answer leaves the search out.
  std::function<ImageDescriptor()> previewMaker;
  // ISO speed, -1 when the file gives none.
  int iso = -1;
  // Camera make and model; empty when the file gives none.
  std::string cameraName;
  // The file says that the flash did not fire.
  bool noFlash = false;
  // Features to run; each already combined with whether its library is loaded.
  bool engineOn = false;
  bool noiseOn = false;
  bool redEyeOn = false;
  bool beautifyOn = false;
  // 8-bit pixels are in blue, green, red order (the working images always are).
  bool blueFirst = true;
  // The user's own faces, when the parameters carry any.
  const VTL_FACE *userFaces = nullptr;
  int userFaceCount = 0;
  // Finds and analyses the faces for beautification; none leaves the session without faces.
  FaceEngineAdapter *faces = nullptr;
  // The analysis returns once the face search has copied the analysed pixels, and the search goes on
  // beside what follows (which may change those pixels); EngineSession::awaitFaces() waits for its end.
  // Its copy of the pixels goes when it ends, as nothing analyses such a session's faces again.
  bool facesBesideCorrection = false;
};
