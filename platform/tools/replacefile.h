#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include <sys/stat.h>

// Writes the bytes to a temporary file beside `path` and renames it into place, so an interrupted
// build never leaves a half-written file under the real name.
inline bool replaceFileContents(const std::string &path, const void *data, std::size_t size) {
  const std::string temporary = path + ".tmp";
  std::FILE *file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr)
    return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// Creates the folder and every missing folder above it; true when it exists as a folder afterwards.
inline bool makeFolders(const std::string &path) {
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') {
      const std::string part = path.substr(0, pos);
      if (::mkdir(part.c_str(), 0755) != 0) {
        struct stat info {};
        if (::stat(part.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
          return false;
      }
    }
  }
  return true;
}
