#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <QFuture>
#include <QThreadPool>

#include "model/executortaskbase.h"

// One job of the executor; the pool deletes it after it has run, the future outlives it.
template <typename T> class ExecutorTask : public ExecutorTaskBase<T> {
public:
  using CancelFlag = typename ExecutorTaskBase<T>::CancelFlag;

  explicit ExecutorTask(std::function<T()> job) : m_job(std::move(job)) {}

  // Queues the task on the pool at the priority and returns its future, already reported started.
  // A null flag keeps the task's own fresh flag.
  static QFuture<T> start(ExecutorTask<T> *task, QThreadPool *pool, int priority, CancelFlag flag) {
    if (flag) {
      task->m_cancelFlag = std::move(flag);
    }
    task->setThreadPool(pool);
    task->setRunnable(task);
    QFuture<T> future = task->future();
    task->reportStarted();
    pool->start(task, priority);
    return future;
  }

protected:
  void runFunctor() override {
    if constexpr (std::is_void_v<T>) {
      m_job();
    } else {
      // reportResult drops the value when the future was cancelled meanwhile.
      this->reportResult(m_job());
    }
  }

private:
  std::function<T()> m_job;
};
