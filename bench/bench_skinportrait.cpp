// Skin retouching on a real 24-megapixel portrait with two faces: python3-skimage's astronaut and
// python-matplotlib-data's grace_hopper side by side, each cut to 3:4 and scaled to 3000 x 4000 with a
// sensor's grain (scripts/install-bench-deps.sh installs both). The set-up reads the JPEG and makes the
// face picture as the platform does, then finds the faces, their landmarks and their analysis once through
// the face engine; the timed part is the engine's beautify, one call per face as the platform makes it.
//
// Goals: smoothing with blemish removal at most 250 ms, every skin feature together (smoothing,
// blemishes, shine, toning, blush) at most 600 ms, with four threads each retouching its own copy, as the
// application's preview, full-size and save jobs may.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/photo24.h"
#include "faceengine/engine/faceengine.h"
#include "platform/base/imagedescriptor.h"
#include "platform/engine/eyesearchmodule.h"
#include "platform/engine/facepicture.h"
#include "platform/io/imagereader.h"

namespace fs = std::filesystem;

namespace {

const char *const kAstronaut = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";
const char *const kGraceHopper = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";

// The photo's face picture as the platform makes it, written once per run.
struct RealPortrait {
  FacePictureBytes pixels;
  BeautyImage picture{};
  std::string problem;

  RealPortrait() {
    const std::string path = (fs::temp_directory_path() / "bench_skinportrait_24mp.jpg").string();
    if (!benchsupport::write24MpPortraitPair(kAstronaut, kGraceHopper, 65, path)) {
      problem = "the two portraits cannot be read (scripts/install-bench-deps.sh)";
      return;
    }
    ImageReadRequest read;
    read.wantPreview = false;
    ImageReadResult photo;
    if (!readImageFile(path, read, photo) ||
        !makeFacePicture(describeImage(photo.full8), true, pixels, picture))
      problem = "the portrait cannot be read back";
    std::error_code error;
    fs::remove(path, error);
    installEyeSearchModule(VTL_PLUGIN_DIR);
  }
};

const RealPortrait &portrait() {
  static const RealPortrait p;
  return p;
}

// One thread's engine with the portrait's faces, landmarks and analysis, and its own copy of the pixels.
struct Retoucher {
  FaceEngine *engine = nullptr;
  VTL_FACE *faces = nullptr;
  std::int32_t count = 0;
  FacePictureBytes pixels;
  BeautyImage picture{};
  std::string problem;

  explicit Retoucher(const RealPortrait &p) : pixels(p.pixels), picture(p.picture) {
    for (BeautyPlane &plane : picture.planes)
      if (plane.data != nullptr)
        plane.data = pixels.data() + (plane.data - p.pixels.data());
    if (FaceEngine_Create(&engine) != FaceStatus_Ok) {
      problem = "no face engine";
      return;
    }
    if (FaceEngine_DetectFaces(engine, &p.picture, &faces, &count) != FaceStatus_Ok || count < 2) {
      problem = "the two faces are not found";
      return;
    }
    if (FaceEngine_AnalyseFaces(engine, &p.picture, faces, count) != FaceStatus_Ok)
      problem = "the faces cannot be analysed";
  }
  ~Retoucher() {
    if (engine != nullptr) {
      FaceEngine_ReleaseFaces(engine, faces, count);
      FaceEngine_Destroy(engine);
    }
  }
  Retoucher(const Retoucher &) = delete;
  Retoucher &operator=(const Retoucher &) = delete;
};

// Levels at three quarters (the slider's 75), the panels' default types and modes: smoothing "Default" in
// "Full Body", toning type 3 over the whole skin, the presets' toning and blush colours.
FaceBeautyConfig smoothingWithBlemishes() {
  FaceBeautyConfig c{};
  c.smoothLevel = 191;
  c.smoothMode = 2;
  c.smoothType = 3;
  c.blemishLevel = 191;
  return c;
}

FaceBeautyConfig everySkinFeature() {
  FaceBeautyConfig c = smoothingWithBlemishes();
  c.deflashLevel = 191;
  c.toningLevel = 191;
  c.toningMode = 2;
  c.toningType = 3;
  c.toningColour[0] = 0xf6, c.toningColour[1] = 0x7c, c.toningColour[2] = 0xa9;
  c.blushLevel = 191;
  c.blushColour[0] = 0xfe, c.blushColour[1] = 0x7c, c.blushColour[2] = 0x71;
  return c;
}

void retouch(benchmark::State &state, const FaceBeautyConfig &config) {
  const RealPortrait &p = portrait();
  if (!p.problem.empty()) {
    state.SkipWithError(p.problem.c_str());
    return;
  }
  Retoucher r(p);
  if (!r.problem.empty()) {
    state.SkipWithError(r.problem.c_str());
    return;
  }
  std::uint32_t touched = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(p.pixels.begin(), p.pixels.end(), r.pixels.begin());
    state.ResumeTiming();
    touched = 0;
    for (std::int32_t i = 0; i < r.count; ++i) {
      const FaceEngineStatus status = FaceEngine_Beautify(r.engine, &r.picture, &r.faces[i], 1, &config);
      if (status != FaceStatus_Ok && status != FaceStatus_NothingFound) {
        state.SkipWithError("a feature failed");
        return;
      }
      touched |= FaceEngine_LastChangedFeatures(r.engine);
    }
  }
  // How much of the photo changed, in megapixels of luma, and the faces retouched.
  const std::size_t lumaSize = std::size_t(p.picture.width) * p.picture.height;
  std::size_t changed = 0;
  for (std::size_t i = 0; i < lumaSize; ++i)
    changed += r.pixels[i] != p.pixels[i];
  state.counters["changedMP"] = benchmark::Counter(double(changed) / 1e6, benchmark::Counter::kAvgThreads);
  state.counters["faces"] = benchmark::Counter(r.count, benchmark::Counter::kAvgThreads);
  if (touched == 0)
    state.SkipWithError("nothing was retouched");
}

void BM_SmoothingWithBlemishes(benchmark::State &state) {
  retouch(state, smoothingWithBlemishes());
}
BENCHMARK(BM_SmoothingWithBlemishes)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(4)->UseRealTime();

// Which of the five features change pixels of the portrait when each runs alone, as counters (1 or 0).
void countActingFeatures(benchmark::State &state) {
  const RealPortrait &p = portrait();
  Retoucher r(p);
  if (!p.problem.empty() || !r.problem.empty())
    return;
  const FaceBeautyConfig all = everySkinFeature();
  const std::pair<const char *, std::int32_t FaceBeautyConfig::*> features[] = {
      {"smoothing", &FaceBeautyConfig::smoothLevel},
      {"blemishes", &FaceBeautyConfig::blemishLevel},
      {"shine", &FaceBeautyConfig::deflashLevel},
      {"toning", &FaceBeautyConfig::toningLevel},
      {"blush", &FaceBeautyConfig::blushLevel}};
  for (const auto &[name, level] : features) {
    FaceBeautyConfig one = all;
    for (const auto &other : features)
      one.*other.second = 0;
    one.*level = all.*level;
    std::copy(p.pixels.begin(), p.pixels.end(), r.pixels.begin());
    for (std::int32_t i = 0; i < r.count; ++i)
      FaceEngine_Beautify(r.engine, &r.picture, &r.faces[i], 1, &one);
    state.counters[name] = r.pixels == p.pixels ? 0 : 1;
  }
}

void BM_EverySkinFeature(benchmark::State &state) {
  retouch(state, everySkinFeature());
  if (state.thread_index() == 0)
    countActingFeatures(state);
}
BENCHMARK(BM_EverySkinFeature)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(4)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
