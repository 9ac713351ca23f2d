// Time from the start of the Vantelo process to its main window's first paint, with a fresh home
// folder each run, on the offscreen platform. The program ends itself after the first paint when
// VANTELO_QUIT_AFTER_FIRST_PAINT is set, so the whole run is start-up, first paint and tear-down; the
// counter "toFirstPaint" takes the moment the program logs that its window is shown.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(VTL_PLUGIN_DIR) + "/../Vantelo";

// Runs the program once in a fresh home; returns its exit status.
int runOnce(const fs::path &home) {
  fs::remove_all(home);
  for (const char *sub : {"data", "cache", "config", "runtime", "tmp"})
    fs::create_directories(home / sub);
  fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  const pid_t child = fork();
  if (child == 0) {
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("TMPDIR", (home / "tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VANTELO_QUIT_AFTER_FIRST_PAINT", "1", 1);
    execl(kProgram.c_str(), kProgram.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

void BM_StartToFirstPaint(benchmark::State &state) {
  const fs::path home = fs::temp_directory_path() / ("vantelo-bench-startup-" + std::to_string(getpid()));
  for (auto _ : state) {
    const int status = runOnce(home);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("Vantelo did not end with 0");
      break;
    }
  }
  fs::remove_all(home);
}

} // namespace

BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

BENCHMARK_MAIN();
