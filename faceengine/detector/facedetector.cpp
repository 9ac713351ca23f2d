/*
 * Creates, configures and destroys the face detector and hands out the faces it holds. Create
 * zeroes the object, has SetParameters normalise the parameters, then turns the angle list into
 * parallel roll and pose entries, one pair per search. The face list is the shared state: NextFace
 * publishes its nodes one at a time, while SelectCurrentFace chooses a dominant face whose id
 * FindCurrentFace looks up. Destroy frees through the allocator given to Create, so that allocator
 * must outlive the detector.
 */
#include "faceengine/detector/facedetector.h"

#include <cstring>

#include "faceengine/detector/cascadeplan.h"
#include "faceengine/detector/turnedwindows.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

namespace {

std::int32_t destroyOperation(FaceDetector *detector) {
  return FaceDetector_Destroy(detector);
}

// The initialisers are positional and must follow the field order of FaceDetectorOperations.
// Destroy and clearFaces share a signature, so swapping those two would still compile.
const FaceDetectorOperations kOperations = {
    destroyOperation,
    FaceDetector_Detect,
    FaceDetector_NextFace,
    FaceDetector_GetSupportedOptions,
    FaceDetector_Unsupported,
    FaceDetector_ClearFaces,
    FaceDetector_DetectEx,
    FaceDetector_SetMode,
    FaceDetector_FindCurrentFace,
    FaceDetector_SetParameters,
};

// The first value is the record's size with 8-byte pointers: eight 32-bit fields and two pointers
// make 48. The options mask must stay equal to the one FaceDetector_GetSupportedOptions returns.
const FaceDetectorInfo kInfo = {48, 2, 1, 0, 404, 0, 0x1001E, 2, __DATE__ " " __TIME__, ""};

// Multiples of 30 or 45 degrees. A half turn is accepted only as 180, so -180 is refused.
constexpr std::int16_t kAllowedAngles[] = {0,   30,  -30,  45,  -45,  60,  -60,  90,
                                           -90, 120, -120, 135, -135, 150, -150, 180};

bool allowedAngle(std::int32_t angle) {
  for (std::int16_t allowed : kAllowedAngles)
    if (allowed == angle)
      return true;
  return false;
}

constexpr std::int16_t kDefaultAngles[] = {0, 90, -90, 45, -45, FaceDetector_AngleListEnd};
// Upright comes back between the tilted angles, so a tracked upright face waits at most one entry
// for its roll.
constexpr std::int16_t kTrackingAngles[] = {0, 90, 0, -90, 0, 45, 0, -45, FaceDetector_AngleListEnd};
constexpr std::int16_t kHintAngles[] = {0, 45, -45, FaceDetector_AngleListEnd};
constexpr std::int16_t kTrackingHintAngles[] = {0, 45, 0, -45, FaceDetector_AngleListEnd};

const std::int16_t *defaultAngles(std::uint32_t options) {
  const bool tracking = options & FaceDetectorOption_Tracking;
  if (options & FaceDetectorOption_AddRollHint)
    return tracking ? kTrackingHintAngles : kHintAngles;
  return tracking ? kTrackingAngles : kDefaultAngles;
}

void setSkinModeFromOptions(FaceDetector *detector) {
  FaceDetectorSkinStats &stats = detector->imageStats;
  if (detector->options & FaceDetectorOption_SkinGuidance) {
    stats.skinMode = 1;
    stats.activeThreshold = stats.threshold1;
  } else {
    stats.skinMode = 0;
    stats.activeThreshold = 0;
  }
}

// Builds the roll and pose arrays: the listed angles frontal, then the half-profile and profile entries
// (in tracking before them).
std::int32_t buildEntries(FaceDetector *detector, const std::int16_t *angles) {
  // An empty list is a bad argument, an angle outside the table is unsupported. The list has no
  // length, so a missing end marker would let the loop below read past it.
  if (angles[0] == FaceDetector_AngleListEnd)
    return FaceStatus_BadArgument;
  int listed = 0;
  for (; angles[listed] != FaceDetector_AngleListEnd; ++listed)
    if (!allowedAngle(angles[listed]))
      return FaceStatus_Unsupported;
  const std::uint32_t options = detector->options;
  const bool half = !(options & FaceDetectorOption_NoHalfProfile);
  const bool profile = !(options & FaceDetectorOption_NoProfile);
  // Tracking searches the poses first, after an upright frontal entry.
  const bool tracking = options & FaceDetectorOption_Tracking;
  // The extra upright entry exists only when a pose entry follows it. Tracking with both poses and
  // the eight kTrackingAngles gives 8 + 1 + 1 + 1 = 11 entries. This count must match the put
  // calls below, which do no bounds check.
  const int leading = tracking && (half || profile) ? 1 : 0;
  const int count = listed + (half ? 1 : 0) + (profile ? 1 : 0) + leading;
  const std::uint32_t bytes = std::uint32_t(count) * sizeof(std::int16_t);
  detector->entryRolls = static_cast<std::int16_t *>(Beauty_Alloc(detector->allocator, bytes));
  detector->entryPoses = static_cast<std::int16_t *>(Beauty_Alloc(detector->allocator, bytes));
  // One array may have been allocated when the other failed. It stays in the detector, and
  // Create's failure path frees it through Destroy.
  if (!detector->entryRolls || !detector->entryPoses)
    return FaceStatus_OutOfMemory;
  int n = 0;
  auto put = [&](std::int16_t roll, std::int16_t pose) {
    detector->entryRolls[n] = roll;
    detector->entryPoses[n++] = pose;
  };
  if (leading)
    put(0, 0);
  if (half && tracking)
    put(0, 45);
  if (profile && tracking)
    put(0, 90);
  for (int i = 0; i < listed; ++i)
    put(angles[i], 0);
  if (half && !tracking)
    put(0, 45);
  if (profile && !tracking)
    put(0, 90);
  detector->entryCount = n;
  // Counts each angle at its first appearance only, so the eight tracking angles 0, 90, 0, -90, 0,
  // 45, 0, -45 give 5. Pose entries are left out.
  int distinct = 0;
  for (int i = 0; i < listed; ++i) {
    bool seen = false;
    for (int j = 0; j < i; ++j)
      seen = seen || angles[j] == angles[i];
    distinct += seen ? 0 : 1;
  }
  detector->distinctRolls = distinct;
  return FaceStatus_Ok;
}

// Clears the sizes together with the pointer, so a released plane describes no memory and keeps no
// dangling address.
void freePlane(FaceAllocator *allocator, DetectorPlane *plane) {
  Beauty_Free(allocator, plane->buffer);
  std::memset(plane, 0, sizeof *plane);
}

} // namespace

const FaceDetectorInfo *FaceDetector_GetInfo() {
  return &kInfo;
}

std::int32_t FaceDetector_Create(FaceAllocator *allocator, const FaceDetectorParams *params,
                                 FaceDetector **out, void *) {
  if (!out || (params && (params->size < 1 || params->size > 8191)))
    return FaceStatus_BadArgument;
  *out = nullptr;
  if (!allocator)
    return FaceStatus_Failed;
  auto *detector = static_cast<FaceDetector *>(Beauty_Alloc(allocator, sizeof(FaceDetector)));
  if (!detector)
    return FaceStatus_OutOfMemory;
  // Must come before anything that can fail: the error path below passes a half-built detector to
  // Destroy, which reads every owned pointer. It also gives SetParameters a zero config to stage
  // from.
  std::memset(detector, 0, sizeof *detector);
  detector->operations = &kOperations;
  detector->allocator = allocator;
  detector->models = FaceDetector_BuiltinModels();
  detector->scanAngle = -1;
  // With sizeHigh still zero, low lies above high, which is the state that keeps all window sizes.
  detector->sizeLow = 2147483647;
  std::int32_t result = FaceDetector_SetParameters(detector, params);
  if (result == FaceStatus_Ok) {
    // The angles are read only here, after SetParameters has settled the options that choose the
    // default list. A later SetParameters call does not rebuild the entries.
    const std::int16_t *angles =
        params && params->size > 32 && params->angles ? params->angles : defaultAngles(detector->options);
    result = buildEntries(detector, angles);
  }
  if (result == FaceStatus_Ok && (detector->options & FaceDetectorOption_Tracking)) {
    detector->angleRing = static_cast<std::int16_t *>(Beauty_Alloc(allocator, 4 * sizeof(std::int16_t)));
    if (!detector->angleRing)
      result = FaceStatus_OutOfMemory;
  }
  if (result != FaceStatus_Ok) {
    FaceDetector_Destroy(detector);
    return result;
  }
  setSkinModeFromOptions(detector);
  detector->imageStats.lightingMode = 0;
  detector->candidateThreshold = 350;
  *out = detector;
  // Success can be 1 as well as 0, so a caller must not take every non-zero result for a failure.
  return (detector->options & FaceDetectorOption_CreateReturnsOne) ? 1 : 0;
}

std::int32_t FaceDetector_Destroy(FaceDetector *detector) {
  if (!detector)
    return FaceStatus_BadArgument;
  // Saved first because the detector itself is freed last. ClearFaces has to run before that,
  // since it reads both the list and the allocator from the detector.
  FaceAllocator *allocator = detector->allocator;
  FaceDetector_ReleasePlanes(detector);
  FaceDetector_ReleasePlans(&detector->plans, allocator);
  FaceDetector_ReleaseTurnedPictures(&detector->turned, allocator);
  Beauty_Free(allocator, detector->profileBand.data);
  Beauty_Free(allocator, detector->entryRolls);
  Beauty_Free(allocator, detector->entryPoses);
  Beauty_Free(allocator, detector->angleRing);
  FaceDetector_ClearFaces(detector);
  Beauty_Free(allocator, detector);
  return FaceStatus_Ok;
}

std::int32_t FaceDetector_Detect(FaceDetector *detector, const FaceDetectorImage *image,
                                 FaceDetectorProgress progress, void *data) {
  return FaceDetector_DetectEx(detector, image, progress, data, nullptr);
}

std::int32_t FaceDetector_SetParameters(FaceDetector *detector, const FaceDetectorParams *params) {
  if (!detector)
    return FaceStatus_BadArgument;
  // Staged: a refused block leaves every value as it was.
  FaceDetectorConfig staged = detector->config;
  if (params) {
    // The declared size tells how much of the block the caller filled. A field is taken when the
    // size reaches past its offset, otherwise the configured value stays; keepFrames, holdFrames
    // and minFramesPerScan instead fall back to their defaults.
    const std::uint32_t size = params->size;
    if (size < 1 || size > 8191)
      return FaceStatus_BadArgument;
    if (size > 4) {
      // The XOR leaves the bits that differ. Once a detection has run, a change in a Fixed bit
      // makes the whole new options word be ignored without an error, while the other fields still
      // apply.
      const bool fixedAgrees = ((params->options ^ staged.options) & FaceDetectorOption_Fixed) == 0;
      if (detector->detectionCount == 0 || fixedAgrees)
        staged.options = params->options;
    }
    if (size > 8)
      staged.minFaceSize = params->minFaceSize;
    if (size > 12)
      staged.maxFaceSize = params->maxFaceSize;
    if (size > 16)
      staged.regionWidthPercent = params->regionWidthPercent;
    if (size > 20)
      staged.regionHeightPercent = params->regionHeightPercent;
    if (size > 24)
      staged.maxFaces = params->maxFaces;
    if (size > 40)
      staged.framesPerScan = params->framesPerScan;
    if (size > 44)
      staged.smoothing = params->smoothing;
    if (size > 48)
      staged.tolerance = params->tolerance;
    if (size > 52)
      staged.faceListLimit = params->faceListLimit;
    if (size > 56)
      staged.effort = params->effort;
    if (size > 60)
      staged.refineMinWidth = params->refineMinWidth;
    if (size > 64)
      staged.refineMaxWidth = params->refineMaxWidth;
    std::int32_t keep = size > 68 ? params->keepFrames : 0;
    // Zero or an absent field means the default of 7, a negative value means none, and 30 is the
    // ceiling: -1 gives 0, 0 gives 7 and 45 gives 30.
    staged.keepFrames = keep < 0 ? 0 : keep == 0 ? 7 : keep > 30 ? 30 : keep;
    const std::int32_t hold = size > 72 ? params->holdFrames : 0;
    staged.holdFrames = hold <= 0 ? 0 : hold > 30 ? 30 : hold;
    std::uint32_t minFrames = 1;
    if (size > 76) {
      minFrames = params->minFramesPerScan ? params->minFramesPerScan : 1;
      // framesPerScan is normalised only further down, so its tracking rule is applied here in
      // advance to have a true upper bound. With framesPerScan 0 and a requested minimum of 8,
      // frames is 5 and the minimum becomes 5.
      const std::uint32_t frames = staged.framesPerScan == 0   ? 5
                                   : staged.framesPerScan > 10 ? 10
                                                               : staged.framesPerScan;
      if (minFrames > frames)
        minFrames = frames;
    }
    staged.minFramesPerScan = minFrames;
  }
  if (staged.options & FaceDetectorOption_Unsupported)
    return FaceStatus_Unsupported;
  // A contradictory range is dropped, not refused. A maximum of zero sets no bound, so it is
  // exempt from the comparison.
  if (staged.maxFaceSize != 0 && staged.maxFaceSize < staged.minFaceSize) {
    staged.maxFaceSize = 0;
    staged.minFaceSize = 0;
  }
  if (staged.regionWidthPercent > 100 || staged.regionHeightPercent > 100 || staged.regionWidthPercent < 0 ||
      staged.regionHeightPercent < 0)
    return FaceStatus_BadArgument;
  if (staged.regionWidthPercent == 0)
    staged.regionWidthPercent = 100;
  if (staged.regionHeightPercent == 0)
    staged.regionHeightPercent = 100;
  if (!(staged.options & FaceDetectorOption_Tracking))
    staged.framesPerScan = 1;
  else if (staged.framesPerScan == 0)
    staged.framesPerScan = 5;
  else if (staged.framesPerScan > 10)
    staged.framesPerScan = 10;
  // The field is unsigned, so a negative value from the caller arrives as a huge one and fails
  // here too.
  if (staged.smoothing > 100)
    return FaceStatus_BadArgument;
  if (staged.tolerance < -100 || staged.tolerance > 100 || staged.effort < -100 || staged.effort > 100)
    return FaceStatus_BadArgument;

  // No check can fail from here on. The config keeps the tolerance unscaled, so that a later call
  // starting from it does not scale the value twice.
  detector->config = staged;
  detector->options = staged.options;
  detector->minFaceSize = staged.minFaceSize;
  detector->maxFaceSize = staged.maxFaceSize;
  detector->regionWidthPercent = staged.regionWidthPercent;
  detector->regionHeightPercent = staged.regionHeightPercent;
  detector->framesPerScan = staged.framesPerScan;
  detector->smoothing = staged.smoothing;
  detector->tolerance = FaceDetector_ScaledTolerance(staged.tolerance);
  detector->cycleShareDefault = staged.framesPerScan == 1 ? 1 : 100;
  return FaceStatus_Ok;
}

// Passing null starts at the head, and passing the last result continues after it. That node must
// still be in the list because its next link is read. Returning a node also updates it, so this is
// not a read-only walk.
FaceNode *FaceDetector_NextFace(FaceDetector *detector, FaceNode *face) {
  if (!detector)
    return nullptr;
  const bool tracking = detector->options & FaceDetectorOption_Tracking;
  FaceNode *node = face ? face->next : detector->faces.first;
  for (; node; node = node->next) {
    // While tracking, a face seen only once is held back until a second confirmation.
    if (tracking && node->confirmations < 2)
      continue;
    node->rect = node->reportedRect;
    if (node->quality > 0) {
      // Still pictures count quality double, capped at 100: 30 becomes 60 and 70 becomes 100.
      const std::int32_t limited = tracking ? node->quality : 2 * node->quality;
      node->quality = limited > 100 ? 100 : limited;
    }
    node->reportedValues[0] = node->reportedValues[1] = node->reportedValues[2] = 0;
    node->clearedValues[0] = node->clearedValues[1] = 0;
    // After more than two missed frames the eye boxes are too old to report and are emptied.
    if (node->missedFrames > 2) {
      node->eyeA = DetectorRegion{};
      node->eyeB = DetectorRegion{};
    }
    return node;
  }
  return nullptr;
}

std::uint32_t FaceDetector_GetSupportedOptions(FaceDetector *) {
  return 0x1001E;
}

std::int32_t FaceDetector_Unsupported(FaceDetector *, void *, std::int32_t *out) {
  if (out)
    *out = 0;
  return FaceStatus_Unsupported;
}

std::int32_t FaceDetector_SetMode(FaceDetector *detector, std::uint32_t mode) {
  if (!detector)
    return FaceStatus_BadArgument;
  detector->modeChanged = mode != std::uint32_t(detector->selectionMode);
  if (mode == 0) {
    detector->selectionMode = 0;
    return FaceStatus_Ok;
  }
  // Modes 1 and 2 are recognised but unsupported, larger ones are bad arguments. Either way the
  // selection mode stays as it was.
  return mode <= 2 ? FaceStatus_Unsupported : FaceStatus_BadArgument;
}

FaceNode *FaceDetector_FindCurrentFace(FaceDetector *detector) {
  if (!detector || detector->currentFaceId == 0)
    return nullptr;
  for (FaceNode *node = detector->faces.first; node; node = node->next)
    if (node->faceId == detector->currentFaceId)
      return node;
  return nullptr;
}

std::int32_t FaceDetector_ScaledTolerance(std::int32_t tolerance) {
  // Adding 512 rounds to the nearest whole number before the shift: 100 gives 131612 >> 10 = 128.
  // Zero and negative values pass unchanged.
  return tolerance > 0 ? (tolerance * 1311 + 512) >> 10 : tolerance;
}

// Finds the root rounded down, one binary digit per step and without division. For 10, bit 4
// leaves remainder 6 and root 4; bit 1 then passes since 6 >= 5, giving root 2 + 1 = 3.
std::uint32_t FaceDetector_ISqrt(std::uint32_t v) {
  std::uint32_t root = 0;
  std::uint32_t remainder = v;
  for (std::uint32_t bit = 1u << 30; bit; bit >>= 2) {
    if (remainder >= root + bit) {
      remainder -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  return root;
}

void FaceDetector_ReleasePlanes(FaceDetector *detector) {
  FaceAllocator *allocator = detector->allocator;
  freePlane(allocator, &detector->workingImage);
  freePlane(allocator, &detector->integral);
  freePlane(allocator, &detector->squaredIntegral);
  freePlane(allocator, &detector->skinMap);
  freePlane(allocator, &detector->skinIntegral);
  for (DetectorPlane &plane : detector->alternatePlanes)
    freePlane(allocator, &plane);
}

std::int32_t FaceDetector_NoProgress(void *, std::int32_t, std::int32_t) {
  // Zero is the answer that lets a detection go on.
  return 0;
}

std::int32_t FaceDetector_FaceCount(FaceDetector *detector) {
  std::int32_t count = 0;
  for (FaceNode *node = detector->faces.first; node; node = node->next)
    ++count;
  return count;
}

void FaceDetector_SelectCurrentFace(FaceDetector *detector) {
  const bool keep = (detector->options & FaceDetectorOption_Tracking) && detector->detectionCount > 0 &&
                    !detector->modeChanged;
  const std::int32_t faceCount = FaceDetector_FaceCount(detector);
  // Outside steady tracking, or with no faces, the earlier choice is forgotten and the best face
  // is taken afresh below.
  if (!keep || faceCount == 0) {
    detector->currentFaceId = 0;
    detector->switchCountdown = 20;
    detector->previousFaceCount = 0;
    detector->modeChanged = 0;
  }
  if (faceCount == 0)
    return;
  const std::int32_t halfW = detector->imageWidth >> 1;
  const std::int32_t halfH = detector->imageHeight >> 1;
  const std::int32_t half = halfW > halfH ? halfW : halfH;
  const std::int32_t g = half * half;
  FaceNode *best = nullptr;
  std::int32_t bestRating = -1;
  std::int32_t bestDistance = 0;
  bool currentPresent = false;
  for (FaceNode *node = detector->faces.first; node; node = node->next) {
    const DetectorRegion &r = node->reportedRect;
    const std::int32_t dx = r.x + r.width / 2 - detector->imageWidth / 2;
    const std::int32_t dy = r.y + r.height / 2 - detector->imageHeight / 2;
    const std::int32_t distance = dx * dx + dy * dy;
    // Favours wide, confident faces near the centre. In a 640 x 480 picture g is 320 * 320 =
    // 102400; width 100 and confidence 50 rate 107400 at the centre and 97400 when 100 pixels off.
    // Unsigned arithmetic makes an overflow wrap instead of being undefined.
    const std::int32_t rating = std::int32_t(std::uint32_t(r.width) * std::uint32_t(node->confidence) +
                                             std::uint32_t(g) - std::uint32_t(distance));
    currentPresent =
        currentPresent || (detector->currentFaceId != 0 && node->faceId == detector->currentFaceId);
    // Starting from -1, a face with a negative rating is never chosen, so best can stay null.
    if (rating > bestRating || (rating == bestRating && bestRating > 0 && distance < bestDistance)) {
      best = node;
      bestRating = rating;
      bestDistance = distance;
    }
  }
  // With the same number of faces and the current one still there, another face must be best in 20
  // calls running before it takes over. This stops the choice from flickering between similar
  // faces.
  if (faceCount == detector->previousFaceCount && currentPresent) {
    if (best && best->faceId == detector->currentFaceId) {
      detector->switchCountdown = 20;
    } else if (--detector->switchCountdown <= 0) {
      detector->currentFaceId = best ? best->faceId : 0;
      detector->switchCountdown = 20;
    }
    return;
  }
  // The set of faces changed, so the best one is taken at once.
  detector->previousFaceCount = faceCount;
  detector->switchCountdown = 20;
  detector->currentFaceId = best ? best->faceId : 0;
}

void FaceDetector_SetModels(FaceDetector *detector, const CascadeModelTables *models) {
  // Only the pointer is kept, so the caller's tables must stay valid while the detector uses them.
  // Null brings back the built-in models.
  detector->models = models ? models : FaceDetector_BuiltinModels();
}

void FaceDetector_SetFaceSearch(FaceDetector *detector, FaceDetectorFaceSearch search) {
  detector->faceSearch = search;
}
