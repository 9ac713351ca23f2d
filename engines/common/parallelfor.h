#pragma once

#include <functional>

namespace vtlengine {

// Runs body(begin, end) over [0, count) in chunks of `grain` items. The caller works through the
// chunks with the library's standing workers (hardware threads minus one, shared by every loop of the
// library, however many platforms correct at once): a worker busy elsewhere when the loop starts joins
// it when it is free. With singleThreaded set, or no worker, the caller does all the work itself.
// Every chunk covers the same items whatever the thread count, so results never depend on it.
// Every chunk has finished before returning; the first exception a chunk threw is then rethrown.
void parallelFor(int count, int grain, bool singleThreaded, const std::function<void(int, int)> &body);

// Worker threads the budget allows beyond the callers' own (hardware threads minus one).
int threadBudgetSize();

} // namespace vtlengine
