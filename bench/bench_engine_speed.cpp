// Speed of the correction engine: VTL_Apply with the defaults on a 1200x800 preview, on a
// 24-megapixel photo, the analysis of a 24-megapixel photo, and a whole 24-megapixel JPEG
// decoded, analysed, corrected and encoded (peak memory reported as a counter).

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include "bench/support/defaultengineblock.h"
#include "engines/api/vtlcoreparam.h"
#include "engines/correction/correctionengine.h"

namespace {

// Packed 8-bit BGR without row padding: the stride is width * 3 and pixel (x, y) starts at byte (y
// * width + x) * 3.
struct Photo {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;
};

// A photo-like picture: smooth gradients, texture and edges (cheap to make).
Photo makePhoto(int width, int height) {
  Photo p;
  p.width = width;
  p.height = height;
  p.bgr.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Texture in 0..31 from the low five bits; x = 3, y = 2 gives 21 ^ 10 = 31.
      const int t = ((x * 7) ^ (y * 5)) & 31;
      std::uint8_t *px = &p.bgr[(static_cast<std::size_t>(y) * width + x) * 3];
      const bool sky = y < height / 3;
      // Sky blue darkens downwards: at height 800 it goes from 200 in row 0 to 181 in row 265, the
      // last sky row. Below that the largest sums are 71, 170 and 141, so the casts do not wrap.
      px[0] = static_cast<std::uint8_t>(sky ? 200 - y * 60 / height : 40 + t);
      px[1] = static_cast<std::uint8_t>(sky ? 170 : 60 + t + (x * 80) / width);
      px[2] = static_cast<std::uint8_t>(sky ? 140 : 50 + t + ((x / 97 + y / 89) % 2) * 60);
    }
  }
  return p;
}

// The view is built from the raw pointer to p's pixels, so keep p alive and its vector unresized
// while the view is in use.
vtlengine::ImageView viewOf(Photo &p) {
  vtlengine::ImageView view;
  vtlengine::makeImageView(p.bgr.data(), p.width, p.height, p.width * 3, vtlengine::FormatBgr8, &view);
  return view;
}

void applyBench(benchmark::State &state, int width, int height, bool singleThreaded = false) {
  vtlengine::CorrectionEngine engine;
  engine.setSingleThreaded(singleThreaded);
  Photo source = makePhoto(width, height);
  vtlengine::ImageView view = viewOf(source);
  // Analysed once, before the loop, so that only apply is timed. The caller owns the profile and
  // deletes it after the last iteration.
  vtlengine::EngineProfile *profile = engine.analyse(&view);
  Photo work = source;
  vtlengine::ImageView workView = viewOf(work);
  const VTLCOREPARAM defaults = defaultEngineBlock();
  for (auto _ : state) {
    // Restores the uncorrected pixels off the clock; otherwise each iteration would correct the
    // previous one's result.
    state.PauseTiming();
    std::memcpy(work.bgr.data(), source.bgr.data(), source.bgr.size());
    // The engine writes the strength it used into the block.
    VTLCOREPARAM params = defaults;
    state.ResumeTiming();
    engine.apply(workView, *profile, reinterpret_cast<std::uint8_t *>(&params));
    benchmark::DoNotOptimize(work.bgr.data());
  }
  delete profile;
}

void BM_ApplyPreview1200x800(benchmark::State &state) {
  applyBench(state, 1200, 800);
}
void BM_Apply24Mp(benchmark::State &state) {
  applyBench(state, 6000, 4000);
}
// One thread: the cost per core, steady when other work shares the machine.
void BM_ApplyPreview1200x800OneThread(benchmark::State &state) {
  applyBench(state, 1200, 800, true);
}

void BM_Analyse24Mp(benchmark::State &state) {
  vtlengine::CorrectionEngine engine;
  Photo photo = makePhoto(6000, 4000);
  vtlengine::ImageView view = viewOf(photo);
  delete engine.analyse(&view); // the face cascades are read once per engine
  for (auto _ : state) {
    vtlengine::EngineProfile *profile = engine.analyse(&view);
    benchmark::DoNotOptimize(profile);
    // Freeing the profile is inside the timed loop and counts towards the result.
    delete profile;
  }
}

std::vector<std::uint8_t> encodeJpeg(const Photo &p) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  // libjpeg's standard error manager ends the process on a fatal error, so there is no failure
  // result to check here or in decodeJpeg.
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  // A null buffer makes jpeg_mem_dest allocate and grow its own with malloc, which is why it is
  // released with free below.
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(p.width);
  info.image_height = static_cast<JDIMENSION>(p.height);
  info.input_components = 3;
  // Must be set before jpeg_set_defaults, which chooses the file's colour space from it.
  info.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row =
        const_cast<std::uint8_t *>(&p.bgr[static_cast<std::size_t>(info.next_scanline) * p.width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Writes out the remaining data and sets the final buffer and size, so the copy into out has to
  // come afterwards.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Photo decodeJpeg(const std::vector<std::uint8_t> &bytes) {
  jpeg_decompress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  jpeg_read_header(&info, TRUE);
  // Reading the header sets a default output colour space, so the override goes between that call
  // and jpeg_start_decompress.
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  Photo p;
  p.width = static_cast<int>(info.output_width);
  p.height = static_cast<int>(info.output_height);
  p.bgr.resize(static_cast<std::size_t>(p.width) * p.height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &p.bgr[static_cast<std::size_t>(info.output_scanline) * p.width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return p;
}

// The input file is encoded once, off the clock. Each iteration decodes a new Photo, so no pixels
// need restoring.
void BM_Jpeg24MpOpenCorrectSave(benchmark::State &state) {
  const std::vector<std::uint8_t> file = encodeJpeg(makePhoto(6000, 4000));
  vtlengine::CorrectionEngine engine;
  const VTLCOREPARAM defaults = defaultEngineBlock();
  for (auto _ : state) {
    Photo photo = decodeJpeg(file);
    vtlengine::ImageView view = viewOf(photo);
    vtlengine::EngineProfile *profile = engine.analyse(&view);
    VTLCOREPARAM params = defaults;
    engine.apply(view, *profile, reinterpret_cast<std::uint8_t *>(&params));
    delete profile;
    std::vector<std::uint8_t> saved = encodeJpeg(photo);
    benchmark::DoNotOptimize(saved.data());
  }
  rusage usage{};
  // ru_maxrss is in KiB on Linux, hence the division to MiB. It is the high-water mark of the
  // whole process, including the set-up encode and benchmarks run earlier.
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

// Wall time is used because the engine may run several threads, whose work the main thread's
// processor time would miss.
BENCHMARK(BM_ApplyPreview1200x800)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApplyPreview1200x800OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Apply24Mp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Analyse24Mp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Jpeg24MpOpenCorrectSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
