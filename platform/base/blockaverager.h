#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/base/imagebuffer.h"

// Averages an 8-bit picture over blocks of blockX x blockY pixels from its rows, which may come in any
// order and from several threads at once, each row once. The sums are the exact integers of scaleCubic's
// block step, so the result is its bytes; only the block rows being summed hold memory.
class BlockAverager {
public:
  // False on bad sizes or when memory runs out.
  bool begin(int width, int height, int blockX, int blockY);
  void addRow(int y, const std::uint8_t *row);
  // The averaged picture; false when a row is missing or memory ran out.
  bool finish(ImageBuffer &result);

private:
  struct BlockRow {
    std::mutex lock;
    std::unique_ptr<std::uint32_t[]> sums;
    int rowsAdded = 0;
  };

  void writeBlockRow(int blockRow, int rows, const std::uint32_t *sums);

  int m_width = 0;
  int m_height = 0;
  int m_blockX = 1;
  int m_blockY = 1;
  ImageBuffer m_result;
  std::unique_ptr<BlockRow[]> m_rows;
  std::atomic<bool> m_failed{false};
};
