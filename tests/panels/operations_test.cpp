/*
 * Tests a stack of handler records in which only the top one receives apply and cancel. A push
 * deactivates the record it covers, and removing the top activates the one below. The records
 * write into one shared log, so a single comparison checks both which callbacks ran and their
 * order. The manager stores pointers to records owned by the caller, so a record has to be removed
 * before it is deleted.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "panels/base/globaloperationsmanager.h"

namespace {

// A record whose callbacks write their name and the record's into one log.
struct LoggedHandler : GlobalOperationHandler {
  // The name is copied into each callback, but the log is held by reference and must outlive the
  // record.
  LoggedHandler(const QString &name, QStringList &log) {
    apply = [name, &log] { log << name + QStringLiteral(".apply"); };
    cancel = [name, &log] { log << name + QStringLiteral(".cancel"); };
    deactivate = [name, &log] { log << name + QStringLiteral(".deactivate"); };
    activate = [name, &log] { log << name + QStringLiteral(".activate"); };
  }
};

TEST(GlobalOperationsManager, RoutesToTheTopAndTellsCoveredRecords) {
  QStringList log;
  LoggedHandler a(QStringLiteral("A"), log), b(QStringLiteral("B"), log);
  GlobalOperationsManager manager;
  manager.apply();
  manager.cancel();
  EXPECT_TRUE(log.isEmpty());

  manager.pushHandler(&a);
  manager.pushHandler(&b);
  manager.cancel();
  manager.removeHandler(&b);
  manager.apply();
  manager.removeHandler(&a);
  // The record is already gone, so this second removal changes and logs nothing.
  manager.removeHandler(&a);
  manager.cancel();
  EXPECT_EQ(log, (QStringList{"A.deactivate", "B.cancel", "A.activate", "A.apply"}));
  EXPECT_EQ(manager.top(), nullptr);
}

TEST(GlobalOperationsManager, RemovingACoveredRecordRunsNothing) {
  QStringList log;
  LoggedHandler a(QStringLiteral("A"), log), b(QStringLiteral("B"), log), stranger(QStringLiteral("S"), log);
  GlobalOperationsManager manager;
  manager.pushHandler(&a);
  manager.pushHandler(&b);
  // Drops the entry from covering A, leaving only what the removals and apply add.
  log.clear();
  manager.removeHandler(&a);
  manager.removeHandler(&stranger);
  manager.apply();
  EXPECT_EQ(log, (QStringList{"B.apply"}));
}

TEST(GlobalOperationsManager, ADuplicatePushHoldsTheRecordOnceOnTop) {
  QStringList log;
  LoggedHandler a(QStringLiteral("A"), log), b(QStringLiteral("B"), log);
  GlobalOperationsManager manager;
  manager.pushHandler(&a);
  manager.pushHandler(&b);
  manager.pushHandler(&a);
  manager.pushHandler(&a);
  // Pushing B covers A, and pushing A again moves it up over B. The last push finds A already on
  // top and logs nothing.
  EXPECT_EQ(log, (QStringList{"A.deactivate", "B.deactivate"}));
  log.clear();
  // One removal leaves no copy of A behind, so the owner may delete it.
  manager.removeHandler(&a);
  EXPECT_FALSE(manager.contains(&a));
  manager.cancel();
  manager.removeHandler(&b);
  manager.cancel();
  EXPECT_EQ(log, (QStringList{"B.activate", "B.cancel"}));
}

TEST(GlobalOperationsManager, ACallbackMayRemoveAndDeleteItsOwnRecord) {
  QStringList log;
  LoggedHandler bottom(QStringLiteral("W"), log);
  GlobalOperationsManager manager;
  manager.pushHandler(&bottom);
  auto *picker = new GlobalOperationHandler;
  // The callback deletes the record that holds it and then still uses its captures, so the manager
  // must run it from a copy. Its removal uncovers W, which is why W.activate is logged before
  // P.cancel.
  picker->cancel = [&] {
    manager.removeHandler(picker);
    delete picker;
    log << QStringLiteral("P.cancel");
  };
  manager.pushHandler(picker);
  // Only cancel is set: apply does nothing, a push over it runs no deactivate.
  manager.apply();
  manager.cancel();
  manager.cancel();
  EXPECT_EQ(log, (QStringList{"W.deactivate", "W.activate", "P.cancel", "W.cancel"}));
}

} // namespace
