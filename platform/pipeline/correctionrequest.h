#pragma once

#include <atomic>
#include <memory>

#include "platform/base/progresscallback.h"
#include "platform/engine/engineparamstack.h"

// One accepted asynchronous correction: its parameters, where its progress goes and its own stop flag.
// It ends with exactly one last report (a current count at or above the total).
class CorrectionRequest {
public:
  CorrectionRequest(std::unique_ptr<EngineParamStack> stack, VTLProgressCallback callback, void *context);
  CorrectionRequest(const CorrectionRequest &) = delete;
  CorrectionRequest &operator=(const CorrectionRequest &) = delete;

  const EngineParamStack &stack() const { return *m_stack; }
  // 10 steps per active layer.
  unsigned total() const { return m_total; }
  bool hasCallback() const { return m_callback != nullptr; }

  // Reports (current, total) unless the last report was sent already; true when the callback asks to
  // stop.
  bool report(unsigned current);
  // Sends (total + 1, total) unless a last report was sent: nothing new was published.
  void finish();
  bool finished() const { return m_finished; }

  void requestStop() { m_stop.store(true); }
  bool stopRequested() const { return m_stop.load(); }
  const std::atomic<bool> &stopFlag() const { return m_stop; }

private:
  std::unique_ptr<EngineParamStack> m_stack;
  VTLProgressCallback m_callback = nullptr;
  void *m_context = nullptr;
  unsigned m_total = 10;
  bool m_finished = false;
  std::atomic<bool> m_stop{false};
};
