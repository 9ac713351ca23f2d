/*
 * Runs the analysis of the loaded image, on the worker or on the calling thread, and hands the
 * resulting session to the working images.
 */
#include "platform/analysisrunner.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <utility>

#include "platform/engine/analysisjob.h"
#include "platform/engine/enginesession.h"
#include "platform/workingimages.h"

namespace {

// The process's first thread has the process id as its thread id.
bool onFirstThread() {
  return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

} // namespace

AnalysisRunner::AnalysisRunner(const CorrectionLibraries &libraries, WorkingImages &images)
    : m_libraries(libraries), m_images(images) {}

void AnalysisRunner::start() {
  // When the worker cannot be started the analysis runs right here, so start() then returns only
  // after it has finished.
  if (!onFirstThread() || !m_worker.start([this] { run(); }))
    run();
}

void AnalysisRunner::wait() {
  m_worker.wait();
}

void AnalysisRunner::join() {
  m_worker.join();
}

void AnalysisRunner::run() {
  // These two references keep the images alive during the job, because the source carries only raw
  // pointers to them.
  std::shared_ptr<ImageBuffer> full;
  std::shared_ptr<ImageBuffer> preview;
  AnalysisSource source = m_images.analysisSource(full, preview);
  source.fullSource = full.get();
  source.previewSource = preview.get();
  source.analysePreview = m_images.isPrecalc() || !full;
  std::unique_ptr<EngineSession> session;
  if (preview)
    runAnalysisJob(m_libraries, source, session, m_faces);
  // Called without a preview too, then with a null session.
  m_images.finishAnalysis(std::move(session));
}
