#include "platform/base/rowbands.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/processors.h"

namespace {

// Bands per worker: enough that the last one to finish waits for little, few enough that each band's
// own set-up stays small beside its rows.
constexpr int kBandsPerWorker = 4;

thread_local int t_onThisThread = 0;

} // namespace

RowBandsOnThisThread::RowBandsOnThisThread() {
  ++t_onThisThread;
}

RowBandsOnThisThread::~RowBandsOnThisThread() {
  --t_onThisThread;
}

// Where the workers of one run are. The system places a new thread beside its parent when the other
// processors are busy at that moment, and on a machine whose processes are pinned to processors it may
// leave two threads sharing one processor for a long while after another one has gone idle. A worker
// that finds itself beside another one of its run, with a processor of the run's set free of them, moves
// there, and its processor set is given back at once, so the system stays free to move it again.
class WorkerPlaces {
public:
  explicit WorkerPlaces(int workers) : m_cpus(static_cast<std::size_t>(workers), -1) {
    CPU_ZERO(&m_allowed);
    m_known = sched_getaffinity(0, sizeof m_allowed, &m_allowed) == 0;
  }

  void settle(int worker) {
    if (!m_known)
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

  // A worker with no piece left holds no processor.
  void leave(int worker) {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_cpus[static_cast<std::size_t>(worker)] = -1;
  }

private:
  std::mutex m_lock;
  std::vector<int> m_cpus;
  cpu_set_t m_allowed;
  bool m_known = false;
};

void runInPieces(int pieces, const std::function<void(int)> &body) {
  if (pieces <= 0)
    return;
  const int workers = t_onThisThread > 0 ? 1 : std::min(pieces, usableProcessors());
  if (workers == 1) {
    for (int piece = 0; piece < pieces; ++piece)
      body(piece);
    return;
  }
  std::atomic<int> next{0};
  WorkerPlaces places(workers);
  const auto work = [&next, &places, pieces, &body](int worker) {
    const RowBandsOnThisThread nested;
    for (int piece = next.fetch_add(1); piece < pieces; piece = next.fetch_add(1)) {
      places.settle(worker);
      body(piece);
    }
    places.leave(worker);
  };
  places.settle(0);
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(workers - 1));
  try {
    for (int i = 1; i < workers; ++i)
      threads.emplace_back(work, i);
  } catch (const std::system_error &) {
    // Fewer workers: the ones running take the rest.
  }
  work(0);
  for (std::thread &thread : threads)
    thread.join();
}

void runInRowBands(int rows, int minRows, const std::function<void(int, int)> &body) {
  if (rows <= 0)
    return;
  const int most = std::max(1, rows / std::max(1, minRows));
  const int workers = t_onThisThread > 0 ? 1 : std::min(most, usableProcessors());
  if (workers == 1) {
    body(0, rows);
    return;
  }
  const int bands = std::min(most, workers * kBandsPerWorker);
  runInPieces(bands, [rows, bands, &body](int band) {
    const auto start = [rows, bands](int k) { return static_cast<int>(static_cast<long long>(rows) * k / bands); };
    body(start(band), start(band + 1));
  });
}
