/*
 * Makes a new folder on each fuzzTempFile call, so callers keep the path in a static and
 * writeFuzzInput replaces that one file for every input.
 */
#include "tests/platform/fuzz/fuzztempfile.h"

#include <cstdio>
#include <cstdlib>

std::string fuzzTempFile(const std::string &name) {
  const char *base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vtl-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    std::abort();
  return pattern + "/" + name;
}

bool writeFuzzInput(const std::string &path, const std::uint8_t *data, std::size_t size) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  // The file is closed even after a short write, and a failed final flush counts as failure.
  return std::fclose(file) == 0 && written;
}
