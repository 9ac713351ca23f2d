#pragma once

#include <cstdint>

#include "faceengine/detector/cascademodel.h"

struct FaceAllocator;

// One box record placed in the windows of one scale, geometry and integral stride: the integral
// elements its weighted blocks read, as offsets from the window's origin with their summed weights.
// Its table is a step: `low` below the box value `edge`, `low` + `rise` from it on.
struct CascadePlanFeature {
  std::int32_t threshold;
  std::int32_t offsets[9];
  std::int32_t edge;
  // A sum from which the record's stage passes whatever the rest of it gives.
  std::int32_t accept;
  std::int8_t weights[9];
  std::uint8_t shift;
  std::int16_t low, rise;
  // Positive: this record starts a run of that many records that undo the run just before it, so
  // the sum comes back to where that run started plus the run's reset. Negative: minus the distance
  // to the end of the record's stage, where such a run starts.
  std::int16_t run;
};

// A plan's record at each place, shared by every plan of a record run. The records of a stage that
// an undoing run follows may stand in another order, with the thresholds of that order: the stage
// passes or fails as a whole and its sum is undone, so only which way it goes counts. Such stages
// may also change places, each with its undoing run, with thresholds moved by the resets before it.
struct CascadePlanForm {
  std::int32_t record;
  std::int32_t threshold;
  std::int32_t accept;
  std::int32_t edge;
  std::int32_t reset;
  std::int16_t low, high;
  std::int16_t run;
  // The first place of the same geometry, or -1.
  std::int16_t link;
  // Inside an undoing run after its first place: reordered plans leave its corners out.
  std::uint8_t undone;
};

// How the corners of one box kind merge in a plan's geometry once its blocks have a size, the same
// for every record of the kind: the place of each corner (4 per block, -1 where weights cancel) and
// the summed weights at the places.
struct CascadePlanRecipe {
  // 0 not known yet, 1 known, -1 the kind does not fit one placed record.
  std::int8_t state;
  std::int8_t corners;
  std::int8_t places[16];
  std::int8_t weights[9];
};

// The records of one cascade as windows of one scale, geometry, base size and stride read them,
// placed lazily as walks reach them.
struct CascadePlan {
  const BoxClassifier *records;
  std::int32_t geometry;
  std::int32_t scale;
  std::int32_t baseSize;
  std::int32_t stride;
  std::int32_t capacity;
  std::int32_t placed;
  // Record kinds outside the box kinds stop the plan; windows then take the general walk.
  std::int32_t unusable;
  CascadePlanFeature *features;
  // Owned by the cache; null places every record on its own, in its order, and undoes no run at once.
  const CascadePlanForm *forms;
  // Whether the forms reorder stages: walks that may tolerate misses then take the general walk.
  std::int32_t reordered;
  // The end of the stages the forms walk in another order: shorter runs cannot share them.
  std::int32_t orderedEnd;
  // By box kind from the first one.
  CascadePlanRecipe recipes[8];
};

enum : int {
  CascadePlanSlots = 16,
  CascadePlanFormSlots = 4,
  CascadePlanMaxRecords = 8192,
  CascadePlanRecentSlots = 32,
  CascadePlanRejectionSlots = 8
};

// The plans of the current scan, reused across windows and replaced in turn.
struct CascadePlanCache {
  CascadePlan plans[CascadePlanSlots];
  std::int32_t next;
  // Per record run: the forms of its places.
  const BoxClassifier *formRecords[CascadePlanFormSlots];
  std::int32_t formCounts[CascadePlanFormSlots];
  CascadePlanForm *forms[CascadePlanFormSlots];
  std::int32_t reordered[CascadePlanFormSlots];
  std::int32_t orderedEnds[CascadePlanFormSlots];
  // The sums before each place of the last walk, and where a longer variant of a window that
  // passed the shorter one may go on from: the same records, window, contrast, tolerance and angle.
  std::int32_t sums[CascadePlanMaxRecords];
  const CascadePlan *resumePlan;
  const std::uint32_t *resumeOrigin;
  std::int32_t resumeNormaliser, resumeArea, resumeTolerance, resumeAngle;
  std::int32_t resumeIndex, resumeSum, resumePrevious, resumeMisses, resumeMissAt;
  // Where strict walks of the current window rejected, by plan and angle: another walk of the same
  // plan, window, contrast and angle rejects at the same place when its run reaches it (the frontal
  // and half-profile kinds' pre-checks walk one cascade over the same windows).
  const std::uint32_t *rejectOrigin;
  std::int32_t rejectNormaliser, rejectArea, rejectCount;
  struct Rejection {
    const CascadePlan *plan;
    std::int32_t angle, index;
  } rejections[CascadePlanRejectionSlots];
  // Plans found lately, by geometry and model, with the model's record count: the windows of a scan
  // ask for the same few again and again.
  struct Recent {
    CascadePlan *plan;
    const CascadeModel *model;
    const BoxClassifier *records;
    std::int32_t count;
  } recent[CascadePlanRecentSlots];
};

// The plan for the context's scale, geometry and stride of the model, or null when the model is not
// a single run of box records or memory is short; the general walk serves those windows.
CascadePlan *FaceDetector_FindPlan(CascadePlanCache **cache, FaceAllocator *allocator,
                                   const WindowContext *context, const CascadeModel *model);

// The walk of FaceDetector_EvaluateCascade over a plan of the model: the same score or -1.
std::int32_t FaceDetector_WalkPlan(CascadePlanCache *cache, CascadePlan *plan, const WindowContext *context,
                                   const CascadeModel *model);

// Whether strict walks sum corners with SSE4.1 where the processor has it, as they do unless turned
// off; either way gives the same answers, and tests walk both.
void FaceDetector_AllowWidePlanWalks(bool allowed);

// Frees every plan and the cache.
void FaceDetector_ReleasePlans(CascadePlanCache **cache, FaceAllocator *allocator);
