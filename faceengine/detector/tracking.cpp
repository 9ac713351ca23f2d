#include "faceengine/detector/tracking.h"

#include <climits>
#include <cstring>

#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/faceprofiles.h"
#include "faceengine/detector/facesmoothing.h"
#include "faceengine/detector/imagecolour.h"
#include "faceengine/detector/integralimages.h"
#include "faceengine/detector/skinmap.h"
#include "faceengine/detector/windowscan.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

namespace {

std::int32_t maxOf(std::int32_t a, std::int32_t b) {
  return a > b ? a : b;
}
std::int32_t minOf(std::int32_t a, std::int32_t b) {
  return a < b ? a : b;
}

std::int64_t overlap(const DetectorRegion &a, const DetectorRegion &b) {
  const std::int32_t w = minOf(a.x + a.width, b.x + b.width) - maxOf(a.x, b.x);
  const std::int32_t h = minOf(a.y + a.height, b.y + b.height) - maxOf(a.y, b.y);
  return w > 0 && h > 0 ? std::int64_t(w) * h : 0;
}

DetectorRegion squareOf(const DetectorRegion &r) {
  const std::int32_t s = (r.width + r.height) / 2;
  return DetectorRegion{r.x + r.width / 2 - s / 2, r.y + r.height / 2 - s / 2, s, s};
}

bool quarterTurn(std::int32_t roll) {
  return roll == 0 || roll == 90 || roll == 180 || roll == -90;
}

void freeList(FaceDetector *d, FaceNodeList *list) {
  while (list->first) {
    FaceNode *node = list->first;
    FaceDetector_UnlinkFace(list, node);
    FaceDetector_FreeFace(d, node);
  }
}

// Puts the followed faces back in front of this frame's new detections.
void rejoin(FaceDetector *d, FaceNodeList *followed) {
  FaceNodeList fresh = d->faces;
  d->faces = *followed;
  *followed = FaceNodeList{};
  while (fresh.first) {
    FaceNode *node = fresh.first;
    FaceDetector_UnlinkFace(&fresh, node);
    FaceDetector_AppendFace(&d->faces, node);
  }
}

// The followed face takes the position and appearance of the detection that found it again.
void takeDetection(FaceNode *f, const FaceNode *n) {
  f->trackRect = n->trackRect;
  f->faceAngle = n->faceAngle;
  f->detectAngle = n->detectAngle;
  f->detectPose = n->detectPose;
  f->pose = n->pose;
  f->score = n->score;
  f->confidence = n->confidence;
  f->hitCount = n->hitCount;
  f->lumaLow = n->lumaLow;
  f->lumaMean = n->lumaMean;
  f->lumaHigh = n->lumaHigh;
  f->cbLow = n->cbLow;
  f->cbHigh = n->cbHigh;
  f->crLow = n->crLow;
  f->crHigh = n->crHigh;
  f->age = 0;
  f->missedFrames = 0;
  if (f->confirmations < 2)
    ++f->confirmations;
}

std::int32_t ageLimit(const FaceDetector *d) {
  const std::int32_t limit = d->config.keepFrames;
  const std::int32_t mode = d->imageStats.lightingMode;
  return mode == 1 || mode == 2 || mode == 4 ? 2 * limit : limit;
}

std::int32_t trackingQuality(const FaceNode *f) {
  std::int32_t q = minOf(100, (f->score * 102 + 512) >> 10) + 20 * f->hitCount;
  q += f->age < 10 ? 300 - 20 * f->age : 100;
  if (f->eyeA.width <= 0)
    q -= 50;
  if (f->eyeB.width <= 0)
    q -= 50;
  return q;
}

// Matches the frame's detections with the followed faces, follows the missed ones by their profiles,
// ages them and drops those gone too long; the new detections join as faces of their own.
std::int32_t bookkeeping(FaceDetector *d, FaceNodeList *followed) {
  for (FaceNode *f = followed->first; f; f = f->next) {
    FaceNode *best = nullptr;
    std::int64_t bestOverlap = 0;
    for (FaceNode *n = d->faces.first; n; n = n->next) {
      const std::int64_t o = overlap(f->trackRect, n->trackRect);
      if (o > bestOverlap) {
        bestOverlap = o;
        best = n;
      }
    }
    if (best) {
      takeDetection(f, best);
      FaceDetector_FreeFace(d, best);
    } else {
      ++f->missedFrames;
    }
  }
  const std::int32_t limit = ageLimit(d);
  for (FaceNode *f = followed->first; f;) {
    FaceNode *next = f->next;
    // A face seen once and missed at once (age still equal to its state word) was never followed.
    if (f->missedFrames != 0 && (f->age > limit || f->age == f->stateWord)) {
      FaceDetector_UnlinkFace(followed, f);
      FaceDetector_FreeFace(d, f);
    }
    f = next;
  }
  rejoin(d, followed);
  // Of two faces overlapping by more than half of the smaller, the earlier stays (followed faces
  // come first).
  for (FaceNode *a = d->faces.first; a; a = a->next) {
    for (FaceNode *b = a->next; b;) {
      FaceNode *next = b->next;
      const std::int64_t small =
          minOf(a->trackRect.width * a->trackRect.height, b->trackRect.width * b->trackRect.height);
      if (overlap(a->trackRect, b->trackRect) * 2 > small)
        FaceDetector_FreeFace(d, b);
      b = next;
    }
  }
  for (FaceNode *f = d->faces.first; f; f = f->next) {
    DetectorRegion moved{};
    if (FaceDetector_TrackByProfiles(d, f, squareOf(f->trackRect), &moved) && f->missedFrames != 0 &&
        moved.width > 0)
      f->trackRect = moved;
  }
  FaceDetector_LocateEyes(d);
  FaceDetector_SmoothTrackedFaces(d, d->workingImage.width, d->workingImage.height);
  for (FaceNode *f = d->faces.first; f; f = f->next) {
    if (f->faceId == 0)
      f->faceId = ++d->nextFaceId;
    f->quality = trackingQuality(f);
    if (f->faceAngle - f->detectAngle <= 20 && f->detectAngle - f->faceAngle <= 20)
      f->faceAngle = f->detectAngle;
    ++f->age;
    ++f->stateWord;
  }
  d->emptyFrames = d->faces.first ? 0 : d->emptyFrames + 1;
  return 0;
}

// The windows one scale pair offers at the given step.
std::int32_t pairWindows(const FaceDetector *d, std::int32_t k, std::int32_t step) {
  const std::int32_t base = k < d->scaleCount22 / 2 ? 22 : 14;
  const std::int32_t h = (base * d->scales[2 * k] + 512) >> 10;
  if ((d->options & FaceDetectorOption_SizeRange) && d->sizeLow <= d->sizeHigh &&
      (h < d->sizeLow || h > d->sizeHigh))
    return 0;
  const FaceDetectorSkinStats &stats = d->imageStats;
  if ((stats.lightingMode == 1 || stats.lightingMode == 2) && h <= (stats.lumaMedian >= 10 ? 10 : 30))
    return 0;
  const std::int32_t m = maxOf(2, (h * 49 + 512) >> 10);
  const std::int32_t q = maxOf(step, m);
  const std::int32_t dx = d->scanRegion.width - h - 2 * m - 3, dy = d->scanRegion.height - h - 2 * m - 3;
  return dx > 0 && dy > 0 ? (dx / q) * (dy / q) : 0;
}

// The centred share of the picture the region percentages give, grown to hold every followed face
// with room around it, so that a followed face is not lost at the region's edge.
DetectorRegion searchRegion(const FaceDetector *d) {
  const std::int32_t W = d->workingImage.width, H = d->workingImage.height;
  if (d->regionWidthPercent >= 100 && d->regionHeightPercent >= 100)
    return DetectorRegion{0, 0, W, H};
  const std::int32_t rw = d->regionWidthPercent * W / 100, rh = d->regionHeightPercent * H / 100;
  std::int32_t x0 = (W - rw) / 2, y0 = (H - rh) / 2, x1 = x0 + rw, y1 = y0 + rh;
  for (const FaceNode *f = d->faces.first; f; f = f->next) {
    const DetectorRegion q = squareOf(f->trackRect);
    const std::int32_t s = (q.width * 1229 + 512) >> 10;
    const std::int32_t reach = s / 2 + s / 4;
    const std::int32_t cx = q.x + q.width / 2, cy = q.y + q.height / 2;
    x0 = minOf(x0, cx - reach);
    y0 = minOf(y0, cy - reach);
    x1 = maxOf(x1, cx + reach);
    y1 = maxOf(y1, cy + reach);
  }
  x0 = maxOf(x0, 0);
  y0 = maxOf(y0, 0);
  x1 = minOf(x1, W);
  y1 = minOf(y1, H);
  return DetectorRegion{x0, y0, maxOf(0, x1 - x0), maxOf(0, y1 - y0)};
}

// Followed faces take the skin mode the picture's skin ratios give; while none is followed the
// empty frames rotate through the modes, so that a face the current mode misses is found later.
void chooseSkinMode(FaceDetector *d) {
  const FaceDetectorSkinStats &stats = d->imageStats;
  if (!stats.skinEnabled || !(d->options & FaceDetectorOption_SkinGuidance))
    return;
  static const std::int32_t kRotation[8] = {2, 2, 1, 2, 1, 2, 1, 0};
  const std::int32_t mode = !d->faces.first             ? kRotation[d->emptyFrames % 8]
                            : stats.skinRatioHalf > 512 ? 2
                            : stats.skinRatioFull <= 10 ? 0
                                                        : 1;
  FaceDetector_SetSkinMode(d, mode);
}

// The sizes of the faces followed for two frames or more, widened by about 15 % below and 30 %
// above; without such faces the last range stays while its hold lasts, else every size is searched.
void chooseSizeRange(FaceDetector *d) {
  std::int32_t low = INT_MAX, high = 0;
  bool qualifies = false;
  for (const FaceNode *f = d->faces.first; f; f = f->next) {
    const std::int32_t root = std::int32_t(FaceDetector_ISqrt(std::uint32_t(maxOf(0, f->startArea))));
    low = minOf(low, minOf(minOf(f->trackRect.width, f->trackRect.height), root));
    high = maxOf(high, maxOf(maxOf(f->trackRect.width, f->trackRect.height), root));
    qualifies = qualifies || (f->age < 6 && f->stateWord >= 2);
  }
  if (qualifies) {
    d->sizeLow = low - ((low * 154 + 512) >> 10);
    d->sizeHigh = high + ((high * 307 + 512) >> 10);
  } else if (d->sizeHold <= 0) {
    d->sizeLow = INT_MAX;
    d->sizeHigh = 0;
  }
}

} // namespace

bool FaceDetector_HasConfirmedFace(const FaceDetector *d) {
  for (const FaceNode *f = d->faces.first; f; f = f->next)
    if (f->confirmations > 1)
      return true;
  return false;
}

std::int32_t FaceDetector_ScanScalesBudgeted(FaceDetector *d, std::int32_t roll, std::int32_t pose) {
  const std::int32_t pairs = d->scaleCount / 2;
  auto *counts = static_cast<std::int32_t *>(
      pairs > 0 ? Beauty_Alloc(d->allocator, std::uint32_t(pairs) * sizeof(std::int32_t)) : nullptr);
  if (pairs > 0 && !counts)
    return d->progress(d->progressData, 1, 1) ? FaceStatus_DetectorFailed : FaceStatus_OutOfMemory;
  const std::int32_t savedStep = d->currentStep;
  d->currentStep = d->faces.first ? d->coarseStep : 2;
  std::int64_t total = 0;
  for (std::int32_t k = 0; k < pairs; ++k)
    total += counts[k] = pairWindows(d, k, d->currentStep);
  const std::int32_t cycle = maxOf(1, d->cycleLength);
  const std::int64_t share = (total + cycle - 1) / cycle;
  std::int64_t skip = share * minOf(d->cycleFrame, cycle - 1);
  std::int32_t k = 0;
  while (k < pairs && skip >= counts[k])
    skip -= counts[k++];
  std::int64_t budget = share;
  std::int32_t result = 0;
  for (; k < pairs && budget > 0 && result == 0; ++k) {
    d->baseSize = k < d->scaleCount22 / 2 ? 22 : 14;
    d->scanAngle = d->baseSize == 14 && !quarterTurn(roll) ? 0 : roll;
    d->scanPose = pose;
    d->candidateThreshold = 350;
    DetectorRegion rect = d->scanRegion;
    if (counts[k] == 0)
      rect.width = rect.height = 0;
    result = FaceDetector_ScanScale(d, d->scales[2 * k], d->scales[2 * k + 1], &rect,
                                    std::int32_t(budget < INT_MAX ? budget : INT_MAX), std::int32_t(skip));
    budget -= counts[k] - skip;
    skip = 0;
    if (d->config.faceListLimit > 0 && d->facesAdded >= d->config.faceListLimit)
      break;
  }
  d->currentStep = savedStep;
  Beauty_Free(d->allocator, counts);
  if (result != 0)
    return result;
  return d->progress(d->progressData, 1, 1) ? FaceStatus_DetectorFailed : 0;
}

std::int32_t FaceDetector_SearchAroundFace(FaceDetector *d, const DetectorRegion &box, std::int32_t roll,
                                           std::int32_t pose, std::int32_t minStep, std::int32_t) {
  if (box.width != box.height || box.width <= 0)
    return 0;
  const std::int32_t added = d->facesAdded;
  const std::int32_t sizes[3] = {box.width, (box.width * 1229 + 512) >> 10, (box.width * 853 + 512) >> 10};
  const std::int32_t cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  const std::int32_t savedStep = d->currentStep, savedFine = d->fineStep;
  for (const std::int32_t s : sizes) {
    if (s <= 13)
      continue;
    d->baseSize = s < 22 ? 14 : 22;
    d->scanAngle = d->baseSize == 14 && !quarterTurn(roll) ? 0 : roll;
    d->scanPose = pose;
    d->candidateThreshold = 350;
    const std::int32_t scale = s * 1024 / d->baseSize + 1;
    const std::int32_t margin = maxOf(2, (s * 49 + 512) >> 10);
    // Window origins from centre - s/2 - s/4 over 2 (s/4), with the scan's margins around them.
    const std::int32_t reach = s / 2 + s / 4 + margin + 1;
    DetectorRegion rect{cx - reach, cy - reach, 2 * reach + s / 2 + 2, 2 * reach + s / 2 + 2};
    const std::int32_t x1 = minOf(rect.x + rect.width, d->scanRegion.x + d->scanRegion.width);
    const std::int32_t y1 = minOf(rect.y + rect.height, d->scanRegion.y + d->scanRegion.height);
    rect.x = maxOf(rect.x, d->scanRegion.x);
    rect.y = maxOf(rect.y, d->scanRegion.y);
    rect.width = x1 - rect.x;
    rect.height = y1 - rect.y;
    d->currentStep = maxOf(minStep, margin);
    d->fineStep = 1;
    const std::int32_t result = FaceDetector_ScanScale(d, scale, scale, &rect, INT_MAX, 0);
    if (result != 0 || d->facesAdded > added)
      break;
  }
  d->currentStep = savedStep;
  d->fineStep = savedFine;
  return d->facesAdded > added ? 1 : 0;
}

std::int32_t FaceDetector_TrackFrame(FaceDetector *d) {
  FaceDetector_AdaptEffort(d, true);
  const std::int32_t configured = maxOf(
      1, std::int32_t(d->effort.activeFramesPerScan ? d->effort.activeFramesPerScan : d->framesPerScan));
  const std::int32_t shortest = minOf(configured, maxOf(1, std::int32_t(d->config.minFramesPerScan)));
  if (!d->faces.first) {
    d->cycleLength = shortest;
    d->cyclesWithFaces = 0;
  }
  if (d->cycleLength < 1)
    d->cycleLength = shortest;
  const bool limitSizes = d->options & FaceDetectorOption_SizeRange;
  if (d->options & (FaceDetectorOption_SizeRange | FaceDetectorOption_SizeHold))
    d->sizeHold = d->faces.first ? d->config.holdFrames : maxOf(0, d->sizeHold - 1);
  if (d->cycleFrame >= d->cycleLength) {
    if (d->faces.first) {
      if (d->cyclesWithFaces >= 1)
        d->cycleLength = minOf(configured, maxOf(shortest, d->cyclesWithFaces - 1));
      ++d->cyclesWithFaces;
    }
    d->cycleFrame = 0;
    if (d->entryCount > 0)
      d->trackEntry = (d->trackEntry + 1) % d->entryCount;
    if (limitSizes)
      chooseSizeRange(d);
  }

  bool aborted = d->progress(d->progressData, 0, -1) != 0;
  aborted = d->progress(d->progressData, 1, 1) != 0 || aborted;
  std::int32_t result = 0;
  const std::int32_t W = d->workingImage.width, H = d->workingImage.height;
  if (!aborted) {
    d->scanRegion = searchRegion(d);
    if (!FaceDetector_MeasureImageColour(d))
      return FaceStatus_OutOfMemory;
    d->skinRegion = DetectorRegion{0, 0, W, H};
    if (d->imageStats.skinEnabled)
      FaceDetector_BuildSkinMap(d);
    const DetectorRegion &r = d->scanRegion;
    FaceDetector_PrepareScanRegion(d, r.x, r.y, r.width, r.height, 1);
    chooseSkinMode(d);
  }

  // The base roll comes from the strongest face found recently.
  std::int32_t bestScore = INT_MIN;
  d->baseAngle = 0;
  if (!(d->options & 0x2000)) {
    for (const FaceNode *f = d->faces.first; f; f = f->next) {
      if (f->age > 2 || f->score <= bestScore)
        continue;
      bestScore = f->score;
      const std::int32_t r = f->faceAngle;
      d->baseAngle = r >= -45 && r <= 45 ? 0 : r >= -135 && r <= -46 ? -90 : r >= 56 && r <= 135 ? 90 : 180;
    }
  }

  FaceNodeList followed = d->faces;
  d->faces = FaceNodeList{};
  d->facesAdded = 0;
  if (!aborted) {
    for (FaceNode *f = followed.first; f && result == 0; f = f->next) {
      const DetectorRegion box = squareOf(f->trackRect);
      const std::int32_t roll = FaceDetector_NearestAllowedAngle(f->faceAngle);
      if (FaceDetector_SearchAroundFace(d, box, roll, 0, d->fineStep, 0))
        continue;
      if (f->detectPose != 0)
        FaceDetector_SearchAroundFace(d, box, roll, f->detectPose, d->fineStep, 0);
    }
    std::int32_t roll = d->entryCount > 0 ? d->baseAngle + d->entryRolls[d->trackEntry] : 0;
    roll = roll > 180 ? roll - 360 : roll <= -180 ? roll + 360 : roll;
    result = FaceDetector_ScanScalesBudgeted(d, roll, d->entryCount > 0 ? d->entryPoses[d->trackEntry] : 0);
    if (result == FaceStatus_DetectorFailed)
      aborted = true;
  }
  if (aborted || result != 0) {
    // A stopped or failed frame leaves the followed faces as they were.
    freeList(d, &d->faces);
    d->faces = followed;
  } else {
    if (d->faces.first)
      FaceDetector_MergeFaces(d);
    // Merging labels its groups from 1; a new face takes the next id of the sequence instead.
    for (FaceNode *n = d->faces.first; n; n = n->next)
      n->faceId = 0;
    result = bookkeeping(d, &followed);
  }
  ++d->cycleFrame;
  if (d->progress(d->progressData, 2, 0))
    aborted = true;
  if (result != 0 && result != FaceStatus_DetectorFailed)
    return result;
  return aborted ? FaceStatus_DetectorFailed : 0;
}
