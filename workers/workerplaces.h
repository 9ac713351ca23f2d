#pragma once

#include <sched.h>

#include <cstdint>
#include <mutex>
#include <vector>

// Where the workers of one parallel run are. The system places a new thread beside its parent when the
// other processors are busy at that moment, and on a machine whose processes are pinned to processors it
// may leave two threads sharing one processor for a long while after another one has gone idle. A worker
// that finds itself beside another one of its run, or that had its processor for less than half the time
// since it last settled (it shares it with a thread of another run), moves to a processor of the run's
// set free of its run's workers; its processor set is given back at once, so the system stays free to
// move it again.
class WorkerPlaces {
public:
  explicit WorkerPlaces(int workers);
  // Worker `worker` (0 .. workers-1) is about to work: it notes its processor, or moves.
  void settle(int worker);
  // A worker with nothing left to do holds no processor.
  void leave(int worker);

private:
  struct Place {
    int cpu = -1;
    // When the worker last settled in this run, and the processor time its thread had used by then.
    std::int64_t settledAt = -1;
    std::int64_t usedBy = 0;
  };

  // Whether the worker ran for less than half of a long enough time since it last settled.
  static bool crowded(Place &place);

  std::mutex m_lock;
  std::vector<Place> m_places;
  cpu_set_t m_allowed;
  bool m_known = false;
};
