#include <gtest/gtest.h>

#include <QtGlobal>

#include "save/memorybudget.h"

namespace {

constexpr qint64 kMebibyte = qint64(1024) * 1024;

struct CapacityCase {
  const char *name;
  quint64 machine;
  qint64 capacity;
};

// The save jobs' share follows the machine's memory between a floor that still corrects one photo and a
// ceiling past which more photos at once buy no speed.
TEST(MemoryBudgetTest, SavingShareFollowsTheMachinesMemoryWithinFloorAndCeiling) {
  const CapacityCase cases[] = {
      {"unknown", 0, 512 * kMebibyte},
      {"small machine", quint64(2048) * kMebibyte, 256 * kMebibyte},
      {"eight gigabytes", quint64(8192) * kMebibyte, 8192 * kMebibyte / 20},
      {"large machine", quint64(64) * 1024 * kMebibyte, 512 * kMebibyte},
  };
  for (const CapacityCase &row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MemoryBudget::savingCapacity(row.machine), row.capacity);
  }
}

// A photo larger than the whole budget is still let through once nothing else holds a share.
TEST(MemoryBudgetTest, OneJobAlwaysGetsThrough) {
  MemoryBudget budget(100);
  {
    const BudgetShare share(budget, 250);
    EXPECT_EQ(budget.inUse(), 250);
  }
  EXPECT_EQ(budget.inUse(), 0);
}

} // namespace
