/*
 * Keeps one record per face in two linked lists of a locator: the results, which callers read by
 * index, and the history, whose older records are reused. Setting a face takes a record out of the
 * history or allocates one, then appends it to the results. Detection fits the results and raises
 * resultsPending; the next face set sees that flag and first moves the whole results list into the
 * history. Fits must therefore be read after a detection and before the next face is set. A record
 * sits in one list at a time, and that list frees it.
 */
#include "faceengine/landmarks/landmarklocator.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "faceengine/landmarks/landmarkdetect.h"
#include "faceengine/landmarks/landmarkmeanshape.h"
#include "faceengine/landmarks/landmarkpose.h"

namespace {

// No pose directions could be measured from the fits at hand: a pose hint leaves the mean shape as it is.
const std::int32_t kNoPoseDirection[2 * LandmarkPointCount] = {};

// The initialiser is positional, so the order here must follow the fields of
// LandmarkLocatorOperations.
const LandmarkLocatorOperations kOperations = {
    &LandmarkLocator_Destroy,      &LandmarkLocator_SetFace,   &LandmarkLocator_GetResultCount,
    &LandmarkLocator_GetResult,    &LandmarkLocator_FindResultById,
    &LandmarkLocator_Detect,       &LandmarkLocator_GetLandmarks,
    &LandmarkLocator_GetResultAttributes, &LandmarkLocator_UpdateHistory,
    &LandmarkLocator_ResetTracking,
};

// One zero coordinate is enough to make both eyes count as missing: eyes at (0, 80) and (60, 80)
// send the face down the box path.
bool eyesGiven(const LandmarkLocatorFace &f) {
  return f.eye1X != 0 && f.eye1Y != 0 && f.eye2X != 0 && f.eye2Y != 0;
}

// The allocator is read out first because it is stored in the record being freed.
void freeRecord(LandmarkResult *r) {
  FaceAllocator *allocator = r->allocator;
  Beauty_Free(allocator, r->work);
  Beauty_Free(allocator, r);
}

// The list can be null when creation stopped halfway.
void freeList(LandmarkLocator *locator, LandmarkResultList *list) {
  if (!list)
    return;
  for (LandmarkResult *r = list->first; r;) {
    LandmarkResult *next = r->next;
    freeRecord(r);
    r = next;
  }
  Beauty_Free(locator->allocator, list);
}

// Zero bytes stand in for a constructor: new lists start empty, new records have null links and no
// work state. Use it only for plain structs.
template <typename T> T *allocZeroed(FaceAllocator *allocator) {
  auto *p = static_cast<T *>(Beauty_Alloc(allocator, sizeof(T)));
  if (p)
    std::memset(static_cast<void *>(p), 0, sizeof(T));
  return p;
}

// Takes the first record for which take() holds out of the history.
template <typename Pred> LandmarkResult *takeFromHistory(LandmarkResultList *history, Pred take) {
  LandmarkResult *previous = nullptr;
  for (LandmarkResult *r = history->first; r; previous = r, r = r->next) {
    if (!take(r))
      continue;
    if (previous)
      previous->next = r->next;
    else
      history->first = r->next;
    // Taking out the tail moves last back to the record before it, or to null when the list is now
    // empty.
    if (history->last == r)
      history->last = previous;
    history->count -= 1;
    // The caller appends this record as a new tail, so a leftover link would drag history records
    // into the results.
    r->next = nullptr;
    return r;
  }
  return nullptr;
}

} // namespace

FaceEngineStatus LandmarkLocator_Create(FaceAllocator *allocator, const LandmarkLocatorParams *params,
                                        LandmarkLocator **out) {
  if (!params || !out)
    return FaceStatus_BadArgument;
  // The caller states its struct size; a mismatch is refused before any other field is read and
  // leaves *out untouched.
  if (params->size != static_cast<std::int32_t>(sizeof(LandmarkLocatorParams)))
    return FaceStatus_DataRejected;
  *out = nullptr;
  if (!allocator)
    return FaceStatus_Failed;
  auto *locator = allocZeroed<LandmarkLocator>(allocator);
  if (!locator)
    return FaceStatus_OutOfMemory;
  locator->operations = &kOperations;
  locator->allocator = allocator;
  locator->referenceSize = LandmarkReferenceFaceSize;
  locator->pinEyes = (params->flags & LandmarkLocatorFlag_PinEyes) != 0 ? 1 : 0;
  locator->tracking = (params->flags & LandmarkLocatorFlag_Tracking) != 0 ? 1 : 0;
  // As unsigned, a negative count becomes huge, so 0, -1 and 7 all give 4. A count of 1 allocates
  // no refinement level and makes detection skip its refining passes.
  const std::uint32_t asked = static_cast<std::uint32_t>(params->modelLevels);
  locator->modelLevels = (asked >= 1 && asked <= 3) ? static_cast<std::int32_t>(asked) : 4;
  bool complete = true;
  locator->level1 = static_cast<LandmarkModelLevel1 *>(Beauty_Alloc(allocator, sizeof(LandmarkModelLevel1)));
  if (locator->level1)
    *locator->level1 = {LandmarkMeanEyeDistance, LandmarkMeanMouthDistance, LandmarkMeanShape, kNoPoseDirection,
                        kNoPoseDirection};
  else
    complete = false;
  // Levels 2 to 4 go into slots 0 to 2, so the limit of 4 above keeps the index inside levels[3].
  // A failed allocation only clears the flag; cleanup happens once, below.
  for (std::int32_t level = 2; level <= locator->modelLevels; ++level) {
    LandmarkModelLevel *record = allocZeroed<LandmarkModelLevel>(allocator);
    if (record)
      record->level = level;
    else
      complete = false;
    locator->levels[level - 2] = record;
  }
  if (complete) {
    locator->results = allocZeroed<LandmarkResultList>(allocator);
    locator->history = allocZeroed<LandmarkResultList>(allocator);
  }
  // The locator was zeroed, so parts not yet built are null, and ownsAllocator is still 0: the
  // caller's allocator survives the failure.
  if (!complete || !locator->results || !locator->history) {
    LandmarkLocator_Destroy(locator);
    return FaceStatus_OutOfMemory;
  }
  *out = locator;
  return FaceStatus_Ok;
}

void LandmarkLocator_Destroy(LandmarkLocator *locator) {
  if (!locator)
    return;
  freeList(locator, locator->results);
  freeList(locator, locator->history);
  FaceAllocator *allocator = locator->allocator;
  Beauty_Free(allocator, locator->level1);
  for (LandmarkModelLevel *level : locator->levels)
    Beauty_Free(allocator, level);
  // The flag and the allocator are copied out before the locator goes; the allocator is released
  // last because everything above is returned to it.
  const bool owns = locator->ownsAllocator != 0;
  Beauty_Free(allocator, locator);
  if (owns)
    allocator->operations->release(allocator);
}

FaceEngineStatus LandmarkLocator_SetFace(LandmarkLocator *locator, const LandmarkLocatorFace *face) {
  if (!locator || !face)
    return FaceStatus_BadArgument;
  // This runs before the face is checked, so even a rejected face retires the previous detection's
  // results.
  if (locator->resultsPending)
    LandmarkLocator_UpdateHistory(locator);
  if (face->size != static_cast<std::int32_t>(sizeof(LandmarkLocatorFace)))
    return FaceStatus_DataRejected;
  const bool eyes = eyesGiven(*face);
  // Given eyes are judged by their distance on each axis and the box size is then not checked:
  // 2048 pixels apart passes, 2049 does not.
  if (eyes) {
    if (std::abs(face->eye1X - face->eye2X) > 2048 || std::abs(face->eye1Y - face->eye2Y) > 2048)
      return LandmarkStatus_ImplausibleFace;
  } else if (face->width > 4096 || face->height > 4096) {
    return LandmarkStatus_ImplausibleFace;
  }
  LandmarkResultList *history = locator->history;
  LandmarkResult *record = nullptr;
  // With tracking, only a record of the same faceId is taken, so its work state continues for that
  // face. Without it, any record serves and just saves an allocation.
  if (locator->tracking)
    record = takeFromHistory(history, [face](const LandmarkResult *r) { return r->face.faceId == face->faceId; });
  else
    record = takeFromHistory(history, [](const LandmarkResult *) { return true; });
  if (!record) {
    record = allocZeroed<LandmarkResult>(locator->allocator);
    if (!record)
      return FaceStatus_OutOfMemory;
    record->allocator = locator->allocator;
  }
  LandmarkResultList *results = locator->results;
  // Appending at the tail makes a result's index the order in which the faces were set.
  if (results->last)
    results->last->next = record;
  else
    results->first = record;
  results->last = record;
  results->count += 1;

  record->age = 0;
  record->face = *face;
  record->face.size = static_cast<std::int32_t>(sizeof(LandmarkLocatorFace));
  // Angles outside -179 to 180 are dropped, not wrapped: 270 becomes 0, not -90.
  record->face.rollAngle = (face->rollAngle >= -179 && face->rollAngle <= 180) ? face->rollAngle : 0;
  record->face.poseHint1 = 0;
  record->face.poseHint2 = 0;
  if (eyes) {
    // Only the first hint is limited: 35 becomes 20, while the second is stored as given.
    record->poseHint1 = std::clamp(face->poseHint1, -20, 20);
    record->poseHint2 = face->poseHint2;
  } else {
    // A recycled record must not carry another face's pose into this face's placement.
    record->poseHint1 = 0;
    record->poseHint2 = 0;
  }
  return FaceStatus_Ok;
}

std::int32_t LandmarkLocator_GetResultCount(LandmarkLocator *locator) {
  return locator ? locator->results->count : 0;
}

LandmarkResult *LandmarkLocator_ResultAt(LandmarkLocator *locator, std::int32_t index) {
  if (!locator || index < 0 || index >= locator->results->count)
    return nullptr;
  LandmarkResult *r = locator->results->first;
  for (std::int32_t i = 0; i < index && r; ++i)
    r = r->next;
  return r;
}

// The pointer leads into the record itself. For a face set without eyes, a successful fit fills in
// the measured eye and mouth positions there.
const LandmarkLocatorFace *LandmarkLocator_GetResult(LandmarkLocator *locator, std::int32_t index) {
  LandmarkResult *r = LandmarkLocator_ResultAt(locator, index);
  return r ? &r->face : nullptr;
}

// With duplicate ids the first face set wins. Both failures are negative, so a result of 0 or more
// is a usable index.
std::int32_t LandmarkLocator_FindResultById(LandmarkLocator *locator, std::int32_t id) {
  if (!locator)
    return FaceStatus_BadArgument;
  std::int32_t i = 0;
  for (const LandmarkResult *r = locator->results->first; r; r = r->next, ++i)
    if (r->face.faceId == id)
      return i;
  return -1;
}

FaceEngineStatus LandmarkLocator_GetLandmarks(LandmarkLocator *locator, std::int32_t index,
                                              const std::int32_t **points, std::int32_t *count) {
  // Past this check the outputs are cleared before the lookup, so an index without a result yields
  // null and 0.
  if (!points || index < 0 || !locator)
    return FaceStatus_BadArgument;
  *points = nullptr;
  if (count)
    *count = 0;
  const LandmarkResult *r = LandmarkLocator_ResultAt(locator, index);
  if (!r)
    return LandmarkStatus_NoSuchResult;
  *points = r->points;
  // The record stores 62 points either way; with tracking on, the caller is told of the first 47.
  if (count)
    *count = locator->tracking ? LandmarkTrackedPointCount : LandmarkPointCount;
  // Only a lost face is reported here; one that was not fitted also returns Ok.
  return r->status == LandmarkResult_Lost ? LandmarkStatus_Lost : FaceStatus_Ok;
}

FaceEngineStatus LandmarkLocator_GetResultAttributes(LandmarkLocator *locator, std::int32_t index,
                                                     std::int32_t *a1, std::int32_t *a2, std::int32_t *a3) {
  // Each output is optional, and none is written when the index has no result.
  if (!locator || index < 0)
    return FaceStatus_BadArgument;
  const LandmarkResult *r = LandmarkLocator_ResultAt(locator, index);
  if (!r)
    return LandmarkStatus_NoSuchResult;
  if (a1)
    *a1 = r->attributes[0];
  if (a2)
    *a2 = r->attributes[1];
  if (a3)
    *a3 = r->attributes[2];
  return r->status == LandmarkResult_Lost ? LandmarkStatus_Lost : FaceStatus_Ok;
}

void LandmarkLocator_UpdateHistory(LandmarkLocator *locator) {
  if (!locator)
    return;
  locator->resultsPending = 0;
  LandmarkResultList *results = locator->results, *history = locator->history;
  // With no results the history does not age, so repeated calls on an empty list expire nothing.
  if (results->count == 0)
    return;
  // The results go in front of the history in their own order, so searches meet the newest faces
  // first. The tail must be linked before history->first is overwritten.
  results->last->next = history->first;
  if (!history->first)
    history->last = results->last;
  history->first = results->first;
  history->count += results->count;
  *results = {0, nullptr, nullptr};
  // Records just moved in are counted too, so they leave this loop at age 1.
  for (LandmarkResult *r = history->first; r; r = r->next)
    r->age += 1;
  LandmarkResult *previous = nullptr;
  for (LandmarkResult *r = history->first; r;) {
    LandmarkResult *next = r->next;
    // A record not reused is kept through 29 moves and freed on the 30th, when its age reaches 30.
    if (r->age > 29u) {
      if (previous)
        previous->next = next;
      else
        history->first = next;
      if (history->last == r)
        history->last = previous;
      history->count -= 1;
      freeRecord(r);
    } else {
      // Only a kept record becomes previous; a freed one must not be linked to later.
      previous = r;
    }
    r = next;
  }
}

// Clears the work state in place in both lists; the records, their faces and their last points
// stay. Without tracking it does nothing.
void LandmarkLocator_ResetTracking(LandmarkLocator *locator) {
  if (!locator || !locator->tracking)
    return;
  for (LandmarkResultList *list : {locator->results, locator->history})
    for (LandmarkResult *r = list->first; r; r = r->next)
      if (r->work)
        std::memset(r->work, 0, sizeof(LandmarkTrackState));
}
