#pragma once

#include <sched.h>

#include <thread>

// The processors this process may run on. Pinned to some of them (taskset, a container's CPU set), it
// has fewer than the machine, and threads sized to the whole machine would only queue for them.
inline int usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0)
      return count;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}
