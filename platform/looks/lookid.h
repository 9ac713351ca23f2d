#pragma once

#include <string>

// The look id of a relative look path, as stored in presets and photo settings: the MD5 digest
// (RFC 1321) of its bytes as 32 lower-case hexadecimal digits.
std::string lookIdOf(const std::string &relativePath);
