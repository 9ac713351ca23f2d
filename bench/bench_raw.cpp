// Developing a 24-megapixel DNG to 16-bit RGB through the RAW engine, beside LibRaw's own dcraw_emu
// with the same settings (camera white balance, AHD, sRGB, 16 bits, no rotation, clipped highlights);
// dcraw_emu writes its PPM to standard output into /dev/null, the engine delivers into memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "bench/support/bayerdng.h"
#include "bench/support/benchsupport.h"
#include "platform/raw/vtlrawengine.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

double texture(int x, int y, int channel) {
  const double base = 0.05 + 0.6 * x / kWidth * (0.5 + 0.5 * y / kHeight);
  const double detail = 0.08 * std::sin(x * 0.37 + channel) * std::cos(y * 0.23);
  return base + detail;
}

// The DNG, written once per run into a private folder that goes with the program.
struct Fixture {
  std::filesystem::path folder;
  std::string dng;

  Fixture() {
    folder = benchsupport::makePrivateFolder("vtlbench-raw");
    if (folder.empty())
      return;
    BayerDng spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.scene = texture;
    const std::string path = (folder / "24mp.dng").string();
    if (writeBayerDng(path, spec))
      dng = path;
  }
  ~Fixture() { benchsupport::removeFolder(folder); }
};

const std::string &dngPath() {
  static Fixture instance;
  return instance.dng;
}

void BM_EngineDevelop16(benchmark::State &state) {
  void *library = processRawLibrary(VTL_PLUGIN_DIR);
  if (library == nullptr)
    return state.SkipWithError("no RAW library in the plug-in folder");
  if (dngPath().empty())
    return state.SkipWithError("the DNG could not be written");
  for (auto _ : state) {
    VTLRawEngine engine(library);
    if (!engine.initWithFile(dngPath()))
      return state.SkipWithError("not opened");
    VTLRAWParams settings;
    settings.outputDepth = 1;
    ImageDescriptor image;
    if (!engine.develop(kRawDevelopFinal, 0, image, settings))
      return state.SkipWithError("not developed");
    benchmark::DoNotOptimize(image.channels[0][0]);
    releaseRawImage(image);
  }
}

void BM_DcrawEmu16(benchmark::State &state) {
  if (!benchsupport::haveProgram("dcraw_emu"))
    return state.SkipWithError("dcraw_emu is not installed (scripts/install-bench-deps.sh)");
  if (dngPath().empty())
    return state.SkipWithError("the DNG could not be written");
  for (auto _ : state)
    if (!benchsupport::runProgram(
            {"dcraw_emu", "-w", "-6", "-o", "1", "-q", "3", "-t", "0", "-H", "0", "-Z", "-", dngPath()},
            true))
      return state.SkipWithError("dcraw_emu failed");
}

} // namespace

BENCHMARK(BM_EngineDevelop16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DcrawEmu16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_MAIN();
