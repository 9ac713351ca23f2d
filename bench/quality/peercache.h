#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/quality/qualitypicture.h"

namespace quality {

// The peers' differences, remembered by tool and copy: a peer gives the same answer for the same
// copy, so a second run only corrects with ours. --fresh-peers measures them again.
class PeerCache {
public:
  PeerCache(std::filesystem::path folder, bool fresh);

  // The key of a tool's answer for a copy: the tool and a digest of the copy's size and pixels.
  static std::string key(const std::string &tool, const Picture &copy);
  bool find(const std::string &key, double *value) const;
  // Written to a temporary file and renamed, so that a stopped run leaves no half figure behind.
  void store(const std::string &key, double value) const;

private:
  std::filesystem::path m_folder;
  bool m_fresh;
};

} // namespace quality
