#pragma once

#include "platform/base/stagerecorder.h"

// Marks the lifetime of a scope (or up to finish()) as one stage for the installed StageRecorder.
class ScopedStage {
public:
  explicit ScopedStage(const char *name)
      : m_recorder(StageRecorder::installed()), m_name(name),
        m_start(m_recorder != nullptr ? StageRecorder::Clock::now() : StageRecorder::Clock::time_point()) {}
  ~ScopedStage() { finish(); }
  ScopedStage(const ScopedStage &) = delete;
  ScopedStage &operator=(const ScopedStage &) = delete;

  void finish() {
    if (m_recorder != nullptr)
      m_recorder->add(m_name, m_start, StageRecorder::Clock::now());
    m_recorder = nullptr;
  }

private:
  StageRecorder *m_recorder;
  const char *m_name;
  StageRecorder::Clock::time_point m_start;
};
