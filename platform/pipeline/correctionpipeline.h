#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/engine/correctionentrypoints.h"
#include "platform/engine/engineparamstack.h"
#include "platform/engine/vtldetector.h"

class CorrectionLibraries;
class EngineSession;
struct LayerCheckpoint;
class FaceEngineAdapter;
class LookRegistry;

// Progress of an asynchronous correction: (current, total, context); true asks the correction to stop.
using CorrectionProgress = bool (*)(unsigned current, unsigned total, void *context);

// The libraries, look and face services and photo facts that a correction and each of its layers use.
struct CorrectionServices {
  // The outside libraries' entry points and engine object, and the features that may run.
  const CorrectionEntryPoints *entries = nullptr;
  VTL_ENGINE engine = nullptr;
  bool engineOn = false;
  bool noiseOn = false;
  bool redEyeOn = false;
  LookRegistry *looks = nullptr;
  FaceEngineAdapter *faces = nullptr;
  EngineSession *session = nullptr;
  // ISO speed of the photo, -1 when unknown.
  int iso = -1;

  // Takes the entry points, engine and feature switches of loaded libraries.
  void useLibraries(const CorrectionLibraries &libraries);
};

// What the steps of one layer read besides the picture and the layer's record.
struct LayerRun : CorrectionServices {
  // Camera make and model of the photo.
  std::string cameraModel;
  // Receives the engine's automatic strength; none for the local layers.
  VTLDetector *detection = nullptr;
  // The uncorrected original in the picture's layout, for the opacity fade; none skips the fade.
  const std::uint8_t *original = nullptr;
  // Progress: reported only when report is set; step counts up across layers.
  bool report = false;
  unsigned step = 0;
  unsigned total = 0;
  CorrectionProgress callback = nullptr;
  void *context = nullptr;
  const std::atomic<bool> *stop = nullptr;
  // The first sample of a pixel is blue.
  bool blueFirst = true;
  // Layer 0 only: starts from these pixels instead of running the steps before the output looks (the
  // caller has checked that they fit the picture and its record), or keeps its pixels there into this
  // checkpoint when those steps ran unstopped. Neither is set for the local layers.
  const LayerCheckpoint *resumeFrom = nullptr;
  LayerCheckpoint *keepInto = nullptr;
};

// The steps of one layer on the picture in place: pre-exposure, input looks, noise removal, core
// correction, opacity fade, red-eye removal, beautification, output looks, colour deltas, finishing
// curves and finishing looks. A stop skips the steps up to beautification; the rest still run. The noise
// step writes the photo's ISO speed and camera into the record. True when no stop was asked for.
bool applyLayer(const ImageDescriptor &image, EngineParamRecord &record, LayerRun &run);

// Layer 0 on the whole picture, then every active local layer corrected from its own starting pixels
// and blended in through its mask. Returns the result of the last layer; false too when there is no
// memory for the local layers (then the picture holds a partial result, to be discarded).
bool applyParameterStack(const ImageDescriptor &image, EngineParamStack &stack, LayerRun &run);

// Adds the deltas to every pixel (blue first: the first sample gets the blue delta), clamped; 16-bit
// samples take 256 times the delta. A pixel step of four samples leaves the fourth (alpha) alone.
void applyColourDeltas(const ImageDescriptor &image, int deltaR, int deltaG, int deltaB, bool blueFirst);

// What a correction of the working image reads from and writes into the platform object.
struct CorrectionContext : CorrectionServices {
  std::string cameraName;
  // Preview-only mode: corrections always work on the preview and hold the image lock throughout.
  bool lowResOnly = false;
  ImageBuffer *previewSource = nullptr;
  ImageBuffer *fullSource = nullptr;
  // The stacks of the last finished corrections; replaced only when a correction runs to its end.
  EngineParamStack *previewApplied = nullptr;
  EngineParamStack *fullApplied = nullptr;
  // The detection results of the last correction.
  VTLDetector *detection = nullptr;
  std::mutex *imagesLock = nullptr;
  std::atomic<bool> *cancel = nullptr;
  CorrectionProgress progressCallback = nullptr;
  void *progressContext = nullptr;
  // Returns once the analysis worker has ended.
  std::function<void()> waitForAnalysis;
  // Whether the calling thread is the correction worker's.
  std::function<bool()> onCorrectionWorker;
  // Turns the corrected working copy into the corrected display copy of the preview or full image.
  std::function<void(const ImageBuffer &corrected, bool fullRes)> publish;
};

// Corrects the preview or full-size working image with a copy of the stack; skips the work when the
// stack equals the last applied one (unless beautification is on or the detector forces an analysis).
// Always true.
bool runCorrection(CorrectionContext &context, const EngineParamStack &stack, VTLDetector *detector,
                   bool fullRes);
