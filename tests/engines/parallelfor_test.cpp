// The engines' parallel loop: its chunks, nesting, failures, and workers joining a loop already running.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engines/common/parallelfor.h"
#include "engines/common/processors.h"

namespace {

using vtlengine::parallelFor;

struct Chunk {
  int begin;
  int end;
};

std::vector<int> coverage(int count, int grain, bool singleThreaded, std::vector<Chunk> *chunks) {
  std::vector<int> hits(static_cast<std::size_t>(std::max(count, 0)), 0);
  std::mutex lock;
  parallelFor(count, grain, singleThreaded, [&](int begin, int end) {
    std::lock_guard<std::mutex> guard(lock);
    chunks->push_back({begin, end});
    for (int i = begin; i < end; ++i) {
      ++hits[static_cast<std::size_t>(i)];
    }
  });
  return hits;
}

TEST(ParallelFor, EveryItemRunsOnceInTheSameChunksWhateverTheThreads) {
  const struct {
    int count;
    int grain;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {7, 3}, {64, 4}, {1000, 1}, {999, 10}, {5, 0}};
  for (const auto &c : cases) {
    std::vector<Chunk> parallelChunks, serialChunks;
    const std::vector<int> parallelHits = coverage(c.count, c.grain, false, &parallelChunks);
    const std::vector<int> serialHits = coverage(c.count, c.grain, true, &serialChunks);
    for (int hits : parallelHits) {
      ASSERT_EQ(hits, 1) << c.count << " items in chunks of " << c.grain;
    }
    EXPECT_EQ(parallelHits, serialHits);
    std::set<std::pair<int, int>> a, b;
    for (const Chunk &k : parallelChunks) {
      a.insert({k.begin, k.end});
    }
    for (const Chunk &k : serialChunks) {
      b.insert({k.begin, k.end});
    }
    EXPECT_EQ(a, b) << c.count << " items in chunks of " << c.grain;
    EXPECT_EQ(a.size(), parallelChunks.size());
  }
}

TEST(ParallelFor, LoopsInsideLoopsAndLoopsFromManyThreadsAllFinish) {
  std::atomic<long> sum{0};
  auto nested = [&] {
    parallelFor(16, 1, false, [&](int begin, int end) {
      for (int i = begin; i < end; ++i) {
        parallelFor(50, 3, false, [&](int b, int e) {
          for (int j = b; j < e; ++j) {
            sum += j;
          }
        });
      }
    });
  };
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back(nested);
  }
  for (std::thread &t : callers) {
    t.join();
  }
  EXPECT_EQ(sum.load(), 4L * 16 * (49 * 50 / 2));
}

TEST(ParallelFor, AChunksFailureReachesTheCallerAfterTheOtherChunksFinish) {
  std::atomic<int> finished{0};
  EXPECT_THROW(parallelFor(40, 1, false,
                           [&](int begin, int) {
                             if (begin == 7) {
                               throw std::runtime_error("chunk failed");
                             }
                             std::this_thread::sleep_for(std::chrono::microseconds(200));
                             ++finished;
                           }),
               std::runtime_error);
  EXPECT_EQ(finished.load(), 39);
  // The loop is still usable afterwards.
  std::vector<Chunk> chunks;
  const std::vector<int> hits = coverage(100, 1, false, &chunks);
  EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), 100);
}

// A loop started while every worker is busy elsewhere is helped as soon as they are free, instead of
// running on its caller alone.
TEST(ParallelFor, WorkersFreedElsewhereJoinALoopAlreadyRunning) {
  const int workers = vtlengine::threadBudgetSize();
  if (workers < 1) {
    GTEST_SKIP() << "one processor: no workers";
  }
  std::atomic<int> busy{0};
  std::atomic<bool> release{false};
  std::thread occupier([&] {
    parallelFor(workers + 1, 1, false, [&](int, int) {
      ++busy;
      while (!release) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (busy < workers + 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(busy.load(), workers + 1) << "the workers never all took a chunk";

  std::mutex lock;
  std::set<std::thread::id> threads;
  parallelFor(400, 1, false, [&](int begin, int) {
    if (begin == 0) {
      release = true;
    }
    {
      std::lock_guard<std::mutex> guard(lock);
      threads.insert(std::this_thread::get_id());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  occupier.join();
  EXPECT_GT(threads.size(), 1u);
}

// A caller waiting for its own loop's last chunks runs no chunk of another loop: that chunk could take a
// lock the caller holds around its own loop.
TEST(ParallelFor, ACallerWaitingForItsLoopRunsNoOtherLoopsChunks) {
  if (vtlengine::threadBudgetSize() < 2) {
    GTEST_SKIP() << "too few processors";
  }
  std::atomic<bool> callerWaiting{false};
  std::atomic<bool> otherDone{false};
  std::atomic<bool> workerIn{false};
  std::atomic<bool> firstDone{false};
  std::thread::id caller;
  std::mutex lock;
  std::set<std::thread::id> otherThreads;
  std::thread first([&] {
    caller = std::this_thread::get_id();
    // The caller's own chunks are quick; the workers' chunks last until the other loop is over, so the
    // caller is left waiting for them.
    parallelFor(8, 1, false, [&](int, int) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      if (std::this_thread::get_id() == caller) {
        while (!workerIn && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        callerWaiting = true;
        return;
      }
      workerIn = true;
      while (!otherDone && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    firstDone = true;
  });
  // Under load the workers may take every chunk, the caller's too: then its loop ends on its own.
  while (!callerWaiting && !firstDone) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  parallelFor(200, 1, false, [&](int, int) {
    {
      std::lock_guard<std::mutex> guard(lock);
      otherThreads.insert(std::this_thread::get_id());
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  });
  otherDone = true;
  first.join();
  EXPECT_EQ(otherThreads.count(caller), 0u);
}

// A caller whose own chunks are done helps with the loops its loop's other chunks started on workers: they
// are its own loop's work, and it would otherwise wait idle while they run on fewer threads.
TEST(ParallelFor, ACallerWaitingForItsLoopHelpsWithTheLoopsNestedInIt) {
  if (vtlengine::threadBudgetSize() < 1) {
    GTEST_SKIP() << "one processor: no workers";
  }
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> workerIn{false};
  std::atomic<int> items{0};
  std::mutex lock;
  std::set<std::thread::id> nestedThreads;
  parallelFor(2, 1, false, [&](int, int) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    if (std::this_thread::get_id() == caller) {
      // Done at once, once a worker has the other chunk.
      while (!workerIn && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      return;
    }
    // One nested loop: under load the workers may take both chunks.
    if (workerIn.exchange(true)) {
      return;
    }
    // The workers' chunks last until the caller has taken one (or long after), so chunks are left for it.
    std::atomic<bool> callerIn{false};
    parallelFor(300, 1, false, [&](int begin, int end) {
      {
        std::lock_guard<std::mutex> guard(lock);
        nestedThreads.insert(std::this_thread::get_id());
      }
      items += end - begin;
      if (std::this_thread::get_id() == caller) {
        callerIn = true;
      }
      while (!callerIn && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
  });
  ASSERT_TRUE(workerIn.load()) << "no worker took a chunk";
  EXPECT_EQ(items.load(), 300);
  EXPECT_EQ(nestedThreads.count(caller), 1u);
}

// Pinned to one processor, the loops count one; threads sized to the machine would only queue.
TEST(ParallelFor, AThreadPinnedToOneProcessorCountsOne) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &before)) {
    ++first;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int pinned = vtlengine::usableProcessors();
  sched_setaffinity(0, sizeof before, &before);
  EXPECT_EQ(pinned, 1);
  EXPECT_EQ(vtlengine::usableProcessors(), CPU_COUNT(&before));
}

} // namespace
