#pragma once

#include <cstdint>

#include "faceengine/kit/faceallocator.h"

// Count 256-byte lookup tables from a face allocator, all or none, given back when it goes.
template <int Count> class BeautyByteTables {
public:
  explicit BeautyByteTables(FaceAllocator *allocator) : m_allocator(allocator) {
    for (std::uint8_t *&t : table)
      t = static_cast<std::uint8_t *>(Beauty_Alloc(m_allocator, 256));
  }
  ~BeautyByteTables() {
    for (std::uint8_t *t : table)
      Beauty_Free(m_allocator, t);
  }
  BeautyByteTables(const BeautyByteTables &) = delete;
  BeautyByteTables &operator=(const BeautyByteTables &) = delete;

  bool ok() const {
    for (const std::uint8_t *t : table)
      if (t == nullptr)
        return false;
    return true;
  }

  std::uint8_t *table[Count];

private:
  FaceAllocator *m_allocator;
};
