/*
 * Runs a face detection on one picture, either as a still image or as a frame of a tracked
 * sequence. A call checks the picture, resets what the last still left behind, chooses the search
 * steps, makes sure the planes fit the size, and then hands over to the tracker or to the still
 * pass. The still pass collects faces in d->faces from the cascade scan and an optional face
 * model, merges them and locates eyes, with a second pass under other lighting and skin settings
 * when nothing was found. The steps share their state through FaceDetector, so their order
 * matters: image statistics, skin map and scan region come before the scan, and merging comes
 * after the last face is added.
 */
#include <algorithm>
#include <cstring>
#include <utility>

#include "faceengine/detector/addface.h"
#include "faceengine/detector/cascadeplan.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/imagecolour.h"
#include "faceengine/detector/integralimages.h"
#include "faceengine/detector/scalelist.h"
#include "faceengine/detector/skinmap.h"
#include "faceengine/detector/tracking.h"
#include "faceengine/detector/turnedwindows.h"
#include "faceengine/detector/windowscan.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

namespace {

// A size of 0 from Beauty_AllocSize counts as failure, just like a null block. The plane is
// written only on success, so after a failure it keeps what it held before.
bool allocatePlane(FaceAllocator *allocator, DetectorPlane *plane, std::int32_t width, std::int32_t height,
                   std::uint64_t bytes) {
  const std::uint32_t size = Beauty_AllocSize(bytes, 1);
  auto *buffer = static_cast<std::uint8_t *>(size ? Beauty_Alloc(allocator, size) : nullptr);
  if (!buffer)
    return false;
  // Planes a pass does not fill (the skin map without guidance) still read as zero.
  std::memset(buffer, 0, size);
  *plane = DetectorPlane{width, height, 1, 1, 0, buffer, buffer, {}};
  return true;
}

// W and H must be even, or the half-size planes would lose a column or row. For 640 x 480 the
// working image takes 460800 bytes, the two integrals 1228800 each, the skin map 76800 and its
// integral 307200, at four bytes an entry. The chain stops at the first failure and leaves the
// earlier planes in place, so the caller has to release them.
bool allocatePlanes(FaceDetector *d, std::int32_t W, std::int32_t H) {
  FaceAllocator *allocator = d->allocator;
  const std::uint64_t area = std::uint64_t(W) * std::uint64_t(H);
  const std::uint64_t halfArea = std::uint64_t(W / 2) * std::uint64_t(H / 2);
  return allocatePlane(allocator, &d->workingImage, W, H, area * 3 / 2) &&
         allocatePlane(allocator, &d->integral, W, H, area * 4) &&
         allocatePlane(allocator, &d->squaredIntegral, W, H, area * 4) &&
         allocatePlane(allocator, &d->skinMap, W / 2, H / 2, halfArea) &&
         allocatePlane(allocator, &d->skinIntegral, W / 2, H / 2, halfArea * 4);
}

// The previous frame's set of a tracking cycle longer than one frame.
bool allocateAlternatePlanes(FaceDetector *d, std::int32_t W, std::int32_t H) {
  // The order and the sizes are those of allocatePlanes; a change to a plane's size there has to
  // be made here too.
  FaceAllocator *allocator = d->allocator;
  const std::uint64_t area = std::uint64_t(W) * std::uint64_t(H);
  const std::uint64_t halfArea = std::uint64_t(W / 2) * std::uint64_t(H / 2);
  DetectorPlane *p = d->alternatePlanes;
  return allocatePlane(allocator, &p[0], W, H, area * 3 / 2) &&
         allocatePlane(allocator, &p[1], W, H, area * 4) && allocatePlane(allocator, &p[2], W, H, area * 4) &&
         allocatePlane(allocator, &p[3], W / 2, H / 2, halfArea) &&
         allocatePlane(allocator, &p[4], W / 2, H / 2, halfArea * 4);
}

// Copies the settings into working fields, which leaves config itself untouched and lets a later
// still image start from the same values. The tolerance is the one value that is converted on the
// way.
void applyConfiguration(FaceDetector *d) {
  d->minFaceSize = d->config.minFaceSize;
  d->maxFaceSize = d->config.maxFaceSize;
  d->framesPerScan = d->config.framesPerScan;
  d->regionWidthPercent = d->config.regionWidthPercent;
  d->regionHeightPercent = d->config.regionHeightPercent;
  d->smoothing = d->config.smoothing;
  d->tolerance = FaceDetector_ScaledTolerance(d->config.tolerance);
}

// Derives the scan steps from the longer side and the configured effort. For a still image with a
// longer side of 120 or more, efforts up to 40 all give a coarse step of 5, a fine step of 1 and a
// bound of 2; higher efforts shrink the coarse step as well.
void setSteps(FaceDetector *d, std::int32_t width, std::int32_t height) {
  // Tracking spreads its search over frames and around its faces with steps of its own.
  const bool tracking = d->options & FaceDetectorOption_Tracking;
  std::int32_t coarse = tracking ? 7 : 5, fine = tracking ? 4 : 1;
  const std::int32_t L = width > height ? width : height;
  if (L <= 119) {
    // Small pictures scale the steps down in 1/1024 units with rounding. A still with a longer
    // side of 60 has g = 512, so coarse 5 becomes 3, and fine 1 stays 1 until the floor below
    // lifts it to 2.
    const std::int32_t g = L * 1024 / 120;
    coarse = (coarse * g + 512) >> 10;
    fine = (fine * g + 512) >> 10;
    coarse = coarse > 2 ? coarse : 2;
    fine = fine > 2 ? fine : 2;
  }
  const std::int32_t s = d->config.effort;
  std::int32_t step = coarse, bound = 2;
  if (s >= 1 && s <= 39) {
    // The fine step moves towards 1 as the effort nears 40, and the division drops the fraction: a
    // tracking step of 4 at effort 20 changes by -60 / 40 = -1 and becomes 3.
    fine += s * (1 - fine) / 40;
    bound = coarse < 2 ? coarse : 2;
  } else if (s == 40) {
    fine = 1;
    bound = coarse < 2 ? coarse : 2;
  } else if (s >= 41 && s <= 79) {
    fine = 1;
    // With the fine step at 1, the coarse step now closes in on 1: from 5 at effort 60 it changes
    // by -4 * 20 / 40 = -2 and becomes 3. The current step has to be set again because it was
    // copied from the old coarse value.
    coarse += (1 - coarse) * (s - 40) / 40;
    step = coarse;
    bound = coarse < 2 ? coarse : 2;
  } else if (s >= 80) {
    fine = coarse = step = bound = 1;
    if (s > 90)
      d->options |= FaceDetectorOption_SecondPass;
  }
  d->coarseStep = coarse;
  d->fineStep = fine;
  d->currentStep = step;
  d->stepBound = bound;
}

// Windows of each scale pair relative to the first, for the progress callback.
std::int32_t estimateWork(FaceDetector *d) {
  // Estimates from geometry alone, without touching a pixel. It reads currentStep, the scale list
  // and scanRegion, so these must be set first, and it leaves each pair's share in pairWork.
  const std::int32_t pairs = d->scaleCount / 2, pairs22 = d->scaleCount22 / 2;
  const FaceDetectorSkinStats &stats = d->imageStats;
  std::int64_t first = 0, total = 0;
  for (std::int32_t k = 0; k < pairs; ++k) {
    const std::int32_t base = k < pairs22 ? 22 : 14;
    const std::int32_t w = (base * d->scales[2 * k] + 512) >> 10;
    std::int64_t count = 0;
    const bool dark = stats.lightingMode == 1 || stats.lightingMode == 2;
    // In these two lighting modes small windows count as no work: up to 10 pixels wide when the
    // median luma is at least 10, up to 30 when it is lower.
    if (!(dark && w <= (stats.lumaMedian >= 10 ? 10 : 30))) {
      const std::int32_t m0 = (w * 49 + 512) >> 10;
      const std::int32_t m = m0 > 2 ? m0 : 2;
      const std::int32_t q = d->currentStep > m ? d->currentStep : m;
      // A window of 22 with step 5 has a margin of 2, so a 640 x 480 region leaves dx = 611 and dy
      // = 451, which gives 122 * 90 = 10980 windows. A region too small for the window gives 0
      // instead of a negative count.
      const std::int32_t dx = d->scanRegion.width - w - 2 * m - 3, dy = d->scanRegion.height - w - 2 * m - 3;
      count = dx > 0 && dy > 0 ? std::int64_t(dx / q) * (dy / q) : 0;
    }
    if (k == 0)
      first = count;
    // The first pair is the unit and counts 1 even when it has no windows. The whole-number
    // division gives 0 to a later pair with fewer windows than the first, and a first count of 0
    // is replaced by 1 to avoid dividing by zero.
    const std::int64_t work = k == 0 ? 1 : count / (first > 1 ? first : 1);
    d->pairWork[k] = std::int32_t(work);
    total += work;
  }
  return std::int32_t(total * d->entryCount);
}

// The box is in working-image pixels and is halved to match the skin map. Only its right and
// bottom edges are clipped to the map, so x and y must not be negative.
std::int64_t skinMapSum(const FaceDetector *d, const DetectorRegion &box) {
  std::int64_t sum = 0;
  for (std::int32_t y = box.y / 2; y < box.y / 2 + box.height / 2 && y < d->skinMap.height; ++y)
    for (std::int32_t x = box.x / 2; x < box.x / 2 + box.width / 2 && x < d->skinMap.width; ++x)
      sum += d->skinMap.data[std::ptrdiff_t(y) * d->skinMap.width + x];
  return sum;
}

// Faces of the second pass keep only the skin-coloured ones, by the strictest threshold any reaches.
void keepSkinFaces(FaceDetector *d) {
  const std::int32_t thresholds[2] = {d->imageStats.threshold2, d->imageStats.threshold1};
  for (std::int32_t threshold : thresholds) {
    // The quarter of the area is the number of skin map entries under the face, and the threshold
    // is a mean per entry in 1/65536 units. An 80 x 80 face covers 1600 entries, so a threshold of
    // 655360 asks for a sum of 16000, a mean of 10.
    auto reaches = [&](const FaceNode *f) {
      const std::int64_t need =
          std::int64_t(f->trackRect.width) * f->trackRect.height / 4 * threshold / 65536;
      return skinMapSum(d, f->trackRect) >= need;
    };
    bool any = false;
    for (const FaceNode *f = d->faces.first; f; f = f->next)
      any = any || reaches(f);
    // When no face reaches this threshold the next one is tried; when none reaches either, the
    // faces all stay.
    if (!any)
      continue;
    for (FaceNode *f = d->faces.first; f;) {
      // The next face is read first because f may be freed before the loop moves on.
      FaceNode *next = f->next;
      if (!reaches(f))
        FaceDetector_FreeFace(d, f);
      f = next;
    }
    return;
  }
}

// Scans again with lighting mode 4 and skin mode 0. Skin mode 1 is set only while the map and the
// scan region are prepared; the skin check then happens on the found faces in keepSkinFaces
// instead of during the scan.
std::int32_t secondPass(FaceDetector *d) {
  FaceDetectorSkinStats &stats = d->imageStats;
  const std::int32_t savedLighting = stats.lightingMode;
  const std::int32_t savedSkin = stats.skinMode;
  stats.lightingMode = 4;
  FaceDetector_SetSkinMode(d, 1);
  // With the same lighting and skin mode as in the first pass, there is nothing new to try, so the
  // scan is skipped.
  if (savedLighting == 4 && stats.skinMode == savedSkin) {
    FaceDetector_LocateEyes(d);
    return 0;
  }
  if (savedSkin == 0) {
    d->skinRegion = DetectorRegion{0, 0, d->workingImage.width, d->workingImage.height};
    if (stats.skinEnabled)
      FaceDetector_BuildSkinMap(d);
  }
  if (!(savedLighting == 4 && savedSkin != 0))
    FaceDetector_PrepareScanRegion(d, d->scanRegion.x, d->scanRegion.y, d->scanRegion.width,
                                   d->scanRegion.height, 1);
  FaceDetector_SetSkinMode(d, 0);
  // A failed scan still merges the faces found so far, but skips the skin check and the eyes.
  const std::int32_t result = FaceDetector_ScanAllScales(d);
  if (result != 0) {
    FaceDetector_MergeFaces(d);
    return result;
  }
  keepSkinFaces(d);
  FaceDetector_MergeFaces(d);
  FaceDetector_LocateEyes(d);
  return 0;
}

constexpr std::int32_t SearchCapacity = 64;
// Longer entry lists are scanned whole.
constexpr std::int32_t MaxFilteredEntries = 64;

// The face model's boxes of the working image, before the scan.
struct SearchBoxes {
  // Each box takes FaceDetectorSearchBoxValues numbers. The code here reads them as left, top,
  // width, height, score and roll in degrees.
  std::int32_t values[SearchCapacity * FaceDetectorSearchBoxValues];
  // Boxes written, or the model's negative code.
  std::int32_t count;
};

void searchFaces(FaceDetector *d, SearchBoxes *found) {
  found->count = d->faceSearch(d->allocator, d->workingImage.data, d->workingImage.width,
                               d->workingImage.height, found->values, SearchCapacity);
}

// Whether the model found a face standing upright, of a size the scan would take and surely enough to
// tell how the photo is held.
bool uprightFace(const FaceDetector *d, const SearchBoxes &found) {
  constexpr std::int32_t SureScore = 600;
  // A negative count, the model's error code, skips the loop and so counts as no upright face.
  for (std::int32_t i = 0; i < found.count; ++i) {
    const std::int32_t *b = found.values + FaceDetectorSearchBoxValues * i;
    if (b[5] == 0 && b[4] >= SureScore && (b[2] + b[3]) / 2 >= d->minFaceSize)
      return true;
  }
  return false;
}

// Keeps the search entries of rolls up to 60 degrees either way (a photo held upright shows no face
// lying on its side or upside down), in their order.
void keepUprightEntries(FaceDetector *d) {
  // Swaps the kept entries to the front and shortens entryCount, always moving roll and pose
  // together. Rolls 0, 90, -30 become 0, -30, 90 with a count of 2. The dropped entries stay
  // behind the count but may lose their order, which is why restoring needs copies.
  const std::int32_t all = d->entryCount;
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < all; ++i)
    if (d->entryRolls[i] >= -60 && d->entryRolls[i] <= 60) {
      std::swap(d->entryRolls[kept], d->entryRolls[i]);
      std::swap(d->entryPoses[kept], d->entryPoses[i]);
      ++kept;
    }
  d->entryCount = kept;
}

// Undoes keepUprightEntries from copies of the entries.
void restoreEntries(FaceDetector *d, std::int32_t all, const std::int16_t *rolls, const std::int16_t *poses) {
  std::copy(rolls, rolls + all, d->entryRolls);
  std::copy(poses, poses + all, d->entryPoses);
  d->entryCount = all;
}

// The face model's boxes that no cascade face holds become faces at the box's roll, as squares of the
// box's mean side, before merging; -3 when memory runs out.
std::int32_t addSearchFaces(FaceDetector *d, const SearchBoxes &found) {
  const std::int32_t n = found.count;
  // Errors of the model other than running out of memory only cost its boxes; the faces of the
  // cascades still stand.
  if (n < 0)
    return n == FaceStatus_OutOfMemory ? n : 0;
  const std::int32_t W = d->workingImage.width, H = d->workingImage.height;
  // scanAngle and scanPose describe the entry being scanned, so they are borrowed for the added
  // faces and put back at the end, on failure too.
  const std::int32_t savedAngle = d->scanAngle, savedPose = d->scanPose;
  d->scanAngle = 0;
  d->scanPose = 0;
  std::int32_t result = 0;
  for (std::int32_t i = 0; i < n && result == 0; ++i) {
    const std::int32_t *b = found.values + FaceDetectorSearchBoxValues * i;
    std::int32_t side = (b[2] + b[3]) / 2;
    const std::int32_t cx = b[0] + b[2] / 2, cy = b[1] + b[3] / 2;
    // Limiting the side to the picture keeps the upper bounds of the clamps below from going
    // negative. A box at 100, 50 of 40 x 60 has its centre at 120, 80 and becomes a square of 50
    // at 95, 55.
    side = std::min({side, W, H});
    if (side < d->minFaceSize)
      continue;
    const DetectorRegion box{std::clamp(cx - side / 2, 0, W - side), std::clamp(cy - side / 2, 0, H - side),
                             side, side};
    // A cascade face of any angle that shares a fifth of either box keeps its place.
    bool held = false;
    for (FaceNode *f = d->faces.first; f && !held; f = f->next) {
      const DetectorRegion &r = f->trackRect;
      const std::int64_t ox = std::min(r.x + r.width, box.x + side) - std::max(r.x, box.x);
      const std::int64_t oy = std::min(r.y + r.height, box.y + side) - std::max(r.y, box.y);
      // The overlap is measured against the smaller of the two areas. For a face of 50 x 50 and a
      // box of 100 x 100 it has to exceed 500 pixels, so a shared 25 x 20 does not hold the box
      // but 25 x 21 does.
      const std::int64_t smaller =
          std::min<std::int64_t>(std::int64_t(r.width) * r.height, std::int64_t(side) * side);
      held = ox > 0 && oy > 0 && 5 * ox * oy > smaller;
    }
    if (held)
      continue;
    // Rolls other than 90 and -90 are entered as 0.
    d->scanAngle = b[5] == 90 || b[5] == -90 ? b[5] : 0;
    const std::int32_t added = FaceDetector_AddFace(d, &box, b[4], 0, 0, 1);
    if (added == FaceStatus_OutOfMemory)
      result = added;
  }
  d->scanAngle = savedAngle;
  d->scanPose = savedPose;
  return result;
}

// One still-image pass after conversion; the scan's error or 0.
std::int32_t detectStill(FaceDetector *d, bool *aborted) {
  const std::int32_t W = d->workingImage.width, H = d->workingImage.height;
  DetectorRegion search{0, 0, W, H};
  if (d->regionWidthPercent < 100 || d->regionHeightPercent < 100) {
    // The search area is centred: 50 percent of a width of 640 gives 320 pixels starting at 160.
    search.width = d->regionWidthPercent * W / 100;
    search.x = (W - search.width) / 2;
    search.height = d->regionHeightPercent * H / 100;
    search.y = (H - search.height) / 2;
  }
  d->scanRegion = search;
  const std::int32_t total = estimateWork(d);
  // The extra quarter stands for the preparation before the scan, reported as done by the second
  // progress call below. A possible second pass doubles the figure in advance, although it runs
  // only when the first finds nothing.
  std::int32_t announced = total + total * 25 / 100;
  if (d->options & FaceDetectorOption_SecondPass)
    announced *= 2;
  // A nonzero answer from the callback stops the detection. The aborted flag tells the caller to
  // leave out the closing progress call, which an ordinary failure still gets.
  if (d->progress(d->progressData, 0, announced)) {
    *aborted = true;
    return FaceStatus_DetectorFailed;
  }
  if (!FaceDetector_MeasureImageColour(d))
    return FaceStatus_OutOfMemory;
  FaceDetectorSkinStats &stats = d->imageStats;
  d->skinRegion = DetectorRegion{0, 0, W, H};
  if (stats.skinEnabled)
    FaceDetector_BuildSkinMap(d);
  FaceDetector_PrepareScanRegion(d, search.x, search.y, search.width, search.height, 1);
  if (d->progress(d->progressData, 1, total * 25 / 100)) {
    *aborted = true;
    return FaceStatus_DetectorFailed;
  }
  if (stats.skinEnabled) {
    const bool allowed = d->options & FaceDetectorOption_SkinGuidance;
    // A half ratio above 512 gives mode 2, otherwise a full ratio of at most 10 gives 0 and the
    // rest give 1. Without the skin guidance option the mode is 0 in each case.
    const std::int32_t mode = stats.skinRatioHalf > 512   ? (allowed ? 2 : 0)
                              : stats.skinRatioFull <= 10 ? 0
                                                          : (allowed ? 1 : 0);
    FaceDetector_SetSkinMode(d, mode);
  }
  // The face model looks first: where it finds a face standing upright, the photo is held upright and
  // the cascades leave out the rolls beyond 60 degrees, which find nothing there but cost a third of
  // the scan.
  SearchBoxes *found = nullptr;
  std::int32_t allEntries = d->entryCount;
  std::int16_t rolls[MaxFilteredEntries], poses[MaxFilteredEntries];
  if (d->faceSearch) {
    found = static_cast<SearchBoxes *>(Beauty_Alloc(d->allocator, sizeof(SearchBoxes)));
    if (!found)
      return FaceStatus_OutOfMemory;
    searchFaces(d, found);
    // The copies must be taken before the entries are swapped. Lists longer than the two local
    // arrays are left unfiltered.
    if (uprightFace(d, *found) && allEntries <= MaxFilteredEntries) {
      std::copy(d->entryRolls, d->entryRolls + allEntries, rolls);
      std::copy(d->entryPoses, d->entryPoses + allEntries, poses);
      keepUprightEntries(d);
    }
  }
  std::int32_t result = FaceDetector_ScanAllScales(d);
  // The model's boxes join only after a successful scan, since each is compared with the cascade
  // faces, and before the merge, so that both kinds are merged together.
  if (result == 0 && found)
    result = addSearchFaces(d, *found);
  if (found) {
    // The copies are filled only when the filter ran, and an unchanged count means that nothing
    // was dropped or moved. Restoring here, ahead of the second pass, lets that pass scan the full
    // set of rolls.
    if (d->entryCount != allEntries)
      restoreEntries(d, allEntries, rolls, poses);
    Beauty_Free(d->allocator, found);
  }
  if (result != 0) {
    if (d->faces.first)
      FaceDetector_MergeFaces(d);
    return result;
  }
  FaceDetector_MergeFaces(d);
  if ((d->options & FaceDetectorOption_SecondPass) && !d->faces.first && stats.lumaMedian > 39)
    result = secondPass(d);
  else
    FaceDetector_LocateEyes(d);
  return result;
}

} // namespace

// Returns Ok when a face was found, NoFace when none was, and otherwise an error. The argument
// checks come before the reset of the faces, so a refused still picture leaves the previous result
// in place.
std::int32_t FaceDetector_DetectEx(FaceDetector *d, const FaceDetectorImage *image,
                                   FaceDetectorProgress progress, void *data, const void *timing) {
  if (!d || FaceDetector_CheckInput(image) != FaceStatus_Ok)
    return FaceStatus_BadArgument;
  const bool tracking = d->options & FaceDetectorOption_Tracking;
  // Frame timing belongs to tracking.
  if (timing && !tracking)
    return FaceStatus_Unsupported;
  if (tracking && FaceDetector_TakeTiming(d, static_cast<const FaceDetectorTiming *>(timing)) != 0)
    return FaceStatus_Unsupported;
  // The size field tells which trailing fields the caller's structure has: the angle is read only
  // above 32 and extra only above 40. A block given as extra must begin with the value 88.
  if (image->size > 40 && image->extra && *static_cast<const std::uint32_t *>(image->extra) != 88)
    return FaceStatus_BadArgument;

  bool sizeChanged = false;
  // A still starts afresh, while tracking carries its faces and statistics from frame to frame.
  // Setting sizeChanged makes the block below run even for a picture of the same size, so the
  // scale list is rebuilt from the restored settings and the planes are allocated and zeroed
  // again.
  if (d->detectionCount > 0 && !tracking) {
    FaceDetector_ClearFaces(d);
    std::memset(&d->imageStats, 0, sizeof d->imageStats);
    std::memset(&d->previousStats, 0, sizeof d->previousStats);
    applyConfiguration(d);
    FaceDetector_SetSkinMode(d, (d->options & FaceDetectorOption_SkinGuidance) ? 1 : 0);
    d->imageStats.lightingMode = 0;
    sizeChanged = true;
  }
  d->imageStats.skinEnabled = 0;
  d->rollHint = 0;
  if (image->size > 32 && (d->options & FaceDetectorOption_AddRollHint)) {
    std::int32_t hint = image->angle;
    // Brings an angle within one turn into -179 to 180: 270 becomes -90 and -180 becomes 180.
    hint = hint > 180 ? hint - 360 : hint < -179 ? hint + 360 : hint;
    d->rollHint = hint;
  }
  if (image->size > 40)
    d->extra = image->extra;
  d->facesAdded = 0;
  setSteps(d, image->width, image->height);

  // Odd sizes lose their last column or row, 641 becoming 640, so that the half-size planes fit
  // exactly.
  const std::int32_t W = image->width & ~1, H = image->height & ~1;
  if (image->width != d->imageWidth || image->height != d->imageHeight || sizeChanged) {
    if (tracking)
      FaceDetector_TrackingSizeChanged(d, image->width, image->height);
    d->imageWidth = image->width;
    d->imageHeight = image->height;
    d->scanRegion = DetectorRegion{0, 0, W, H};
    d->squareShift = FaceDetector_SquareShift(std::uint32_t(W) * std::uint32_t(H));
    FaceDetector_ReleasePlanes(d);
    FaceDetector_BuildScaleList(d, image->width, image->height);
  }
  std::int32_t result = FaceStatus_Ok;
  if (W < 2 || H < 2) {
    // Nothing the detector could look at.
    ++d->detectionCount;
    FaceDetector_SelectCurrentFace(d);
    return FaceStatus_NoFace;
  }
  // A null working image buffer stands for the whole set of planes. A partly allocated set is
  // therefore released at once, or the next call would take it for complete. The second set is
  // needed only when a tracking cycle spans two frames or more.
  if (!d->workingImage.buffer && (!allocatePlanes(d, W, H) ||
                                  (tracking && d->framesPerScan >= 2 && !allocateAlternatePlanes(d, W, H)))) {
    FaceDetector_ReleasePlanes(d);
    return FaceStatus_OutOfMemory;
  }
  d->progress = progress ? progress : FaceDetector_NoProgress;
  d->progressData = data;
  // The format indexes the table directly, so CheckInput has to come first.
  const FaceDetectorConverter convert = FaceDetector_Converters[image->format];
  const std::int32_t sourceWidth = image->width < W ? image->width : W;
  const std::int32_t sourceHeight = image->height < H ? image->height : H;
  const DetectorRegion region{0, 0, sourceWidth, sourceHeight};
  if (tracking) {
    // A tracked frame converts what its cycle needs.
    result = FaceDetector_TrackFrame(d, image, region);
    // Plans and turned pictures serve a single call and are released before the result is looked
    // at, so that error returns free them too.
    FaceDetector_ReleasePlans(&d->plans, d->allocator);
    FaceDetector_ReleaseTurnedPictures(&d->turned, d->allocator);
    ++d->detectionCount;
    FaceDetector_SelectCurrentFace(d);
    if (result != 0)
      return result;
    return FaceDetector_HasConfirmedFace(d) ? FaceStatus_Ok : FaceStatus_NoFace;
  }
  convert(image, &region, &d->workingImage, 0);
  d->workingImage.greyOnly = image->format == 1;
  bool aborted = false;
  result = detectStill(d, &aborted);
  FaceDetector_ReleasePlans(&d->plans, d->allocator);
  FaceDetector_ReleaseTurnedPictures(&d->turned, d->allocator);
  if (!aborted)
    d->progress(d->progressData, 2, 0);
  ++d->detectionCount;
  FaceDetector_SelectCurrentFace(d);
  if (result != 0)
    return result;
  return d->faces.first ? FaceStatus_Ok : FaceStatus_NoFace;
}
