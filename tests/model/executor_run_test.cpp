/*
 * Runs jobs through Executor::run and checks, by the futures it returns, in which order they
 * start, how they are withdrawn and how they fail. Tests that need a job to stay queued build a
 * PoolBlocker first, queue their own jobs behind it and then open its gate. Jobs write to locals
 * of the test by reference, so each test waits for its futures before it reads those locals.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThreadPool>

#include "model/executor.h"
#include "tests/model/futurewaiting.h"

namespace {

// Occupies every thread of the global pool, so that later jobs wait in its queue.
class PoolBlocker {
public:
  PoolBlocker() : m_threads(QThreadPool::globalInstance()->maxThreadCount()) {
    for (int i = 0; i < m_threads; ++i) {
      m_futures << Executor::run(0, [this]() {
        m_started.release();
        m_gate.acquire();
      });
    }
    // Waits until each blocking job has signalled from its own thread: a pool of 4 needs 4 permits
    // here. Without this wait a test's job could be queued before the pool is full.
    m_started.acquire(m_threads);
  }
  ~PoolBlocker() {
    // Frees only the jobs still held: with 4 threads and one releaseOne() that is 3 permits, after
    // releaseAll() it is 0. The waits that follow keep the semaphores alive while jobs still use
    // them.
    m_gate.release(m_threads - m_released);
    for (const QFuture<void> &future : m_futures) {
      waitForEnd(future);
    }
  }
  void releaseOne() {
    ++m_released;
    m_gate.release();
  }
  void releaseAll() {
    m_gate.release(m_threads - m_released);
    m_released = m_threads;
  }

private:
  int m_threads;
  int m_released = 0;
  QSemaphore m_started;
  QSemaphore m_gate;
  QList<QFuture<void>> m_futures;
};

} // namespace

TEST(ExecutorRun, QueuedJobsStartByPriority) {
  QMutex mutex;
  std::vector<int> order;
  auto record = [&](int priority) {
    // The priority is captured by value because the parameter is gone by the time the job runs.
    return [&, priority]() {
      QMutexLocker lock(&mutex);
      order.push_back(priority);
    };
  };
  PoolBlocker blocker;
  // Queued first, so a first-come order would run it first.
  QFuture<void> low = Executor::run(500, record(500));
  QFuture<void> high = Executor::run(2000, record(2000));
  // A future already counts as started while its job is still queued, so only isFinished() tells
  // the two apart here.
  EXPECT_TRUE(low.isStarted());
  EXPECT_FALSE(low.isFinished());
  // One freed thread takes both queued jobs, one after the other.
  blocker.releaseOne();
  ASSERT_TRUE(waitForEnd(low));
  ASSERT_TRUE(waitForEnd(high));
  EXPECT_EQ(order, (std::vector<int>{2000, 500}));
}

TEST(ExecutorRun, JobWithdrawnBeforeStartNeverRuns) {
  const std::vector<std::function<void(Executor::CancelFlag &, QFuture<int> &)>> withdrawals = {
      [](Executor::CancelFlag &flag, QFuture<int> &) { flag->store(true); },
      [](Executor::CancelFlag &, QFuture<int> &future) { future.cancel(); },
  };
  for (size_t i = 0; i < withdrawals.size(); ++i) {
    SCOPED_TRACE(i);
    std::atomic<int> calls{0};
    Executor::CancelFlag flag = Executor::newCancelFlag();
    QFuture<int> future;
    {
      PoolBlocker blocker;
      future = Executor::run<int>(2000, flag, [&calls]() { return ++calls; });
      withdrawals[i](flag, future);
      blocker.releaseAll();
      ASSERT_TRUE(waitForEnd(future));
    }
    EXPECT_TRUE(future.isCanceled());
    EXPECT_EQ(future.resultCount(), 0);
    EXPECT_EQ(calls.load(), 0);
  }
}

TEST(ExecutorRun, FlagSetWhileRunningKeepsTheResult) {
  QSemaphore running;
  QSemaphore proceed;
  Executor::CancelFlag flag = Executor::newCancelFlag();
  QFuture<int> future = Executor::run<int>(0, flag, [&]() {
    running.release();
    proceed.acquire();
    return 7;
  });
  // From here the job is past its start, so the flag set next comes too late to withdraw it.
  running.acquire();
  flag->store(true);
  proceed.release();
  ASSERT_TRUE(waitForEnd(future));
  EXPECT_FALSE(future.isCanceled());
  ASSERT_EQ(future.resultCount(), 1);
  EXPECT_EQ(future.result(), 7);
}

TEST(ExecutorRun, OtherResultTypesArriveWhole) {
  QFuture<QVector<int>> future = Executor::run<QVector<int>>(0, []() { return QVector<int>{1, 2, 3}; });
  ASSERT_TRUE(waitForEnd(future));
  ASSERT_EQ(future.resultCount(), 1);
  EXPECT_EQ(future.result(), (QVector<int>{1, 2, 3}));
}

TEST(ExecutorRun, FailingJobEndsCancelledInsteadOfEndingTheProcess) {
  // Calling an empty std::function throws std::bad_function_call, so both entries fail by an
  // exception.
  const std::vector<std::function<int()>> jobs = {
      std::function<int()>(),
      []() -> int { throw std::runtime_error("disk gone"); },
  };
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    QFuture<int> future = Executor::run<int>(jobs[i]);
    ASSERT_TRUE(waitForEnd(future));
    EXPECT_TRUE(future.isCanceled());
    EXPECT_EQ(future.resultCount(), 0);
  }
}
