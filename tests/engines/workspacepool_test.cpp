#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engines/noise/workspacepool.h"

namespace {

using vtlnoise::Workspace;
using vtlnoise::WorkspacePool;

// Two calls at once, as the pipeline's bands: what one gives back waits for the other until both end,
// and then only a few stay for the next photo, however many were in use.
TEST(WorkspacePool, KeepsWhatCallsGiveBackUntilTheLastEndsThenAFew) {
  WorkspacePool pool;
  pool.begin();
  pool.begin();
  std::vector<std::unique_ptr<Workspace>> held;
  for (int i = 0; i < WorkspacePool::kLive; ++i)
    held.push_back(pool.take());
  std::vector<const Workspace *> made;
  for (const auto &w : held)
    made.push_back(w.get());
  for (auto &w : held)
    pool.give(std::move(w));
  pool.end();
  EXPECT_EQ(pool.kept(), std::size_t(WorkspacePool::kLive));
  pool.end();
  EXPECT_EQ(pool.kept(), WorkspacePool::kKept);

  // The next photo's call reuses the kept ones before it makes any.
  const WorkspacePool::Call call(pool);
  for (std::size_t i = 0; i < WorkspacePool::kKept; ++i) {
    held[i] = pool.take();
    EXPECT_NE(std::find(made.begin(), made.end(), held[i].get()), made.end()) << i;
  }
  EXPECT_EQ(pool.kept(), 0u);
}

} // namespace
