#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/pipeline/correctionrequest.h"

// The asynchronous correction of a platform object: one thread that runs the newest pending request.
// A new request stops the running one and replaces a pending one, so no request that arrives while
// another is being started is lost; every accepted request, run, stopped or replaced, ends with exactly
// one last progress report. The thread is made at the first request and joined by shutdown().
class CorrectionWorker {
public:
  using Procedure = std::function<void(CorrectionRequest &)>;

  explicit CorrectionWorker(Procedure procedure);
  ~CorrectionWorker();
  CorrectionWorker(const CorrectionWorker &) = delete;
  CorrectionWorker &operator=(const CorrectionWorker &) = delete;

  // Accepts a request (the newest wins). After shutdown the request only gets its last report.
  void submit(std::unique_ptr<CorrectionRequest> request);
  // Stops the running request and drops the pending one; later requests are run as usual.
  void stop();
  // Returns once nothing runs and nothing is pending; at once on the worker's own thread.
  void wait();
  // stop(), then ends and joins the thread.
  void shutdown();
  bool isCurrentThread() const;

private:
  void loop();

  Procedure m_procedure;
  // Guards the pending and running requests, the shutdown flag and the thread; m_changed signals them.
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::unique_ptr<CorrectionRequest> m_pending;
  CorrectionRequest *m_running = nullptr;
  bool m_shutdown = false;
  std::thread m_thread;
  std::thread::id m_threadId;
};
