#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// One worker slot of a platform object: runs one procedure at a time on a thread of its own. A start
// while the previous run still goes is skipped. The owner joins the thread (at the next start or in
// join()), so no thread outlives its slot.
class WorkerThread {
public:
  WorkerThread() = default;
  ~WorkerThread();
  WorkerThread(const WorkerThread &) = delete;
  WorkerThread &operator=(const WorkerThread &) = delete;

  // Starts the procedure on a new thread; false when a run is still going or no thread can be made.
  bool start(std::function<void()> procedure);
  // Returns once no run is going. A call from the worker's own thread returns at once.
  void wait();
  bool isRunning() const;
  bool isCurrentThread() const;
  // Waits for the run and joins its thread.
  void join();

private:
  // Guards the running flag, the thread and its id; m_ended signals the end of a run.
  mutable std::mutex m_lock;
  std::condition_variable m_ended;
  bool m_running = false;
  std::thread m_thread;
  std::thread::id m_threadId;
};
