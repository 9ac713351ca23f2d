/*
 * Spreads numbered pieces of work over short-lived threads and the calling thread, which share one
 * atomic counter. Row bands are cut first and then run as pieces. A per-thread count makes both
 * entry points run serially inside a worker or under a guard object.
 */
#include "platform/base/rowbands.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/processors.h"
#include "workers/workerplaces.h"

namespace {

// Bands per worker: enough that the last one to finish waits for little, few enough that each band's
// own set-up stays small beside its rows.
constexpr int kBandsPerWorker = 4;

// A count rather than a flag, so that an inner guard's end does not lift an outer one.
thread_local int t_onThisThread = 0;

} // namespace

RowBandsOnThisThread::RowBandsOnThisThread() {
  ++t_onThisThread;
}

RowBandsOnThisThread::~RowBandsOnThisThread() {
  --t_onThisThread;
}

void runInPieces(int pieces, const std::function<void(int)> &body) {
  if (pieces <= 0)
    return;
  const int workers = t_onThisThread > 0 ? 1 : std::min(pieces, usableProcessors());
  if (workers == 1) {
    for (int piece = 0; piece < pieces; ++piece)
      body(piece);
    return;
  }
  std::atomic<int> next{0};
  WorkerPlaces places(workers);
  const auto work = [&next, &places, pieces, &body](int worker) {
    const RowBandsOnThisThread nested;
    // A worker stops at its first number past the end, so the counter finishes above pieces.
    for (int piece = next.fetch_add(1); piece < pieces; piece = next.fetch_add(1)) {
      places.settle(worker);
      body(piece);
    }
    places.leave(worker);
  };
  places.settle(0);
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(workers - 1));
  try {
    for (int i = 1; i < workers; ++i)
      threads.emplace_back(work, i);
  } catch (const std::system_error &) {
    // Fewer workers: the ones running take the rest.
  }
  work(0);
  for (std::thread &thread : threads)
    thread.join();
}

void runInRowBands(int rows, int minRows, const std::function<void(int, int)> &body) {
  if (rows <= 0)
    return;
  // Rounded down so that no band falls below minRows: 100 rows with minRows 30 allow 3 bands, of
  // 33, 33 and 34 rows.
  const int most = std::max(1, rows / std::max(1, minRows));
  const int workers = t_onThisThread > 0 ? 1 : std::min(most, usableProcessors());
  if (workers == 1) {
    body(0, rows);
    return;
  }
  const int bands = std::min(most, workers * kBandsPerWorker);
  runInPieces(bands, [rows, bands, &body](int band) {
    const auto start = [rows, bands](int k) {
      // Multiplied in 64 bits, since rows * k can exceed an int.
      return static_cast<int>(static_cast<long long>(rows) * k / bands);
    };
    body(start(band), start(band + 1));
  });
}
