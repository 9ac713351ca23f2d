#include "platform/looks/lookregistry.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/base/platformlog.h"
#include "platform/looks/builtinlooks.h"
#include "platform/looks/lookid.h"
#include "platform/looks/lutreader.h"

namespace {

struct Entry {
  std::string name;
  bool directory;
};

bool isDirectory(const std::string &path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The entries of a folder, "." and ".." included as directories, in name order; none for a missing one.
std::vector<Entry> listFolder(const std::string &folder) {
  std::vector<Entry> entries;
  DIR *dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    return entries;
  }
  entries.push_back({".", true});
  entries.push_back({"..", true});
  while (const dirent *item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    entries.push_back({name, isDirectory(folder + "/" + name)});
  }
  ::closedir(dir);
  std::sort(entries.begin() + 2, entries.end(),
            [](const Entry &a, const Entry &b) { return a.name < b.name; });
  return entries;
}

bool hasCubeExtension(const std::string &name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    return false;
  }
  std::string extension = name.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".cube";
}

// Every look file below `folder`, at any depth, under its path relative to the looks folder: the
// ids the look browsers offer for the user's folders. Links are not followed, so a tree never
// reaches outside itself or loops (the folder itself may be one, as the browsers take it too); the depth
// cap stops a pathological tree.
void registerTree(const std::string &folder, const std::string &relative, int depth,
                  std::map<std::string, std::string> &found) {
  constexpr int kMaxDepth = 32;
  if (depth > kMaxDepth) {
    return;
  }
  DIR *dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    return;
  }
  std::vector<std::string> names;
  while (const dirent *item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") {
      names.push_back(name);
    }
  }
  ::closedir(dir);
  for (const std::string &name : names) {
    const std::string path = folder + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      registerTree(path, relative + "/" + name, depth + 1, found);
    } else if (S_ISREG(info.st_mode) && hasCubeExtension(name)) {
      const std::string key = relative + "/" + name;
      found[lookIdOf(key)] = key;
    }
  }
}

std::size_t tableBytes(const LutTable &table) {
  return table.grid.size() * sizeof(float);
}

} // namespace

LookRegistry::LookRegistry(std::string pluginFolder, std::string looksFolder)
    : m_pluginFolder(std::move(pluginFolder)), m_looksFolder(std::move(looksFolder)) {}

std::string LookRegistry::baseFolder(bool builtin) const {
  return builtin ? m_pluginFolder + "/lut" : m_looksFolder;
}

bool LookRegistry::scanLookFolders(bool builtin) {
  const std::string base = baseFolder(builtin);
  const std::vector<std::string> subfolders =
      builtin ? std::vector<std::string>{"", "foliage"} : std::vector<std::string>{"Input", "Output"};
  std::map<std::string, std::string> found;
  for (const std::string &sub : subfolders) {
    const std::string folder = sub.empty() ? base : base + "/" + sub;
    // One directory level below each listed folder; "." and ".." count as directories too, so files
    // lying directly in the folder or its parent register as "./name" and "../name".
    for (const Entry &directory : listFolder(folder)) {
      if (!directory.directory) {
        continue;
      }
      for (const Entry &file : listFolder(folder + "/" + directory.name)) {
        if (file.directory || !hasCubeExtension(file.name)) {
          continue;
        }
        const std::string relative =
            sub.empty() ? directory.name + "/" + file.name : sub + "/" + directory.name + "/" + file.name;
        found[lookIdOf(relative)] = relative;
      }
    }
    if (!builtin) {
      registerTree(folder, sub, 0, found);
    }
  }
  const bool any = !found.empty();
  std::lock_guard<std::mutex> guard(m_lock);
  (builtin ? m_builtinLooks : m_customLooks) = std::move(found);
  ++m_generation;
  return any;
}

std::shared_ptr<const LutTable> LookRegistry::lookById(const std::string &requested, bool builtin) {
  const std::string id = builtin ? canonicalBuiltinLookId(requested) : requested;
  // One lock around search, read and insertion: two threads asking for the same look read it once.
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto cached = m_lutCache.begin(); cached != m_lutCache.end(); ++cached) {
    if (cached->first == id) {
      // The look in use stays at the young end, so a look browser's stream of others does not push it out.
      std::rotate(cached, cached + 1, m_lutCache.end());
      return m_lutCache.back().second;
    }
  }
  const std::map<std::string, std::string> &registry = builtin ? m_builtinLooks : m_customLooks;
  const auto found = registry.find(id);
  if (found == registry.end()) {
    return nullptr;
  }
  const std::string path = baseFolder(builtin) + "/" + found->second;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return nullptr;
  }
  const FileState state{static_cast<long long>(info.st_size),
                        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
  const auto refused = m_unreadable.find(path);
  if (refused != m_unreadable.end() && refused->second == state) {
    return nullptr;
  }
  auto table = std::make_shared<LutTable>();
  table->path = path;
  const std::uint32_t result = readLutFile(*table, "cube");
  if (result != kLutReadOk) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%X", result);
    platformWarning("look \"" + path + "\" cannot be read (" + code + "); it is left out");
    m_unreadable[path] = state;
    return nullptr;
  }
  m_unreadable.erase(path);
  m_lutCache.emplace_back(id, table);
  m_cacheBytes += tableBytes(*table);
  trimCache();
  return table;
}

void LookRegistry::trimCache() {
  // The newest table always stays; so does every table that a correction holds right now.
  for (auto entry = m_lutCache.begin(); m_cacheBytes > m_cacheBudget && entry + 1 < m_lutCache.end();) {
    if (entry->second.use_count() > 1) {
      ++entry;
      continue;
    }
    m_cacheBytes -= tableBytes(*entry->second);
    entry = m_lutCache.erase(entry);
  }
}

void LookRegistry::setCacheBudget(std::size_t bytes) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_cacheBudget = bytes;
  trimCache();
}

std::shared_ptr<const LutTable> LookRegistry::lookByKey(const LutKey &key, bool builtin) {
  if (key.isNone()) {
    return nullptr;
  }
  return lookById(guidToHex(key), builtin);
}

std::vector<std::string> LookRegistry::customLutNames() {
  bool empty = false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    empty = m_customLooks.empty();
  }
  if (empty) {
    scanLookFolders(false);
  }
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<std::string> names;
  names.reserve(m_customLooks.size());
  for (const auto &look : m_customLooks) {
    names.push_back(look.first);
  }
  return names;
}

std::map<std::string, std::string> LookRegistry::builtinLooks() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_builtinLooks;
}

std::map<std::string, std::string> LookRegistry::customLooks() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_customLooks;
}

std::size_t LookRegistry::cachedCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lutCache.size();
}
