/*
 * Runs correction requests on one thread, with a single slot for the request that waits. submit(),
 * stop() and shutdown() change the shared state under m_lock and wake loop(), which takes the
 * pending request and runs it with the lock released. A request that will never run is moved out
 * under the lock and finished after it is released.
 */
#include "platform/correctionworker.h"

#include <system_error>
#include <utility>

CorrectionWorker::CorrectionWorker(Procedure procedure) : m_procedure(std::move(procedure)) {}

CorrectionWorker::~CorrectionWorker() {
  shutdown();
}

void CorrectionWorker::submit(std::unique_ptr<CorrectionRequest> request) {
  if (!request)
    return;
  std::unique_ptr<CorrectionRequest> replaced;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_shutdown) {
      if (!m_thread.joinable()) {
        try {
          // The new thread first needs m_lock, so it cannot run a request before m_threadId is
          // set. If no thread can be made, the request is finished unrun.
          m_thread = std::thread([this] { loop(); });
          m_threadId = m_thread.get_id();
        } catch (const std::system_error &) {
          replaced = std::move(request);
        }
      }
      if (request) {
        replaced = std::move(m_pending);
        m_pending = std::move(request);
        if (m_running != nullptr)
          m_running->requestStop();
        m_changed.notify_all();
      }
    } else {
      replaced = std::move(request);
    }
  }
  // Reported outside the lock: the callback may call back into the platform.
  if (replaced)
    replaced->finish();
}

void CorrectionWorker::stop() {
  std::unique_ptr<CorrectionRequest> dropped;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    dropped = std::move(m_pending);
    if (m_running != nullptr)
      m_running->requestStop();
    m_changed.notify_all();
  }
  if (dropped)
    dropped->finish();
}

void CorrectionWorker::wait() {
  std::unique_lock<std::mutex> lock(m_lock);
  // Waiting here would never end, as m_running is cleared only after the procedure has returned.
  if (std::this_thread::get_id() == m_threadId)
    return;
  m_changed.wait(lock, [this] { return m_running == nullptr && !m_pending; });
}

void CorrectionWorker::shutdown() {
  std::unique_ptr<CorrectionRequest> dropped;
  std::thread finished;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (std::this_thread::get_id() == m_threadId)
      return;
    m_shutdown = true;
    dropped = std::move(m_pending);
    if (m_running != nullptr)
      m_running->requestStop();
    m_changed.notify_all();
    // Taken out under the lock but joined outside it, because loop() needs the lock to end. A
    // second call finds nothing to join.
    finished = std::move(m_thread);
  }
  if (dropped)
    dropped->finish();
  if (finished.joinable())
    finished.join();
}

bool CorrectionWorker::isCurrentThread() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return std::this_thread::get_id() == m_threadId;
}

void CorrectionWorker::loop() {
  std::unique_lock<std::mutex> lock(m_lock);
  for (;;) {
    m_changed.wait(lock, [this] { return m_shutdown || m_pending; });
    // Woken with nothing pending means shutdown.
    if (!m_pending)
      return;
    std::unique_ptr<CorrectionRequest> request = std::move(m_pending);
    m_running = request.get();
    lock.unlock();
    m_procedure(*request);
    // Finished before m_running is cleared, so wait() returns only after the last report. The
    // request outlives that pointer, which keeps requestStop() from other threads valid.
    request->finish();
    lock.lock();
    m_running = nullptr;
    m_changed.notify_all();
  }
}
