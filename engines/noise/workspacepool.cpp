/*
 * Lends workspaces to the filter's workers and takes them back for reuse. A take blocks while
 * kLive are out, a give wakes one waiter, and the end of the last overlapping call trims the free
 * list to kKept. The counts and the list change only under m_lock.
 */
#include "engines/noise/workspacepool.h"

#include <iterator>

namespace vtlnoise {

std::unique_ptr<Workspace> WorkspacePool::take() {
  std::unique_lock<std::mutex> lock(m_lock);
  m_returned.wait(lock, [this] { return m_live < kLive; });
  ++m_live;
  // The slot is already counted, so a new workspace can be allocated without holding up other
  // workers.
  if (m_free.empty()) {
    lock.unlock();
    return std::make_unique<Workspace>();
  }
  std::unique_ptr<Workspace> w = std::move(m_free.back());
  m_free.pop_back();
  return w;
}

void WorkspacePool::give(std::unique_ptr<Workspace> w) {
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    --m_live;
    m_free.push_back(std::move(w));
  }
  m_returned.notify_one();
}

void WorkspacePool::begin() {
  const std::lock_guard<std::mutex> lock(m_lock);
  ++m_calls;
}

void WorkspacePool::end() {
  std::vector<std::unique_ptr<Workspace>> dropped;
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    // With five free and kKept at 2, three are dropped.
    if (--m_calls == 0 && m_free.size() > kKept) {
      dropped.assign(std::make_move_iterator(m_free.begin() + kKept), std::make_move_iterator(m_free.end()));
      m_free.resize(kKept);
    }
  }
  // Freed outside the lock: the next call need not wait for it.
}

std::size_t WorkspacePool::kept() {
  const std::lock_guard<std::mutex> lock(m_lock);
  return m_free.size();
}

WorkspacePool &WorkspacePool::shared() {
  static WorkspacePool pool;
  return pool;
}

} // namespace vtlnoise
