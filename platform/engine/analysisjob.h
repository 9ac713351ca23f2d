#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/imagedescriptor.h"

class CorrectionLibraries;
class EngineSession;
class FaceEngineAdapter;
struct ImageBuffer;
struct VTL_FACE;

// What the platform knows about the loaded photo besides its pixels.
struct AnalysisSource {
  ImageBuffer *fullSource = nullptr;
  ImageBuffer *previewSource = nullptr;
  // See AnalysisRequest::previewMaker.
  std::function<ImageDescriptor()> previewMaker;
  // Analyse the preview instead of the full-size image.
  bool analysePreview = false;
  int iso = -1;
  std::string cameraName;
  bool noFlash = false;
  const VTL_FACE *userFaces = nullptr;
  int userFaceCount = 0;
  // See AnalysisRequest::facesBesideCorrection.
  bool facesBesideCorrection = false;
};

// The analysis of a platform's working images: deletes the old session, makes a new one over the
// libraries and analyses the photo with every feature whose switch is on and whose library is
// loaded. Returns what the analysis returned.
// Faces for beautification are found through faces when given.
bool runAnalysisJob(const CorrectionLibraries &libraries, const AnalysisSource &source,
                    std::unique_ptr<EngineSession> &session, FaceEngineAdapter *faces = nullptr);
