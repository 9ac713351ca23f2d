#include "engines/common/parallelfor.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engines/common/processors.h"
#include "workers/workerplaces.h"

namespace vtlengine {

namespace {

// One parallelFor call: its chunks are claimed one at a time by the caller and by idle workers. The
// caller is place 0 of the loop's places, worker i place i + 1.
struct Job;

// The loop whose chunk this thread is running, if any: a loop started inside a chunk is nested in it.
thread_local Job *t_running = nullptr;

struct Job {
  explicit Job(int workers) : places(workers) {}

  const std::function<void(int, int)> *body = nullptr;
  int count = 0;
  int grain = 1;
  int chunks = 0;
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::mutex failureLock;
  std::exception_ptr failure;
  WorkerPlaces places;
  Job *parent = nullptr; // the loop whose chunk started this one

  // Whether this loop runs inside a chunk of `outer`, at any depth.
  bool nestedIn(const Job *outer) const {
    for (const Job *j = parent; j != nullptr; j = j->parent) {
      if (j == outer) {
        return true;
      }
    }
    return false;
  }

  void run(int chunk) {
    const int begin = chunk * grain;
    Job *const outer = t_running;
    t_running = this;
    try {
      (*body)(begin, std::min(count, begin + grain));
    } catch (...) {
      std::lock_guard<std::mutex> guard(failureLock);
      if (!failure) {
        failure = std::current_exception();
      }
    }
    t_running = outer;
  }
};

// The library's workers, started once and kept: a loop posts its chunks, and every worker that is
// idle, or becomes idle while the loop runs, takes some. Workers are joined when the library is unloaded.
class WorkerPool {
public:
  static WorkerPool &instance() {
    static WorkerPool pool;
    return pool;
  }

  WorkerPool(const WorkerPool &) = delete;
  WorkerPool &operator=(const WorkerPool &) = delete;

  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads) {
      t.join();
    }
  }

  bool hasWorkers() const { return !m_threads.empty(); }
  int workers() const { return static_cast<int>(m_threads.size()); }

  void run(Job &job) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_open.push_back(&job);
    }
    m_wake.notify_all();
    if (job.parent != nullptr) {
      // A caller waiting for the loop this one is nested in may help with it.
      std::lock_guard<std::mutex> guard(m_lock);
      m_finished.notify_all();
    }
    for (int chunk = job.next.fetch_add(1); chunk < job.chunks; chunk = job.next.fetch_add(1)) {
      job.places.settle(0);
      job.run(chunk);
      job.done.fetch_add(1);
    }
    job.places.leave(0);
    // The caller then only waits, or helps with loops its own chunks started elsewhere (they are part of
    // its own loop's work): running another loop's chunk here could take a lock this thread already holds
    // around its own loop.
    std::unique_lock<std::mutex> lock(m_lock);
    forget(&job);
    for (;;) {
      if (job.done.load() >= job.chunks) {
        return;
      }
      Job *inner = nullptr;
      const int chunk = claimNested(&job, &inner);
      if (inner == nullptr) {
        m_finished.wait(lock);
        continue;
      }
      lock.unlock();
      // Read while the claimed chunk keeps the inner loop alive.
      const int innerChunks = inner->chunks;
      inner->run(chunk);
      const bool last = inner->done.fetch_add(1) + 1 == innerChunks;
      lock.lock();
      if (last) {
        m_finished.notify_all();
      }
    }
  }

private:
  WorkerPool() {
    const int size = threadBudgetSize();
    try {
      m_threads.reserve(static_cast<std::size_t>(size));
      for (int i = 0; i < size; ++i) {
        m_threads.emplace_back([this, i] { workerLoop(i + 1); });
      }
    } catch (const std::exception &) {
      // Fewer workers than wanted: the callers do the rest of the work.
    }
  }

  void forget(Job *job) {
    const auto at = std::find(m_open.begin(), m_open.end(), job);
    if (at != m_open.end()) {
      m_open.erase(at);
    }
  }

  // With the lock held: a chunk of the newest loop nested in `outer` that has chunks left, if any. A loop
  // in the list is alive (its caller has not yet forgotten it), and so are the loops it is nested in.
  int claimNested(const Job *outer, Job **job) {
    for (auto at = m_open.rbegin(); at != m_open.rend(); ++at) {
      Job *candidate = *at;
      if (candidate->next.load() < candidate->chunks && candidate->nestedIn(outer)) {
        const int chunk = candidate->next.fetch_add(1);
        if (chunk < candidate->chunks) {
          *job = candidate;
          return chunk;
        }
      }
    }
    *job = nullptr;
    return 0;
  }

  // With the lock held: a chunk of the newest loop that has chunks left (nested loops are the ones
  // outer chunks wait for). Loops found fully claimed are dropped from the list.
  int claim(Job **job) {
    while (!m_open.empty()) {
      Job *newest = m_open.back();
      const int chunk = newest->next.fetch_add(1);
      if (chunk < newest->chunks) {
        *job = newest;
        return chunk;
      }
      m_open.pop_back();
    }
    *job = nullptr;
    return 0;
  }

  // Runs a claimed chunk and any further chunks of the same loop. The next chunk is claimed before
  // this one is counted done, so the loop (and its caller's frame) outlives every access made here.
  void runClaimed(Job &job, int chunk, int place) {
    // Read while this thread's chunk keeps the loop alive: once it is counted done, the loop may be gone.
    const int chunks = job.chunks;
    for (;;) {
      job.places.settle(place);
      job.run(chunk);
      const int following = job.next.fetch_add(1);
      if (following >= chunks) {
        job.places.leave(place);
      }
      const bool last = job.done.fetch_add(1) + 1 == chunks;
      if (following < chunks) {
        chunk = following;
        continue;
      }
      if (last) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_finished.notify_all();
      }
      return;
    }
  }

  void workerLoop(int place) {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
      m_wake.wait(lock, [&] { return m_stopping || !m_open.empty(); });
      if (m_stopping) {
        return;
      }
      Job *job = nullptr;
      const int chunk = claim(&job);
      if (job == nullptr) {
        continue;
      }
      lock.unlock();
      runClaimed(*job, chunk, place);
      lock.lock();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_wake;     // workers: a loop was posted, or the pool stops
  std::condition_variable m_finished; // callers: a loop's last chunk is done
  std::vector<Job *> m_open;          // loops with chunks perhaps left to claim, newest last
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
};

} // namespace

int threadBudgetSize() {
  return usableProcessors() - 1;
}

void parallelFor(int count, int grain, bool singleThreaded, const std::function<void(int, int)> &body) {
  if (count <= 0) {
    return;
  }
  grain = std::max(1, grain);
  const int chunks = (count + grain - 1) / grain;
  if (singleThreaded || chunks < 2 || !WorkerPool::instance().hasWorkers()) {
    for (int begin = 0; begin < count; begin += grain) {
      body(begin, std::min(count, begin + grain));
    }
    return;
  }
  Job job(WorkerPool::instance().workers() + 1);
  job.body = &body;
  job.count = count;
  job.grain = grain;
  job.chunks = chunks;
  job.parent = t_running;
  WorkerPool::instance().run(job);
  if (job.failure) {
    std::rethrow_exception(job.failure);
  }
}

} // namespace vtlengine
