#include "workers/workerplaces.h"

#include <pthread.h>

#include <algorithm>

WorkerPlaces::WorkerPlaces(int workers) : m_cpus(static_cast<std::size_t>(std::max(workers, 0)), -1) {
  CPU_ZERO(&m_allowed);
  m_known = sched_getaffinity(0, sizeof m_allowed, &m_allowed) == 0;
}

void WorkerPlaces::settle(int worker) {
  if (!m_known || worker < 0 || static_cast<std::size_t>(worker) >= m_cpus.size())
    return;
  const std::lock_guard<std::mutex> lock(m_lock);
  const int here = sched_getcpu();
  m_cpus[static_cast<std::size_t>(worker)] = here;
  if (here < 0 || std::count(m_cpus.begin(), m_cpus.end(), here) < 2)
    return;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &m_allowed) || std::find(m_cpus.begin(), m_cpus.end(), cpu) != m_cpus.end())
      continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0) {
      m_cpus[static_cast<std::size_t>(worker)] = cpu;
      pthread_setaffinity_np(pthread_self(), sizeof m_allowed, &m_allowed);
    }
    return;
  }
}

void WorkerPlaces::leave(int worker) {
  if (worker < 0 || static_cast<std::size_t>(worker) >= m_cpus.size())
    return;
  const std::lock_guard<std::mutex> lock(m_lock);
  m_cpus[static_cast<std::size_t>(worker)] = -1;
}
