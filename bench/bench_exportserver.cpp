// 24-megapixel nature photographs with grain (the plasma and mate photographs cut to 3:2 and scaled up,
// one of them again with heavy grain) handed to the host edition's export server one start per photo,
// as a host runs it, beside the codec round trip (djpeg | cjpeg -quality 90) and RawTherapee's
// automatic levels on copies of the same file. The three run alternately, each a whole process (for
// ours: the forwarding start, timed from its start to its exit, with the server's own processor time and
// resident high-water mark over that photo read from /proc). The counters are medians over the
// repetitions ("_min" the minima); the ratios are medians of the pairwise ratios. A peer that is not
// installed is left out. VTL_BENCH_REPS sets the repetitions (5).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/benchsupport.h"
#include "bench/support/grainbenchmarks.h"
#include "bench/support/photo24.h"
#include "bench/support/wholeprocess.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(VTL_PLUGIN_DIR) + "/../VanteloTessaraLR";

bool socketPresent(const fs::path &folder) {
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(folder, error))
    if (entry.is_socket())
      return true;
  return false;
}

int repetitions() {
  const char *text = std::getenv("VTL_BENCH_REPS");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 5;
}

// The folders of the program under test and one running export server, in a private folder that goes
// with the run.
struct Setup {
  fs::path root;
  pid_t server = -1;
  bool ready = false;

  Setup() {
    root = benchsupport::makePrivateFolder("vtl-exportbench");
    if (root.empty() || access(kProgram.c_str(), X_OK) != 0)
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
    std::ofstream((root / "auto.pp3").string()) << benchsupport::kRawTherapeeAutoLevels;
    server = benchsupport::startProgram({kProgram, "-p", "Intelligent Auto", "-q", "0.9"}, true);
    while (server > 0 && !socketPresent(root / "runtime") && waitpid(server, nullptr, WNOHANG) == 0)
      usleep(20000);
    ready = server > 0 && socketPresent(root / "runtime");
  }
  ~Setup() {
    if (server > 0) {
      benchsupport::runProgram({kProgram, "-s"}, true);
      benchsupport::waitForProgram(server);
    }
    benchsupport::removeFolder(root);
  }
};

Setup &setup() {
  static Setup s;
  return s;
}

void setSpread(benchmark::State &state, const std::string &name, const std::vector<double> &values) {
  const benchsupport::Spread s = benchsupport::spreadOf(values);
  state.counters[name] = s.median;
  state.counters[name + "_min"] = s.minimum;
}

void exportPhoto(benchmark::State &state, const benchsupport::GrainPhoto &photo, unsigned seed) {
  Setup &s = setup();
  if (!s.ready)
    return state.SkipWithError("the VanteloTessaraLR export server did not start");
  if (!benchsupport::haveProgram("djpeg") || !benchsupport::haveProgram("cjpeg"))
    return state.SkipWithError("djpeg and cjpeg are needed (scripts/install-bench-deps.sh)");
  const std::string original = (s.root / (photo.name + ".jpg")).string();
  const std::string work = (s.root / "work" / "photo.jpg").string();
  const std::string codecOutput = (s.root / "work" / "codecs.jpg").string();
  if (!benchsupport::write24MpCrop(photo, seed, original))
    return state.SkipWithError("the photo cannot be made");
  const bool rawTherapee = benchsupport::haveProgram("rawtherapee-cli");
  const std::vector<std::string> roundTrip = benchsupport::codecRoundTrip(original, codecOutput);
  const std::vector<std::string> levels = benchsupport::rawTherapeeLevels(original, work + ".rt.jpg", (s.root / "auto.pp3").string());
  std::vector<double> ours, oursCpu, oursPeak, codecs, codecsCpu, peers, peersCpu, peersPeak, ratio, cpuRatio,
      peerRatio;
  for (auto _ : state) {
    for (int rep = 0; rep < repetitions(); ++rep) {
      fs::copy_file(original, work, fs::copy_options::overwrite_existing);
      benchsupport::resetPeakOf(s.server);
      const double serverCpu = benchsupport::processorSeconds(s.server);
      const benchsupport::ProcessRun run = benchsupport::timeProcess({kProgram, work});
      if (!run.ok)
        return state.SkipWithError("the export server did not correct the photo");
      const double cpu = benchsupport::processorSeconds(s.server) - serverCpu + run.cpu;
      const benchsupport::ProcessRun codec = benchsupport::timeProcess(roundTrip);
      if (!codec.ok)
        return state.SkipWithError("the codec round trip failed");
      ours.push_back(run.wall);
      oursCpu.push_back(cpu);
      oursPeak.push_back(benchsupport::peakResidentMiBOf(s.server));
      codecs.push_back(codec.wall);
      codecsCpu.push_back(codec.cpu);
      ratio.push_back(run.wall / codec.wall);
      cpuRatio.push_back(cpu / codec.cpu);
      if (rawTherapee) {
        const benchsupport::ProcessRun peer = benchsupport::timeProcess(levels);
        if (peer.ok) {
          peers.push_back(peer.wall);
          peersCpu.push_back(peer.cpu);
          peersPeak.push_back(peer.peakMiB);
          peerRatio.push_back(run.wall / peer.wall);
        }
      }
    }
  }
  setSpread(state, "ours", ours);
  setSpread(state, "ours_cpu", oursCpu);
  state.counters["ours_MiB"] = benchsupport::spreadOf(oursPeak).median;
  state.counters["ours_MiB_max"] = *std::max_element(oursPeak.begin(), oursPeak.end());
  setSpread(state, "codecs", codecs);
  state.counters["codecs_cpu"] = benchsupport::spreadOf(codecsCpu).median;
  setSpread(state, "ratio", ratio);
  setSpread(state, "cpu_ratio", cpuRatio);
  if (!peers.empty()) {
    setSpread(state, "rawtherapee", peers);
    state.counters["rawtherapee_cpu"] = benchsupport::spreadOf(peersCpu).median;
    state.counters["rawtherapee_MiB"] = benchsupport::spreadOf(peersPeak).median;
    setSpread(state, "ratio_rawtherapee", peerRatio);
  }
  const auto median = [](const std::vector<double> &v) { return benchsupport::spreadOf(v).median; };
  const auto minimum = [](const std::vector<double> &v) { return benchsupport::spreadOf(v).minimum; };
  std::fprintf(
      stderr,
      "%-20s ours %.3f (%.3f) s, %.2f cpu-s, %.0f MiB | codecs %.3f (%.3f) s, %.2f cpu-s | ratio %.2f "
      "(%.2f), cpu %.1f (%.1f) | RawTherapee %.2f (%.2f) s, %.0f MiB, ratio %.2f (%.2f)\n",
      photo.name.c_str(), median(ours), minimum(ours), median(oursCpu), median(oursPeak), median(codecs),
      minimum(codecs), median(codecsCpu), median(ratio), minimum(ratio), median(cpuRatio), minimum(cpuRatio),
      median(peers), minimum(peers), median(peersPeak), median(peerRatio), minimum(peerRatio));
}

} // namespace

int main(int argc, char **argv) {
  return benchsupport::runOnGrainPhotos(argc, argv, "BM_ExportServer", exportPhoto);
}
