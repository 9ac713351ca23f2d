/*
 * Times reading and writing one large JPEG in-process, and the same work handed to the external
 * djpeg and cjpeg programs. The first call of fixture() builds the shared input files, and the
 * four benchmarks then work from them. Each checks the fixture's ok flag before its timing loop
 * and skips with an error when setup failed. Both write benchmarks overwrite the same output file
 * on every pass.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/benchsupport.h"
#include "platform/io/imagereader.h"
#include "platform/io/imagewriter.h"
#include "platform/io/jpegencoder.h"

// Reading a 24-megapixel JPEG into the working image and writing it back, beside libjpeg-turbo's own
// djpeg and cjpeg on the same file and quality.
namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kQuality = 93;

// A photo-like 24-megapixel picture (soft gradients, a few blobs, sensor-like noise) as a JPEG and as
// the binary PPM that cjpeg reads, made once per run in a private folder.
struct Fixture {
  std::filesystem::path folder;
  std::string jpeg;
  std::string ppm;
  std::string output;
  // Stays false on every early return of the constructor; it turns true only once the PPM is
  // completely written and closed.
  bool ok = false;

  Fixture() {
    folder = benchsupport::makePrivateFolder("vtlbench");
    if (folder.empty())
      return;
    jpeg = (folder / "photo.jpg").string();
    ppm = (folder / "photo.ppm").string();
    output = (folder / "written.jpg").string();

    ImageBuffer image;
    if (!image.allocateImage(kWidth, kHeight, 8, 3))
      return;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    // The fixed seed repeats the same noise on each run, so timings of different runs compare like
    // with like.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 3.0f);
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t *row = image.row(y);
      for (int x = 0; x < kWidth; ++x) {
        const float u = static_cast<float>(x) / kWidth;
        const float v = static_cast<float>(y) / kHeight;
        // Falls off smoothly from 1 at u = 0.6, v = 0.4; at a distance of 0.3 it is exp(-0.09 *
        // 18), about 0.2.
        const float blob = std::exp(-((u - 0.6f) * (u - 0.6f) + (v - 0.4f) * (v - 0.4f)) * 18.0f);
        const float sky = 1.0f - v;
        float r = 60.0f + 120.0f * blob + 40.0f * std::sin(9.0f * u + 3.0f * v);
        float g = 70.0f + 90.0f * sky + 50.0f * blob * std::cos(5.0f * u);
        float b = 90.0f + 130.0f * sky * (1.0f - blob);
        // One noise value shared by the three channels varies brightness rather than colour.
        const float grain = noise(random);
        const float value[3] = {r + grain, g + grain, b + grain};
        for (int c = 0; c < 3; ++c) {
          // Clamping has to come before the cast, since converting a float outside the range of
          // unsigned char is undefined.
          const float clamped = value[c] < 0.0f ? 0.0f : (value[c] > 255.0f ? 255.0f : value[c]);
          rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3 + c] = static_cast<unsigned char>(clamped);
          // The working image holds blue first: red (c = 0) goes to byte 2 of the pixel and blue
          // (c = 2) to byte 0, while the PPM buffer keeps red first.
          row[x * 3 + 2 - c] = static_cast<unsigned char>(clamped);
        }
      }
    }
    JpegEncodeSettings settings;
    settings.quality = kQuality;
    if (!writeJpegFile(jpeg, PixelView::of(image), settings))
      return;
    std::FILE *file = std::fopen(ppm.c_str(), "wb");
    if (file == nullptr)
      return;
    std::fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
    ok = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
    // fclose stands first in the condition so that the file is closed even after a short write;
    // its result counts because buffered bytes may fail only when flushed here.
    ok = std::fclose(file) == 0 && ok;
  }
  ~Fixture() { benchsupport::removeFolder(folder); }
};

Fixture &fixture() {
  // Built during the ok check ahead of a timing loop, so setup is never timed; destroyed at
  // program exit, which removes the folder.
  static Fixture instance;
  return instance;
}

void BM_ReadWorkingImage(benchmark::State &state) {
  if (!fixture().ok)
    return state.SkipWithError("no fixture");
  ImageReadRequest request;
  request.wantPreview = false;
  for (auto _ : state) {
    // Declared inside the loop, so creating and releasing the result is part of each timed pass.
    ImageReadResult result;
    if (!readImageFile(fixture().jpeg, request, result))
      return state.SkipWithError("read failed");
    benchmark::DoNotOptimize(result.full8.pixels);
  }
}

void BM_Djpeg(benchmark::State &state) {
  if (!fixture().ok)
    return state.SkipWithError("no fixture");
  // Each pass includes starting the program, a cost the in-process read does not have.
  for (auto _ : state)
    if (!benchsupport::runProgram({"djpeg", "-outfile", "/dev/null", fixture().jpeg}))
      return state.SkipWithError("djpeg failed");
}

// state.range(0): the output colour-space option (0 sRGB as the working image, 2 Adobe RGB converted).
void BM_WriteWorkingImage(benchmark::State &state) {
  if (!fixture().ok)
    return state.SkipWithError("no fixture");
  ImageReadRequest read;
  read.wantPreview = false;
  ImageReadResult source;
  if (!readImageFile(fixture().jpeg, read, source))
    return state.SkipWithError("read failed");
  ImageWriteRequest request;
  request.sourcePath = fixture().jpeg;
  request.outputPath = fixture().output;
  request.mimeType = "image/jpeg";
  // The request takes quality as a fraction, 0.93 here, where the fixture's encoder settings and
  // cjpeg take 93.
  request.jpegQuality = kQuality / 100.0f;
  request.cropWidth = source.full8.width;
  request.cropHeight = source.full8.height;
  request.softwareText = "bench";
  request.profileFolder = VTL_PLUGIN_DIR;
  request.options.colorSpaceOption = static_cast<int>(state.range(0));
  for (auto _ : state)
    if (!writeImageFile(source.full8, request))
      return state.SkipWithError("write failed");
}

void BM_Cjpeg(benchmark::State &state) {
  if (!fixture().ok)
    return state.SkipWithError("no fixture");
  const std::string quality = std::to_string(kQuality);
  for (auto _ : state)
    if (!benchsupport::runProgram(
            {"cjpeg", "-quality", quality, "-outfile", fixture().output, fixture().ppm}))
      return state.SkipWithError("cjpeg failed");
}

} // namespace

// Wall-clock time is used because the benchmark thread's CPU time would leave out work done in
// other threads or processes.
BENCHMARK(BM_ReadWorkingImage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_WriteWorkingImage)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Cjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

BENCHMARK_MAIN();
