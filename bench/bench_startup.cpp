// Time from the start of the Vantelo process to its main window's first paint, with a fresh home
// folder each run, on the offscreen platform. The program ends itself after the first paint when
// VANTELO_QUIT_AFTER_FIRST_PAINT is set, so the whole run is start-up, first paint and tear-down.
// StartToFirstPicture gives the program a 24-megapixel photo (a plasma photograph scaled up, with grain)
// and VANTELO_QUIT_AFTER_FIRST_PICTURE, which ends it at the first paint once the photo has a picture on
// the page and says so on its standard output; the counter "to_picture_ms" is the median time from the
// start to that line, the run's time includes the tear-down.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/photo24.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(VTL_PLUGIN_DIR) + "/../Vantelo";

// Runs the program once in a fresh home, with the given photo if any; returns its exit status. With a
// photo, `toPicture` gets the seconds from the start to the program's "first picture" line (-1 without).
int runOnce(const fs::path &home, const std::string &photo = std::string(), double *toPicture = nullptr) {
  fs::remove_all(home);
  for (const char *sub : {"data", "cache", "config", "runtime", "tmp"})
    fs::create_directories(home / sub);
  fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  int out[2] = {-1, -1};
  if (!photo.empty() && pipe(out) != 0)
    return -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (out[1] >= 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
    }
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("TMPDIR", (home / "tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (photo.empty()) {
      setenv("VANTELO_QUIT_AFTER_FIRST_PAINT", "1", 1);
      execl(kProgram.c_str(), kProgram.c_str(), static_cast<char *>(nullptr));
    } else {
      setenv("VANTELO_QUIT_AFTER_FIRST_PICTURE", "1", 1);
      execl(kProgram.c_str(), kProgram.c_str(), photo.c_str(), static_cast<char *>(nullptr));
    }
    _exit(127);
  }
  if (out[1] >= 0) {
    close(out[1]);
    std::string seen;
    char buffer[256];
    if (toPicture)
      *toPicture = -1.0;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
      seen.append(buffer, static_cast<std::size_t>(n));
      if (toPicture && *toPicture < 0.0 && seen.find("first picture\n") != std::string::npos)
        *toPicture = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    close(out[0]);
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

void BM_StartToFirstPicture(benchmark::State &state) {
  const std::vector<benchsupport::GrainPhoto> photos = benchsupport::grainPhotos();
  if (photos.empty()) {
    state.SkipWithError("no plasma or mate photographs (plasma-workspace-wallpapers, mate-backgrounds)");
    return;
  }
  const fs::path folder = fs::temp_directory_path() / ("vantelo-bench-picture-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string photo = (folder / (photos.front().name + ".jpg")).string();
  if (!benchsupport::write24MpCrop(photos.front(), 1, photo)) {
    state.SkipWithError("cannot write the 24-megapixel photo");
    fs::remove_all(folder);
    return;
  }
  const fs::path home = folder / "home";
  std::vector<double> times;
  for (auto _ : state) {
    double toPicture = -1.0;
    const int status = runOnce(home, photo, &toPicture);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || toPicture < 0.0) {
      state.SkipWithError("Vantelo did not end with 0 after its first picture");
      break;
    }
    times.push_back(toPicture);
  }
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    state.counters["to_picture_ms"] = 1000.0 * times[times.size() / 2];
    state.counters["to_picture_min_ms"] = 1000.0 * times.front();
  }
  fs::remove_all(folder);
}

} // namespace

BENCHMARK(BM_StartToFirstPicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

BENCHMARK_MAIN();
