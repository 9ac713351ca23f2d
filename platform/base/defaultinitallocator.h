#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/base/largeblock.h"

// An allocator whose containers leave new elements of a trivial type uninitialised, for large buffers
// that are written in full right after they are sized: zeroing them first would touch every page twice,
// on one thread. Buffers of several megabytes are mapped as the full-size images are (largeblock.h).
template <typename T> class DefaultInitAllocator : public std::allocator<T> {
public:
  using value_type = T;
  template <typename U> struct rebind { using other = DefaultInitAllocator<U>; };

  DefaultInitAllocator() noexcept = default;
  template <typename U> DefaultInitAllocator(const DefaultInitAllocator<U> &) noexcept {}

  T *allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T))
      throw std::bad_alloc();
    if (n * sizeof(T) < kLargeBlockThreshold)
      return std::allocator<T>::allocate(n);
    std::size_t mapped = 0;
    void *block = mapLargeBlock(n * sizeof(T), mapped, false);
    if (block == nullptr)
      throw std::bad_alloc();
    return static_cast<T *>(block);
  }
  void deallocate(T *block, std::size_t n) noexcept {
    if (n * sizeof(T) < kLargeBlockThreshold)
      std::allocator<T>::deallocate(block, n);
    else
      unmapLargeBlock(block, largeBlockMappedSize(n * sizeof(T)));
  }

  template <typename U> void construct(U *place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void *>(place)) U;
  }
  template <typename U, typename... Args> void construct(U *place, Args &&...args) {
    ::new (static_cast<void *>(place)) U(std::forward<Args>(args)...);
  }
};

template <typename T, typename U>
bool operator==(const DefaultInitAllocator<T> &, const DefaultInitAllocator<U> &) noexcept {
  return true;
}
template <typename T, typename U>
bool operator!=(const DefaultInitAllocator<T> &, const DefaultInitAllocator<U> &) noexcept {
  return false;
}
