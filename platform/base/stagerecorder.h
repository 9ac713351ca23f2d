#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

// One timed stage of a file correction, in seconds since its recorder was installed.
struct StageSpan {
  std::string name;
  double start = 0.0;
  double end = 0.0;
};

// Collects the stages that ScopedStage marks, from any thread, while it is installed. The benchmarks
// install one; without one the marks cost a single atomic load.
class StageRecorder {
public:
  using Clock = std::chrono::steady_clock;

  StageRecorder() = default;
  ~StageRecorder();
  StageRecorder(const StageRecorder &) = delete;
  StageRecorder &operator=(const StageRecorder &) = delete;

  // Becomes the recorder the marks report to, starting its clock and forgetting earlier spans.
  void install();
  void uninstall();
  static StageRecorder *installed() { return s_installed.load(std::memory_order_acquire); }

  void add(const char *name, Clock::time_point start, Clock::time_point end);
  std::vector<StageSpan> spans() const;

private:
  static std::atomic<StageRecorder *> s_installed;
  Clock::time_point m_origin;
  mutable std::mutex m_spansLock;
  std::vector<StageSpan> m_spans;
};
