#pragma once

#include <functional>
#include <utility>

#include <QFuture>
#include <QList>

#include "model/executor.h"

// Pool tasks that work on something their owner may take away (a photo's platform). The owner records
// them here, and before that thing goes, waits for the running ones and withdraws the queued ones, or
// lets it go only once they have ended. Used in the owner's thread only.
class PoolJobs {
public:
  template <typename T>
  QFuture<T> start(int priority, Executor::CancelFlag cancelFlag, std::function<T()> task) {
    dropFinished();
    QFuture<T> future = Executor::run<T>(priority, cancelFlag, std::move(task));
    m_jobs.append(Job{QFuture<void>(future), std::move(cancelFlag)});
    return future;
  }

  // The jobs queued or running.
  QList<QFuture<void>> unfinished();
  // Withdraws the queued jobs and waits for the running ones.
  void cancelAndWait();

private:
  struct Job {
    QFuture<void> future;
    Executor::CancelFlag cancelFlag;
  };

  void dropFinished();

  QList<Job> m_jobs;
};
