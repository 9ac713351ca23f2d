// Twenty 24-megapixel JPEGs handed one after another to the host edition's export server (one server,
// one start per photo, as a host runs it), beside RawTherapee's automatic levels and ImageMagick's
// -auto-level -auto-gamma -unsharp 0x1 on copies of the same files. The photos are the plasma
// wallpapers scaled up to 6000 x 4000 with a fine grain (generated scenes without them). A peer that is
// not installed is skipped; when both ours and RawTherapee ran, the end line says how many times faster
// the export server was over the twenty photos.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/benchsupport.h"
#include "bench/support/photo24.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 20;

const std::string kProgram = std::string(VTL_PLUGIN_DIR) + "/../VanteloTessaraLR";
constexpr const char *kRawTherapee = "rawtherapee-cli";

// Seconds for all the photos, for the end line; negative when not measured.
double g_oursSeconds = -1.0;
double g_rawTherapeeSeconds = -1.0;

double secondsSince(const std::chrono::steady_clock::time_point &start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    for (const char *sub : {"data", "cache", "config", "tmp", "runtime", "work"})
      fs::create_directories(root / sub);
    fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::vector<std::string> wallpapers = benchsupport::wallpaperPhotos();
    for (int i = 0; i < kPhotos; ++i) {
      const std::string path = (root / ("original" + std::to_string(i) + ".jpg")).string();
      const std::string source =
          wallpapers.empty() ? std::string() : wallpapers[static_cast<std::size_t>(i) % wallpapers.size()];
      if (!benchsupport::write24MpPhoto(source, static_cast<unsigned>(i + 1), path))
        return;
      originals.push_back(path);
    }
    std::ofstream((root / "auto.pp3").string()) << benchsupport::kRawTherapeeAutoLevels;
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

// Runs the command on fresh copies of the photos once per iteration, timing only the runs, and reports
// the rate. Seconds for all the photos, or negative when a run failed.
double timedPasses(benchmark::State &state, const Setup &s,
                   const std::function<std::vector<std::string>(const std::string &)> &command) {
  int failures = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<std::string> copies = freshCopies(s);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (const std::string &copy : copies)
      failures += !benchsupport::runProgram(command(copy), true);
    seconds += secondsSince(start);
  }
  if (failures > 0)
    return -1.0;
  const double perPass = seconds / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["seconds_per_photo"] = perPass / kPhotos;
  state.SetItemsProcessed(state.iterations() * kPhotos);
  state.counters["photos_per_min"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kPhotos) * 60.0, benchmark::Counter::kIsRate);
  return perPass;
}

void BM_ExportServer(benchmark::State &state) {
  Setup &s = setup();
  if (!s.ready || access(kProgram.c_str(), X_OK) != 0) {
    state.SkipWithError("no photos or no VanteloTessaraLR program");
    return;
  }
  const pid_t server = benchsupport::startProgram({kProgram, "-p", "Intelligent Auto", "-q", "0.9"}, true);
  while (server > 0 && !socketPresent(s.root / "runtime") && waitpid(server, nullptr, WNOHANG) == 0)
    usleep(20000);
  const double seconds =
      timedPasses(state, s, [](const std::string &copy) { return std::vector<std::string>{kProgram, copy}; });
  benchsupport::runProgram({kProgram, "-s"}, true);
  benchsupport::waitForProgram(server);
  if (seconds < 0.0)
    return state.SkipWithError("a correction failed");
  g_oursSeconds = seconds;
}

void BM_RawTherapee(benchmark::State &state) {
  Setup &s = setup();
  if (!s.ready || !benchsupport::haveProgram(kRawTherapee)) {
    state.SkipWithError("RawTherapee is not installed (scripts/install-bench-deps.sh)");
    return;
  }
  const std::string profile = (s.root / "auto.pp3").string();
  const double seconds = timedPasses(state, s, [&](const std::string &copy) {
    return std::vector<std::string>{kRawTherapee, "-q", "-Y", "-j90", "-o", copy + ".rt.jpg", "-p", profile,
                                    "-c", copy};
  });
  if (seconds < 0.0)
    return state.SkipWithError("a RawTherapee conversion failed");
  g_rawTherapeeSeconds = seconds;
}

void BM_ImageMagick(benchmark::State &state) {
  Setup &s = setup();
  if (!s.ready || !benchsupport::haveProgram(benchsupport::kImageMagick)) {
    state.SkipWithError("ImageMagick convert is not installed (scripts/install-bench-deps.sh)");
    return;
  }
  const double seconds = timedPasses(state, s, [](const std::string &copy) {
    return std::vector<std::string>{benchsupport::kImageMagick, copy, "-auto-level", "-auto-gamma", "-unsharp",
                                    "0x1", "-quality", "90", copy};
  });
  if (seconds < 0.0)
    state.SkipWithError("a conversion failed");
}

} // namespace

BENCHMARK(BM_ExportServer)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RawTherapee)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ImageMagick)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_oursSeconds > 0.0 && g_rawTherapeeSeconds > 0.0)
    std::printf("%d photos: export server %.2f s, RawTherapee %.2f s: %.1f times faster\n", kPhotos,
                g_oursSeconds, g_rawTherapeeSeconds, g_rawTherapeeSeconds / g_oursSeconds);
  return 0;
}
