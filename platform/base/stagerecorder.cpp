/*
 * Stores stage times as seconds from an origin set on installation, guarded by a mutex, while one
 * atomic pointer names the current recorder.
 */
#include "platform/base/stagerecorder.h"

std::atomic<StageRecorder *> StageRecorder::s_installed{nullptr};

StageRecorder::~StageRecorder() {
  uninstall();
}

void StageRecorder::install() {
  {
    std::lock_guard<std::mutex> guard(m_spansLock);
    m_spans.clear();
    m_origin = Clock::now();
  }
  // Published after the reset, so that marks which find this recorder measure from the new origin.
  s_installed.store(this, std::memory_order_release);
}

void StageRecorder::uninstall() {
  StageRecorder *self = this;
  // Clears the pointer only if it still names this recorder; another one installed since stays.
  s_installed.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void StageRecorder::add(const char *name, Clock::time_point start, Clock::time_point end) {
  std::lock_guard<std::mutex> guard(m_spansLock);
  const auto seconds = [this](Clock::time_point t) {
    return std::chrono::duration<double>(t - m_origin).count();
  };
  m_spans.push_back({name, seconds(start), seconds(end)});
}

std::vector<StageSpan> StageRecorder::spans() const {
  std::lock_guard<std::mutex> guard(m_spansLock);
  return m_spans;
}
