#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <QFuture>
#include <QThreadPool>

#include "model/executortask.h"

// The one way background work reaches the pool threads: a job at a priority, with a future for its result.
// Higher priorities leave the pool's queue first.
class Executor {
public:
  using CancelFlag = std::shared_ptr<std::atomic<bool>>;

  static QFuture<void> run(int priority, std::function<void()> job);

  template <typename T> static QFuture<T> run(int priority, std::function<T()> job) {
    return run<T>(priority, newCancelFlag(), std::move(job));
  }

  // The job never runs, and the future ends cancelled, when the flag is true at the moment the job would
  // start.
  template <typename T> static QFuture<T> run(int priority, CancelFlag cancelFlag, std::function<T()> job) {
    auto *task = new ExecutorTask<T>(std::move(job));
    return ExecutorTask<T>::start(task, QThreadPool::globalInstance(), priority, std::move(cancelFlag));
  }

  template <typename T> static QFuture<T> run(std::function<T()> job) { return run<T>(0, std::move(job)); }

  static CancelFlag newCancelFlag();
};
