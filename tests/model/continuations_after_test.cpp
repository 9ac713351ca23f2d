/*
 * Checks Continuation::after, which attaches a callback to a future and returns a new future for
 * the outcome. The callback runs later from the main thread's event loop, so the tests wait or
 * drain events before they look at results. Cancellation passes through to the returned future
 * without running the callback, and a callback that returns a future makes the outcome depend on
 * that one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QFuture>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include "model/continuation.h"
#include "model/deferredfuture.h"
#include "model/executor.h"
#include "tests/model/futurewaiting.h"

namespace {

// The deferred object is gone once this returns; the future keeps its value because it was
// resolved before.
QFuture<int> finishedWith(int value) {
  QSharedPointer<DeferredFuture<int>> deferred = DeferredFuture<int>::create();
  deferred->finish(value);
  return deferred->future();
}

QFuture<void> cancelledFuture() {
  QSharedPointer<DeferredFuture<void>> deferred = DeferredFuture<void>::create();
  deferred->cancel();
  return deferred->future();
}

} // namespace

TEST(ContinuationAfter, EndedSourceRunsTheCallbackFromTheEventLoop) {
  int received = 0;
  QThread *callbackThread = nullptr;
  QFuture<void> continuation = Continuation::after(finishedWith(42), [&](int result) {
    received = result;
    callbackThread = QThread::currentThread();
  });
  // The source has already ended, yet the callback must not run inside after() itself. Callers can
  // rely on their own code finishing first.
  EXPECT_EQ(received, 0);
  EXPECT_FALSE(continuation.isFinished());
  ASSERT_TRUE(waitForEnd(continuation));
  EXPECT_EQ(received, 42);
  EXPECT_EQ(callbackThread, QCoreApplication::instance()->thread());
  EXPECT_FALSE(continuation.isCanceled());
}

TEST(ContinuationAfter, PoolResultReachesTheMainThread) {
  // Holds the job back until the continuation is attached, so the source is certain to be still
  // running at that moment.
  QSemaphore gate;
  QFuture<int> job = Executor::run<int>(0, [&gate]() {
    gate.acquire();
    return 3;
  });
  int received = 0;
  QThread *callbackThread = nullptr;
  QFuture<void> continuation = Continuation::after(job, [&](int result) {
    received = result;
    callbackThread = QThread::currentThread();
  });
  gate.release();
  ASSERT_TRUE(waitForEnd(continuation));
  EXPECT_EQ(received, 3);
  EXPECT_EQ(callbackThread, QCoreApplication::instance()->thread());
}

// Runs with a source cancelled before the callbacks are attached and with one cancelled
// afterwards; the outcome has to be the same.
TEST(ContinuationAfter, CancelledSourceSkipsTheCallbackAndCancelsOnce) {
  for (bool cancelBeforeAttach : {true, false}) {
    SCOPED_TRACE(cancelBeforeAttach);
    QSharedPointer<DeferredFuture<int>> source = DeferredFuture<int>::create();
    if (cancelBeforeAttach) {
      source->cancel();
    }
    int callbacks = 0;
    int cancelCallbacks = 0;
    QFuture<void> continuation = Continuation::after(
        source->future(), [&](int) { ++callbacks; }, [&]() { ++cancelCallbacks; });
    if (!cancelBeforeAttach) {
      // Nothing may end as long as the source is open, even after pending events have been
      // handled.
      drainEvents();
      EXPECT_FALSE(continuation.isFinished());
      source->cancel();
    }
    ASSERT_TRUE(waitForEnd(continuation));
    // Gives a second cancel callback the chance to arrive, so that the count of one means exactly
    // once.
    drainEvents();
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(cancelCallbacks, 1);
    EXPECT_TRUE(continuation.isCanceled());
  }
}

// The source finishes without a value. There is no int to pass on, so the callback is skipped and
// the continuation ends as cancelled.
TEST(ContinuationAfter, SourceWithoutItsResultCountsAsCancelled) {
  QSharedPointer<DeferredFuture<int>> source = DeferredFuture<int>::create();
  source->finish();
  bool called = false;
  QFuture<void> continuation = Continuation::after(source->future(), [&](int) { called = true; });
  ASSERT_TRUE(waitForEnd(continuation));
  EXPECT_FALSE(called);
  EXPECT_TRUE(continuation.isCanceled());
}

// The callback returns a QFuture<int>, and after() gives a QFuture<int> too rather than a future
// within a future.
TEST(ContinuationAfter, ContinuationFollowsTheFutureItsCallbackReturns) {
  for (bool innerCancelled : {false, true}) {
    SCOPED_TRACE(innerCancelled);
    QSharedPointer<DeferredFuture<int>> inner = DeferredFuture<int>::create();
    bool called = false;
    QFuture<int> continuation = Continuation::after(Continuation::finished(), [&]() {
      called = true;
      return inner->future();
    });
    drainEvents();
    ASSERT_TRUE(called);
    // The callback has run, but its inner future is open, and that keeps the continuation open.
    EXPECT_FALSE(continuation.isFinished());
    if (innerCancelled) {
      inner->cancel();
    } else {
      inner->finish(9);
    }
    ASSERT_TRUE(waitForEnd(continuation));
    EXPECT_EQ(continuation.isCanceled(), innerCancelled);
    if (!innerCancelled) {
      // Stops the test before result() is called on a future that holds no value.
      ASSERT_EQ(continuation.resultCount(), 1);
      EXPECT_EQ(continuation.result(), 9);
    }
  }
}

// The first source ends normally; the cancellation comes from the future its callback returns.
// Steps 2 and 3 are then skipped, across the change from void to int, and only 1 is recorded.
TEST(ContinuationAfter, CancellationRunsDownTheWholeChain) {
  std::vector<int> ran;
  QFuture<void> first = Continuation::after(Continuation::finished(), [&]() {
    ran.push_back(1);
    return cancelledFuture();
  });
  QFuture<void> second = Continuation::after(first, [&]() { ran.push_back(2); });
  QFuture<int> third = Continuation::after(second, [&]() {
    ran.push_back(3);
    return finishedWith(1);
  });
  ASSERT_TRUE(waitForEnd(third));
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_TRUE(first.isCanceled());
  EXPECT_TRUE(second.isCanceled());
  EXPECT_TRUE(third.isCanceled());
}

TEST(ContinuationAfter, SetUpOnAnotherThreadRunsInTheMainThread) {
  QFuture<void> continuation;
  QThread *callbackThread = nullptr;
  // This thread runs just the lambda, without an event loop, and is over before the result is
  // awaited. The callback can therefore not depend on the thread that attached it.
  std::unique_ptr<QThread> setter(QThread::create([&]() {
    continuation =
        Continuation::after(Continuation::finished(), [&]() { callbackThread = QThread::currentThread(); });
  }));
  setter->start();
  // The lambda assigns to continuation from the other thread, so it must have ended before the
  // variable is read here.
  setter->wait();
  ASSERT_TRUE(waitForEnd(continuation));
  EXPECT_EQ(callbackThread, QCoreApplication::instance()->thread());
}
