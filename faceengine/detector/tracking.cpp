#include "faceengine/detector/tracking.h"

#include <climits>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/faceprofiles.h"
#include "faceengine/detector/facesmoothing.h"
#include "faceengine/detector/imagecolour.h"
#include "faceengine/detector/integralimages.h"
#include "faceengine/detector/searcharoundface.h"
#include "faceengine/detector/skinmap.h"
#include "faceengine/detector/trackingsearch.h"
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

std::int32_t wrapAngle(std::int32_t a) {
  return a > 180 ? a - 360 : a <= -180 ? a + 360 : a;
}

// The followed face whose roll leads the frame's search: seen in the last two frames, followed for
// ten, the best score; null when none qualifies.
const FaceNode *dominantFace(const FaceDetector *d) {
  const FaceNode *best = nullptr;
  for (const FaceNode *f = d->faces.first; f; f = f->next)
    if (f->age <= 2 && f->stateWord > 9 && (!best || f->score > best->score))
      best = f;
  return best;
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
    if (!FaceDetector_TrackByProfiles(d, f, squareOf(f->trackRect), &moved) || f->missedFrames == 0 ||
        moved.width <= 0)
      continue;
    const DetectorRegion walked = FaceDetector_WalkTrackedBox(d, f, moved);
    // Stopped short: the profiles are those of where the face stays.
    if (walked.x != moved.x || walked.y != moved.y || walked.width != moved.width ||
        walked.height != moved.height) {
      constexpr std::int64_t one = 65536;
      FaceDetector_BuildProfiles(
          d, &f->columnProfile, &f->rowProfile, 22, 22,
          FixedRect{walked.x * one, walked.y * one, walked.width * one, walked.height * one});
    }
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

// The centred share of the picture the region percentages give, grown to hold every followed face
// with room around it, so that a followed face is not lost at the region's edge.
DetectorRegion searchRegion(const FaceDetector *d) {
  const std::int32_t W = d->workingImage.width, H = d->workingImage.height;
  if (d->regionWidthPercent >= 100 && d->regionHeightPercent >= 100)
    return DetectorRegion{0, 0, W, H};
  // A face turned a quarter takes the region turned with it.
  const bool turned = d->baseAngle == 90 || d->baseAngle == -90;
  const std::int32_t pw = turned ? d->regionHeightPercent : d->regionWidthPercent;
  const std::int32_t ph = turned ? d->regionWidthPercent : d->regionHeightPercent;
  const std::int32_t rw = pw * W / 100, rh = ph * H / 100;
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

// The skin level the followed faces' own pixels reach: 2 when strong skin covers 85 % of them, 1 when
// skin does, else 0.
std::int32_t facesSkinLevel(const FaceDetector *d) {
  std::int64_t c0 = 0, c1 = 0, c2 = 0;
  for (const FaceNode *f = d->faces.first; f; f = f->next) {
    c0 += f->skinLevelCounts[0];
    c1 += f->skinLevelCounts[1];
    c2 += f->skinLevelCounts[2];
  }
  const std::int64_t t = c0 + c1 + c2;
  return 100 * c2 > 85 * t ? 2 : 100 * (c1 + c2) > 85 * t ? 1 : 0;
}

// Followed faces take the skin mode of their own skin; while none is followed the empty frames
// rotate through the modes, so that a face the current mode misses is found later.
void chooseSkinMode(FaceDetector *d) {
  const FaceDetectorSkinStats &stats = d->imageStats;
  if (!stats.skinEnabled || !(d->options & FaceDetectorOption_SkinGuidance))
    return;
  static const std::int32_t kRotation[8] = {2, 2, 1, 2, 1, 2, 1, 0};
  FaceDetector_SetSkinMode(d, d->faces.first ? facesSkinLevel(d) : kRotation[d->emptyFrames % 8]);
}

// The darkness class of the frame's integrals beyond the picture's own: the last two of every eight
// empty frames look with the lift of the darks, and dark followed faces (their mean centre brightness
// below 20 or 40) bring the darkness classes of a dark picture.
void chooseDarkness(FaceDetector *d) {
  FaceDetectorSkinStats &stats = d->imageStats;
  // A dark picture has its class from the measure.
  if (stats.lumaMedian <= 39)
    return;
  stats.lightingMode = 0;
  d->tolerance = FaceDetector_ScaledTolerance(d->config.tolerance);
  if (!d->faces.first) {
    if (d->emptyFrames % 8 >= 6)
      stats.lightingMode = 4;
    return;
  }
  std::int64_t sum = 0, n = 0;
  for (const FaceNode *f = d->faces.first; f; f = f->next, ++n)
    sum += f->lumaMean;
  const std::int64_t mean = sum / n;
  if (mean >= 40)
    return;
  stats.lightingMode = mean < 20 ? 1 : 2;
  stats.skinMode = 0;
  stats.activeThreshold = 0;
  stats.skinEnabled = 0;
  d->tolerance = 70;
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

DetectorPlane *const *cyclePlanes(FaceDetector *d, DetectorPlane **out) {
  out[0] = &d->workingImage;
  out[1] = &d->integral;
  out[2] = &d->squaredIntegral;
  out[3] = &d->skinMap;
  out[4] = &d->skinIntegral;
  return out;
}

// Exchanges this frame's planes, statistics and region with those the cycle's full search keeps.
void swapCycleSet(FaceDetector *d) {
  DetectorPlane *current[5];
  cyclePlanes(d, current);
  for (int i = 0; i < 5; ++i)
    std::swap(*current[i], d->alternatePlanes[i]);
  std::swap(d->imageStats, d->previousStats);
  std::swap(d->scanRegion, d->cycleRegion);
}

// The cycle's full search keeps this frame's planes until the next cycle.
void keepCycleSet(FaceDetector *d) {
  DetectorPlane *current[5];
  cyclePlanes(d, current);
  for (int i = 0; i < 5; ++i) {
    const std::uint64_t area = std::uint64_t(current[i]->width) * std::uint64_t(current[i]->height);
    const std::uint64_t bytes = i == 0 ? area * 3 / 2 : i == 3 ? area : area * 4;
    std::memcpy(d->alternatePlanes[i].data, current[i]->data, std::size_t(bytes));
  }
  d->previousStats = d->imageStats;
  d->cycleRegion = d->scanRegion;
}

DetectorRegion intersection(const DetectorRegion &a, const DetectorRegion &b) {
  const std::int32_t x0 = maxOf(a.x, b.x), y0 = maxOf(a.y, b.y);
  const std::int32_t x1 = minOf(a.x + a.width, b.x + b.width), y1 = minOf(a.y + a.height, b.y + b.height);
  return x1 > x0 && y1 > y0 ? DetectorRegion{x0, y0, x1 - x0, y1 - y0} : DetectorRegion{};
}

// The part of the next frame to convert: the union of the faces' boxes widened 2.4 times about their
// centres, clipped to the picture and rounded out to even coordinates; empty without faces.
DetectorRegion facesBand(const FaceDetector *d) {
  const std::int32_t W = d->workingImage.width, H = d->workingImage.height;
  std::int32_t x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  for (const FaceNode *f = d->faces.first; f; f = f->next) {
    const DetectorRegion &r = f->trackRect;
    const std::int32_t w = (r.width * 2458 + 512) >> 10, h = (r.height * 2458 + 512) >> 10;
    const std::int32_t cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    x0 = minOf(x0, cx - w / 2);
    y0 = minOf(y0, cy - h / 2);
    x1 = maxOf(x1, cx - w / 2 + w);
    y1 = maxOf(y1, cy - h / 2 + h);
  }
  if (x0 == INT_MAX)
    return DetectorRegion{};
  x0 = maxOf(0, x0) & ~1;
  y0 = maxOf(0, y0) & ~1;
  x1 = minOf(W, (x1 + 1) & ~1);
  y1 = minOf(H, (y1 + 1) & ~1);
  return x1 > x0 && y1 > y0 ? DetectorRegion{x0, y0, x1 - x0, y1 - y0} : DetectorRegion{};
}

std::int32_t scaledBy(std::int32_t v, std::int32_t to, std::int32_t from) {
  return std::int32_t(std::int64_t(v) * to / from);
}

// A box of the old picture in the new one, its edges scaled, clipped to the new picture.
DetectorRegion rescaled(const DetectorRegion &r, std::int32_t ow, std::int32_t oh, std::int32_t nw,
                        std::int32_t nh) {
  if (r.width <= 0 || r.height <= 0)
    return r;
  const std::int32_t x0 = scaledBy(r.x, nw, ow), y0 = scaledBy(r.y, nh, oh);
  const std::int32_t x1 = scaledBy(r.x + r.width, nw, ow), y1 = scaledBy(r.y + r.height, nh, oh);
  return intersection(DetectorRegion{x0, y0, x1 - x0, y1 - y0}, DetectorRegion{0, 0, nw & ~1, nh & ~1});
}

} // namespace

DetectorRegion FaceDetector_WalkTrackedBox(FaceDetector *d, FaceNode *f, const DetectorRegion &target) {
  auto toward = [](std::int32_t from, std::int32_t to) {
    return from < to ? from + 1 : from > to ? from - 1 : from;
  };
  DetectorRegion box = f->trackRect;
  for (;;) {
    const std::int32_t left = toward(box.x, target.x), top = toward(box.y, target.y);
    const std::int32_t right = toward(box.x + box.width, target.x + target.width);
    const std::int32_t bottom = toward(box.y + box.height, target.y + target.height);
    const DetectorRegion next{left, top, right - left, bottom - top};
    if (next.x == box.x && next.y == box.y && next.width == box.width && next.height == box.height)
      break;
    f->trackRect = next;
    if (next.width <= 0 || next.height <= 0 || !FaceDetector_CheckTrackedFace(d, f)) {
      f->trackRect = box;
      break;
    }
    box = next;
  }
  return box;
}

void FaceDetector_TrackingSizeChanged(FaceDetector *d, std::int32_t width, std::int32_t height) {
  const std::int32_t ow = d->imageWidth, oh = d->imageHeight;
  d->cycleFrame = d->cycleLength;
  d->conversionRect = DetectorRegion{};
  if (ow <= 0 || oh <= 0 || width <= 0 || height <= 0) {
    FaceDetector_ClearFaces(d);
    return;
  }
  for (FaceNode *f = d->faces.first; f;) {
    FaceNode *next = f->next;
    auto scale = [&](DetectorRegion &r) { r = rescaled(r, ow, oh, width, height); };
    scale(f->trackRect);
    if (f->trackRect.width <= 0 || f->trackRect.height <= 0) {
      FaceDetector_FreeFace(d, f);
      f = next;
      continue;
    }
    for (DetectorRegion *r : {&f->rect, &f->reportedRect, &f->lastRawRect, &f->previousRect,
                              &f->historyMeanRect, &f->predictedRect, &f->eyeA, &f->eyeB})
      scale(*r);
    for (DetectorRegion &r : f->positionHistory)
      scale(r);
    f->startArea = std::int32_t(std::int64_t(f->startArea) * width / ow * height / oh);
    f->predictedMotion[0] = scaledBy(f->predictedMotion[0], width, ow);
    f->predictedMotion[1] = scaledBy(f->predictedMotion[1], height, oh);
    // Profiles and eye histories of the old picture do not compare with the new one.
    f->columnProfile.valid = f->rowProfile.valid = 0;
    f->eyeHistoryCount[0] = f->eyeHistoryCount[1] = f->angleHistoryCount = 0;
    f = next;
  }
}

bool FaceDetector_HasConfirmedFace(const FaceDetector *d) {
  for (const FaceNode *f = d->faces.first; f; f = f->next)
    if (f->confirmations > 1)
      return true;
  return false;
}

namespace {

// The roll and pose of the frame's k-th full search: the cycle's search entry turned by the base angle
// (and snapped round the roll hint), the ones after it for extra angles, or in the middle frames of a
// stable cycle the next angle of the ring around the dominant face.
void frameEntry(FaceDetector *d, std::int32_t k, bool ringFrame, std::int32_t *roll, std::int32_t *pose) {
  if (k == 0 && ringFrame) {
    *roll = d->angleRing[d->angleRingNext];
    d->angleRingNext = (d->angleRingNext + 1) % d->angleRingCount;
    *pose = 0;
    return;
  }
  if (d->entryCount <= 0) {
    *roll = *pose = 0;
    return;
  }
  const std::int32_t e = (d->trackEntry + k) % d->entryCount;
  std::int32_t r = wrapAngle(d->baseAngle + d->entryRolls[e]);
  if (d->options & FaceDetectorOption_AddRollHint)
    r = FaceDetector_NearestAllowedAngle(r + d->rollHint);
  *roll = r;
  *pose = d->entryPoses[e];
}

} // namespace

std::int32_t FaceDetector_TrackFrame(FaceDetector *d, const FaceDetectorImage *image,
                                     const DetectorRegion &whole) {
  FaceDetector_AdaptEffort(d, true);
  const std::int32_t configured = maxOf(
      1, std::int32_t(d->effort.activeFramesPerScan ? d->effort.activeFramesPerScan : d->framesPerScan));
  const std::int32_t shortest = minOf(configured, maxOf(1, std::int32_t(d->config.minFramesPerScan)));
  // The cycle's unit word: a cycle spread over its frames (1), or one that leaves its last frame to
  // the followed faces (100).
  if (!d->faces.first) {
    d->cycleLength = shortest;
    d->cyclesWithFaces = 0;
    d->effort.cycleShare = 1;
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
      d->effort.cycleShare = d->cycleLength > 1 ? 100 : 1;
    }
    d->cycleFrame = 0;
    if (d->entryCount > 0)
      d->trackEntry = (d->trackEntry + 1) % d->entryCount;
    // The next cycle's grid sits at the next sub-position of the coarse step.
    const std::int32_t half = d->coarseStep / 2;
    d->gridPhase = half >= 1 ? (d->gridPhase + 1) % (half * half) : 0;
    if (limitSizes)
      chooseSizeRange(d);
  }

  // The base roll comes from the strongest face followed for a while and seen recently.
  const FaceNode *dominant = dominantFace(d);
  d->baseAngle = 0;
  if (!(d->options & FaceDetectorOption_FixedBase) && dominant) {
    const std::int32_t r = dominant->faceAngle;
    d->baseAngle = r >= -45 && r <= 45 ? 0 : r >= -135 && r <= -46 ? -90 : r >= 56 && r <= 135 ? 90 : 180;
  }
  if (d->cycleFrame == 0) {
    d->angleRingCount = 0;
    d->angleRingNext = 0;
    if ((d->options & FaceDetectorOption_AngleReuse) && dominant && d->angleRing) {
      FaceDetector_AlternativeAngles(dominant->faceAngle, d->angleRing);
      d->angleRingCount = 4;
    }
  }
  const bool ringFrame = d->angleRingCount > 0 && d->cyclesWithFaces >= 1 && d->cycleLength >= 3 &&
                         d->cycleFrame > 0 && d->cycleFrame < d->cycleLength - 1;

  // Within a cycle the full search keeps the planes of the cycle's first frame; the frames after it
  // convert and integrate only the band around the followed faces.
  const bool keepsCycle = d->alternatePlanes[0].buffer != nullptr;
  const bool cycleStart = d->cycleFrame == 0 || !keepsCycle;
  DetectorRegion part = whole;
  std::int32_t place = 0;
  if (!cycleStart && d->conversionRect.width > 0) {
    part = intersection(d->conversionRect, whole);
    place = 1;
  }
  if (part.width > 0)
    FaceDetector_Converters[image->format](image, &part, &d->workingImage, place);
  d->workingImage.greyOnly = image->format == 1;

  bool aborted = d->progress(d->progressData, 0, -1) != 0;
  aborted = d->progress(d->progressData, 1, 1) != 0 || aborted;
  std::int32_t result = 0;
  const std::int32_t W = d->workingImage.width, H = d->workingImage.height;
  if (!aborted && cycleStart) {
    d->scanRegion = searchRegion(d);
    if (!FaceDetector_MeasureImageColour(d))
      return FaceStatus_OutOfMemory;
    chooseDarkness(d);
    d->skinRegion = DetectorRegion{0, 0, W, H};
    if (d->imageStats.skinEnabled)
      FaceDetector_BuildSkinMap(d);
    const DetectorRegion &r = d->scanRegion;
    FaceDetector_PrepareScanRegion(d, r.x, r.y, r.width, r.height, 1);
    chooseSkinMode(d);
    if (keepsCycle)
      keepCycleSet(d);
  } else if (!aborted) {
    const DetectorRegion r = part.width > 0 ? part : whole;
    FaceDetector_PrepareScanRegion(d, r.x, r.y, r.width, r.height, 0);
  }

  FaceNodeList followed = d->faces;
  d->faces = FaceNodeList{};
  d->facesAdded = 0;
  if (!aborted) {
    for (FaceNode *f = followed.first; f; f = f->next) {
      const DetectorRegion box = squareOf(f->trackRect);
      FaceDetectorLocalSearch order[FaceDetectorMaxLocalSearches];
      const std::int32_t n = FaceDetector_LocalSearchOrder(d, f, order);
      for (std::int32_t k = 0; k < n; ++k)
        if (FaceDetector_SearchAroundFace(d, box, order[k].roll, order[k].pose, order[k].minStep, 0))
          break;
    }
    const std::int32_t slices = 1 + minOf(d->effort.extraAngles, maxOf(0, d->entryCount - 1));
    if (keepsCycle)
      swapCycleSet(d);
    for (std::int32_t k = 0; k < slices && result == 0; ++k) {
      std::int32_t roll = 0, pose = 0;
      frameEntry(d, k, ringFrame, &roll, &pose);
      result = FaceDetector_ScanScalesBudgeted(d, roll, pose);
    }
    if (keepsCycle)
      swapCycleSet(d);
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
  // A cycle whose first frame stopped has no planes of its own: the next frame starts it again.
  if (aborted && cycleStart)
    d->cycleFrame = d->cycleLength;
  d->conversionRect = d->cycleFrame < d->cycleLength ? facesBand(d) : DetectorRegion{};
  if (d->progress(d->progressData, 2, 0))
    aborted = true;
  if (result != 0 && result != FaceStatus_DetectorFailed)
    return result;
  return aborted ? FaceStatus_DetectorFailed : 0;
}
