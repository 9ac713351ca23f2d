// The band runner: every piece and row once, whatever the number of workers and however unevenly they
// are slowed; bands started inside bands, or beside them on a thread that asked so, stay on their thread.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/processors.h"
#include "platform/base/rowbands.h"
#include "tests/platform/fixtures/processorlimit.h"

namespace {

// One worker, the smallest number that can share work, and as many as the machine allows; on small
// machines the values repeat.
std::vector<int> workerCounts() {
  return {1, 2, usableProcessors()};
}

TEST(RowBands, EveryPieceRunsOnceWhateverTheWorkers) {
  for (const int workers : workerCounts()) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    const ProcessorLimit limit(workers);
    for (const int pieces : {1, 3, 37}) {
      // Before C++20 a new array of atomics starts with indeterminate values, so the loop below
      // must store the zeros before any piece counts.
      std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[static_cast<std::size_t>(pieces)]);
      for (int i = 0; i < pieces; ++i)
        runs[static_cast<std::size_t>(i)] = 0;
      runInPieces(pieces, [&](int piece) {
        // The first pieces are slow, so that the other workers must take more of the rest.
        if (piece < 2)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++runs[static_cast<std::size_t>(piece)];
      });
      for (int i = 0; i < pieces; ++i)
        EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "piece " << i << " of " << pieces;
    }
  }
}

TEST(RowBands, BandsCoverEveryRowOnceAndKeepTheirLeastHeight) {
  // With fewer rows than the least height, one band takes them all. 17 rows with a least height of
  // 16 must also stay one band, as a second would get a single row.
  const struct { int rows, minRows; } cases[] = {{1, 16}, {15, 16}, {17, 16}, {1000, 1}, {4001, 64}};
  for (const int workers : workerCounts()) {
    const ProcessorLimit limit(workers);
    for (const auto &c : cases) {
      SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(c.rows) + " rows");
      std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[static_cast<std::size_t>(c.rows)]);
      for (int i = 0; i < c.rows; ++i)
        runs[static_cast<std::size_t>(i)] = 0;
      std::atomic<int> shortBands{0};
      // A band covers the rows from first up to, but not including, end.
      runInRowBands(c.rows, c.minRows, [&](int first, int end) {
        if (end - first < std::min(c.rows, c.minRows))
          ++shortBands;
        for (int y = first; y < end; ++y)
          ++runs[static_cast<std::size_t>(y)];
      });
      EXPECT_EQ(shortBands.load(), 0);
      for (int y = 0; y < c.rows; ++y)
        ASSERT_EQ(runs[static_cast<std::size_t>(y)].load(), 1) << "row " << y;
    }
  }
}

TEST(RowBands, BandsInsideBandsOrBesideThemStayOnTheirThread) {
  if (usableProcessors() < 2)
    GTEST_SKIP() << "one processor: every band runs on the calling thread anyway";
  std::atomic<int> strays{0};
  // The owner's id is taken on the thread that starts the bands, so a band that runs anywhere else
  // counts as a stray.
  const auto countStrays = [&strays](std::thread::id owner) {
    runInRowBands(1000, 1, [&](int, int) {
      if (std::this_thread::get_id() != owner)
        ++strays;
    });
  };
  // Each piece may run on a different worker, and the bands it starts must stay on that worker.
  runInPieces(8, [&](int) { countStrays(std::this_thread::get_id()); });
  std::thread beside([&] {
    // Must live until the bands are done, as the request holds for this thread while the object
    // exists.
    const RowBandsOnThisThread alone;
    countStrays(std::this_thread::get_id());
  });
  beside.join();
  EXPECT_EQ(strays.load(), 0);
  // Without either, the bands do spread.
  std::atomic<bool> spread{false};
  const std::thread::id caller = std::this_thread::get_id();
  // The sleep keeps the caller from finishing all 64 pieces before another worker has woken up to
  // take one.
  runInPieces(64, [&](int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (std::this_thread::get_id() != caller)
      spread = true;
  });
  EXPECT_TRUE(spread.load());
}

} // namespace
