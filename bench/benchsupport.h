#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// Helpers shared by the benchmark programs that time outside tools beside our own code.
namespace benchsupport {

// A fresh private folder below /tmp named from prefix; empty when none can be made.
inline std::filesystem::path makePrivateFolder(const std::string &prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    return {};
  return pattern;
}

inline void removeFolder(const std::filesystem::path &folder) {
  std::error_code error;
  if (!folder.empty())
    std::filesystem::remove_all(folder, error);
}

// Runs a program found on PATH and waits for it; true when it exits with status 0.
inline bool runProgram(std::vector<std::string> arguments) {
  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether an executable of that name is in one of PATH's folders.
inline bool haveProgram(const char *name) {
  const char *path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = folders.find(':', start);
    const std::string folder =
        folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0)
      return true;
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return false;
}

} // namespace benchsupport
