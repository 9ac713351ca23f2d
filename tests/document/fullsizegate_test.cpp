/*
 * Checks how a gate shares out a fixed budget among photos that want to hold their full size.
 * Entering returns a future that becomes true on admission or false when the wait is withdrawn,
 * and leaving makes room for those waiting. The tests run the event loop after a change before
 * they look at waiting futures.
 */
#include <gtest/gtest.h>

#include <QFuture>

#include "document/fullsizegate.h"
#include "tests/model/futurewaiting.h"

namespace {

SharedVtlImage photo(const char *name) {
  return makeSharedVtlImage(new VtlImage(QString::fromLatin1(name)));
}

// The order matters: result() would block on an unfinished future and must not be asked of a
// cancelled one.
bool admitted(const QFuture<bool> &future) {
  return future.isFinished() && !future.isCanceled() && future.result();
}

TEST(FullSizeGate, SharesWaitUntilTheyFitHighestPriorityAndThenNewestFirst) {
  FullSizeGate gate(100);
  const SharedVtlImage held = photo("held.jpg");
  const SharedVtlImage older = photo("older.jpg");
  const SharedVtlImage newer = photo("newer.jpg");
  const SharedVtlImage urgent = photo("urgent.jpg");
  ASSERT_TRUE(admitted(gate.enter(held, 60)));
  const QFuture<bool> olderIn = gate.enter(older, 50);
  const QFuture<bool> newerIn = gate.enter(newer, 50);
  // The third argument is the priority. This request comes last but must overtake both others,
  // which use the default.
  const QFuture<bool> urgentIn = gate.enter(urgent, 50, 1000);
  EXPECT_FALSE(olderIn.isFinished());
  EXPECT_EQ(gate.inUse(), 60);

  // Leaving frees 60 of 100, room for two shares of 50 but not for a third.
  gate.leave(held);
  drainEvents();
  EXPECT_TRUE(admitted(urgentIn)) << "the highest priority first";
  EXPECT_TRUE(admitted(newerIn)) << "then the photo asked for last";
  EXPECT_FALSE(olderIn.isFinished()) << "100 in use: the third share waits";
  EXPECT_EQ(gate.inUse(), 100);

  // An image asking again while it holds its share is let in at once, without a second share.
  EXPECT_TRUE(admitted(gate.enter(newer, 50)));
  EXPECT_EQ(gate.inUse(), 100);
  gate.leave(urgent);
  drainEvents();
  EXPECT_TRUE(admitted(olderIn));
}

TEST(FullSizeGate, OnePhotoBeyondTheBudgetGetsThroughAlone) {
  FullSizeGate gate(10);
  const SharedVtlImage large = photo("large.jpg");
  const SharedVtlImage next = photo("next.jpg");
  // 500 exceeds the budget of 10, yet an empty gate admits it; otherwise such a photo would wait
  // for ever. While it is inside, even a share of 1 waits.
  EXPECT_TRUE(admitted(gate.enter(large, 500)));
  const QFuture<bool> nextIn = gate.enter(next, 1);
  EXPECT_FALSE(nextIn.isFinished());
  gate.leave(large);
  drainEvents();
  EXPECT_TRUE(admitted(nextIn));
}

TEST(FullSizeGate, WithdrawnWaitEndsFalseAndAGonePhotoGivesItsShareBack) {
  FullSizeGate gate(100);
  SharedVtlImage gone = photo("gone.jpg");
  const SharedVtlImage left = photo("left.jpg");
  const SharedVtlImage last = photo("last.jpg");
  ASSERT_TRUE(admitted(gate.enter(gone, 80)));
  const QFuture<bool> leftIn = gate.enter(left, 80);
  const QFuture<bool> lastIn = gate.enter(last, 80);
  EXPECT_TRUE(gate.isWaiting(left));
  // Leaving while still waiting withdraws the request: the future finishes with false instead of
  // being cancelled, so its result can be read.
  gate.leave(left);
  drainEvents();
  ASSERT_TRUE(leftIn.isFinished());
  EXPECT_FALSE(leftIn.result());
  EXPECT_FALSE(gate.isWaiting(left));

  // Destroyed without leaving: its share must not block the others for ever.
  gone.reset();
  // The budget is unchanged, so room can come only from the vanished photo: 80 + 80 would exceed
  // 100.
  gate.setBudget(100);
  drainEvents();
  EXPECT_TRUE(admitted(lastIn));
  EXPECT_EQ(gate.inUse(), 80);
}

} // namespace
