/*
 * Drains one shared job list with a fixed set of threads, a single time per pool. Posting links
 * jobs into a circular list; after the start each thread takes jobs from its head until it finds
 * the list empty, then goes Idle and ends. The pool lock covers the list alone, while each
 * thread's own lock covers its state and stop flag, and neither is held while a job runs. Records
 * and argument copies come from the caller's allocator and are freed by whichever thread ran the
 * job.
 */
#include "faceengine/kit/beautyworkerpool.h"

#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {

enum PoolThreadState { Idle = 0, Started = 2 };

// A list node. ownsArgument is set only when the argument was copied at posting, and decides
// whether freeJob releases it along with the node.
struct PoolJob {
  BeautyJobFunction function;
  void *argument;
  std::uint32_t size;
  bool ownsArgument;
  PoolJob *next;
  PoolJob *previous;
};

struct PoolThread {
  BeautyWorkerPool *pool = nullptr;
  std::thread thread;
  std::thread::id threadId;
  // Guards the state and the stop flag.
  std::mutex lock;
  std::condition_variable started;
  std::condition_variable done;
  BeautyJobFunction function = nullptr;
  void *argument = nullptr;
  int state = Idle;
  bool stop = false;
};

} // namespace

struct BeautyWorkerPool {
  FaceAllocator *allocator = nullptr;
  // Guards the job list; the head points to itself when the list is empty.
  std::mutex lock;
  PoolJob head = {};
  PoolThread *threads = nullptr;
  int threadCount = 0;
  bool stopped = false;
};

namespace {

void freeJob(FaceAllocator *allocator, PoolJob *job) {
  if (job->ownsArgument)
    Beauty_Free(allocator, job->argument);
  Beauty_Free(allocator, job);
}

PoolJob *takeFirstJob(BeautyWorkerPool *pool) {
  std::lock_guard<std::mutex> guard(pool->lock);
  PoolJob *job = pool->head.next;
  if (job == &pool->head)
    return nullptr;
  // The circular links make this work for the last job too: the head then points to itself again.
  job->previous->next = job->next;
  job->next->previous = job->previous;
  return job;
}

void poolThreadLoop(PoolThread *self) {
  {
    std::unique_lock<std::mutex> guard(self->lock);
    self->threadId = std::this_thread::get_id();
    self->started.wait(guard, [self] { return self->stop || self->state == Started; });
    // Reached when the pool is stopped before this thread saw a start; it leaves without touching
    // the list.
    if (self->stop) {
      self->state = Idle;
      self->done.notify_all();
      return;
    }
  }
  BeautyWorkerPool *pool = self->pool;
  // An empty list ends the thread for good, so a job posted after the threads have drained stays
  // queued until the pool is destroyed, which frees it without running it.
  while (PoolJob *job = takeFirstJob(pool)) {
    {
      std::lock_guard<std::mutex> guard(self->lock);
      self->function = job->function;
      self->argument = job->argument;
    }
    job->function(job->argument);
    // Freed outside the pool lock, so several threads can be releasing to the same allocator at
    // once.
    freeJob(pool->allocator, job);
    std::lock_guard<std::mutex> guard(self->lock);
    // Stop is honoured between jobs: the current one has finished, and the rest remain in the list
    // for releasePool.
    if (self->stop)
      break;
  }
  std::lock_guard<std::mutex> guard(self->lock);
  self->state = Idle;
  self->done.notify_all();
}

// Joins the first count threads and destroys their records.
void stopThreads(BeautyWorkerPool *pool, int count) {
  for (int i = 0; i < count; ++i) {
    PoolThread &thread = pool->threads[i];
    {
      std::lock_guard<std::mutex> guard(thread.lock);
      // Set under the thread's lock so that the flag cannot slip in between the thread's predicate
      // check and its sleep, which would lose the wake-up.
      thread.stop = true;
      thread.started.notify_all();
    }
    try {
      if (thread.thread.joinable())
        thread.thread.join();
    } catch (const std::system_error &) {
      // A thread that cannot be joined cannot be left running with its record freed.
      std::terminate();
    }
  }
}

// Requires all threads to be joined already, because destroying a joinable std::thread ends the
// program. The allocator is read first, since the pool that holds it is gone by the last free.
void releasePool(BeautyWorkerPool *pool) {
  FaceAllocator *allocator = pool->allocator;
  while (PoolJob *job = takeFirstJob(pool))
    freeJob(allocator, job);
  if (pool->threads) {
    for (int i = 0; i < pool->threadCount; ++i)
      pool->threads[i].~PoolThread();
    Beauty_Free(allocator, pool->threads);
  }
  pool->~BeautyWorkerPool();
  Beauty_Free(allocator, pool);
}

} // namespace

FaceEngineStatus Beauty_WorkerPoolCreate(FaceAllocator *allocator, BeautyWorkerPool **pool) {
  if (!pool)
    return FaceStatus_BadArgument;
  *pool = nullptr;
  if (!allocator)
    return FaceStatus_BadArgument;
  void *block = Beauty_Alloc(allocator, sizeof(BeautyWorkerPool));
  if (!block)
    return FaceStatus_OutOfMemory;
  auto *made = new (block) BeautyWorkerPool;
  made->allocator = allocator;
  // The empty list must be in place before any failure path, as releasePool walks it.
  made->head.next = made->head.previous = &made->head;
  void *records = Beauty_Alloc(allocator, sizeof(PoolThread) * Beauty_WorkerPoolThreads);
  if (!records) {
    releasePool(made);
    return FaceStatus_OutOfMemory;
  }
  made->threads = static_cast<PoolThread *>(records);
  for (int i = 0; i < Beauty_WorkerPoolThreads; ++i) {
    new (&made->threads[i]) PoolThread;
    made->threads[i].pool = made;
    // Counts records as they are constructed, so releasePool destroys exactly those that exist.
    made->threadCount = i + 1;
  }
  // Threads start only after all records are built, and the array never moves, because each thread
  // keeps a pointer to its own record.
  for (int i = 0; i < Beauty_WorkerPoolThreads; ++i) {
    try {
      made->threads[i].thread = std::thread(poolThreadLoop, &made->threads[i]);
    } catch (const std::system_error &) {
      // Just the first i threads are running; the remaining records hold no thread and need only
      // their destructors.
      stopThreads(made, i);
      releasePool(made);
      return FaceStatus_Failed;
    }
  }
  *pool = made;
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_WorkerPoolPost(BeautyWorkerPool *pool, BeautyJobFunction function,
                                       const void *argument, std::uint32_t size) {
  if (!pool || !function || (size != 0 && !argument))
    return FaceStatus_BadArgument;
  auto *job = static_cast<PoolJob *>(Beauty_Alloc(pool->allocator, sizeof(PoolJob)));
  if (!job)
    return FaceStatus_OutOfMemory;
  *job = {function, const_cast<void *>(argument), size, false, nullptr, nullptr};
  // With a size, the caller may reuse its record as soon as this returns. With size 0 the pointer
  // itself is passed on, so what it refers to must outlive the job.
  if (size != 0) {
    job->argument = Beauty_Alloc(pool->allocator, size);
    if (!job->argument) {
      Beauty_Free(pool->allocator, job);
      return FaceStatus_OutOfMemory;
    }
    std::memcpy(job->argument, argument, size);
    job->ownsArgument = true;
  }
  std::lock_guard<std::mutex> guard(pool->lock);
  // Links in before the head, which is the tail of the list, so jobs are taken in posting order.
  job->previous = pool->head.previous;
  job->next = &pool->head;
  pool->head.previous->next = job;
  pool->head.previous = job;
  return FaceStatus_Ok;
}

void Beauty_WorkerPoolStart(BeautyWorkerPool *pool) {
  if (!pool)
    return;
  for (int i = 0; i < pool->threadCount; ++i) {
    PoolThread &thread = pool->threads[i];
    std::lock_guard<std::mutex> guard(thread.lock);
    // Set here rather than by the thread itself, so a wait right after the start cannot mistake a
    // thread that has not woken yet for one that has finished. Once a thread has ended nothing
    // would reset this to Idle, and a wait after a second start would never return.
    thread.state = Started;
    thread.started.notify_all();
  }
}

void Beauty_WorkerPoolWait(BeautyWorkerPool *pool) {
  if (!pool)
    return;
  for (int i = 0; i < pool->threadCount; ++i) {
    PoolThread &thread = pool->threads[i];
    std::unique_lock<std::mutex> guard(thread.lock);
    thread.done.wait(guard, [&thread] { return thread.state == Idle; });
  }
}

void Beauty_WorkerPoolStop(BeautyWorkerPool *pool) {
  // The flag keeps Beauty_WorkerPoolDestroy from stopping the threads twice. It has no lock, so
  // stop and destroy belong on one thread.
  if (!pool || pool->stopped)
    return;
  stopThreads(pool, pool->threadCount);
  pool->stopped = true;
}

void Beauty_WorkerPoolDestroy(BeautyWorkerPool *pool) {
  if (!pool)
    return;
  Beauty_WorkerPoolStop(pool);
  releasePool(pool);
}
