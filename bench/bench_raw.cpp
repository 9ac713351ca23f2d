// Developing a 24-megapixel DNG to 16-bit RGB through the RAW engine, beside LibRaw's own dcraw_emu
// with the same settings (camera white balance, AHD, sRGB, 16 bits, no rotation, clipped highlights);
// dcraw_emu writes its PPM to a pipe into /dev/null, the engine delivers into memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/raw/vtlrawengine.h"
#include "tests/platform/fixtures/raw_fixtures.h"

namespace {

double texture(int x, int y, int width, int height, int channel) {
  const double base = 0.05 + 0.6 * x / width * (0.5 + 0.5 * y / height);
  const double detail = 0.08 * std::sin(x * 0.37 + channel) * std::cos(y * 0.23);
  return base + detail;
}

const std::string &dngPath() {
  static const std::string path = [] {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vtl_bench_raw";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "24mp.dng").string();
    rawtest::DngSpec spec;
    spec.width = 6000;
    spec.height = 4000;
    spec.scene = texture;
    if (!std::filesystem::exists(file) && !rawtest::writeDng(file, spec))
      return std::string();
    return file;
  }();
  return path;
}

void BM_EngineDevelop16(benchmark::State &state) {
  void *library = processRawLibrary(VTL_PLUGIN_DIR);
  if (library == nullptr || dngPath().empty()) {
    state.SkipWithError("no RAW library or no DNG");
    return;
  }
  for (auto _ : state) {
    VTLRawEngine engine(library);
    if (!engine.initWithFile(dngPath())) {
      state.SkipWithError("not opened");
      return;
    }
    VTLRAWParams settings;
    settings.outputDepth = 1;
    ImageDescriptor image;
    if (!engine.develop(kRawDevelopFinal, 0, image, settings)) {
      state.SkipWithError("not developed");
      return;
    }
    benchmark::DoNotOptimize(image.channels[0][0]);
    releaseRawImage(image);
  }
}

void BM_DcrawEmu16(benchmark::State &state) {
  if (dngPath().empty() || std::system("command -v dcraw_emu > /dev/null 2>&1") != 0) {
    state.SkipWithError("dcraw_emu is not installed (scripts/install-bench-deps.sh)");
    return;
  }
  const std::string command = "dcraw_emu -w -6 -o 1 -q 3 -t 0 -H 0 -Z - '" + dngPath() + "' > /dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("dcraw_emu failed");
      return;
    }
  }
}

} // namespace

BENCHMARK(BM_EngineDevelop16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DcrawEmu16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_MAIN();
