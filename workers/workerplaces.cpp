#include "workers/workerplaces.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>

namespace {

// Shorter stretches say little: a page fault or a lock taken on the way weighs too much in them.
constexpr std::int64_t kShortestJudged = 2'000'000; // ns

std::int64_t nanoseconds(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0)
    return -1;
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

WorkerPlaces::WorkerPlaces(int workers) : m_places(static_cast<std::size_t>(std::max(workers, 0))) {
  CPU_ZERO(&m_allowed);
  m_known = sched_getaffinity(0, sizeof m_allowed, &m_allowed) == 0;
}

bool WorkerPlaces::crowded(Place &place) {
  const std::int64_t now = nanoseconds(CLOCK_MONOTONIC);
  const std::int64_t used = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
  const std::int64_t since = place.settledAt;
  const std::int64_t usedThen = place.usedBy;
  place.settledAt = now;
  place.usedBy = used;
  if (now < 0 || used < 0 || since < 0 || now - since < kShortestJudged)
    return false;
  return 2 * (used - usedThen) < now - since;
}

void WorkerPlaces::settle(int worker) {
  if (!m_known || worker < 0 || static_cast<std::size_t>(worker) >= m_places.size())
    return;
  Place &place = m_places[static_cast<std::size_t>(worker)];
  // A worker that settled a moment ago stays: moving threads about more often than the system leaves
  // them badly placed costs more than it wins. Only the worker itself writes its times.
  if (place.settledAt >= 0 && nanoseconds(CLOCK_MONOTONIC) - place.settledAt < kShortestJudged)
    return;
  const std::lock_guard<std::mutex> lock(m_lock);
  const int here = sched_getcpu();
  place.cpu = here;
  const bool shared =
      std::count_if(m_places.begin(), m_places.end(), [here](const Place &p) { return p.cpu == here; }) > 1;
  const bool slowed = crowded(place);
  if ((!shared && !slowed) || here < 0)
    return;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (cpu == here || !CPU_ISSET(cpu, &m_allowed) ||
        std::any_of(m_places.begin(), m_places.end(), [cpu](const Place &p) { return p.cpu == cpu; }))
      continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0) {
      place.cpu = cpu;
      pthread_setaffinity_np(pthread_self(), sizeof m_allowed, &m_allowed);
    }
    return;
  }
}

void WorkerPlaces::leave(int worker) {
  if (worker < 0 || static_cast<std::size_t>(worker) >= m_places.size())
    return;
  const std::lock_guard<std::mutex> lock(m_lock);
  Place &place = m_places[static_cast<std::size_t>(worker)];
  place.cpu = -1;
  place.settledAt = -1;
}
