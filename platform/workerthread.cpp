/*
 * Runs one job at a time on its own thread. start() sets m_running, the thread clears it under the
 * lock once the job returns, and wait() and join() sleep until then.
 */
#include "platform/workerthread.h"

#include <system_error>
#include <utility>

WorkerThread::~WorkerThread() {
  join();
}

bool WorkerThread::start(std::function<void()> procedure) {
  std::unique_lock<std::mutex> lock(m_lock);
  if (m_running)
    return false;
  // The previous run has ended; its thread only has to be collected.
  if (m_thread.joinable())
    m_thread.join();
  m_running = true;
  try {
    m_thread = std::thread([this, job = std::move(procedure)]() {
      job();
      std::lock_guard<std::mutex> guard(m_lock);
      m_running = false;
      m_ended.notify_all();
    });
  } catch (const std::system_error &) {
    m_running = false;
    return false;
  }
  // The lock is still held, so even a very short job cannot report its end before its id is
  // stored.
  m_threadId = m_thread.get_id();
  return true;
}

void WorkerThread::wait() {
  std::unique_lock<std::mutex> lock(m_lock);
  // The worker would wait for its own end here and never wake.
  if (m_running && std::this_thread::get_id() == m_threadId)
    return;
  m_ended.wait(lock, [this] { return !m_running; });
}

bool WorkerThread::isRunning() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_running;
}

bool WorkerThread::isCurrentThread() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_running && std::this_thread::get_id() == m_threadId;
}

void WorkerThread::join() {
  std::thread finished;
  {
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_running && std::this_thread::get_id() == m_threadId)
      return;
    m_ended.wait(lock, [this] { return !m_running; });
    // Moved out so the join happens without the lock.
    finished = std::move(m_thread);
  }
  if (finished.joinable())
    finished.join();
}
