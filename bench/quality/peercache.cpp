/*
 * Keeps one measured number per file, named by the key, so that later runs can look it up. File
 * errors are never reported: a lookup simply misses and a store does nothing, which costs only a
 * new measurement.
 */
#include "bench/quality/peercache.h"

#include <cstdio>
#include <system_error>
#include <utility>

namespace quality {

namespace fs = std::filesystem;

PeerCache::PeerCache(fs::path folder, bool fresh) : m_folder(std::move(folder)), m_fresh(fresh) {
  std::error_code error;
  fs::create_directories(m_folder, error);
}

// A 64-bit FNV-1a hash. The size is mixed in as well as the pixels, so the same bytes laid out as
// 2x3 and 3x2 get different keys.
std::string PeerCache::key(const std::string &tool, const Picture &copy) {
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](std::uint8_t byte) {
    h ^= byte;
    h *= 1099511628211ull;
  };
  for (char c : tool) {
    mix(static_cast<std::uint8_t>(c));
  }
  for (int v : {copy.width, copy.height}) {
    for (int i = 0; i < 4; ++i) {
      mix(static_cast<std::uint8_t>(v >> (8 * i)));
    }
  }
  for (std::uint8_t byte : copy.rgb) {
    mix(byte);
  }
  char text[40];
  std::snprintf(text, sizeof text, "%s-%016llx", tool.c_str(), static_cast<unsigned long long>(h));
  return text;
}

bool PeerCache::find(const std::string &key, double *value) const {
  // Only lookups are skipped; store still replaces the old figures.
  if (m_fresh) {
    return false;
  }
  FILE *file = std::fopen((m_folder / key).c_str(), "r");
  if (file == nullptr) {
    return false;
  }
  // A file without a readable number counts as a miss.
  const bool ok = std::fscanf(file, "%lf", value) == 1;
  std::fclose(file);
  return ok;
}

void PeerCache::store(const std::string &key, double value) const {
  const fs::path path = m_folder / key;
  const fs::path temporary = m_folder / (key + ".part");
  FILE *file = std::fopen(temporary.c_str(), "w");
  if (file == nullptr) {
    return;
  }
  std::fprintf(file, "%.6f\n", value);
  std::fclose(file);
  std::error_code error;
  fs::rename(temporary, path, error);
}

} // namespace quality
