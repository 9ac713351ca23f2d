/*
 * Sums incoming rows per block row and writes the averages as soon as a block row is complete.
 * begin() must succeed before rows are added, and finish() hands the picture over once every row
 * has arrived.
 */
#include "platform/base/blockaverager.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/base/blocksums.h"

namespace {

constexpr int kChannels = 3;

} // namespace

bool BlockAverager::begin(int width, int height, int blockX, int blockY) {
  if (width <= 0 || height <= 0 || blockX <= 0 || blockY <= 0)
    return false;
  m_width = width;
  m_height = height;
  m_blockX = blockX;
  m_blockY = blockY;
  m_failed = false;
  // Rounded up: 10 rows in blocks of 4 give 3 block rows, the last holding 2 rows.
  const int blockRows = (height + blockY - 1) / blockY;
  if (!m_result.allocateImage((width + blockX - 1) / blockX, blockRows, 8, kChannels))
    return false;
  m_rows.reset(new (std::nothrow) BlockRow[static_cast<std::size_t>(blockRows)]);
  return m_rows != nullptr;
}

void BlockAverager::addRow(int y, const std::uint8_t *row) {
  if (!m_rows || y < 0 || y >= m_height || m_failed)
    return;
  const int blockRow = y / m_blockY;
  const int rows = std::min(m_blockY, m_height - blockRow * m_blockY);
  BlockRow &block = m_rows[static_cast<std::size_t>(blockRow)];
  const std::size_t samples = static_cast<std::size_t>(m_width) * kChannels;
  // One lock per block row, so threads wait for each other only when their rows fall into the same
  // block row.
  const std::lock_guard<std::mutex> guard(block.lock);
  // The block row's first row sets its sums, so they need no clearing.
  if (block.rowsAdded == 0) {
    block.sums.reset(new (std::nothrow) std::uint32_t[samples]);
    if (!block.sums) {
      m_failed = true;
      return;
    }
    std::copy_n(row, samples, block.sums.get());
  } else {
    addToColumnSums(block.sums.get(), row, samples);
  }
  // The true row count is the divisor, so a short last block row is not darkened.
  if (++block.rowsAdded == rows) {
    writeBlockRow(blockRow, rows, block.sums.get());
    block.sums.reset();
  }
}

void BlockAverager::writeBlockRow(int blockRow, int rows, const std::uint32_t *sums) {
  averageBlocksAcross(sums, m_width, m_blockX, rows, m_result.row(blockRow));
}

bool BlockAverager::finish(ImageBuffer &result) {
  if (!m_rows || m_failed)
    return false;
  // Takes no locks, so all addRow() calls must have returned before this.
  for (int b = 0; b < m_result.height; ++b) {
    const int rows = std::min(m_blockY, m_height - b * m_blockY);
    if (m_rows[static_cast<std::size_t>(b)].rowsAdded != rows)
      return false;
  }
  // Further rows are ignored until the next begin().
  m_rows.reset();
  result = std::move(m_result);
  return true;
}
