#pragma once

#include <sched.h>

#include <mutex>
#include <vector>

// Where the workers of one parallel run are. The system places a new thread beside its parent when the
// other processors are busy at that moment, and on a machine whose processes are pinned to processors it
// may leave two threads sharing one processor for a long while after another one has gone idle. A worker
// that finds itself beside another one of its run, with a processor of the run's set free of them, moves
// there; its processor set is given back at once, so the system stays free to move it again.
class WorkerPlaces {
public:
  explicit WorkerPlaces(int workers);
  // Worker `worker` (0 .. workers-1) is about to work: it notes its processor, or moves.
  void settle(int worker);
  // A worker with nothing left to do holds no processor.
  void leave(int worker);

private:
  std::mutex m_lock;
  std::vector<int> m_cpus;
  cpu_set_t m_allowed;
  bool m_known = false;
};
