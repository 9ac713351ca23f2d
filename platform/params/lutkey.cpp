/*
 * Turns 16-byte keys into hexadecimal text and back; guidFromHex restores what guidToHex writes
 * because each byte is written as exactly two digits.
 */
#include "platform/params/lutkey.h"

#include <cstring>

namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

bool LutKey::isNone() const {
  for (std::uint8_t b : bytes) {
    if (b != 0)
      return false;
  }
  return true;
}

bool LutKey::operator==(const LutKey &other) const {
  return std::memcmp(bytes, other.bytes, sizeof bytes) == 0;
}

LutKey guidFromHex(const std::string &text) {
  LutKey key;
  std::size_t pos = 0;
  for (std::uint8_t &byte : key.bytes) {
    while (pos < text.size() && isBlank(text[pos]))
      ++pos;
    int value = 0;
    int digits = 0;
    // Stops after two digits or at the first other character: "a b" gives 0x0a then 0x0b, "ab"
    // gives 0xab.
    while (digits < 2 && pos < text.size()) {
      const int d = hexDigitValue(text[pos]);
      if (d < 0)
        break;
      value = value * 16 + d;
      ++digits;
      ++pos;
    }
    // Only white space is skipped, so a '-' between numbers also ends here, and the bytes read so
    // far are dropped.
    if (digits == 0)
      return LutKey();
    // Two digits reach at most 15 * 16 + 15 = 255, so the cast loses nothing.
    byte = static_cast<std::uint8_t>(value);
  }
  return key;
}

std::string guidToHex(const LutKey &key) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (std::uint8_t b : key.bytes) {
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 0x0f]);
  }
  return text;
}

LutKey &clearGuid(LutKey &key) {
  key = LutKey();
  return key;
}

bool guidEqual(const LutKey &a, const LutKey &b) {
  return a == b;
}
