#pragma once

#include "faceengine/kit/facestatus.h"

// One worker thread that runs one posted job at a time, living inside one call: created at its
// start, destroyed (joined) before it returns.

// A job takes its argument record; the record's first 32-bit word is the job's result word.
typedef void (*BeautyJobFunction)(void *argument);

struct BeautyWorker;

// -4 for a null output, -3 without memory, -1 when the thread cannot be created. The thread waits
// for a job at once.
FaceEngineStatus Beauty_WorkerCreate(BeautyWorker **worker);

// -4 for a null worker, function or argument; 254 while a job is posted or running (the earlier
// job is left alone); else the job is posted and 0.
FaceEngineStatus Beauty_WorkerPost(BeautyWorker *worker, BeautyJobFunction function, void *argument);

// Waits until the worker is idle and returns the argument of its last job, forgetting it; null
// when there was none.
void *Beauty_WorkerWait(BeautyWorker *worker);

// Stops the thread, waits for it to end (a running job finishes first; a posted one never runs)
// and frees the worker. -4 for null, -1 when the thread cannot be joined, else 0.
FaceEngineStatus Beauty_WorkerDestroy(BeautyWorker *worker);

// Undoes a worker: as Beauty_WorkerDestroy, and a job posted but not picked up gets -1 in its
// result word. Threads are never terminated from outside.
FaceEngineStatus Beauty_WorkerKill(BeautyWorker *worker);
