#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "bench/support/benchsupport.h"
#include "bench/support/photo24.h"
#include "engines/api/noiseredeyeapi.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/io/imagereader.h"
#include "platform/io/jpegencoder.h"
#include "platform/pipeline/noisebands.h"

// The noise library on reference photos: PSNR gained on added Gaussian noise (sigma 8, or the levels of
// VTL_BENCH_NOISE_SIGMAS, optionally through a JPEG of quality VTL_BENCH_NOISE_JPEG) with the
// default preset, PSNR lost on the clean photos, and the banded filter's time per megapixel, on a
// tiled noisy photo and on each 24-megapixel grain photo of the whole-file benchmarks (as JPEGs, each
// with the profile its own analysis makes; "found" 0 where that analysis finds nothing worth removing,
// as the pipeline then leaves the filter out).
namespace {

const char *const kPhotoDir = "/usr/lib/python3/dist-packages/skimage/data";
const char *const kNoPhoto = "no reference photo (python3-skimage: scripts/install-bench-deps.sh)";
const char *const kPhotos[] = {"astronaut.png", "coffee.png", "chelsea.png", "motorcycle_left.png",
                               "rocket.jpg"};

struct Picture {
  int width = 0, height = 0, stride = 0;
  std::vector<std::uint8_t> bytes; // blue, green, red

  // Rows padded to four bytes, as the working image lays them out.
  static Picture filled(int width, int height, std::uint8_t value) {
    Picture p;
    p.width = width;
    p.height = height;
    p.stride = (width * 3 + 3) / 4 * 4;
    p.bytes.assign(static_cast<std::size_t>(p.stride) * height, value);
    return p;
  }

  NoiseBandPicture bands() {
    NoiseBandPicture p;
    p.pixels = bytes.data();
    p.width = width;
    p.height = height;
    p.stride = stride;
    return p;
  }
};

bool readPhoto(const std::string &path, Picture *out) {
  ImageReadRequest request;
  request.wantPreview = false;
  ImageReadResult result;
  if (!readImageFile(path, request, result) || !result.full8.hasPixels()) {
    return false;
  }
  out->width = result.full8.width;
  out->height = result.full8.height;
  out->stride = result.full8.stride;
  out->bytes.assign(result.full8.pixels,
                    result.full8.pixels + static_cast<std::size_t>(out->stride) * out->height);
  return true;
}

Picture addNoise(const Picture &clean, double sigma, unsigned seed) {
  Picture noisy = clean;
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0.0, sigma);
  for (int y = 0; y < clean.height; ++y) {
    std::uint8_t *row = noisy.bytes.data() + static_cast<std::size_t>(y) * clean.stride;
    for (int i = 0; i < clean.width * 3; ++i) {
      row[i] = static_cast<std::uint8_t>(std::clamp(std::lround(row[i] + gauss(random)), 0L, 255L));
    }
  }
  return noisy;
}

double psnr(const Picture &a, const Picture &b) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y) {
    const std::uint8_t *ra = a.bytes.data() + static_cast<std::size_t>(y) * a.stride;
    const std::uint8_t *rb = b.bytes.data() + static_cast<std::size_t>(y) * b.stride;
    for (int i = 0; i < a.width * 3; ++i) {
      const double d = static_cast<double>(ra[i]) - rb[i];
      sum += d * d;
    }
  }
  const double mse = sum / (static_cast<double>(a.width) * a.height * 3);
  return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The plug-in folder's libraries as the platform loads them, once per program; the benchmarks call the
// noise library's entries directly. VTL_BENCH_PLUGIN_DIR names another folder (another build's
// libraries, to be timed against this one's).
const char *pluginFolder() {
  const char *other = std::getenv("VTL_BENCH_PLUGIN_DIR");
  return other != nullptr && *other != '\0' ? other : VTL_PLUGIN_DIR;
}

const CorrectionEntryPoints &noiseLibrary() {
  static CorrectionLibraries libraries;
  if (!libraries.anyLoaded())
    libraries.load(pluginFolder());
  return libraries.entries();
}

bool noiseLibraryComplete() {
  const CorrectionEntryPoints &entries = noiseLibrary();
  return entries.prefillParams && entries.noiseDetect && entries.scaledownNoiseProfile && entries.noiseFilter;
}

struct Prepared {
  std::uint8_t block[kNoiseParamBlockSize] = {};
  std::uint8_t profile[kNoiseProfileSize] = {};
  bool found = false;
};

// The analysis and the step as the platform runs them: preset 0, no ISO, blue-first pixels.
Prepared analyse(Picture &picture) {
  const CorrectionEntryPoints &lib = noiseLibrary();
  Prepared p;
  lib.prefillParams(p.block, 0);
  p.found = lib.noiseDetect(p.block, picture.bytes.data(), 0, picture.width, picture.height, picture.stride,
                            0, nullptr, p.profile) == 0;
  return p;
}

void filterBanded(Picture &picture, Prepared &p) {
  const CorrectionEntryPoints &lib = noiseLibrary();
  filterInNoiseBands(picture.bands(), [&](std::uint8_t *rows, int count) {
    return lib.noiseFilter(p.block, 0, rows, 0, picture.width, count, picture.stride, 0.0, 0, nullptr,
                           p.profile);
  });
}

// The noisy copy as a camera's JPEG would hand it over: encoded at `quality` and read back.
bool throughJpeg(const Picture &picture, int quality, Picture *out) {
  const std::filesystem::path folder = benchsupport::makePrivateFolder("vtl-noisejpeg");
  if (folder.empty()) {
    return false;
  }
  const std::string file = (folder / "noisy.jpg").string();
  JpegEncodeSettings settings;
  settings.quality = quality;
  const PixelView view{picture.bytes.data(), picture.width, picture.height, picture.stride, 8};
  const bool done = writeJpegFile(file, view, settings) && readPhoto(file, out);
  benchsupport::removeFolder(folder);
  return done;
}

// The noise levels of the quality table (VTL_BENCH_NOISE_SIGMAS, separated by spaces; 8 when unset) and
// the JPEG quality the noisy copies go through (VTL_BENCH_NOISE_JPEG; none when unset or 0).
std::vector<double> qualitySigmas() {
  std::vector<double> sigmas;
  if (const char *list = std::getenv("VTL_BENCH_NOISE_SIGMAS")) {
    char *end = nullptr;
    for (const char *p = list;; p = end) {
      const double sigma = std::strtod(p, &end);
      if (end == p) {
        break;
      }
      if (sigma > 0) {
        sigmas.push_back(sigma);
      }
    }
  }
  if (sigmas.empty()) {
    sigmas.push_back(8.0);
  }
  return sigmas;
}

int qualityJpeg() {
  const char *value = std::getenv("VTL_BENCH_NOISE_JPEG");
  return value != nullptr ? std::clamp(std::atoi(value), 0, 100) : 0;
}

void printQuality() {
  const int jpeg = qualityJpeg();
  for (const double sigma : qualitySigmas()) {
    char noisyHead[32];
    std::snprintf(noisyHead, sizeof noisyHead, "(sigma %g%s)", sigma, jpeg > 0 ? ", JPEG" : "");
    std::printf("%-20s %9s %9s %8s %6s | %6s %11s %13s\n", "photo", "noisy dB", "denoised", "gain dB", "found",
                "clean", "pipeline", "forced filter");
    // PSNR of a clean photo against itself: 99 means untouched (the analysis declined).
    std::printf("%-20s %9s %9s %8s %6s | %6s %11s %13s\n", noisyHead, "", "", "", "", "found", "vs self dB",
                "PSNR vs self");
    double gainSum = 0;
    int count = 0;
    for (const char *name : kPhotos) {
      Picture clean;
      if (!readPhoto(std::string(kPhotoDir) + "/" + name, &clean)) {
        std::printf("%-20s unreadable: %s\n", name, kNoPhoto);
        continue;
      }
      Picture noisy = addNoise(clean, sigma, 1234);
      if (jpeg > 0) {
        Picture encoded;
        if (!throughJpeg(noisy, jpeg, &encoded)) {
          std::printf("%-20s the JPEG copy cannot be made\n", name);
          continue;
        }
        noisy = std::move(encoded);
      }
      Prepared noisyAnalysis = analyse(noisy);
      Picture denoised = noisy;
      if (noisyAnalysis.found) {
        filterBanded(denoised, noisyAnalysis);
      }
      const double before = psnr(clean, noisy);
      const double after = psnr(clean, denoised);

      // The clean photo through the same path: filtered only when noise was found.
      Prepared cleanAnalysis = analyse(clean);
      Picture cleanResult = clean;
      if (cleanAnalysis.found) {
        filterBanded(cleanResult, cleanAnalysis);
      }
      const double pipelinePsnr = psnr(clean, cleanResult);
      Picture forced = clean;
      filterBanded(forced, cleanAnalysis);
      std::printf("%-20s %9.2f %9.2f %8.2f %6s | %6s %11.2f %13.2f\n", name, before, after, after - before,
                  noisyAnalysis.found ? "yes" : "no", cleanAnalysis.found ? "yes" : "no", pipelinePsnr,
                  psnr(clean, forced));
      gainSum += after - before;
      ++count;
    }
    if (count > 0) {
      std::printf("mean gain %.2f dB over %d photos\n\n", gainSum / count, count);
    }
  }
}

// FNV-1a of a picture's bytes: exact in a counter, so that two builds' outputs can be compared byte for
// byte.
double bytesHash(const Picture &picture) {
  std::uint32_t h = 2166136261u;
  for (std::uint8_t b : picture.bytes) {
    h = (h ^ b) * 16777619u;
  }
  return static_cast<double>(h);
}

// The process's peak resident set: reset to the present one, and read in MiB (0 where /proc cannot tell).
void resetPeakResident() {
  if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

double peakResidentMiB() {
  double kib = 0;
  if (std::FILE *f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
      if (std::strncmp(line, "VmHWM:", 6) == 0) {
        kib = std::atof(line + 6);
      }
    }
    std::fclose(f);
  }
  return kib / 1024.0;
}

// A 24-megapixel noisy picture filtered in bands as the pipeline does, all cores.
// Filters a fresh copy of the picture in every iteration; the processor seconds of all threads in the
// timed parts.
// With `memory`, the peak resident of the runs and the most a run added to what was resident before it
// (the filter's scratch), in MiB.
struct FilterMemory {
  double peak = 0, added = 0;
};

double timedFilterRuns(benchmark::State &state, const Picture &picture, Prepared &p, Picture *result = nullptr,
                       FilterMemory *memory = nullptr) {
  Picture work = picture;
  double cpuSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    work.bytes = picture.bytes;
    resetPeakResident();
    const double resident = peakResidentMiB();
    const double cpuBefore = processCpuSeconds();
    state.ResumeTiming();
    filterBanded(work, p);
    benchmark::ClobberMemory();
    state.PauseTiming();
    cpuSeconds += processCpuSeconds() - cpuBefore;
    if (memory != nullptr) {
      const double peak = peakResidentMiB();
      memory->peak = std::max(memory->peak, peak);
      memory->added = std::max(memory->added, peak - resident);
    }
    state.ResumeTiming();
  }
  if (result != nullptr) {
    *result = std::move(work);
  }
  return cpuSeconds;
}

void BM_NoiseFilter24MP(benchmark::State &state) {
  if (!noiseLibraryComplete()) {
    state.SkipWithError("noise library missing");
    return;
  }
  Picture tile;
  if (!readPhoto(std::string(kPhotoDir) + "/astronaut.png", &tile)) {
    state.SkipWithError(kNoPhoto);
    return;
  }
  Picture big = Picture::filled(6000, 4000, 0);
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x) {
      const std::uint8_t *s =
          tile.bytes.data() + static_cast<std::size_t>(y % tile.height) * tile.stride + (x % tile.width) * 3;
      std::memcpy(big.bytes.data() + static_cast<std::size_t>(y) * big.stride + x * 3, s, 3);
    }
  }
  Picture noisy = addNoise(big, 8.0, 99);
  Prepared p = analyse(noisy);
  const double cpuSeconds = timedFilterRuns(state, noisy, p);
  // Wall time per megapixel with every core, and the processor time of all threads per megapixel
  // (what the wall time would be on one core; less sensitive to other load on the machine).
  state.counters["s_per_MP"] =
      benchmark::Counter(24.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["cpu_s_per_MP"] = cpuSeconds / (24.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_NoiseFilter24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A photo filtered in bands with its own profile: time, memory and the output's hash.
void filterPhotoRuns(benchmark::State &state, Picture &picture) {
  Prepared p = analyse(picture);
  Picture filtered;
  // The peak while filtering (the photo, its working copy and what the filter adds), and what the filter
  // adds, which must not grow with the processors the program may use (run it under taskset to compare;
  // the filter keeps its scratch from call to call, so the first photo filtered shows it).
  FilterMemory memory;
  const double cpuSeconds = timedFilterRuns(state, picture, p, &filtered, &memory);
  state.counters["peak_MiB"] = memory.peak;
  state.counters["filter_MiB"] = memory.added;
  state.counters["found"] = p.found ? 1 : 0;
  state.counters["bytes_fnv"] = bytesHash(filtered);
  state.counters["cpu_s"] = cpuSeconds / static_cast<double>(state.iterations());
}

// One grain photo as the whole-file benchmarks write it, filtered in bands with its own profile.
void noiseFilterGrainPhoto(benchmark::State &state, const benchsupport::GrainPhoto &photo, unsigned seed) {
  const std::filesystem::path folder = benchsupport::makePrivateFolder("vtl-noisebench");
  const std::string file = (folder / "photo.jpg").string();
  Picture picture;
  const bool made = !folder.empty() && benchsupport::write24MpCrop(photo, seed, file) && readPhoto(file, &picture);
  // VTL_BENCH_PHOTO_DIR keeps the JPEG, for the server's outputs to be compared between builds.
  const char *keep = std::getenv("VTL_BENCH_PHOTO_DIR");
  if (made && keep != nullptr && *keep != '\0') {
    std::error_code error;
    std::filesystem::copy_file(file, std::filesystem::path(keep) / (photo.name + ".jpg"),
                               std::filesystem::copy_options::overwrite_existing, error);
  }
  if (!folder.empty())
    benchsupport::removeFolder(folder);
  if (!made) {
    state.SkipWithError("the photo cannot be made");
    return;
  }
  filterPhotoRuns(state, picture);
}

// A JPEG of the caller's (VTL_BENCH_NOISE_PHOTOS), filtered as the grain photos are.
void noiseFilterFile(benchmark::State &state, const std::string &file) {
  Picture picture;
  if (!readPhoto(file, &picture)) {
    state.SkipWithError("the photo cannot be read");
    return;
  }
  filterPhotoRuns(state, picture);
}

void BM_NoiseDetect24MP(benchmark::State &state) {
  if (!noiseLibraryComplete()) {
    state.SkipWithError("noise library missing");
    return;
  }
  Picture clean = Picture::filled(6000, 4000, 128);
  Picture noisy = addNoise(clean, 8.0, 7);
  for (auto _ : state) {
    Prepared p = analyse(noisy);
    benchmark::DoNotOptimize(p.found);
  }
}
BENCHMARK(BM_NoiseDetect24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (!noiseLibraryComplete()) {
    std::fprintf(stderr, "cannot load %s from %s\n", VTL_NOISE_FILE, pluginFolder());
    return 1;
  }
  printQuality();
  const std::vector<benchsupport::GrainPhoto> photos = benchsupport::grainPhotos();
  for (std::size_t i = 0; i < photos.size(); ++i) {
    // The seeds of the whole-file benchmarks: the photo's place in the list, from 1.
    benchmark::RegisterBenchmark(("BM_NoiseFilterGrain/" + photos[i].name).c_str(),
                                 [photo = photos[i], i](benchmark::State &state) {
                                   noiseFilterGrainPhoto(state, photo, static_cast<unsigned>(i + 1));
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  }
  // More photos to time, as a list of JPEG files separated by colons.
  if (const char *more = std::getenv("VTL_BENCH_NOISE_PHOTOS")) {
    std::string list = more;
    for (std::size_t from = 0; from < list.size();) {
      const std::size_t to = std::min(list.find(':', from), list.size());
      const std::string file = list.substr(from, to - from);
      from = to + 1;
      if (file.empty())
        continue;
      benchmark::RegisterBenchmark(
          ("BM_NoiseFilterFile/" + std::filesystem::path(file).stem().string()).c_str(),
          [file](benchmark::State &state) { noiseFilterFile(state, file); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(3);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
