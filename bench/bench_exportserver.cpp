// Photos per minute through the host edition's export server (one server, one start per photo, as a
// host runs it) for 24-megapixel JPEGs, beside ImageMagick correcting copies of the same files with
// -auto-level -auto-gamma -unsharp 0x1. The peer is skipped when "convert" is absent.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/benchsupport.h"
#include "platform/base/pixelview.h"
#include "platform/io/jpegencoder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 3;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const std::string kProgram = std::string(VTL_PLUGIN_DIR) + "/../VanteloTessaraLR";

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

bool socketPresent(const fs::path &folder) {
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(folder, error))
    if (entry.is_socket())
      return true;
  return false;
}

// The photos and the folders of the program under test, in a private folder that goes with the run.
struct Setup {
  fs::path root;
  std::vector<std::string> originals;
  bool ready = false;

  Setup() {
    root = benchsupport::makePrivateFolder("vtl-exportbench");
    if (root.empty())
      return;
    for (const char *sub : {"data", "cache", "config", "tmp", "work"})
      fs::create_directories(root / sub);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (int i = 0; i < kPhotos; ++i) {
      const std::string path = (root / ("original" + std::to_string(i) + ".jpg")).string();
      if (!writeScene(path, static_cast<unsigned>(i + 1)))
        return;
      originals.push_back(path);
    }
    ready = true;
  }
  ~Setup() { benchsupport::removeFolder(root); }
};

Setup &setup() {
  static Setup s;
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
  const pid_t server = benchsupport::startProgram({kProgram, "-p", "Intelligent Auto", "-q", "0.9"}, true);
  while (server > 0 && !socketPresent(s.root / "tmp") && waitpid(server, nullptr, WNOHANG) == 0)
    usleep(20000);
  int failures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<std::string> copies = freshCopies(s);
    state.ResumeTiming();
    for (const std::string &copy : copies)
      failures += !benchsupport::runProgram({kProgram, copy}, true);
  }
  benchsupport::runProgram({kProgram, "-s"}, true);
  benchsupport::waitForProgram(server);
  if (failures > 0)
    state.SkipWithError("a correction failed");
  state.SetItemsProcessed(state.iterations() * kPhotos);
  state.counters["photos_per_min"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kPhotos) * 60.0, benchmark::Counter::kIsRate);
}

void BM_ImageMagick(benchmark::State &state) {
  Setup &s = setup();
  if (!s.ready || !benchsupport::haveProgram(benchsupport::kImageMagick)) {
    state.SkipWithError("ImageMagick convert is not installed (scripts/install-bench-deps.sh)");
    return;
  }
  int failures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<std::string> copies = freshCopies(s);
    state.ResumeTiming();
    for (const std::string &copy : copies)
      failures += !benchsupport::runProgram({benchsupport::kImageMagick, copy, "-auto-level", "-auto-gamma",
                                             "-unsharp", "0x1", "-quality", "90", copy},
                                            true);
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
