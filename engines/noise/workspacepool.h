#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "engines/noise/noiseworkspace.h"

namespace vtlnoise {

// The filter's workspaces. At most kLive are in use at once, whatever the number of processors and of
// callers (the pipeline filters a photo's bands at once), so that the filter's memory does not grow with
// the machine (the filter narrows its chunks so that kLive fit the memory of a few wide ones): a worker
// wanting one more waits for one to come back. A worker holds one at a time, so the wait always ends.
// While filter calls run, every workspace given back is kept, so that the bands of a photo reuse the pages
// of those before instead of having fresh ones zeroed; once the last call ends, at most kKept stay for the
// next photo, the same number on any machine.
class WorkspacePool {
public:
  static constexpr int kLive = 8;
  // What two processors make: the kept ones wait through the next photo's analysis, so more would
  // raise that photo's peak on a larger machine only.
  static constexpr std::size_t kKept = 2;

  std::unique_ptr<Workspace> take();
  void give(std::unique_ptr<Workspace> w);
  // A filter call begins and ends around its takes and gives.
  void begin();
  void end();
  // Workspaces kept for the next take.
  std::size_t kept();

  // The pool of the filter calls, and a call's time in it.
  static WorkspacePool &shared();
  class Call {
  public:
    explicit Call(WorkspacePool &pool) : m_pool(pool) { m_pool.begin(); }
    ~Call() { m_pool.end(); }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

  private:
    WorkspacePool &m_pool;
  };

private:
  std::mutex m_lock;
  std::condition_variable m_returned;
  int m_live = 0;
  int m_calls = 0;
  std::vector<std::unique_ptr<Workspace>> m_free;
};

} // namespace vtlnoise
