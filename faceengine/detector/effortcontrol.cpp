/*
 * Steers how much searching a tracked frame does from the times the caller measured.
 * FaceDetector_TakeTiming stores a sample and refreshes the mean and the budget in d->effort;
 * FaceDetector_AdaptEffort then reads them and moves the effort by at most one step. Each step
 * sets effortSamples back to 1, so that times from before the change soon stop counting. Without a
 * timing record the effort returns to the detector's defaults.
 */
#include "faceengine/detector/effortcontrol.h"

#include "faceengine/detector/facedetector.h"
#include "faceengine/kit/facestatus.h"

std::int32_t FaceDetector_TakeTiming(FaceDetector *d, const FaceDetectorTiming *timing) {
  FaceDetectorEffort &e = d->effort;
  if (!timing) {
    e.timingMissing = 1;
    return FaceStatus_Ok;
  }
  if (timing->reserved)
    return FaceStatus_Unsupported;
  e.timingMissing = 0;
  e.times[e.nextTime] = timing->measuredTime;
  e.nextTime = (e.nextTime + 1) % FaceDetectorEffortSamples;
  e.timeCount += e.timeCount < FaceDetectorEffortSamples ? 1 : 0;
  std::int32_t samples = e.effortSamples < 1 ? 1 : e.effortSamples;
  samples = samples < e.timeCount ? samples : e.timeCount;
  std::int64_t sum = 0;
  // Walks back from the newest sample; with nextTime 0 the first one read is slot 8.
  for (std::int32_t k = 1; k <= samples; ++k)
    sum += e.times[(e.nextTime - k + FaceDetectorEffortSamples) % FaceDetectorEffortSamples];
  e.measuredTime = std::int32_t(sum / samples);
  // The average widens by a frame at a time while it covers less than a cycle, or fewer than two.
  if (e.effortSamples < FaceDetectorEffortSamples &&
      (std::uint32_t(e.effortSamples) < e.activeFramesPerScan || e.effortSamples < 2))
    ++e.effortSamples;
  e.timeBudget = timing->timeBudget;
  // From 101 to 109 the smoothing stays as it was, so a budget wavering around 100 does not switch
  // it back and forth.
  if (e.timeBudget > 109)
    e.activeSmoothing = 0;
  else if (e.timeBudget <= 100)
    e.activeSmoothing = d->smoothing;
  return FaceStatus_Ok;
}

void FaceDetector_AdaptEffort(FaceDetector *d, bool mayGrow) {
  FaceDetectorEffort &e = d->effort;
  // Keeps the flags from before any finer step, as the base for later rebuilding.
  if (e.savedSearchFlags == 0)
    e.savedSearchFlags = e.searchFlags;
  if (e.timingMissing) {
    if (!mayGrow)
      e.activeFramesPerScan = d->framesPerScan;
    e.extraAngles = 0;
    e.cycleShare = d->cycleShareDefault;
    e.activeSmoothing = d->smoothing;
    e.effortSamples = 1;
    return;
  }
  bool finer = e.searchFlags & FaceDetectorSearch_FinerStep;
  bool changed = false;
  const std::int64_t budget = e.timeBudget;
  // With a budget of 100, a mean below 80 adds work, 80 to 99 changes nothing, and 100 or more
  // removes work.
  if (std::int64_t(e.measuredTime) < budget * 80 / 100) {
    changed = true;
    if (e.activeFramesPerScan >= 2) {
      if (e.activeFramesPerScan == 2)
        e.cycleShare = 1;
      --e.activeFramesPerScan;
    } else if (e.extraAngles < d->distinctRolls) {
      ++e.extraAngles;
    } else if (!finer) {
      finer = true;
    } else {
      changed = false;
    }
  } else if (e.measuredTime >= budget) {
    changed = true;
    if (finer) {
      finer = false;
    } else if (e.extraAngles > 0) {
      --e.extraAngles;
    } else if (mayGrow && e.activeFramesPerScan < d->framesPerScan) {
      ++e.activeFramesPerScan;
      if (e.activeFramesPerScan > 1)
        e.cycleShare = d->cycleShareDefault;
      e.effortSamples = 1;
      e.searchFlags = e.savedSearchFlags;
      // Leaves early because the flags are already restored and no extra angles are active.
      return;
    } else {
      changed = false;
    }
  }
  if (changed)
    e.effortSamples = 1;
  if (e.extraAngles > 0) {
    // Extra angles take the whole scan into one frame.
    e.activeFramesPerScan = 1;
    e.cycleShare = 1;
  }
  e.searchFlags = (e.savedSearchFlags & ~FaceDetectorSearch_FinerStep) |
                  (finer ? std::uint32_t(FaceDetectorSearch_FinerStep) : 0u);
}
