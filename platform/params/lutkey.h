#pragma once

#include <cstdint>
#include <string>

// Names one look table by the 16 bytes of its look id; all zero names no look.
struct LutKey {
  std::uint8_t bytes[16] = {};

  bool isNone() const;
  bool operator==(const LutKey &other) const;
  bool operator!=(const LutKey &other) const { return !(*this == other); }
};

// Reads sixteen hexadecimal numbers of at most two digits each, white space allowed before each; any
// shortfall gives the all-zero key. Text after the sixteenth number is ignored.
LutKey guidFromHex(const std::string &text);
// 32 lower-case hexadecimal digits, two per byte in byte order.
std::string guidToHex(const LutKey &key);
LutKey &clearGuid(LutKey &key);
bool guidEqual(const LutKey &a, const LutKey &b);
