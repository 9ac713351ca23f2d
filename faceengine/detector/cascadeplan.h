#pragma once

#include <cstdint>

#include "faceengine/detector/cascademodel.h"

struct FaceAllocator;

// One box record placed in the windows of one scale, geometry and integral stride: the integral
// elements its weighted blocks read, as offsets from the window's origin with their summed weights.
struct CascadePlanFeature {
  std::int32_t threshold;
  std::int32_t offsets[9];
  std::int8_t weights[9];
  std::uint8_t count;
  std::uint8_t shift;
  // An earlier record of the same geometry (so the same table entry), or -1.
  std::int16_t link;
  const std::int16_t *table;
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
  // Owned by the cache; null places every record on its own.
  const std::int16_t *links;
};

enum : int { CascadePlanSlots = 16, CascadePlanLinkSlots = 4, CascadePlanMaxRecords = 8192 };

// The plans of the current scan, reused across windows and replaced in turn.
struct CascadePlanCache {
  CascadePlan plans[CascadePlanSlots];
  std::int32_t next;
  // Per cascade: for each record an earlier record of the same geometry, or -1.
  const BoxClassifier *linkRecords[CascadePlanLinkSlots];
  std::int32_t linkCounts[CascadePlanLinkSlots];
  std::int16_t *links[CascadePlanLinkSlots];
  // The table entries of the last walk, and where a longer variant of a window that passed the
  // shorter one may go on from: the same records, window, contrast, tolerance and angle.
  // 16-bit, so that stores into it cannot alias the plan as byte stores could.
  std::uint16_t bins[CascadePlanMaxRecords];
  const CascadePlan *resumePlan;
  const std::uint32_t *resumeOrigin;
  std::int32_t resumeNormaliser, resumeArea, resumeTolerance, resumeAngle;
  std::int32_t resumeIndex, resumeSum, resumePrevious, resumeMisses;
};

// The plan for the context's scale, geometry and stride of the model, or null when the model is not
// a single run of box records or memory is short; the general walk serves those windows.
CascadePlan *FaceDetector_FindPlan(CascadePlanCache **cache, FaceAllocator *allocator,
                                   const WindowContext *context, const CascadeModel *model);

// The walk of FaceDetector_EvaluateCascade over a plan of the model: the same score or -1.
std::int32_t FaceDetector_WalkPlan(CascadePlanCache *cache, CascadePlan *plan, const WindowContext *context,
                                   const CascadeModel *model);

// Frees every plan and the cache.
void FaceDetector_ReleasePlans(CascadePlanCache **cache, FaceAllocator *allocator);
