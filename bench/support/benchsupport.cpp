#include "bench/support/benchsupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

extern char **environ;

namespace benchsupport {

std::filesystem::path makePrivateFolder(const std::string &prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    return {};
  return pattern;
}

void removeFolder(const std::filesystem::path &folder) {
  std::error_code error;
  if (!folder.empty())
    std::filesystem::remove_all(folder, error);
}

pid_t startProgram(const std::vector<std::string> &arguments, bool quiet) {
  if (arguments.empty())
    return -1;
  std::vector<char *> argv;
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0)
    return -1;
  if (quiet) {
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t child = -1;
  if (::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    child = -1;
  ::posix_spawn_file_actions_destroy(&actions);
  return child;
}

bool waitForProgram(pid_t program) {
  int status = 0;
  return program > 0 && ::waitpid(program, &status, 0) == program && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

bool runProgram(const std::vector<std::string> &arguments, bool quiet) {
  return waitForProgram(startProgram(arguments, quiet));
}

bool haveProgram(const char *name) {
  if (std::strchr(name, '/') != nullptr)
    return ::access(name, X_OK) == 0;
  const char *path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "";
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

double peakResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::atof(line.c_str() + 6) / 1024.0;
  return 0.0;
}

void resetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::vector<std::string> codecRoundTrip(const std::string &input, const std::string &output) {
  return {"sh", "-c", "djpeg '" + input + "' | cjpeg -quality 90 > '" + output + "'"};
}

std::vector<std::string> rawTherapeeLevels(const std::string &input, const std::string &output,
                                           const std::string &profile) {
  return {"rawtherapee-cli", "-q", "-Y", "-j90", "-o", output, "-p", profile, "-c", input};
}

} // namespace benchsupport
