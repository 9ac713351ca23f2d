// Photos per minute through the host edition's export server (one server, one start per photo, as a
// host runs it) for 24-megapixel JPEGs, beside ImageMagick correcting copies of the same files with
// -auto-level -auto-gamma -unsharp 0x1. The peer is skipped when "convert" is absent.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/pixelview.h"
#include "platform/io/jpegencoder.h"

extern char **environ;

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 3;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const std::string kProgram = std::string(VTL_PLUGIN_DIR) + "/../VanteloTessaraLR";

struct Setup {
  fs::path root;
  std::vector<std::string> originals;
  pid_t server = -1;
  bool ready = false;
};

// A dim, low-contrast 24-MP scene with texture, so that both correctors have work to do.
bool writeScene(const std::string &path, unsigned seed) {
  std::vector<std::uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  std::uint32_t state = seed * 2654435761u + 1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      state = state * 1664525u + 1013904223u;
      const int noise = static_cast<int>(state >> 28) - 8;
      const double wave = std::sin(x * 0.004) * std::cos(y * 0.006);
      std::uint8_t *p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
      p[0] = static_cast<std::uint8_t>(std::clamp(70 + static_cast<int>(25 * wave) + noise, 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp(85 + static_cast<int>(30 * wave) + noise, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp(95 + static_cast<int>(20 * wave) + noise, 0, 255));
    }
  }
  PixelView view{pixels.data(), kWidth, kHeight, kWidth * 3, 8};
  JpegEncodeSettings settings;
  settings.quality = 90;
  std::string error;
  return writeJpegFile(path, view, settings, &error);
}

pid_t spawn(const std::vector<std::string> &arguments, bool quiet) {
  std::vector<char *> argv;
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int runToEnd(const std::vector<std::string> &arguments) {
  const pid_t pid = spawn(arguments, true);
  if (pid < 0)
    return -1000;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

bool socketPresent(const fs::path &folder) {
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(folder, error))
    if (entry.is_socket())
      return true;
  return false;
}

Setup &setup() {
  static Setup s = []() {
    Setup made;
    char pattern[] = "/tmp/vtl-exportbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
      return made;
    made.root = pattern;
    for (const char *sub : {"data", "cache", "config", "tmp", "work"})
      fs::create_directories(made.root / sub);
    setenv("XDG_DATA_HOME", (made.root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (made.root / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (made.root / "config").c_str(), 1);
    setenv("TMPDIR", (made.root / "tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (int i = 0; i < kPhotos; ++i) {
      const std::string path = (made.root / ("original" + std::to_string(i) + ".jpg")).string();
      if (!writeScene(path, static_cast<unsigned>(i + 1)))
        return made;
      made.originals.push_back(path);
    }
    made.ready = true;
    return made;
  }();
  return s;
}

std::vector<std::string> freshCopies(const Setup &s) {
  std::vector<std::string> copies;
  for (size_t i = 0; i < s.originals.size(); ++i) {
    const fs::path copy = s.root / "work" / ("photo" + std::to_string(i) + ".jpg");
    fs::copy_file(s.originals[i], copy, fs::copy_options::overwrite_existing);
    copies.push_back(copy.string());
  }
  return copies;
}

void BM_ExportServer(benchmark::State &state) {
  Setup &s = setup();
  if (!s.ready || access(kProgram.c_str(), X_OK) != 0) {
    state.SkipWithError("no photos or no VanteloTessaraLR program");
    return;
  }
  const pid_t server = spawn({kProgram, "-p", "Intelligent Auto", "-q", "0.9"}, true);
  while (server > 0 && !socketPresent(s.root / "tmp") && waitpid(server, nullptr, WNOHANG) == 0)
    usleep(20000);
  int failures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<std::string> copies = freshCopies(s);
    state.ResumeTiming();
    for (const std::string &copy : copies)
      failures += runToEnd({kProgram, copy}) != 0;
  }
  runToEnd({kProgram, "-s"});
  waitpid(server, nullptr, 0);
  if (failures > 0)
    state.SkipWithError("a correction failed");
  state.SetItemsProcessed(state.iterations() * kPhotos);
  state.counters["photos_per_min"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kPhotos) * 60.0, benchmark::Counter::kIsRate);
}

void BM_ImageMagick(benchmark::State &state) {
  Setup &s = setup();
  if (!s.ready || runToEnd({"sh", "-c", "command -v convert"}) != 0) {
    state.SkipWithError("ImageMagick convert is not installed");
    return;
  }
  int failures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<std::string> copies = freshCopies(s);
    state.ResumeTiming();
    for (const std::string &copy : copies)
      failures += runToEnd({"convert", copy, "-auto-level", "-auto-gamma", "-unsharp", "0x1", "-quality",
                            "90", copy}) != 0;
  }
  if (failures > 0)
    state.SkipWithError("a conversion failed");
  state.SetItemsProcessed(state.iterations() * kPhotos);
  state.counters["photos_per_min"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kPhotos) * 60.0, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ExportServer)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImageMagick)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
