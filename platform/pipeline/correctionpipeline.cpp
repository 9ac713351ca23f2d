/*
 * Corrects a working image by running a stack of parameter records over its pixels. runCorrection
 * decides whether there is work, clones the source and passes a LayerRun with services, progress
 * and stop state to applyParameterStack. That runs applyLayer for record 0 on the whole picture,
 * then for each masked record on a separate pixel copy that is blended back in. Inside a layer,
 * applyHead or a checkpoint supplies the pixels ahead of the output looks, and the finishing
 * stages follow. The applied stack is replaced and the picture published only when the stack
 * reports no stop.
 */
#include "platform/pipeline/correctionpipeline.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "platform/base/pixelformat.h"
#include "platform/base/platformlog.h"
#include "platform/base/scopedstage.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/enginesession.h"
#include "platform/engine/faceengineadapter.h"
#include "platform/looks/builtinlooks.h"
#include "platform/looks/lookregistry.h"
#include "platform/looks/luttable.h"
#include "platform/pipeline/imageblend.h"
#include "platform/pipeline/layercheckpoint.h"
#include "platform/pipeline/layermaskrenderer.h"
#include "platform/pipeline/noisestep.h"
#include "platform/pipeline/tonecurves.h"

namespace {

using Look = std::shared_ptr<const LutTable>;

// The channel pointers may stand in either colour order, so the lowest of the three marks where
// the pixel data starts.
std::uint8_t *firstByte(const ImageDescriptor &image) {
  return std::min({image.channels[0], image.channels[1], image.channels[2]});
}

// Moves the channel pointers to another buffer by keeping their offsets: channels at base + 2, + 1
// and + 0 become pixels + 2, + 1 and + 0. Nothing is allocated, and the new buffer must have the
// same stride and pixel layout.
ImageDescriptor withPixels(const ImageDescriptor &image, std::uint8_t *pixels) {
  ImageDescriptor copy = image;
  const std::uint8_t *base = firstByte(image);
  for (auto &channel : copy.channels) {
    channel = pixels + (channel - base);
  }
  return copy;
}

struct LookStep {
  Look look;
  int strength;
};

// Composes the looks of one stage into one table and applies it once; when a composition fails (sizes
// differ), applies each look on its own at its strength.
void applyLookStage(const std::vector<LookStep> &steps, const ImageDescriptor &image, bool sixteenBit,
                    bool alpha, bool blueFirst) {
  LutTable composite;
  bool composed = true;
  // The pixels stay untouched while composing, so a failure halfway can still fall back to the
  // separate looks without applying one twice.
  for (const LookStep &step : steps) {
    if (!composeLut(composite, step.look.get(), step.strength)) {
      composed = false;
      break;
    }
  }
  std::uint8_t *pixels = firstByte(image);
  if (composed) {
    // Each strength is already worked into the composite, so it goes on at a full 100; a step's
    // own strength here would count twice.
    applyLut(&composite, pixels, image.stride, image.width, image.height, sixteenBit, blueFirst, alpha,
             kLutTetrahedral, 100);
    return;
  }
  for (const LookStep &step : steps) {
    applyLut(step.look.get(), pixels, image.stride, image.width, image.height, sixteenBit, blueFirst, alpha,
             kLutTetrahedral, step.strength);
  }
}

Look builtinLook(LookRegistry *looks, const char *id) {
  return looks != nullptr ? looks->lookById(id, true) : nullptr;
}

Look keyedLook(LookRegistry *looks, const LutKey &key, bool builtin) {
  return looks != nullptr ? looks->lookByKey(key, builtin) : nullptr;
}

// The look of a signed finishing value: the first id for 0 and below, the second above.
LookStep finishingLook(LookRegistry *looks, int value, const char *negative, const char *positive) {
  // The sign picks the look and the magnitude its strength: -30 gives the first id at 30, 30 the
  // second at 30, and 0 the first at 0.
  return {builtinLook(looks, value <= 0 ? negative : positive), value < 0 ? -value : value};
}

// Counts and reports the steps of one layer and remembers a stop. The counter lives in the shared
// LayerRun, while the stop note belongs to this object, so applyLayer makes a new one for each
// layer.
class StepCheck {
public:
  explicit StepCheck(LayerRun &run) : m_run(run) {}

  // After a step: reports progress and notes a stop.
  void operator()() {
    // Without reporting, the stop flag is not read either, so such a run goes through all its
    // steps.
    if (!m_run.report) {
      return;
    }
    bool stopNow = false;
    if (m_run.callback != nullptr) {
      stopNow = m_run.callback(m_run.step, m_run.total, m_run.context);
    }
    ++m_run.step;
    if (stopNow || (m_run.stop != nullptr && m_run.stop->load())) {
      m_stopped = true;
    }
  }
  bool stopped() const { return m_stopped; }

private:
  LayerRun &m_run;
  bool m_stopped = false;
};

// True when it wrote the automatic strength into the detection record.
bool correctCore(const ImageDescriptor &image, const EngineParamRecord &record, LayerRun &run) {
  const bool automatic = record.exposureOn && record.ASSOn;
  int used = record.exposureOn && !record.ASSOn ? record.strength : 0;
  if (run.session == nullptr || run.session->profile() == nullptr || run.entries == nullptr ||
      !run.engineOn || run.entries->apply == nullptr) {
    return false;
  }
  VTL_ENGINE_IMAGE descriptor{image.width, image.height, image.stride, engineFormat(image, run.blueFirst),
                              firstByte(image)};
  VTLCOREPARAM parameters = makeCoreParams(record);
  const int result =
      run.entries->apply(&descriptor, run.engine, run.session->profile(), &parameters, nullptr, 100, nullptr);
  if (result == 0 && automatic) {
    used = parameters.iStrength;
  }
  if (automatic && run.detection != nullptr) {
    run.detection->autoStrengthValid = true;
    run.detection->autoStrength = used;
    return true;
  }
  return false;
}

void removeRedEyes(const ImageDescriptor &image, LayerRun &run) {
  if (run.session == nullptr || !run.session->redEyeDone() || run.entries == nullptr || !run.redEyeOn ||
      run.entries->reCorrectRegions == nullptr) {
    return;
  }
  RedEyeRegionList *regions = run.session->redEyeRegions(image.width);
  if (regions == nullptr || regions->count <= 0) {
    return;
  }
  RedEyeImageRecord record;
  record.width = image.width;
  record.height = image.height;
  record.format = libraryFormat(image, run.blueFirst);
  record.stride = image.stride;
  record.pixels = firstByte(image);
  // The same swap runs before and after the library call, so the second undoes the first; a return
  // between them would leave swapped samples exchanged.
  swapRedBlue16(image, run.blueFirst);
  run.entries->reCorrectRegions(&record, regions, nullptr, nullptr, 0);
  swapRedBlue16(image, run.blueFirst);
}

// Adds in int and clamps before narrowing, so samples saturate rather than wrap: 250 + 10 gives
// 255 in 8 bits, not 4. The step counts samples, not bytes, and only the first three of each pixel
// change.
template <typename Sample>
void addDeltas(const ImageDescriptor &image, const int deltas[3], int step, int maximum) {
  std::uint8_t *base = firstByte(image);
  for (int y = 0; y < image.height; ++y) {
    auto *pixel = reinterpret_cast<Sample *>(base + static_cast<std::ptrdiff_t>(y) * image.stride);
    for (int x = 0; x < image.width; ++x, pixel += step) {
      for (int c = 0; c < 3; ++c) {
        pixel[c] = static_cast<Sample>(std::clamp(static_cast<int>(pixel[c]) + deltas[c], 0, maximum));
      }
    }
  }
}

// Hands the results of an analysis to the caller's detector, leaving its requests as they are.
void reportDetection(VTLDetector &detector, const VTLDetector &found) {
  detector.valid = true;
  detector.noiseDetected = found.noiseDetected;
  detector.tintDetected = found.tintDetected;
  detector.autoStrengthValid = found.autoStrengthValid;
  detector.autoStrength = found.autoStrength;
  detector.backgroundValid = found.backgroundValid;
  detector.backgroundRgb = found.backgroundRgb;
}

} // namespace

// Stores the address of the entry points, not a copy, so they must stay alive as long as a
// correction uses these services.
void CorrectionServices::useLibraries(const CorrectionLibraries &libraries) {
  entries = &libraries.entries();
  engine = libraries.engine();
  engineOn = libraries.engineFeature();
  noiseOn = libraries.noiseFeature();
  redEyeOn = libraries.redEyeFeature();
}

void applyColourDeltas(const ImageDescriptor &image, int deltaR, int deltaG, int deltaB, bool blueFirst) {
  if ((deltaR == 0 && deltaG == 0 && deltaB == 0) || image.isEmpty()) {
    return;
  }
  const bool sixteenBit = image.depth == 1;
  const int scale = sixteenBit ? 256 : 1;
  const int deltas[3] = {(blueFirst ? deltaB : deltaR) * scale, deltaG * scale,
                         (blueFirst ? deltaR : deltaB) * scale};
  // The pixel step is in bytes: 8 bytes of 16-bit samples make 4 samples, and 6 bytes make 3.
  const int step = image.pixelStep / (sixteenBit ? 2 : 1) > 3 ? 4 : 3;
  if (sixteenBit) {
    addDeltas<std::uint16_t>(image, deltas, step, 65535);
  } else {
    addDeltas<std::uint8_t>(image, deltas, step, 255);
  }
}

namespace {

// What the steps before the output looks leave for a checkpoint.
struct HeadResult {
  // Every look they asked for was there.
  bool looksFound = true;
  bool wroteStrength = false;
};

// The steps before the output looks, each followed by the check.
void applyHead(const ImageDescriptor &image, EngineParamRecord &record, LayerRun &run, StepCheck &check,
               HeadResult &result) {
  const bool sixteenBit = image.depth == 1;
  const bool alpha = image.pixelStep / (sixteenBit ? 2 : 1) > 3;
  const TonePicture picture{firstByte(image), image.width, image.height, image.stride, sixteenBit, alpha};
  namespace Id = BuiltinLookIds;

  if (record.bPreprocessEV) {
    applyPreExposure(picture, record.iPreprocessEV);
  }
  check();

  if (!check.stopped()) {
    std::vector<LookStep> input;
    // A look that cannot be read now may be read later, so pixels made without it are not kept.
    auto add = [&](Look look, int strength, bool named) {
      // The test must come before the move below, which leaves the look null.
      result.looksFound = result.looksFound && (look != nullptr || !named);
      input.push_back({std::move(look), strength});
    };
    if (record.bNeutralDensity) {
      add(builtinLook(run.looks, Id::NeutralDensity), record.iNeutralDensity, true);
    }
    // This step is added even when the record names no look; an unnamed null look does not count
    // as missing, so it does not prevent a checkpoint.
    add(keyedLook(run.looks, record.inLUT, false), record.iInLUTstrength, !record.inLUT.isNone());
    if (record.bBuiltinInLutSky) {
      add(keyedLook(run.looks, record.guidBuiltinInlutSky, true), record.iBuiltinInLutSky,
          !record.guidBuiltinInlutSky.isNone());
    }
    if (record.bBuiltinInLutFoliage) {
      add(keyedLook(run.looks, record.guidBuiltinInlutFoliageGreen, true), record.iBuiltinInLutFoliageGreen,
          !record.guidBuiltinInlutFoliageGreen.isNone());
      add(keyedLook(run.looks, record.guidBuiltinInlutFoliageBrown, true), record.iBuiltinInLutFoliageBrown,
          !record.guidBuiltinInlutFoliageBrown.isNone());
    }
    ScopedStage stage("correct: input looks");
    applyLookStage(input, image, sixteenBit, alpha, run.blueFirst);
  }
  check();

  if (!check.stopped() && record.noiseRemovalOn && record.vtOpacity > 0) {
    // Written before the copy below, so the filter sees the photo's values, and also when the
    // filter cannot run; resumeHead uses the same condition to leave the record alike.
    record.iso = run.iso;
    record.setCameraModel(run.cameraModel);
    if (run.session != nullptr && run.entries != nullptr && run.noiseOn) {
      const EngineParamRecord copy = record;
      ScopedStage stage("correct: noise filter");
      filterNoise(copy, *run.session, *run.entries, image, run.blueFirst);
    }
  }
  check();

  if (!check.stopped() && needsCoreCorrection(record) && record.vtOpacity > 0) {
    ScopedStage stage("correct: engine");
    result.wroteStrength = correctCore(image, record, run);
  }
  check();

  if (!check.stopped() && run.original != nullptr) {
    const ImageDescriptor original = withPixels(image, const_cast<std::uint8_t *>(run.original));
    blendImages(original, image, record.vtOpacity, nullptr, false);
  }
  check();

  if (!check.stopped() && record.redeye) {
    ScopedStage stage("correct: red-eye");
    removeRedEyes(image, run);
  }
  check();

  if (!check.stopped() && needsBeautify(record) && run.faces != nullptr) {
    const EngineParamRecord copy = record;
    if (run.session != nullptr)
      run.session->awaitFaces();
    ScopedStage stage("correct: beautify");
    run.faces->beautify(copy, image, run.blueFirst, true, true, run.session);
  }
  check();
}

// Puts a checkpoint's pixels and automatic strength in place of the steps before the output looks; the
// checks still run, so progress and stops go as in a full run.
void resumeHead(const ImageDescriptor &image, EngineParamRecord &record, const LayerCheckpoint &from,
                LayerRun &run, StepCheck &check) {
  // Copies as many bytes as the checkpoint holds, so the picture needs at least that much room;
  // keepHead stored stride times height.
  std::memcpy(firstByte(image), from.pixels.data(), from.pixels.size());
  // The noise step writes the photo's facts into the record, and the stack keeps them.
  if (record.noiseRemovalOn && record.vtOpacity > 0) {
    record.iso = run.iso;
    record.setCameraModel(run.cameraModel);
  }
  if (from.wroteStrength && run.detection != nullptr) {
    run.detection->autoStrengthValid = from.autoStrengthValid;
    run.detection->autoStrength = from.autoStrength;
  }
  // applyHead makes seven checks, one after each of its steps. The two counts must change
  // together, or progress would differ between a full and a resumed layer.
  for (int i = 0; i < 7; ++i) {
    check();
  }
}

// Copies whole rows, padding included, so resumeHead can put them back in one go. The copy can run
// out of memory; applyLayer catches that.
void keepHead(const ImageDescriptor &image, const EngineParamRecord &requested, const HeadResult &result,
              const LayerRun &run, LayerCheckpoint &into) {
  into.record = requested;
  into.width = image.width;
  into.height = image.height;
  into.stride = image.stride;
  const std::uint8_t *pixels = firstByte(image);
  into.pixels.assign(pixels, pixels + static_cast<std::size_t>(image.stride) *
                                          static_cast<std::size_t>(image.height));
  into.wroteStrength = result.wroteStrength;
  // wroteStrength is true only when correctCore had a detection record, so the pointer is read
  // only then.
  into.autoStrengthValid = result.wroteStrength && run.detection->autoStrengthValid;
  into.autoStrength = result.wroteStrength ? run.detection->autoStrength : 0;
}

} // namespace

bool applyLayer(const ImageDescriptor &image, EngineParamRecord &record, LayerRun &run) {
  if (image.isEmpty()) {
    return true;
  }
  const bool sixteenBit = image.depth == 1;
  const bool alpha = image.pixelStep / (sixteenBit ? 2 : 1) > 3;
  const TonePicture picture{firstByte(image), image.width, image.height, image.stride, sixteenBit, alpha};
  namespace Id = BuiltinLookIds;
  StepCheck check(run);

  if (run.resumeFrom != nullptr) {
    resumeHead(image, record, *run.resumeFrom, run, check);
  } else {
    // The record as asked for, before the noise step writes the photo's facts into it.
    std::optional<EngineParamRecord> requested;
    if (run.keepInto != nullptr) {
      requested = record;
    }
    HeadResult result;
    applyHead(image, record, run, check, result);
    // A stopped head or a missing named look leaves pixels that do not match the record, so
    // neither is kept.
    if (requested && !check.stopped() && result.looksFound) {
      try {
        keepHead(image, *requested, result, run, *run.keepInto);
      } catch (const std::bad_alloc &) {
        // Without room for the checkpoint the next correction simply runs in full.
        run.keepInto->pixels.clear();
      }
    }
  }

  // The finishing stages run even after a stop, so a stopped layer still ends in a consistent state.
  ScopedStage finishingStage("correct: output looks and finishing");
  std::vector<LookStep> output;
  if (record.bBuiltinOutLutVibrancy) {
    output.push_back({builtinLook(run.looks, Id::OutputVibrancy), record.iBuiltinOutLutVibrancy});
  }
  output.push_back({keyedLook(run.looks, record.outLUT, false), record.iOutLUTstrength});
  applyLookStage(output, image, sixteenBit, alpha, run.blueFirst);

  // Works on pixels that already have the output looks; the other way round, shifted colours would
  // go into the tables.
  applyColourDeltas(image, record.iDeltaR, record.iDeltaG, record.iDeltaB, run.blueFirst);

  if (record.bFinishExposure || record.bFinishContrast || record.bFinishShadows || record.bFinishBlacks ||
      record.bFinishWhites || record.bFinishHighlights) {
    // A switched-off control is passed as 0, so its stored value has no influence when another
    // control brings the curves into play.
    applyFinishingCurves(picture, record.bFinishExposure ? record.iFinishExposure : 0,
                         record.bFinishContrast ? record.iFinishContrast : 0,
                         record.bFinishShadows ? record.iFinishShadows : 0,
                         record.bFinishBlacks ? record.iFinishBlacks : 0,
                         record.bFinishWhites ? record.iFinishWhites : 0,
                         record.bFinishHighlights ? record.iFinishHighlights : 0);
  }

  // Each control that is on adds one look, in the order saturation, temperature, tint, vibrancy.
  // With none on, the empty list makes applyLookStage apply a default-built table.
  std::vector<LookStep> finishing;
  if (record.bFinishSaturation) {
    finishing.push_back(
        finishingLook(run.looks, record.iFinishSaturation, Id::SaturationLess, Id::SaturationMore));
  }
  if (record.bFinishTemp) {
    finishing.push_back(
        finishingLook(run.looks, record.iFinishTemp, Id::TemperatureCool, Id::TemperatureWarm));
  }
  if (record.bFinishTint) {
    finishing.push_back(finishingLook(run.looks, record.iFinishTint, Id::TintGreen, Id::TintMagenta));
  }
  if (record.bFinishVibrancy) {
    finishing.push_back(finishingLook(run.looks, record.iFinishVibrancy, Id::VibrancyLess, Id::VibrancyMore));
  }
  applyLookStage(finishing, image, sixteenBit, alpha, run.blueFirst);

  return !check.stopped();
}

bool applyParameterStack(const ImageDescriptor &image, EngineParamStack &stack, LayerRun &run) {
  if (image.isEmpty() || stack.count() <= 0) {
    return true;
  }
  const std::size_t length = static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height);
  const int active = stack.activeLayerCount();
  std::uint8_t *pixels = firstByte(image);
  // The run belongs to the caller, so these three fields are remembered here, cleared for the
  // local layers and put back at the end, after a memory failure too.
  VTLDetector *detection = run.detection;
  const LayerCheckpoint *resumeFrom = run.resumeFrom;
  LayerCheckpoint *keepInto = run.keepInto;
  bool result = applyLayer(image, stack.record(0), run);
  if (active <= 1) {
    return result;
  }
  run.resumeFrom = nullptr;
  run.keepInto = nullptr;
  // Out of memory for the local layers' copies or masks: the correction reports a stop, so that no half
  // result is published.
  try {
    // A: the starting pixels of each local layer; B: the layer-0 result, kept for layer 2.
    std::vector<std::uint8_t> startA(pixels, pixels + length);
    std::vector<std::uint8_t> startB;
    // startA changes while layer 1 is corrected, so with more than two active layers a second copy
    // of the layer-0 result is kept.
    if (active > 2) {
      startB = startA;
    }
    int done = 0;
    // Without a detection record correctCore cannot overwrite the strength found for layer 0.
    run.detection = nullptr;
    for (int i = 1; i < stack.count(); ++i) {
      const LayerMask &mask = stack.mask(i);
      if (mask.type == 0) {
        continue;
      }
      // Layers 1 and 2 both start from the layer-0 result, later ones from the picture with the
      // earlier layers blended in. If layer 1 was skipped, startA still holds the layer-0 pixels,
      // so an empty startB does no harm.
      if (i == 2 && !startB.empty()) {
        startA = startB;
      } else if (i >= 3) {
        std::memcpy(startA.data(), pixels, length);
      }
      // Sets the counter to the layer's own share, whatever the previous layer reached: with 3
      // active layers and a total of 30, the first local layer starts at 1 * 30 / 3 = 10 and the
      // second at 20. The wider type keeps the product from overflowing.
      run.step = static_cast<unsigned>((done + 1) * static_cast<unsigned long long>(run.total) /
                                       static_cast<unsigned>(active));
      ++done;
      const ImageDescriptor layerImage = withPixels(image, startA.data());
      result = applyLayer(layerImage, stack.record(i), run);

      const CropFrame &crop = stack.cropFrame();
      // Aspect ratio of the cropped area: a crop 0.5 wide and 1 high on a 3000 x 2000 picture
      // gives 0.5 * 1.5 = 0.75, and an odd number of quarter turns makes it 1 / 0.75, about 1.33.
      float aspect =
          crop.width / crop.height * static_cast<float>(image.width) / static_cast<float>(image.height);
      if (quarterTurns(crop.rotation) % 2 == 1) {
        aspect = 1.0f / aspect;
      }
      const MaskRaster layerMask = renderLayerMask(mask, aspect, crop, image.width, image.height);
      blendImages(layerImage, image, 100, &layerMask, maskBlendsInverted(mask));
    }
  } catch (const std::bad_alloc &) {
    platformWarning("not enough memory for the local layers of a correction");
    result = false;
  }
  run.detection = detection;
  run.resumeFrom = resumeFrom;
  run.keepInto = keepInto;
  return result;
}

bool runCorrection(CorrectionContext &context, const EngineParamStack &requested, VTLDetector *detector,
                   bool fullRes) {
  const bool full = fullRes && !context.lowResOnly;
  // The noise step writes into the records, so the layers get a private copy and the caller's
  // stack stays as it was.
  EngineParamStack stack(requested.count());
  stack.copyFrom(requested);

  if (context.waitForAnalysis) {
    context.waitForAnalysis();
  }
  // Declared at function level, so that in preview-only mode the lock is held until one of the
  // returns below releases it.
  std::unique_lock<std::mutex> imagesLock;
  if (context.imagesLock != nullptr) {
    imagesLock = std::unique_lock<std::mutex>(*context.imagesLock);
    // Outside preview-only mode the lock only waits for a load in progress.
    if (!context.lowResOnly) {
      imagesLock.unlock();
    }
  }
  // Progress calls and cancellation count only on the correction worker; a call from another
  // thread runs through without either.
  const bool onWorker = context.onCorrectionWorker ? context.onCorrectionWorker() : false;
  // Each active layer gets ten steps. With one layer and a callback, the worker reports 0 and 1
  // here, 2 to 8 from the seven checks, and 10 at the end.
  const unsigned total = 10u * static_cast<unsigned>(stack.activeLayerCount());
  unsigned step = 0;
  const CorrectionProgress callback = context.progressCallback;
  auto cancelled = [&] { return context.cancel != nullptr && context.cancel->load(); };

  bool go = true;
  if (onWorker) {
    if (callback != nullptr) {
      step = 1;
      go = !callback(0, total, context.progressContext);
    }
    if (go && cancelled()) {
      go = false;
    }
  }
  // Read before the detector is reset, because the reset overwrites the request; it is set again
  // further down.
  const bool recompute = detector != nullptr && detector->forceAnalysis;
  if (go && detector != nullptr) {
    *detector = VTLDetector{};
  }
  ImageBuffer *source = full ? context.fullSource : context.previewSource;
  if (source == nullptr || !source->hasPixels() || context.session == nullptr) {
    go = false;
  }
  VTLDetector stored = context.detection != nullptr ? *context.detection : VTLDetector{};
  if (go) {
    EngineParamStack *last = full ? context.fullApplied : context.previewApplied;
    // Preview and full image each have their own last stack, so a finished preview does not let a
    // full-size correction be skipped.
    bool same = last != nullptr && *last == stack && !stack.needsBeautify();
    if (recompute) {
      detector->forceAnalysis = true;
      stored.forceAnalysis = true;
      stored.backgroundValid = false;
      if (context.detection != nullptr) {
        *context.detection = stored;
      }
      same = false;
    }
    if (same) {
      if (detector != nullptr) {
        if (stored.valid) {
          reportDetection(*detector, stored);
        } else {
          *detector = VTLDetector{};
        }
      }
      if (onWorker && callback != nullptr && context.progressContext != nullptr) {
        // Going one past the total tells a skipped correction from a finished one: 11 of 10
        // against 10 of 10 for one layer.
        callback(total + 1, total, context.progressContext);
      }
      go = false;
    }
  }
  if (!go) {
    return true;
  }

  // The steps work on a clone, so the source stays uncorrected for the opacity fade and for the
  // next correction.
  ImageBuffer copy = source->clone();
  if (!copy.hasPixels()) {
    return true;
  }
  if (onWorker && callback != nullptr) {
    const bool stopNow = callback(step, total, context.progressContext);
    ++step;
    if (stopNow) {
      return true;
    }
  }
  if (onWorker && cancelled()) {
    return true;
  }

  ImageDescriptor image;
  image.depth = 0;
  image.width = copy.width;
  image.height = copy.height;
  image.stride = copy.stride;
  // The copy's own pixel size: rows of 1 to 3 pixels are padded to four bytes a pixel or more, which
  // the stride alone would take for a fourth sample.
  image.pixelStep = copy.bytesPerPixel();
  image.hasAlpha = image.pixelStep == 4;
  image.swapRB = true;
  image.channels[0] = copy.pixels;
  image.channels[1] = copy.pixels + 1;
  image.channels[2] = copy.pixels + 2;

  // The stored detection record receives the automatic strength; it is kept only on success.
  VTLDetector detection = stored;
  LayerRun run;
  // Assigns only the services part that both types share; the fields that LayerRun adds are filled
  // in one by one below.
  static_cast<CorrectionServices &>(run) = context;
  run.cameraModel = context.cameraName;
  run.detection = &detection;
  run.original = source->pixels;
  run.report = onWorker;
  run.step = step;
  run.total = total;
  run.callback = callback;
  run.context = context.progressContext;
  run.stop = context.cancel;
  run.blueFirst = true;
  // A stop or a memory failure drops the clone and the local detection record. The applied stack
  // is not replaced, so these settings are not taken for finished on the next call.
  if (!applyParameterStack(image, stack, run)) {
    return true;
  }

  EngineParamStack *last = full ? context.fullApplied : context.previewApplied;
  if (last != nullptr) {
    last->copyFrom(stack);
  }
  if (context.publish) {
    context.publish(copy, full);
  }
  EngineSession &session = *context.session;
  // Noise and tint are judged by the preset and tint method of layer 0; the local layers do not
  // count.
  detection.noiseDetected = session.noiseFound(session.noiseModeForPreset(stack.record(0).presetNumber));
  detection.tintDetected = session.abnormalTint(stack.record(0).tintMethod);
  detection.valid = true;
  if (context.detection != nullptr) {
    *context.detection = detection;
  }
  if (detector != nullptr) {
    reportDetection(*detector, detection);
  }
  if (onWorker && callback != nullptr) {
    callback(total, total, context.progressContext);
  }
  return true;
}
