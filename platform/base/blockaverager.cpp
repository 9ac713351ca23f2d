#include "platform/base/blockaverager.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

constexpr int kChannels = 3;

// sums += in (or sums = in for a block row's first row) over n samples, in runs of a fixed length that
// the compiler vectorises.
template <bool first>
void addSamples(std::uint32_t *__restrict sums, const std::uint8_t *__restrict in, std::size_t n) {
  constexpr std::size_t kRun = 16;
  std::size_t i = 0;
  for (; i + kRun <= n; i += kRun)
    for (std::size_t k = 0; k < kRun; ++k)
      sums[i + k] = (first ? 0u : sums[i + k]) + in[i + k];
  for (; i < n; ++i)
    sums[i] = (first ? 0u : sums[i]) + in[i];
}

} // namespace

bool BlockAverager::begin(int width, int height, int blockX, int blockY) {
  if (width <= 0 || height <= 0 || blockX <= 0 || blockY <= 0)
    return false;
  m_width = width;
  m_height = height;
  m_blockX = blockX;
  m_blockY = blockY;
  m_failed = false;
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
  const std::lock_guard<std::mutex> guard(block.lock);
  // The block row's first row sets its sums, so they need no clearing.
  if (block.rowsAdded == 0) {
    block.sums.reset(new (std::nothrow) std::uint32_t[samples]);
    if (!block.sums) {
      m_failed = true;
      return;
    }
    addSamples<true>(block.sums.get(), row, samples);
  } else {
    addSamples<false>(block.sums.get(), row, samples);
  }
  if (++block.rowsAdded == rows) {
    writeBlockRow(blockRow, rows, block.sums.get());
    block.sums.reset();
  }
}

void BlockAverager::writeBlockRow(int blockRow, int rows, const std::uint32_t *sums) {
  std::uint8_t *out = m_result.row(blockRow);
  for (int x = 0; x < m_result.width; ++x) {
    const int x0 = x * m_blockX;
    const int x1 = std::min(x0 + m_blockX, m_width);
    std::uint32_t sum[kChannels] = {0u, 0u, 0u};
    for (int sx = x0; sx < x1; ++sx)
      for (int c = 0; c < kChannels; ++c)
        sum[c] += sums[static_cast<std::size_t>(sx) * kChannels + c];
    const std::uint32_t count = static_cast<std::uint32_t>(rows) * static_cast<std::uint32_t>(x1 - x0);
    for (int c = 0; c < kChannels; ++c)
      out[x * kChannels + c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
  }
}

bool BlockAverager::finish(ImageBuffer &result) {
  if (!m_rows || m_failed)
    return false;
  for (int b = 0; b < m_result.height; ++b) {
    const int rows = std::min(m_blockY, m_height - b * m_blockY);
    if (m_rows[static_cast<std::size_t>(b)].rowsAdded != rows)
      return false;
  }
  m_rows.reset();
  result = std::move(m_result);
  return true;
}
