#pragma once

#include <cstdint>

#include "faceengine/kit/beautyworker.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

// Four threads that together drain one list of jobs once, inside one call, always in the order
// create, post every job, start, wait, stop, destroy. Jobs run in any order on any of the threads;
// each owns its strip of rows.

struct BeautyWorkerPool;

constexpr int Beauty_WorkerPoolThreads = 4;

// -4 for null arguments, -3 without memory, -1 when a thread cannot be created (everything made so
// far undone); else 0 with four threads waiting.
FaceEngineStatus Beauty_WorkerPoolCreate(FaceAllocator *allocator, BeautyWorkerPool **pool);

// Appends a job with a copy of size bytes of the argument record (size 0: the pointer itself is
// handed on). -3 when the job cannot be queued, so the caller knows its strip will not be done;
// -4 for a null pool or function.
FaceEngineStatus Beauty_WorkerPoolPost(BeautyWorkerPool *pool, BeautyJobFunction function,
                                       const void *argument, std::uint32_t size);

// Lets every thread drain the list; a started pool cannot be restarted.
void Beauty_WorkerPoolStart(BeautyWorkerPool *pool);

// Waits until every thread has finished draining (at once when never started).
void Beauty_WorkerPoolWait(BeautyWorkerPool *pool);

// Stops and joins every thread.
void Beauty_WorkerPoolStop(BeautyWorkerPool *pool);

// Stops the threads when that was not done, frees the jobs still queued without running them,
// then the pool.
void Beauty_WorkerPoolDestroy(BeautyWorkerPool *pool);
