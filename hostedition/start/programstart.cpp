#include "hostedition/start/programstart.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hostedition/start/handover.h"

namespace {

// Set for the fresh process of a start whose hand-over found nobody to join.
const char *const kFreshStart = "VTL_HOST_FRESH_START";
const char *const kModuleName = "VanteloTessaraLRMain.so";
const char *const kEntryName = "vtlHostEditionMain";

std::string programPath() {
  std::vector<char> path(4096);
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  return length > 0 ? std::string(path.data(), static_cast<std::size_t>(length)) : std::string();
}

int refuse(const std::string &why) {
  std::fprintf(stderr, "VanteloTessaraLR: %s\n", why.c_str());
  return 1;
}

int runModule(int argc, char **argv) {
  const std::string program = programPath();
  const std::size_t slash = program.rfind('/');
  if (slash == std::string::npos)
    return refuse("the program's own folder cannot be found");
  const std::string module = program.substr(0, slash + 1) + kModuleName;
  void *handle = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr)
    return refuse("cannot load " + module + ": " + ::dlerror());
  using Entry = int (*)(int, char **);
  const auto entry = reinterpret_cast<Entry>(::dlsym(handle, kEntryName));
  if (entry == nullptr)
    return refuse(module + " has no entry " + kEntryName);
  // The module stays loaded: its threads and static objects live until the process ends.
  return entry(argc, argv);
}

} // namespace

int startHostEdition(int argc, char **argv) {
  if (std::getenv(kFreshStart) != nullptr) {
    // Only this process was meant, not the ones it starts.
    ::unsetenv(kFreshStart);
    return runModule(argc, argv);
  }
  // The application object of a hand-over may take its own options out of argv.
  std::vector<char *> original(argv, argv + argc);
  original.push_back(nullptr);
  if (handPhotosOver(argc, argv) == HandOver::NobodyToJoin) {
    std::fflush(nullptr);
    ::setenv(kFreshStart, "1", 1);
    ::execv("/proc/self/exe", original.data());
    return refuse(std::string("cannot start afresh: ") + std::strerror(errno));
  }
  return runModule(argc, argv);
}
