#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/looks/luttable.h"
#include "platform/params/lutkey.h"

// The look files of one platform object: the built-in looks under the plug-in folder's "lut" tree and
// the custom looks under the user's Looks folder, each mapping a look id (the MD5 of the file's
// relative path) to that path, and a cache of the tables loaded so far. Safe to use from several
// correcting threads; tables once loaded are never changed. The cache holds up to a budget of memory:
// beyond it the tables used longest ago, and by no correction at that moment, are let go.
class LookRegistry {
public:
  LookRegistry(std::string pluginFolder, std::string looksFolder);

  // Rebuilds one registry from its folders; true when at least one file was registered.
  bool scanLookFolders(bool builtin);
  // The loaded table of a look, read on first use; null when no registry holds the id, the file is
  // gone or cannot be read (then a warning is logged, once for as long as the file stays as it is).
  // Built-in lookups also accept the fixed ids.
  std::shared_ptr<const LutTable> lookById(const std::string &id, bool builtin);
  // The key's id, then lookById; the all-zero key names no look.
  std::shared_ptr<const LutTable> lookByKey(const LutKey &key, bool builtin);
  // The custom look ids in id order; scans the custom folders first when that registry is empty.
  std::vector<std::string> customLutNames();

  std::map<std::string, std::string> builtinLooks() const;
  std::map<std::string, std::string> customLooks() const;
  std::size_t cachedCount() const;
  // The memory the cached tables may take; 256 MB unless set.
  void setCacheBudget(std::size_t bytes);
  // Counts the scans, so that what was made with the looks of an earlier scan can be told apart.
  std::uint64_t generation() const { return m_generation.load(); }

private:
  std::string baseFolder(bool builtin) const;
  void trimCache();

  const std::string m_pluginFolder;
  const std::string m_looksFolder;
  mutable std::mutex m_lock;
  std::map<std::string, std::string> m_builtinLooks;
  std::map<std::string, std::string> m_customLooks;
  // Least recently used first.
  std::vector<std::pair<std::string, std::shared_ptr<const LutTable>>> m_lutCache;
  std::size_t m_cacheBytes = 0;
  // Files that could not be read, by path, with the size and change time they had then: every
  // correction naming such a look would read it again otherwise, a large file at each slider move.
  struct FileState {
    long long size = 0;
    long long changedNs = 0;
    bool operator==(const FileState &other) const {
      return size == other.size && changedNs == other.changedNs;
    }
  };
  std::map<std::string, FileState> m_unreadable;
  std::size_t m_cacheBudget = 256u * 1024u * 1024u;
  std::atomic<std::uint64_t> m_generation{0};
};
