#pragma once

#include <cstddef>
#include <memory>

#include "platform/base/progresscallback.h"
#include "platform/correctionworker.h"
#include "platform/engine/engineparamstack.h"
#include "platform/engine/vtldetector.h"
#include "platform/previewspares.h"

class AnalysisRunner;
class CorrectionLibraries;
class FaceEngineAdapter;
class LookRegistry;
class WorkingImages;

// The corrections of the loaded image: each waits for the analysis, corrects a private copy of a
// working original with a parameter stack and swaps the display copy of the result in. A synchronous
// correction runs on the calling thread; the asynchronous ones run on the correction worker, the newest
// request winning.
class CorrectionRunner {
public:
  CorrectionRunner(const CorrectionLibraries &libraries, LookRegistry *looks, FaceEngineAdapter *faces,
                   WorkingImages &images, AnalysisRunner &analysis);
  CorrectionRunner(const CorrectionRunner &) = delete;
  CorrectionRunner &operator=(const CorrectionRunner &) = delete;

  // Corrects the preview or full-size image on the calling thread and fills detector when given.
  void correct(const EngineParamStack &stack, VTLDetector *detector, bool fullRes);
  // Hands a request to the correction worker.
  void submit(std::unique_ptr<CorrectionRequest> request);
  // Stops the running request and drops the pending one.
  void stop();
  // stop(), then waits until the worker is idle.
  void stopAndWait();
  // Ends and joins the worker; later requests only get their last report.
  void shutdown();
  // Lets go of the buffers kept for the next preview correction; call when the image goes.
  void dropSpares();
  // Whether the photo is being edited: only then are those buffers kept.
  void setEditing(bool editing) { m_spares.setKeeping(editing); }
  std::size_t spareBytes() { return m_spares.heldBytes(); }

private:
  // One correction; request is set on the correction worker.
  void runCorrection(const EngineParamStack &requested, VTLDetector *detector, bool fullRes,
                     CorrectionRequest *request);

  const CorrectionLibraries &m_libraries;
  LookRegistry *m_looks;
  FaceEngineAdapter *m_faces;
  WorkingImages &m_images;
  AnalysisRunner &m_analysis;
  PreviewSpares m_spares;
  // The correction and restart workers of the design are one thread with a pending slot.
  CorrectionWorker m_worker;
};
