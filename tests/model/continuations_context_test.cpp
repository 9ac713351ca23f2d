/*
 * Checks Continuation::afterIn, which ties a callback to a context object. The callback runs in
 * the context's thread, and if the context is destroyed before delivery it is dropped and the
 * returned future ends as cancelled. Destroying the context later changes nothing.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QFuture>
#include <QObject>
#include <QThread>

#include "model/continuation.h"
#include "model/deferredfuture.h"
#include "tests/model/futurewaiting.h"

TEST(ContinuationAfterIn, ContextDestroyedBeforeDeliveryDropsTheCallback) {
  // Pending: the source ends after the context is gone. Ended: its end is posted but not yet delivered.
  for (bool sourceEndedFirst : {false, true}) {
    SCOPED_TRACE(sourceEndedFirst);
    QSharedPointer<DeferredFuture<int>> source = DeferredFuture<int>::create();
    if (sourceEndedFirst) {
      source->finish(1);
    }
    auto context = std::make_unique<QObject>();
    bool called = false;
    QFuture<void> continuation =
        Continuation::afterIn(context.get(), source->future(), [&](int) { called = true; });
    context.reset();
    // Ends the source in the pending case. In the other case it has already ended with 1, and a
    // second finish has no effect.
    source->finish(1);
    ASSERT_TRUE(waitForEnd(continuation));
    drainEvents();
    EXPECT_FALSE(called);
    EXPECT_TRUE(continuation.isCanceled());
  }
}

TEST(ContinuationAfterIn, ContextDestroyedAfterTheCallbackKeepsTheResult) {
  auto context = std::make_unique<QObject>();
  int received = 0;
  QFuture<void> continuation =
      Continuation::afterIn(context.get(), Continuation::finished(), [&]() { received = 1; });
  ASSERT_TRUE(waitForEnd(continuation));
  // The callback has delivered by now, so losing the context must not turn the finished future
  // into a cancelled one.
  context.reset();
  drainEvents();
  EXPECT_EQ(received, 1);
  EXPECT_FALSE(continuation.isCanceled());
}

TEST(ContinuationAfterIn, CallbackRunsInTheContextsThread) {
  QThread worker;
  worker.start();
  // Created without a parent, because Qt does not move an object that has one to another thread.
  auto *context = new QObject();
  context->moveToThread(&worker);
  QThread *callbackThread = nullptr;
  QFuture<void> continuation = Continuation::afterIn(context, Continuation::finished(),
                                                     [&]() { callbackThread = QThread::currentThread(); });
  ASSERT_TRUE(waitForEnd(continuation));
  EXPECT_EQ(callbackThread, &worker);
  // The context belongs to the worker, so it is deleted there as the thread finishes. The wait
  // below is needed because a QThread must not be destroyed while it runs.
  QObject::connect(&worker, &QThread::finished, context, &QObject::deleteLater);
  worker.quit();
  worker.wait();
}
