#pragma once

#include <cstdint>

// Event and export times: nanoseconds since 1970-01-01 00:00 UTC at the system clock's 100-ns resolution,
// so the last two digits are always 0.
class UsageClock {
public:
  UsageClock() = delete;

  static std::uint64_t nowNanoseconds();
};
