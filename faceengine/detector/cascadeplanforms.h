#pragma once

#include <cstdint>

#include "faceengine/detector/cascadeplan.h"

struct FaceAllocator;

// A single run of 24-byte records: the layout the converted models have. Null, with count 0, otherwise.
const BoxClassifier *FaceDetector_PlanRecordRun(const CascadeModel *model, std::int32_t *count);

// The table as a step: low below bin e, high from it on; false when it is no step.
bool FaceDetector_PlanStep(const std::int16_t *table, CascadePlanForm *form);

// The longest run of the compiled-in models over the records, or 0 when they are none of theirs.
std::int32_t FaceDetector_LongestBuiltInRun(const BoxClassifier *records);

// The forms of a record run, kept for the whole scan (the compiled-in models' for the whole process);
// null once the slots are taken or memory is short.
const CascadePlanForm *FaceDetector_PlanForms(CascadePlanCache *cache, FaceAllocator *allocator,
                                              const BoxClassifier *records, std::int32_t count,
                                              std::int32_t *reordered, std::int32_t *orderedEnd);
