/*
 * Reads a photo, runs the platform's analysis session on it with a face adapter, and copies the
 * faces found into a FaceReport. The session, adapter and pixels live just as long as
 * findPhotoFaces runs, so reportedFace copies box, eyes, landmarks and analysis out of the
 * engine's face before they go.
 */
#include "app/facetool/photofaces.h"

#include <algorithm>

#include "platform/base/imagedescriptor.h"
#include "platform/engine/analysisrequest.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/enginesession.h"
#include "platform/engine/eyesearchmodule.h"
#include "platform/engine/faceengineadapter.h"
#include "platform/io/imagereader.h"

namespace {

// The landmarks the locator places; the rest of the face's array is the engine's.
constexpr int kLocatedLandmarks = 62;

// Reads the photo size and withAnalysis from the report, so these must be set before the first
// face is converted.
ReportedFace reportedFace(FaceEngine *engine, const VTL_FACE &face, const FaceReport &report) {
  ReportedFace reported;
  reported.box = {face.x, face.y, face.width, face.height};
  reported.eyes = {face.eye1, face.eye2};
  // A face with fewer than 62 landmarks gets an empty list, not a partial one.
  if (face.landmarks != nullptr && face.landmarkCount >= kLocatedLandmarks)
    reported.landmarks.assign(face.landmarks, face.landmarks + kLocatedLandmarks);
  reported.category = FaceEngine_GetFaceClassification(engine, &face);
  if (report.withAnalysis)
    reported.analysed = reportedAnalysis(engine, face, report.width, report.height, reported.analysis);
  return reported;
}

} // namespace

bool findPhotoFaces(const std::string &pathUtf8, const std::string &pluginFolder, bool withAnalysis,
                    FaceReport &report, std::string &error) {
  ImageReadRequest read;
  read.wantPreview = false;
  ImageReadResult photo;
  if (!readImageFile(pathUtf8, read, photo)) {
    error = photo.error.empty() ? "the photo cannot be read" : photo.error;
    return false;
  }
  installEyeSearchModule(pluginFolder);
  // Reset after the read has succeeded, so a failed read leaves the caller's report as it was.
  report = FaceReport{};
  report.width = photo.full8.width;
  report.height = photo.full8.height;
  report.withAnalysis = withAnalysis;

  // The analysis session as a program's analysis runs it, with only its face step switched on.
  CorrectionLibraries libraries;
  EngineSession session(libraries);
  FaceEngineAdapter adapter;
  AnalysisRequest request;
  request.analysed = describeImage(photo.full8);
  request.beautifyOn = true;
  request.blueFirst = true;
  request.faces = &adapter;
  session.analyze(request);

  VTL_FACE *faces = nullptr;
  int count = 0;
  // Getting no faces is not an error: the report then has its size and an empty list.
  if (adapter.getBeautifyFaces(&session, &faces, &count)) {
    for (int i = 0; i < count; ++i)
      report.faces.push_back(reportedFace(session.faceState().engine, faces[i], report));
  }
  return true;
}
