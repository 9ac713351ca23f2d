/*
 * Gathers the image sources, camera facts and feature switches into one AnalysisRequest and runs
 * it on a fresh EngineSession.
 */
#include "platform/engine/analysisjob.h"

#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/enginesession.h"

bool runAnalysisJob(const CorrectionLibraries &libraries, const AnalysisSource &source,
                    std::unique_ptr<EngineSession> &session, FaceEngineAdapter *faces) {
  AnalysisRequest request;
  if (source.previewSource != nullptr) {
    request.preview = describeImage(*source.previewSource);
  }
  // With neither branch taken, or with a preview asked for but not given, the analysed image stays
  // a default descriptor.
  if (source.analysePreview) {
    request.analysed = request.preview;
  } else if (source.fullSource != nullptr) {
    request.analysed = describeImage(*source.fullSource);
  }
  request.iso = source.iso;
  request.cameraName = source.cameraName;
  request.noFlash = source.noFlash;
  request.engineOn = libraries.engineFeature();
  request.noiseOn = libraries.noiseFeature();
  request.redEyeOn = libraries.redEyeFeature();
  request.beautifyOn = libraries.beautifyFeature();
  request.blueFirst = true;
  request.userFaces = source.userFaces;
  request.userFaceCount = source.userFaceCount;
  request.faces = faces;
  request.facesBesideCorrection = source.facesBesideCorrection;
  request.previewMaker = source.previewMaker;

  // The old session is destroyed before the new one is made, so the two never exist side by side.
  // The new one stays with the caller even when analyze() returns false.
  session.reset();
  session = std::make_unique<EngineSession>(libraries);
  return session->analyze(request);
}
