// The worker places: a worker that shares its processor, with a worker of its own run or with a thread of
// another run, moves to a processor free of its run's workers.

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/processors.h"
#include "workers/workerplaces.h"

namespace {

int firstAllowedProcessor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof set, &set);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set))
      return cpu;
  return -1;
}

void pinTo(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  pthread_setaffinity_np(pthread_self(), sizeof one, &one);
}

void spinFor(std::chrono::milliseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
  }
}

// Threads that keep one processor busy while they live.
class Spinners {
public:
  Spinners(int count, int cpu) {
    for (int i = 0; i < count; ++i)
      m_threads.emplace_back([this, cpu] {
        pinTo(cpu);
        while (!m_stop.load()) {
        }
      });
  }
  ~Spinners() {
    m_stop = true;
    for (std::thread &thread : m_threads)
      thread.join();
  }

private:
  std::atomic<bool> m_stop{false};
  std::vector<std::thread> m_threads;
};

struct Case {
  const char *name;
  bool besideItsRun; // a worker of the same run has settled on the processor
  int otherThreads;  // threads of another run spinning on the processor
};

TEST(WorkerPlaces, AWorkerSharingItsProcessorMoves) {
  if (usableProcessors() < 2)
    GTEST_SKIP() << "one processor: nowhere to move";
  const int crowdedCpu = firstAllowedProcessor();
  for (const Case c :
       {Case{"beside a worker of its run", true, 0}, Case{"beside threads of another run", false, 2}}) {
    SCOPED_TRACE(c.name);
    WorkerPlaces places(2);
    if (c.besideItsRun)
      std::thread([&] {
        pinTo(crowdedCpu);
        places.settle(0);
      }).join();
    const Spinners others(c.otherThreads, crowdedCpu);
    int after = -1;
    std::thread([&] {
      pinTo(crowdedCpu);
      places.settle(1);
      if (!c.besideItsRun) {
        // Long enough to tell a shared processor from a page fault on the way.
        spinFor(std::chrono::milliseconds(30));
        places.settle(1);
      }
      after = sched_getcpu();
    }).join();
    EXPECT_NE(after, crowdedCpu);
  }
}

} // namespace
