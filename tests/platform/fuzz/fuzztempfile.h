#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A path in a folder of this fuzzing process's own, for readers that take files only.
std::string fuzzTempFile(const std::string &name);
// Writes the input there whole; false when it cannot.
bool writeFuzzInput(const std::string &path, const std::uint8_t *data, std::size_t size);
