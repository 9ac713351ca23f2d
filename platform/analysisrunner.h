#pragma once

#include "platform/workerthread.h"

class CorrectionLibraries;
class FaceEngineAdapter;
class WorkingImages;

// The analysis of the loaded image: makes the engine session the corrections read, on the analysis
// worker when called from the process's first thread (so a window stays responsive), else on the
// calling thread.
class AnalysisRunner {
public:
  AnalysisRunner(const CorrectionLibraries &libraries, WorkingImages &images);
  AnalysisRunner(const AnalysisRunner &) = delete;
  AnalysisRunner &operator=(const AnalysisRunner &) = delete;

  // The adapter that finds the faces of every later analysis (none: no faces are found).
  void setFaces(FaceEngineAdapter *faces) { m_faces = faces; }
  void start();
  // Returns once no analysis runs; at once on the analysis worker itself.
  void wait();
  // Waits for the analysis and joins its thread.
  void join();

private:
  // Runs the analysis on the calling thread; in preview-only mode then drops the full-size images.
  void run();

  const CorrectionLibraries &m_libraries;
  WorkingImages &m_images;
  FaceEngineAdapter *m_faces = nullptr;
  WorkerThread m_worker;
};
