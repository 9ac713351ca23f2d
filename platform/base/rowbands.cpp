#include "platform/base/rowbands.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/processors.h"

void runInRowBands(int rows, int minRows, const std::function<void(int, int)> &body) {
  if (rows <= 0)
    return;
  const int processors = usableProcessors();
  const int bands = std::clamp(rows / std::max(1, minRows), 1, processors);
  if (bands == 1) {
    body(0, rows);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(bands - 1));
  const auto bandStart = [rows, bands](int band) {
    return static_cast<int>(static_cast<long long>(rows) * band / bands);
  };
  for (int band = 1; band < bands; ++band) {
    try {
      threads.emplace_back(body, bandStart(band), bandStart(band + 1));
    } catch (const std::system_error &) {
      body(bandStart(band), bandStart(band + 1));
    }
  }
  body(0, bandStart(1));
  for (std::thread &thread : threads)
    thread.join();
}
