#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The MD5 digest of a byte string (RFC 1321).
std::array<std::uint8_t, 16> md5Digest(const std::string &bytes);
std::array<std::uint8_t, 16> md5Digest(const void *bytes, std::size_t length);
// The digest as 32 lower-case hexadecimal digits: the look id of a relative look path.
std::string md5Hex(const std::string &bytes);
