#pragma once

#include <functional>

// Runs body(firstRow, endRow) over [0, rows) in bands of at least minRows rows, one band per processor
// at most, each on a thread of its own, and joins them. A band whose thread cannot be started runs on the
// calling thread. Every band's result must depend only on its rows, so the outcome is the same whatever
// the number of bands.
void runInRowBands(int rows, int minRows, const std::function<void(int firstRow, int endRow)> &body);
