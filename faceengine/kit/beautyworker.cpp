/*
 * Runs jobs one at a time on a single thread, handing each over through a small state machine
 * under one lock. Posting moves the state from Idle to Posted, the thread moves it to Running and
 * back to Idle, and waiting blocks for that return. Destroy and Kill share one shutdown path that
 * differs only in how a job not yet picked up is marked.
 */
#include "faceengine/kit/beautyworker.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {

enum WorkerState { Idle = 0, Running = 1, Posted = 2 };

} // namespace

struct BeautyWorker {
  std::thread thread;
  std::thread::id threadId;
  // Guards the job, the state and the stop flag.
  std::mutex lock;
  std::condition_variable posted;
  std::condition_variable done;
  BeautyJobFunction function = nullptr;
  void *argument = nullptr;
  int state = Idle;
  bool stop = false;
};

namespace {

void workerLoop(BeautyWorker *worker) {
  std::unique_lock<std::mutex> guard(worker->lock);
  worker->threadId = std::this_thread::get_id();
  for (;;) {
    // The predicate reads the state itself, so a job posted before the thread first gets here is
    // still noticed.
    worker->posted.wait(guard, [worker] { return worker->stop || worker->state == Posted; });
    // Stop wins over a posted job: that job never runs.
    if (worker->stop)
      return;
    worker->state = Running;
    BeautyJobFunction function = worker->function;
    void *argument = worker->argument;
    // The job runs without the lock, so a post made meanwhile gets its busy answer at once instead
    // of blocking until the job ends.
    guard.unlock();
    function(argument);
    guard.lock();
    worker->state = Idle;
    worker->done.notify_all();
  }
}

FaceEngineStatus stopAndJoin(BeautyWorker *worker, bool markUnrunJob) {
  {
    std::lock_guard<std::mutex> guard(worker->lock);
    worker->stop = true;
    // Only a job still in Posted is marked; a running one writes its own result. Stop is set under
    // the same lock, so the marked job cannot start afterwards and overwrite the -1.
    if (markUnrunJob && worker->state == Posted && worker->argument) {
      std::int32_t failed = -1;
      std::memcpy(worker->argument, &failed, sizeof failed);
    }
    worker->posted.notify_all();
  }
  FaceEngineStatus status = FaceStatus_Ok;
  try {
    if (worker->thread.joinable())
      worker->thread.join();
  } catch (const std::system_error &) {
    status = FaceStatus_Failed;
  }
  // If the join failed, the thread may still be using the record, so it is left allocated.
  if (status == FaceStatus_Ok)
    delete worker;
  return status;
}

} // namespace

FaceEngineStatus Beauty_WorkerCreate(BeautyWorker **worker) {
  if (!worker)
    return FaceStatus_BadArgument;
  *worker = nullptr;
  auto *made = new (std::nothrow) BeautyWorker;
  if (!made)
    return FaceStatus_OutOfMemory;
  try {
    // The thread can enter the loop before this assignment finishes; the loop therefore must not
    // read the thread member.
    made->thread = std::thread(workerLoop, made);
  } catch (const std::system_error &) {
    delete made;
    return FaceStatus_Failed;
  }
  *worker = made;
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_WorkerPost(BeautyWorker *worker, BeautyJobFunction function, void *argument) {
  if (!worker || !function || !argument)
    return FaceStatus_BadArgument;
  std::lock_guard<std::mutex> guard(worker->lock);
  // A job posted but not yet picked up would otherwise be replaced and never run.
  if (worker->state != Idle || worker->stop)
    return FaceStatus_WorkerBusy;
  // Posting again without waiting replaces the finished job's argument, and Beauty_WorkerWait can
  // then return only the newer one.
  worker->function = function;
  worker->argument = argument;
  worker->state = Posted;
  worker->posted.notify_all();
  return FaceStatus_Ok;
}

void *Beauty_WorkerWait(BeautyWorker *worker) {
  if (!worker)
    return nullptr;
  std::unique_lock<std::mutex> guard(worker->lock);
  worker->done.wait(guard, [worker] { return worker->state == Idle || worker->stop; });
  void *argument = worker->argument;
  // Forgetting the argument makes a second wait with no new job return null.
  worker->argument = nullptr;
  worker->function = nullptr;
  return argument;
}

FaceEngineStatus Beauty_WorkerDestroy(BeautyWorker *worker) {
  if (!worker)
    return FaceStatus_BadArgument;
  return stopAndJoin(worker, false);
}

FaceEngineStatus Beauty_WorkerKill(BeautyWorker *worker) {
  if (!worker)
    return FaceStatus_BadArgument;
  return stopAndJoin(worker, true);
}
