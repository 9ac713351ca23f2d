#pragma once

#include <functional>

namespace vtlengine {

// Runs body(begin, end) over [0, count) in chunks of `grain` items. Extra threads come from one
// process-wide budget shared by every engine in the process (several platforms correct at once);
// when the budget is spent, or singleThreaded is set, the caller does all the work itself.
// Every chunk covers the same items whatever the thread count, so results never depend on it.
// All threads are joined before returning.
void parallelFor(int count, int grain, bool singleThreaded, const std::function<void(int, int)> &body);

// Worker threads the budget allows beyond the callers' own (hardware threads minus one).
int threadBudgetSize();

} // namespace vtlengine
