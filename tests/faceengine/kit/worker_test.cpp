/*
 * Drives a worker through its C interface: create, post a function with its argument, wait, then
 * destroy or kill. Gate holds its job open, so a test can act while the job is known to be
 * running. Counter and Marked end at once, so their tests race the worker's thread and accept
 * either outcome, as long as no job is lost or run twice. The argument records start with a 32-bit
 * result, in which a kill leaves -1 for a job that never ran.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "faceengine/kit/beautyworker.h"
#include "tests/faceengine/kit/threadcount.h"

namespace {

// A job argument whose job blocks until released.
struct Gate {
  std::int32_t result = 0;
  std::mutex lock;
  std::condition_variable changed;
  bool started = false;
  bool released = false;
  std::atomic<int> runs{0};

  static void run(void *argument) {
    auto *gate = static_cast<Gate *>(argument);
    std::unique_lock<std::mutex> guard(gate->lock);
    gate->started = true;
    gate->changed.notify_all();
    // Waiting gives up the lock, so waitStarted and release can take it while the job blocks. The
    // predicate also covers a release that came before the job got here.
    gate->changed.wait(guard, [gate] { return gate->released; });
    gate->runs.fetch_add(1);
    gate->result = 1;
  }
  // Returns at once when the job has already started, so a notification sent before this call is
  // not missed.
  void waitStarted() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return started; });
  }
  void release() {
    std::lock_guard<std::mutex> guard(lock);
    released = true;
    changed.notify_all();
  }
};

struct Counter {
  std::int32_t result = 0;
  std::atomic<int> runs{0};
  static void run(void *argument) { static_cast<Counter *>(argument)->runs.fetch_add(1); }
};

TEST(BeautyWorkerTest, PostWhileRunningIsRefusedAndLeavesTheJob) {
  BeautyWorker *worker = nullptr;
  ASSERT_EQ(Beauty_WorkerCreate(&worker), FaceStatus_Ok);
  Gate gate;
  Counter other;
  ASSERT_EQ(Beauty_WorkerPost(worker, Gate::run, &gate), FaceStatus_Ok);
  // Makes sure the refusal below meets a running job and not one that is still waiting to be
  // picked up.
  gate.waitStarted();
  EXPECT_EQ(Beauty_WorkerPost(worker, Counter::run, &other), FaceStatus_WorkerBusy);
  gate.release();
  // The wait hands back the argument of the finished job, which tells the caller which job it was.
  EXPECT_EQ(Beauty_WorkerWait(worker), &gate);
  EXPECT_EQ(gate.runs.load(), 1);
  EXPECT_EQ(Beauty_WorkerWait(worker), nullptr) << "the argument is forgotten";
  // The refused post must leave no trace: the same argument is accepted now, and its count ends at
  // 1, not 2.
  ASSERT_EQ(Beauty_WorkerPost(worker, Counter::run, &other), FaceStatus_Ok);
  EXPECT_EQ(Beauty_WorkerWait(worker), &other);
  EXPECT_EQ(other.runs.load(), 1);
  EXPECT_EQ(Beauty_WorkerDestroy(worker), FaceStatus_Ok);
}

TEST(BeautyWorkerTest, PostWhilePostedIsRefusedSoNoJobIsLost) {
  // A new worker in each round gives the race between its thread and the second post fifty chances
  // to fall either way.
  for (int round = 0; round < 50; ++round) {
    BeautyWorker *worker = nullptr;
    ASSERT_EQ(Beauty_WorkerCreate(&worker), FaceStatus_Ok);
    Counter first;
    Counter second;
    // Whether the thread has picked the first job up yet or not, the second post is refused.
    ASSERT_EQ(Beauty_WorkerPost(worker, Counter::run, &first), FaceStatus_Ok);
    FaceEngineStatus status = Beauty_WorkerPost(worker, Counter::run, &second);
    void *waited = Beauty_WorkerWait(worker);
    if (status == FaceStatus_Ok) {
      // The first job ended before the second post.
      EXPECT_EQ(waited, &second);
      EXPECT_EQ(second.runs.load(), 1);
    } else {
      EXPECT_EQ(status, FaceStatus_WorkerBusy);
      EXPECT_EQ(waited, &first);
      EXPECT_EQ(second.runs.load(), 0);
    }
    // The first job runs once in both outcomes: a second post may be refused, but it must not
    // replace the first.
    EXPECT_EQ(first.runs.load(), 1);
    ASSERT_EQ(Beauty_WorkerDestroy(worker), FaceStatus_Ok);
  }
}

TEST(BeautyWorkerTest, WaitWithoutAJobReturnsAtOnce) {
  BeautyWorker *worker = nullptr;
  ASSERT_EQ(Beauty_WorkerCreate(&worker), FaceStatus_Ok);
  EXPECT_EQ(Beauty_WorkerWait(worker), nullptr);
  EXPECT_EQ(Beauty_WorkerKill(worker), FaceStatus_Ok);
}

TEST(BeautyWorkerTest, DestroyWaitsForTheRunningJobAndLeavesNoThread) {
  int before = threadCount();
  BeautyWorker *worker = nullptr;
  ASSERT_EQ(Beauty_WorkerCreate(&worker), FaceStatus_Ok);
  Gate gate;
  ASSERT_EQ(Beauty_WorkerPost(worker, Gate::run, &gate), FaceStatus_Ok);
  gate.waitStarted();
  // Destroy blocks this thread until the job ends, so the release has to come from another one. It
  // may come before or during the destroy.
  std::thread releaser([&gate] { gate.release(); });
  EXPECT_EQ(Beauty_WorkerDestroy(worker), FaceStatus_Ok);
  EXPECT_EQ(gate.runs.load(), 1);
  EXPECT_EQ(gate.result, 1);
  // The releaser is a thread of this process too and must be gone before the threads are counted.
  releaser.join();
  EXPECT_LE(settledThreadCount(before), before);
}

TEST(BeautyWorkerTest, KillMarksAPostedJobThatNeverRan) {
  struct Marked {
    std::int32_t result = 0;
    std::atomic<int> runs{0};
    static void run(void *argument) {
      auto *marked = static_cast<Marked *>(argument);
      marked->runs.fetch_add(1);
      marked->result = 1;
    }
  };
  int before = threadCount();
  for (int round = 0; round < 50; ++round) {
    BeautyWorker *worker = nullptr;
    ASSERT_EQ(Beauty_WorkerCreate(&worker), FaceStatus_Ok);
    // The record lives on the stack of one round, and result is a plain integer. Kill must
    // therefore be done with the job when it returns.
    Marked job;
    ASSERT_EQ(Beauty_WorkerPost(worker, Marked::run, &job), FaceStatus_Ok);
    ASSERT_EQ(Beauty_WorkerKill(worker), FaceStatus_Ok);
    // Either the thread picked the job up and it ran to its end, or it never ran and says so.
    EXPECT_TRUE((job.runs.load() == 1 && job.result == 1) || (job.runs.load() == 0 && job.result == -1))
        << "runs " << job.runs.load() << " result " << job.result;
  }
  EXPECT_LE(settledThreadCount(before), before);
}

TEST(BeautyWorkerTest, NullArguments) {
  Counter counter;
  EXPECT_EQ(Beauty_WorkerCreate(nullptr), FaceStatus_BadArgument);
  EXPECT_EQ(Beauty_WorkerPost(nullptr, Counter::run, &counter), FaceStatus_BadArgument);
  EXPECT_EQ(Beauty_WorkerWait(nullptr), nullptr);
  EXPECT_EQ(Beauty_WorkerDestroy(nullptr), FaceStatus_BadArgument);
  EXPECT_EQ(Beauty_WorkerKill(nullptr), FaceStatus_BadArgument);
  BeautyWorker *worker = nullptr;
  ASSERT_EQ(Beauty_WorkerCreate(&worker), FaceStatus_Ok);
  // With null arguments refused, a nullptr from waiting on a real worker can only mean that there
  // was no job.
  EXPECT_EQ(Beauty_WorkerPost(worker, Counter::run, nullptr), FaceStatus_BadArgument);
  EXPECT_EQ(Beauty_WorkerPost(worker, nullptr, &counter), FaceStatus_BadArgument);
  EXPECT_EQ(Beauty_WorkerDestroy(worker), FaceStatus_Ok);
}

} // namespace
