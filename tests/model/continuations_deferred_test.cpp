/*
 * Covers how DeferredFuture and CombinedFuture end and how long they live. A deferred future is
 * resolved once by finish or cancel, and is cancelled if its last holder lets go before that. A
 * combined future waits until all its members have ended and is cancelled if one of them was. Weak
 * QPointers show when the objects themselves are deleted.
 */
#include <gtest/gtest.h>

#include <QEvent>
#include <QFuture>
#include <QPointer>

#include "model/combinedfuture.h"
#include "model/continuation.h"
#include "model/deferredfuture.h"
#include "tests/model/futurewaiting.h"

TEST(DeferredFuture, LastHolderLettingGoOfAnUnresolvedFutureCancelsIt) {
  for (bool finishFirst : {false, true}) {
    SCOPED_TRACE(finishFirst);
    QSharedPointer<DeferredFuture<int>> deferred = DeferredFuture<int>::create();
    // Watches the object without keeping it alive, and becomes null once it is deleted.
    QPointer<DeferredFuture<int>> object = deferred.data();
    QFuture<int> future = deferred->future();
    EXPECT_TRUE(future.isStarted());
    if (finishFirst) {
      deferred->finish(4);
    }
    deferred.reset();
    // Lets pending events run before the checks, so a deletion that goes through the event loop
    // has happened too.
    drainEvents();
    EXPECT_TRUE(future.isFinished());
    EXPECT_EQ(future.isCanceled(), !finishFirst);
    EXPECT_TRUE(object.isNull());
  }
}

// The first call decides: finish(1) is not undone by cancel() or added to by finish(2), and a
// cancelled future takes no value.
TEST(DeferredFuture, ResolvesOnlyOnce) {
  QSharedPointer<DeferredFuture<int>> finished = DeferredFuture<int>::create();
  finished->finish(1);
  finished->cancel();
  finished->finish(2);
  EXPECT_FALSE(finished->future().isCanceled());
  EXPECT_EQ(finished->future().results(), QList<int>{1});

  QSharedPointer<DeferredFuture<int>> cancelled = DeferredFuture<int>::create();
  cancelled->cancel();
  cancelled->finish(3);
  EXPECT_TRUE(cancelled->future().isCanceled());
  EXPECT_EQ(cancelled->future().resultCount(), 0);
}

TEST(DeferredFuture, FollowingKeepsItAliveAfterItsHoldersLetGo) {
  QSharedPointer<DeferredFuture<int>> followed = DeferredFuture<int>::create();
  QSharedPointer<DeferredFuture<int>> follower = DeferredFuture<int>::create();
  QPointer<DeferredFuture<int>> object = follower.data();
  QFuture<int> future = follower->future();
  follower->follow(followed->future());
  follower.reset();
  drainEvents();
  // Letting go of an open deferred future would normally cancel it. Having followed another one,
  // it stays open until that one ends and then takes over its value, 6.
  EXPECT_FALSE(future.isFinished());
  followed->finish(6);
  ASSERT_TRUE(waitForEnd(future));
  EXPECT_FALSE(future.isCanceled());
  EXPECT_EQ(future.result(), 6);
  drainEvents();
  EXPECT_TRUE(object.isNull());
}

namespace {

enum class End { Finish, Cancel };

void end(const QSharedPointer<DeferredFuture<void>> &future, End how) {
  if (how == End::Finish) {
    future->finish();
  } else {
    future->cancel();
  }
}

} // namespace

TEST(CombinedFuture, EndsOnlyWhenEveryMemberHasSettled) {
  struct Case {
    End first;
    End second;
    bool cancelled;
  };
  const Case cases[] = {
      {End::Finish, End::Finish, false},
      {End::Finish, End::Cancel, true},
      {End::Cancel, End::Finish, true},
      {End::Cancel, End::Cancel, true},
  };
  for (const Case &c : cases) {
    // Gives each row its own number from 0 to 3, for example Cancel then Finish is 1 * 2 + 0 = 2.
    SCOPED_TRACE(static_cast<int>(c.first) * 2 + static_cast<int>(c.second));
    QSharedPointer<DeferredFuture<void>> first = DeferredFuture<void>::create();
    QSharedPointer<DeferredFuture<void>> second = DeferredFuture<void>::create();
    QSharedPointer<CombinedFuture> combined = Continuation::allSettled();
    QPointer<CombinedFuture> object = combined.data();
    combined->add(first->future());
    combined->add(second->future());
    QFuture<void> future = combined->future();
    // No holder is left from here on; the open members have to keep the object alive until the
    // last one ends.
    combined.reset();

    end(first, c.first);
    drainEvents();
    // Holds for a cancelled first member too: the cancellation is remembered but does not end the
    // combined future early.
    EXPECT_FALSE(future.isFinished());
    end(second, c.second);
    ASSERT_TRUE(waitForEnd(future));
    EXPECT_EQ(future.isCanceled(), c.cancelled);
    drainEvents();
    EXPECT_TRUE(object.isNull());
  }
}

// Mixes an ended void future with an open int one; only whether a member ended or was cancelled
// matters, not its value.
TEST(CombinedFuture, TakesFuturesOfAnyResultType) {
  QSharedPointer<CombinedFuture> combined = Continuation::allSettled();
  QSharedPointer<DeferredFuture<int>> number = DeferredFuture<int>::create();
  combined->add(Continuation::finished());
  combined->add(number->future());
  number->finish(2);
  ASSERT_TRUE(waitForEnd(combined->future()));
  EXPECT_FALSE(combined->future().isCanceled());
}

TEST(CombinedFuture, MemberAddedAfterTheEndChangesNothing) {
  QSharedPointer<CombinedFuture> combined = Continuation::allSettled();
  combined->add(Continuation::finished());
  ASSERT_TRUE(waitForEnd(combined->future()));
  QSharedPointer<DeferredFuture<void>> late = DeferredFuture<void>::create();
  // The combined future has already ended, so neither adding this open member nor cancelling it
  // may reopen it or change its outcome.
  combined->add(late->future());
  late->cancel();
  drainEvents();
  EXPECT_TRUE(combined->future().isFinished());
  EXPECT_FALSE(combined->future().isCanceled());
}

TEST(CombinedFuture, ObservedThroughAContinuation) {
  QSharedPointer<CombinedFuture> combined = Continuation::allSettled();
  QSharedPointer<DeferredFuture<void>> member = DeferredFuture<void>::create();
  combined->add(member->future());
  bool called = false;
  QFuture<void> continuation = Continuation::after(combined->future(), [&]() { called = true; });
  // From here only the continuation observes the combined future. It must wait for the member and
  // not see a cancellation caused by the dropped holder.
  combined.reset();
  drainEvents();
  EXPECT_FALSE(called);
  member->finish();
  ASSERT_TRUE(waitForEnd(continuation));
  EXPECT_TRUE(called);
}
