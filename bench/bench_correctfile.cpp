/*
 * Two fixtures paint synthetic pictures in memory and write them to private temporary folders;
 * each is built on first use and lives in a static local until the program exits. The correction
 * cases create a platform outside the timed loop, hand correctFile a view from DefaultLayers that
 * must outlive the loop, and release the platform at the end. The JPEG case and the ImageMagick
 * case read the same source and write the same output path, which neither reads back. A fixture,
 * platform or program that is not available skips its case with a message instead of ending the
 * run.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/benchsupport.h"
#include "platform/base/imagebuffer.h"
#include "platform/engine/engineview.h"
#include "platform/io/jpegencoder.h"
#include "platform/io/tiffencoder.h"
#include "platform/ivtlplatform.h"
#include "platform/params/vtlparams.h"

// Saving a corrected 24-megapixel JPEG through the platform with the default parameters, beside
// ImageMagick's automatic levels, gamma and unsharp mask on the same file; and a 96-megapixel 16-bit
// TIFF corrected in place, with its time per pixel and the peak memory of the correction. Run the TIFF
// case on its own (--benchmark_filter=Tiff) so that its peak is not another case's.
namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Fixture {
  std::filesystem::path folder;
  std::string jpeg;
  std::string output;
  // Turns true only once the file is written, so every early return in the constructor leaves it
  // false and the benchmarks skip.
  bool ok = false;

  Fixture() {
    folder = benchsupport::makePrivateFolder("vtlbench-correct");
    if (folder.empty())
      return;
    jpeg = (folder / "photo.jpg").string();
    output = (folder / "corrected.jpg").string();
    ImageBuffer image;
    if (!image.allocateImage(kWidth, kHeight, 8, 3))
      return;
    // A fixed seed repeats the same grain from run to run, which keeps file size and timings
    // comparable.
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 3.0f);
    // A dim, slightly cast photo-like picture, so the correction has work to do.
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t *row = image.row(y);
      for (int x = 0; x < kWidth; ++x) {
        const float u = static_cast<float>(x) / kWidth;
        const float v = static_cast<float>(y) / kHeight;
        // A soft bright spot that is 1 at u = 0.4, v = 0.5 and almost 0 in the corners. At its
        // centre the means come to about 117 red, 90 green and 30 blue.
        const float blob = std::exp(-((u - 0.4f) * (u - 0.4f) + (v - 0.5f) * (v - 0.5f)) * 14.0f);
        const float grain = noise(random);
        const float rgb[3] = {40.0f + 70.0f * blob + 20.0f * std::sin(7.0f * u) + grain,
                              35.0f + 50.0f * (1.0f - v) + 30.0f * blob + grain,
                              30.0f + 60.0f * (1.0f - v) * (1.0f - blob) + grain};
        // The row stores blue first, so c = 0 (red) goes to byte 2 and c = 2 (blue) to byte 0. The
        // clamp must precede the cast, because the grain has no fixed bound and converting an
        // out-of-range float to a byte is undefined.
        for (int c = 0; c < 3; ++c)
          row[x * 3 + 2 - c] = static_cast<std::uint8_t>(std::fmin(255.0f, std::fmax(0.0f, rgb[c])));
      }
    }
    JpegEncodeSettings settings;
    settings.quality = 93;
    ok = writeJpegFile(jpeg, PixelView::of(image), settings);
  }
  ~Fixture() { benchsupport::removeFolder(folder); }
};

// A run filtered to the TIFF case never calls this, so it does not paint the 24-megapixel picture.
Fixture &fixture() {
  static Fixture instance;
  return instance;
}

// A fresh parameter set with the default first layer over the whole photo, and the view the platform
// reads it through.
struct DefaultLayers {
  VTLParams blocks[kParamLayerCount];
  LayerMask masks[kParamLayerCount];
  CropFrame crop;
  EngineView view;

  DefaultLayers() {
    setDefaultParams(blocks[0]);
    for (int i = 1; i < kParamLayerCount; ++i)
      resetLayerParams(blocks[i]);
    masks[0].type = 1;
    view.count = kParamLayerCount;
    view.blocks = blocks;
    view.masks = masks;
    view.cropFrame = &crop;
  }
  // The view points into this object's own arrays and crop; a copied view would still point into
  // the original.
  DefaultLayers(const DefaultLayers &) = delete;
  DefaultLayers &operator=(const DefaultLayers &) = delete;
};

void BM_CorrectFileDefaults(benchmark::State &state) {
  if (!fixture().ok)
    return state.SkipWithError("no fixture");
  IVTLPlatform *platform = VTLPlatform_Create("bench", VTL_PLUGIN_DIR, "/tmp", "/nonexistent", false, false);
  if (platform == nullptr)
    return state.SkipWithError("no correction libraries");
  const DefaultLayers layers;
  const EngineView &view = layers.view;
  const CropFrame &crop = layers.crop;
  ExportOptions options;
  for (auto _ : state) {
    if (platform->correctFile(fixture().jpeg.c_str(), fixture().output.c_str(), &view, 1, &options, &crop,
                              true, "bench", nullptr, nullptr, 0, 0, nullptr, nullptr) != 0) {
      // SkipWithError does not leave the loop by itself, and a return here would miss the release
      // below.
      state.SkipWithError("correctFile failed");
      break;
    }
  }
  // The rate is pixels per second and kInvert turns it into seconds per pixel: 0.6 s for each
  // 24,000,000-pixel pass shows as 25 ns.
  state.counters["time_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  platform->release();
}

// At three 16-bit channels this is 576,000,000 bytes of samples.
constexpr int kTiffWidth = 12000;
constexpr int kTiffHeight = 8000;

struct TiffFixture {
  std::filesystem::path folder;
  std::string tiff;
  bool ok = false;

  TiffFixture() {
    folder = benchsupport::makePrivateFolder("vtlbench-tiff");
    if (folder.empty())
      return;
    tiff = (folder / "photo.tif").string();
    ImageBuffer image;
    if (!image.allocateImage(kTiffWidth, kTiffHeight, 16, 3))
      return;
    for (int y = 0; y < kTiffHeight; ++y) {
      auto *row = reinterpret_cast<std::uint16_t *>(image.row(y));
      for (int x = 0; x < kTiffWidth; ++x) {
        const float u = static_cast<float>(x) / kTiffWidth;
        const float v = static_cast<float>(y) / kTiffHeight;
        // The exclusive or adds a fine texture of 0 to 2800 in steps of 400: x = 5, y = 3 gives 6,
        // so 2400. Red stays below 23,800 and the other channels lower still, so the casts need no
        // clamp.
        row[x * 3] = static_cast<std::uint16_t>(9000 + 12000 * u + 400 * ((x ^ y) & 7));
        row[x * 3 + 1] = static_cast<std::uint16_t>(8000 + 9000 * (1 - v));
        row[x * 3 + 2] = static_cast<std::uint16_t>(7000 + 6000 * u * v);
      }
    }
    ok = writeTiffFile(tiff, PixelView::of(image), 300, nullptr);
  }
  ~TiffFixture() { benchsupport::removeFolder(folder); }
};

void BM_CorrectTiff96MpInPlace(benchmark::State &state) {
  static TiffFixture tiff;
  if (!tiff.ok)
    return state.SkipWithError("no fixture");
  IVTLPlatform *platform = VTLPlatform_Create("bench", VTL_PLUGIN_DIR, "/tmp", "/nonexistent", false, false);
  if (platform == nullptr)
    return state.SkipWithError("no correction libraries");
  const DefaultLayers layers;
  const EngineView &view = layers.view;
  const CropFrame &crop = layers.crop;
  ExportOptions options;
  const std::string work = (tiff.folder / "work.tif").string();
  double peak = 0.0;
  for (auto _ : state) {
    // The correction overwrites its input, so each pass needs a new copy or the second would
    // correct an already corrected file. The peak is reset after the copy, which keeps the
    // painting of the fixture out of it.
    state.PauseTiming();
    std::filesystem::copy_file(tiff.tiff, work, std::filesystem::copy_options::overwrite_existing);
    benchsupport::resetPeak();
    state.ResumeTiming();
    if (platform->correctFile(work.c_str(), work.c_str(), &view, 1, &options, &crop, true, "bench", nullptr,
                              nullptr, 0, 0, nullptr, nullptr) != 0) {
      state.SkipWithError("correctFile failed");
      break;
    }
    peak = std::max(peak, benchsupport::peakResidentMiB());
  }
  state.counters["peak_MiB"] = peak;
  state.counters["time_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kTiffWidth * kTiffHeight,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  platform->release();
}

void BM_ImageMagickAutoLevelGammaUnsharp(benchmark::State &state) {
  if (!fixture().ok)
    return state.SkipWithError("no fixture");
  if (!benchsupport::haveProgram(benchsupport::kImageMagick))
    return state.SkipWithError("ImageMagick's convert is not installed (scripts/install-bench-deps.sh)");
  for (auto _ : state)
    if (!benchsupport::runProgram({benchsupport::kImageMagick, fixture().jpeg, "-auto-level", "-auto-gamma",
                                   "-unsharp", "0x1", fixture().output}))
      return state.SkipWithError("convert failed");
}

} // namespace

// Wall time is reported because the library's default processor time covers just the main thread
// and would miss convert's separate process.
BENCHMARK(BM_CorrectFileDefaults)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
// A fixed count stops the library from calling the case again with growing counts to fill a
// minimum time.
BENCHMARK(BM_CorrectTiff96MpInPlace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImageMagickAutoLevelGammaUnsharp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_MAIN();
