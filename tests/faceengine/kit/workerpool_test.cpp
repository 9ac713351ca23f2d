/*
 * Drives a worker pool through the life its callers give it: create, post jobs, start, wait, stop,
 * destroy. The jobs are strips of image rows that count each row they visit, which shows rows
 * missed or done twice. Other tests leave steps out or repeat them. Allocator and thread counts
 * are compared at the end, to show that the pool gave back its memory and joined its threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "faceengine/kit/beautyworkerpool.h"
#include "tests/faceengine/kit/kitimages.h"
#include "tests/faceengine/kit/threadcount.h"

namespace {

// One strip of rows; the pool hands each job its own copy of this record.
struct Strip {
  std::int32_t result;
  std::int32_t firstRow;
  std::int32_t rowCount;
  // Copying the record copies just these pointers, so the strips count into the same arrays. The
  // test owns the arrays and must keep them until the pool is done.
  std::atomic<int> *rowRuns;
  std::atomic<int> *jobs;
};

// Strips may run on several threads at once, hence the atomic counters. The result goes into the
// pool's copy of the record, where the poster does not see it.
void runStrip(void *argument) {
  auto *strip = static_cast<Strip *>(argument);
  strip->jobs->fetch_add(1);
  for (std::int32_t row = strip->firstRow; row < strip->firstRow + strip->rowCount; ++row)
    strip->rowRuns[row].fetch_add(1);
  strip->result = 0;
}

// Posts 100-row strips of an image of `rows` rows; the last strip takes the rest.
int postStrips(BeautyWorkerPool *pool, int rows, std::atomic<int> *rowRuns, std::atomic<int> *jobs) {
  int posted = 0;
  // For 250 rows the strips start at 0, 100 and 200 and take 100, 100 and 50 rows.
  for (int first = 0; first < rows; first += 100) {
    // The record is gone after each turn of the loop, long before the pool is started, so the jobs
    // depend on the pool's copy.
    Strip strip = {96, first, first + 100 <= rows ? 100 : rows - first, rowRuns, jobs};
    if (Beauty_WorkerPoolPost(pool, runStrip, &strip, sizeof strip) == FaceStatus_Ok)
      ++posted;
  }
  return posted;
}

TEST(BeautyWorkerPoolTest, StripsOfAnImageRunOnceEach) {
  int before = threadCount();
  CountingAllocator allocator;
  BeautyWorkerPool *pool = nullptr;
  ASSERT_EQ(Beauty_WorkerPoolCreate(allocator.get(), &pool), FaceStatus_Ok);
  std::vector<std::atomic<int>> rowRuns(250);
  std::atomic<int> jobs{0};
  EXPECT_EQ(postStrips(pool, 250, rowRuns.data(), &jobs), 3);
  Beauty_WorkerPoolStart(pool);
  Beauty_WorkerPoolWait(pool);
  EXPECT_EQ(jobs.load(), 3);
  for (int row = 0; row < 250; ++row)
    ASSERT_EQ(rowRuns[row].load(), 1) << "row " << row;
  Beauty_WorkerPoolStop(pool);
  Beauty_WorkerPoolDestroy(pool);
  EXPECT_EQ(allocator.live(), 0);
  EXPECT_LE(settledThreadCount(before), before);
}

TEST(BeautyWorkerPoolTest, AnEmptyPoolStartsAndStops) {
  int before = threadCount();
  CountingAllocator allocator;
  BeautyWorkerPool *pool = nullptr;
  ASSERT_EQ(Beauty_WorkerPoolCreate(allocator.get(), &pool), FaceStatus_Ok);
  // The threads exist from creation on, not from the start call.
  EXPECT_GE(threadCount(), before + Beauty_WorkerPoolThreads);
  Beauty_WorkerPoolStart(pool);
  Beauty_WorkerPoolWait(pool);
  Beauty_WorkerPoolStop(pool);
  Beauty_WorkerPoolDestroy(pool);
  EXPECT_EQ(allocator.live(), 0);
  EXPECT_LE(settledThreadCount(before), before);
}

TEST(BeautyWorkerPoolTest, DestroyFreesQueuedJobsWithoutRunningThemAndJoins) {
  int before = threadCount();
  CountingAllocator allocator;
  BeautyWorkerPool *pool = nullptr;
  ASSERT_EQ(Beauty_WorkerPoolCreate(allocator.get(), &pool), FaceStatus_Ok);
  std::vector<std::atomic<int>> rowRuns(1000);
  std::atomic<int> jobs{0};
  EXPECT_EQ(postStrips(pool, 1000, rowRuns.data(), &jobs), 10);
  // Never started, never stopped: destroy does both ends.
  Beauty_WorkerPoolDestroy(pool);
  // No strip ran, and the live count of zero below shows that the ten queued copies were freed as
  // well.
  EXPECT_EQ(jobs.load(), 0);
  EXPECT_EQ(allocator.live(), 0);
  EXPECT_LE(settledThreadCount(before), before);
}

TEST(BeautyWorkerPoolTest, WaitWithoutStartReturnsAtOnce) {
  CountingAllocator allocator;
  BeautyWorkerPool *pool = nullptr;
  ASSERT_EQ(Beauty_WorkerPoolCreate(allocator.get(), &pool), FaceStatus_Ok);
  Beauty_WorkerPoolWait(pool);
  Beauty_WorkerPoolStop(pool);
  // A second stop must be harmless, as must the destroy that follows it.
  Beauty_WorkerPoolStop(pool);
  Beauty_WorkerPoolDestroy(pool);
  EXPECT_EQ(allocator.live(), 0);
}

TEST(BeautyWorkerPoolTest, AllocationFailuresAreReported) {
  BeautyWorkerPool *pool = nullptr;
  expectEveryAllocationFailure([&](FaceAllocator *a) { return Beauty_WorkerPoolCreate(a, &pool); },
                               [&](FaceAllocator *) {
                                 Beauty_WorkerPoolDestroy(pool);
                                 // Clears the pointer, so that the next attempt does not begin
                                 // with a destroyed pool.
                                 pool = nullptr;
                               });
  // A job that cannot be queued is reported, so its strip is not silently skipped.
  std::vector<std::atomic<int>> rowRuns(100);
  std::atomic<int> jobs{0};
  Strip strip = {96, 0, 100, rowRuns.data(), &jobs};
  // Creation succeeds with either setting, so the third and fourth allocations both fall into the
  // post. A failure at the fourth comes after the post has got a block, which must not leak.
  for (std::uint32_t failAt : {3u, 4u}) {
    CountingAllocator allocator(failAt);
    ASSERT_EQ(Beauty_WorkerPoolCreate(allocator.get(), &pool), FaceStatus_Ok);
    EXPECT_EQ(Beauty_WorkerPoolPost(pool, runStrip, &strip, sizeof strip), FaceStatus_OutOfMemory);
    // A pool whose only post failed must still start and must not wait for the job that was never
    // queued.
    Beauty_WorkerPoolStart(pool);
    Beauty_WorkerPoolWait(pool);
    Beauty_WorkerPoolDestroy(pool);
    EXPECT_EQ(allocator.live(), 0);
  }
  EXPECT_EQ(jobs.load(), 0);
  EXPECT_EQ(Beauty_WorkerPoolCreate(nullptr, &pool), FaceStatus_BadArgument);
  EXPECT_EQ(Beauty_WorkerPoolPost(nullptr, runStrip, &strip, sizeof strip), FaceStatus_BadArgument);
}

} // namespace
