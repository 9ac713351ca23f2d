/*
 * Counts whole 100-ns ticks of the system clock, dropping any finer part, then scales them to
 * nanoseconds.
 */
#include "usage/usageclock.h"

#include <chrono>
#include <ratio>

std::uint64_t UsageClock::nowNanoseconds() {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  const auto ticks = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
  return static_cast<std::uint64_t>(ticks.count()) * 100u;
}
