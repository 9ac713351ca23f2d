#include "engines/common/parallelfor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace vtlengine {

namespace {

// The process-wide budget: the only shared mutable state of the engines, an atomic counter.
std::atomic<int> &freeWorkers() {
  static std::atomic<int> workers{threadBudgetSize()};
  return workers;
}

int takeWorkers(int wanted) {
  std::atomic<int> &pool = freeWorkers();
  int available = pool.load();
  while (available > 0) {
    const int take = std::min(available, wanted);
    if (pool.compare_exchange_weak(available, available - take)) {
      return take;
    }
  }
  return 0;
}

} // namespace

int threadBudgetSize() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 1 ? static_cast<int>(hardware) - 1 : 0;
}

void parallelFor(int count, int grain, bool singleThreaded, const std::function<void(int, int)> &body) {
  if (count <= 0) {
    return;
  }
  grain = std::max(1, grain);
  const int chunks = (count + grain - 1) / grain;
  const int helpers = (singleThreaded || chunks < 2) ? 0 : takeWorkers(chunks - 1);
  std::atomic<int> next{0};
  auto work = [&]() {
    for (;;) {
      const int chunk = next.fetch_add(1);
      if (chunk >= chunks) {
        return;
      }
      const int begin = chunk * grain;
      body(begin, std::min(count, begin + grain));
    }
  };
  std::vector<std::thread> threads;
  try {
    threads.reserve(static_cast<std::size_t>(helpers));
    for (int i = 0; i < helpers; ++i) {
      threads.emplace_back(work);
    }
  } catch (const std::exception &) {
    // No thread to be had: the caller does the rest of the work.
  }
  work();
  for (std::thread &t : threads) {
    t.join();
  }
  if (helpers > 0) {
    freeWorkers().fetch_add(helpers);
  }
}

} // namespace vtlengine
