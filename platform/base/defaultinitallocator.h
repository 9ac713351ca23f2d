#pragma once

#include <memory>
#include <new>
#include <utility>

// An allocator whose containers leave new elements of a trivial type uninitialised, for large buffers
// that are written in full right after they are sized: zeroing them first would touch every page twice,
// on one thread.
template <typename T> class DefaultInitAllocator : public std::allocator<T> {
public:
  template <typename U> struct rebind { using other = DefaultInitAllocator<U>; };

  DefaultInitAllocator() noexcept = default;
  template <typename U> DefaultInitAllocator(const DefaultInitAllocator<U> &) noexcept {}

  template <typename U> void construct(U *place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void *>(place)) U;
  }
  template <typename U, typename... Args> void construct(U *place, Args &&...args) {
    ::new (static_cast<void *>(place)) U(std::forward<Args>(args)...);
  }
};
