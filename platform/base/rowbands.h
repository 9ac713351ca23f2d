#pragma once

#include <functional>

// Runs body(piece) for every piece in [0, pieces), each piece once, on up to one worker per processor
// (the calling thread is one of them), and joins them. The workers take the pieces in turn from a shared
// counter, so a worker that the system slows down takes fewer of them and none is left with a fixed share
// to finish alone. Workers that cannot be started leave their pieces to the others. Every piece's result
// must depend only on the piece, so the outcome is the same whatever the number of workers.
void runInPieces(int pieces, const std::function<void(int piece)> &body);

// Runs body(firstRow, endRow) over [0, rows) in bands of at least minRows rows, a few bands per processor
// taken in turn as runInPieces takes its pieces. Every band's result must depend only on its rows, so the
// outcome is the same whatever the number of bands.
void runInRowBands(int rows, int minRows, const std::function<void(int firstRow, int endRow)> &body);

// While one lives, the row bands and pieces started on this thread run on it alone: for work done beside
// bands that already take every processor. The workers of runInPieces hold one too, so that nested bands
// do not multiply the threads.
class RowBandsOnThisThread {
public:
  RowBandsOnThisThread();
  ~RowBandsOnThisThread();
  RowBandsOnThisThread(const RowBandsOnThisThread &) = delete;
  RowBandsOnThisThread &operator=(const RowBandsOnThisThread &) = delete;
};
