/*
 * Corrects a private copy of a working original with a parameter stack and publishes the result to
 * the working images. The calling-thread path and the worker path both end in runCorrection(),
 * told apart by whether a CorrectionRequest comes with the call. It waits for the analysis, takes
 * one start state, runs the layers on the copy and publishes last, so a return before that step
 * leaves the shown image as it was. Previews can also resume from a layer checkpoint and reuse
 * buffers held in the spares.
 */
#include "platform/correctionrunner.h"

#include <atomic>
#include <string>
#include <utility>

#include "platform/analysisrunner.h"
#include "platform/engine/enginesession.h"
#include "platform/looks/lookregistry.h"
#include "platform/pipeline/correctionpipeline.h"
#include "platform/pipeline/displayimage.h"
#include "platform/pipeline/layercheckpoint.h"
#include "platform/workingimages.h"

// The worker's procedure captures this, so m_worker is declared last in the class: it is destroyed
// first, while the members its thread uses still exist. Worker requests carry their own stack, ask
// for full size and have no detector.
CorrectionRunner::CorrectionRunner(const CorrectionLibraries &libraries, LookRegistry *looks,
                                   FaceEngineAdapter *faces, WorkingImages &images, AnalysisRunner &analysis)
    : m_libraries(libraries), m_looks(looks), m_faces(faces), m_images(images), m_analysis(analysis),
      m_worker(
          [this](CorrectionRequest &request) { runCorrection(request.stack(), nullptr, true, &request); }) {}

void CorrectionRunner::correct(const EngineParamStack &stack, VTLDetector *detector, bool fullRes) {
  runCorrection(stack, detector, fullRes, nullptr);
}

void CorrectionRunner::submit(std::unique_ptr<CorrectionRequest> request) {
  m_worker.submit(std::move(request));
}

void CorrectionRunner::stop() {
  m_worker.stop();
}

void CorrectionRunner::stopAndWait() {
  m_worker.stop();
  m_worker.wait();
}

void CorrectionRunner::shutdown() {
  m_worker.shutdown();
}

void CorrectionRunner::dropSpares() {
  m_spares.clear();
}

void CorrectionRunner::runCorrection(const EngineParamStack &requested, VTLDetector *detector, bool fullRes,
                                     CorrectionRequest *request) {
  const bool full = fullRes && !m_images.isPreviewOnly();
  EngineParamStack stack(requested.count());
  stack.copyFrom(requested);
  m_analysis.wait();

  // Ten progress steps for each active layer, so three layers give a total of 30.
  const unsigned total = 10u * static_cast<unsigned>(stack.activeLayerCount());
  unsigned step = 0;
  bool go = true;
  if (request != nullptr) {
    if (request->hasCallback()) {
      // The report of 0 here uses up the first step; the next one, after the copy is made, then
      // sends 1. A report that returns true asks to stop.
      step = 1;
      go = !request->report(0);
    }
    if (go && request->stopRequested())
      go = false;
  }
  // The detector is both input and output: its force flag is read before the reset below and put
  // back once the start state is taken. After an early return the caller finds no results of an
  // older correction in it.
  const bool recompute = detector != nullptr && detector->forceAnalysis;
  if (!go)
    return;
  if (detector != nullptr)
    *detector = VTLDetector{};

  WorkingImages::CorrectionStart start;
  if (!m_images.startCorrection(full, stack, recompute, start))
    return;
  if (recompute)
    detector->forceAnalysis = true;
  const bool same = !recompute && start.sameAsApplied && !stack.needsBeautify();
  // Nothing to compute, so only the known detection is handed back. The report is one past the
  // total: 21 for two active layers, where a run through the layers ends with 20.
  if (same) {
    if (detector != nullptr) {
      const bool force = detector->forceAnalysis;
      *detector = start.detection.valid ? start.detection : VTLDetector{};
      detector->forceAnalysis = force;
    }
    if (request != nullptr)
      request->report(total + 1);
    return;
  }

  const ImageBuffer &source = *start.source;
  // The layers write into this copy, while the source stays untouched because it also serves as
  // run.original. Only a preview copy goes through the spares.
  ImageBuffer copy = full ? source.clone() : m_spares.copyOf(source);
  if (!copy.hasPixels())
    return;
  if (request != nullptr) {
    if (request->report(step++) || request->stopRequested())
      return;
  }

  ImageDescriptor image;
  image.depth = 0;
  image.width = copy.width;
  image.height = copy.height;
  image.stride = copy.stride;
  // The pixel size is told from the stride: for a width of 100, a stride of 300 is below 400 and
  // means 3 bytes, while 400 means 4 bytes with alpha.
  image.pixelStep = copy.stride < 4 * copy.width ? 3 : 4;
  image.hasAlpha = image.pixelStep == 4;
  image.swapRB = true;
  for (int channel = 0; channel < 3; ++channel)
    image.channels[channel] = copy.pixels + channel;

  // The preview starts from its last checkpoint when layer 0 changed only from the output looks on,
  // and otherwise keeps a new one once the photo is being edited (a photo only opened keeps none); the
  // full-size image is corrected in full, its checkpoint would be too large to keep.
  const std::uint64_t looksGeneration = m_looks != nullptr ? m_looks->generation() : 0;
  // At most one of these two is set: either the run resumes from a kept checkpoint or it fills a
  // new one.
  std::shared_ptr<const LayerCheckpoint> resume;
  std::shared_ptr<LayerCheckpoint> keep;
  if (!full) {
    const std::shared_ptr<const LayerCheckpoint> &kept = start.checkpoint;
    if (!recompute && kept &&
        kept->madeFrom(start.source, start.session, start.facesRevision, looksGeneration) &&
        kept->fits(copy.width, copy.height, copy.stride) && kept->sameBeforeOutputLooks(stack.record(0))) {
      resume = kept;
    } else if (start.correctedBefore) {
      keep = std::make_shared<LayerCheckpoint>();
      keep->pixels = m_spares.checkpointStorage();
      keep->source = start.source;
      keep->session = start.session;
      keep->facesRevision = start.facesRevision;
      keep->looksGeneration = looksGeneration;
    }
  }

  // A synchronous correction reports nothing and cannot be stopped.
  const std::atomic<bool> neverStop{false};
  // The run gets a pointer to this local copy, so what it changes reaches the working images only
  // if the correction is published.
  VTLDetector detection = start.detection;
  LayerRun run;
  run.useLibraries(m_libraries);
  run.looks = m_looks;
  run.faces = m_faces;
  // The run holds plain pointers; start, resume and keep own what they point to and must outlive
  // applyParameterStack().
  run.session = start.session.get();
  run.iso = start.iso;
  run.cameraModel = start.cameraName;
  run.detection = &detection;
  run.original = source.pixels;
  run.report = request != nullptr;
  run.step = step;
  run.total = total;
  run.stop = request != nullptr ? &request->stopFlag() : &neverStop;
  // The callback is a plain function pointer, so the request travels as the context.
  struct Forward {
    static bool progress(unsigned current, unsigned, void *context) {
      return static_cast<CorrectionRequest *>(context)->report(current);
    }
  };
  run.callback = request != nullptr ? &Forward::progress : nullptr;
  run.context = request;
  run.blueFirst = true;
  run.resumeFrom = resume.get();
  run.keepInto = keep.get();
  if (!applyParameterStack(image, stack, run))
    return;
  // Last check for a stop; from here on the result is published even if a stop arrives.
  if (request != nullptr && request->stopRequested())
    return;

  EngineSession &session = *start.session;
  detection.noiseDetected = session.noiseFound(session.noiseModeForPreset(stack.record(0).presetNumber));
  detection.tintDetected = session.abnormalTint(stack.record(0).tintMethod);
  detection.valid = true;
  std::shared_ptr<const LayerCheckpoint> next = resume;
  // A new checkpoint counts only when it has pixels. Otherwise next stays equal to resume, which
  // is null whenever a new one was begun.
  if (keep && !keep->pixels.empty())
    next = std::move(keep);
  if (full) {
    ImageBuffer display;
    if (!makeDisplayImage(copy, m_images.displayProfile(), display))
      return;
    // The corrected pixels are no longer needed once the display image exists, so they are freed
    // before publishing.
    copy.release();
    if (!m_images.publishCorrection(true, start.source, display, stack, detection, std::move(next)))
      return;
  } else {
    // Compared before next is moved away. After a resume both are the same checkpoint, which stays
    // in use, so its storage must not be recycled.
    const bool replaced = next != start.checkpoint;
    if (!m_images.publishPreviewCorrection(start.source, copy, stack, detection, std::move(next)))
      return;
    // Only a photo being edited keeps spares, so that photos only opened hold no more than before.
    if (start.correctedBefore) {
      m_spares.keepWorkingCopy(std::move(copy));
      if (replaced) {
        resume.reset();
        m_spares.recycle(std::move(start.checkpoint));
      }
    }
  }
  if (detector != nullptr) {
    const bool force = detector->forceAnalysis;
    *detector = detection;
    detector->forceAnalysis = force;
  }
  if (request != nullptr)
    request->report(total);
}
