#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/benchsupport.h"
#include "bench/support/photo24.h"
#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/engine/faceengine.h"
#include "faceengine/shape/eyeenlargement.h"
#include "faceengine/shape/faceslimming.h"
#include "faceengine/shape/warprender.h"
#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/engine/eyesearchmodule.h"
#include "platform/engine/facepicture.h"
#include "platform/io/imagereader.h"

// Face slimming and eye enlargement of two faces on a 24-megapixel portrait: a real group photo (the
// face-api demo's sample6, else skimage's astronaut) scaled up to 6000 x 4000 with a sensor's grain, in
// the face engine's planar 4:2:0, with the two right faces' geometry as the face analysis gives it there.
// The rendering runs on its four threads. Goal: both features together within 300 ms.
//
// The turned case: a close portrait (the face-api demo's sample3 cut about its middle face, else skimage's
// astronaut) turned by 25 degrees and scaled to 6000 x 4000 with grain, its face found and analysed by the
// face engine and retouched through the engine's beautify at level 255, as the platform calls it. The
// face region spans several strips and the tilt makes them overlap; slimming is timed on the rendering's
// four threads and on the calling thread alone.
namespace {

constexpr std::int32_t kW = benchsupport::kPhotoWidth, kH = benchsupport::kPhotoHeight;

struct FaceGeometry {
  BeautyRect box;
  BeautyPoint eye1, eye2;
  std::int32_t irisRadius;
  BeautyPoint headBox[4];
  std::int32_t sideLeft, sideRight;
};

// Two faces of sample6 at 6000 x 4000 as the programs' face analysis finds them (vtlfaces --analysis):
// the first tilted, the second upright; the second's head box is its face box grown by a fifth.
const FaceGeometry kFaces[2] = {
    {{506, 1106, 1088, 1088}, {995, 1579}, {1313, 1548}, 30, {{387, 1019}, {1593, 914}, {1712, 2280}, {506, 2385}},
     -563, 450},
    {{3469, 694, 1050, 1050}, {3834, 1104}, {4146, 1109}, 32, {{3364, 589}, {4624, 589}, {4624, 1849}, {3364, 1849}},
     -520, 520},
};

std::string sourcePhoto() {
  for (const char *p : {"/tmp/faceapi/package/demo/sample6.jpg", "/usr/lib/python3/dist-packages/skimage/data/astronaut.png"})
    if (std::filesystem::exists(p))
      return p;
  return {};
}

struct Portrait {
  Portrait() {
    const std::filesystem::path folder = benchsupport::makePrivateFolder("bench-faceshape");
    const std::string path = (folder / "portrait.jpg").string();
    ImageReadRequest request;
    request.wantPreview = false;
    ImageReadResult read;
    ok = benchsupport::write24MpPhoto(sourcePhoto(), 7, path) && readImageFile(path, request, read);
    benchsupport::removeFolder(folder);
    if (!ok)
      return;
    ImageDescriptor rgb;
    rgb.width = read.full8.width;
    rgb.height = read.full8.height;
    rgb.stride = read.full8.stride;
    rgb.pixelStep = read.full8.bytesPerPixel();
    for (int c = 0; c < 3; ++c)
      rgb.channels[c] = read.full8.pixels + c;
    ok = makeFacePicture(rgb, false, pixels, image);
    original.assign(pixels.begin(), pixels.end());
    BeautyBoundState &b = library.bound;
    library.allocator = FaceAllocator_Builtin();
    b.region.image = image;
    b.imageBound = 1;
    b.imageWidth = kW, b.imageHeight = kH;
    b.workWidth = 1024, b.workHeight = 682;
    b.workToImageX = kW * 1024 / 1024, b.workToImageY = kH * 1024 / 682;
    library.config.slimLevel = 200;
    library.config.eyeEnlargeLevel = 200;
    for (int n = 0; n < 2; ++n) {
      const FaceGeometry &f = kFaces[n];
      auto toWork = [](BeautyRect r) {
        return BeautyRect{r.x * 1024 / kW, r.y * 682 / kH, r.width * 1024 / kW, r.height * 682 / kH};
      };
      BeautyFaceWork &r = work[n];
      r.face.id = n + 1;
      r.face.rect = toWork(f.box);
      r.face.eyeBox1 = toWork({f.eye1.x - 40, f.eye1.y - 40, 80, 80});
      r.face.eyeBox2 = toWork({f.eye2.x - 40, f.eye2.y - 40, 80, 80});
      r.active = r.prepared = 1;
      BeautyFaceAnalysis &a = analysis[n];
      a.faceId = n + 1;
      BeautyFaceShape &s = a.faceShape;
      s.refWidth = f.box.width, s.refHeight = f.box.height;
      s.refCentreX = f.box.x + f.box.width / 2, s.refCentreY = f.box.y + f.box.height / 2;
      s.sideLeft = f.sideLeft, s.sideRight = f.sideRight;
      for (int c = 0; c < 4; ++c)
        s.corners[c] = f.headBox[c];
      s.valid = 1;
      eyes[n][0] = {f.eye1.x, f.eye1.y, f.irisRadius};
      eyes[n][1] = {f.eye2.x, f.eye2.y, f.irisRadius};
    }
    library.work = work;
    library.workCount = 2;
    library.cache = reinterpret_cast<BeautyFaceCacheRecord *>(analysis);
    library.cacheCount = 2;
  }
  void restore() { std::memcpy(pixels.data(), original.data(), original.size()); }
  bool ok = false;
  FacePictureBytes pixels;
  std::vector<std::uint8_t> original;
  BeautyImage image{};
  BeautyLibrary library{};
  BeautyFaceWork work[2]{};
  BeautyFaceAnalysis analysis[2]{};
  BeautyEyeDisc eyes[2][2]{};
};

Portrait &portrait() {
  static Portrait p;
  return p;
}

FaceEngineStatus slim(Portrait &p) {
  return Beauty_SlimFace(&p.library);
}

FaceEngineStatus enlarge(Portrait &p) {
  for (auto &face : p.eyes)
    for (const BeautyEyeDisc &eye : face)
      if (const FaceEngineStatus s = Beauty_EnlargeEyePlanar(p.library.allocator, &p.image, &eye, 200))
        return s;
  return FaceStatus_Ok;
}

FaceEngineStatus both(Portrait &p) {
  const FaceEngineStatus s = enlarge(p);
  return s != FaceStatus_Ok ? s : slim(p);
}

template <FaceEngineStatus (*Feature)(Portrait &)> void run(benchmark::State &state) {
  Portrait &p = portrait();
  if (!p.ok) {
    state.SkipWithError("no portrait");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    p.restore();
    state.ResumeTiming();
    if (Feature(p) != FaceStatus_Ok) {
      state.SkipWithError("the feature failed");
      break;
    }
  }
}

// A photo turned by angle degrees about (cx, cy) and cut to a 3:2 window of cutWidth source pixels
// around that point, sampled bilinearly to 6000 x 4000, with a fixed grain; the reader's sample order.
bool turnedPhoto(const std::string &path, double cx, double cy, double cutWidth, double angle, ImageBuffer &out) {
  ImageReadRequest request;
  request.wantPreview = false;
  ImageReadResult read;
  if (!readImageFile(path, request, read) || !out.allocateImage(kW, kH, 8, 3))
    return false;
  const ImageBuffer &in = read.full8;
  const int step = in.bytesPerPixel();
  const double scale = cutWidth / kW, c = std::cos(angle * M_PI / 180), s = std::sin(angle * M_PI / 180);
  for (int y = 0; y < kH; ++y) {
    std::uint8_t *row = out.row(y);
    for (int x = 0; x < kW; ++x) {
      const double u = (x - kW / 2.0) * scale, v = (y - kH / 2.0) * scale;
      const double sx = std::clamp(cx + c * u + s * v, 0.0, in.width - 1.001);
      const double sy = std::clamp(cy - s * u + c * v, 0.0, in.height - 1.001);
      const int ix = int(sx), iy = int(sy);
      const double fx = sx - ix, fy = sy - iy;
      const std::uint8_t *p0 = in.row(iy) + ix * step, *p1 = in.row(iy + 1) + ix * step;
      const std::uint32_t h = (std::uint32_t(x) * 73856093u) ^ (std::uint32_t(y) * 19349663u);
      const double grain = double((h ^ (h >> 13)) * 0x5bd1e995u >> 29) - 3.5;
      for (int k = 0; k < 3; ++k) {
        const double top = p0[k] + (p0[k + step] - p0[k]) * fx, bottom = p1[k] + (p1[k + step] - p1[k]) * fx;
        row[x * 3 + k] = std::uint8_t(std::clamp(top + (bottom - top) * fy + grain + 0.5, 0.0, 255.0));
      }
    }
  }
  return true;
}

struct TurnedPortrait {
  TurnedPortrait() {
    installEyeSearchModule(VTL_PLUGIN_DIR);
    const char *const sample = "/tmp/faceapi/package/demo/sample3.jpg";
    const bool haveSample = std::filesystem::exists(sample);
    ImageBuffer rgb;
    if (!(haveSample ? turnedPhoto(sample, 1176, 360, 900, -25, rgb)
                     : turnedPhoto("/usr/lib/python3/dist-packages/skimage/data/astronaut.png", 256, 190, 512, -25,
                                   rgb)) ||
        !makeFacePicture(describeImage(rgb), true, pixels, image)) {
      problem = "no photo to turn";
      return;
    }
    original.assign(pixels.begin(), pixels.end());
    if (FaceEngine_Create(&engine) != FaceStatus_Ok ||
        FaceEngine_DetectFaces(engine, &image, &faces, &count) != FaceStatus_Ok || count == 0 ||
        FaceEngine_AnalyseFaces(engine, &image, faces, count) != FaceStatus_Ok)
      problem = "the turned face is not found";
  }
  ~TurnedPortrait() {
    if (engine) {
      FaceEngine_ReleaseFaces(engine, faces, count);
      FaceEngine_Destroy(engine);
    }
  }
  TurnedPortrait(const TurnedPortrait &) = delete;
  TurnedPortrait &operator=(const TurnedPortrait &) = delete;
  std::string problem;
  FacePictureBytes pixels;
  std::vector<std::uint8_t> original;
  BeautyImage image{};
  FaceEngine *engine = nullptr;
  VTL_FACE *faces = nullptr;
  std::int32_t count = 0;
};

TurnedPortrait &turnedPortrait() {
  static TurnedPortrait p;
  return p;
}

// Thread primitives that give none, so that every strip is rendered on the calling thread.
FaceEngineStatus noWorker(BeautyWorker **) {
  return FaceStatus_Failed;
}
FaceEngineStatus noPool(FaceAllocator *, BeautyWorkerPool **) {
  return FaceStatus_Failed;
}

void turned(benchmark::State &state, bool slimming, bool eyes, bool threads) {
  TurnedPortrait &p = turnedPortrait();
  if (!p.problem.empty()) {
    state.SkipWithError(p.problem.c_str());
    return;
  }
  FaceBeautyConfig config{};
  config.slimLevel = slimming ? 255 : 0;
  config.eyeEnlargeLevel = eyes ? 255 : 0;
  BeautyWarpThreading alone = *Beauty_KitWarpThreading();
  alone.workerCreate = &noWorker;
  alone.poolCreate = &noPool;
  Beauty_InstallWarpThreading(threads ? nullptr : &alone);
  std::uint32_t changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(p.pixels.data(), p.original.data(), p.original.size());
    state.ResumeTiming();
    changed = 0;
    for (std::int32_t i = 0; i < p.count; ++i) {
      FaceEngine_Beautify(p.engine, &p.image, &p.faces[i], 1, &config);
      changed |= FaceEngine_LastChangedFeatures(p.engine);
    }
  }
  Beauty_InstallWarpThreading(nullptr);
  const std::size_t luma = std::size_t(kW) * kH;
  std::size_t moved = 0;
  for (std::size_t i = 0; i < luma; ++i)
    moved += p.pixels[i] != p.original[i];
  state.counters["changedMP"] = double(moved) / 1e6;
  state.counters["faces"] = p.count;
  if (changed == 0)
    state.SkipWithError("the turned face was not retouched");
}

void slimTurned(benchmark::State &state) {
  turned(state, true, false, true);
}
void slimTurnedOnOneThread(benchmark::State &state) {
  turned(state, true, false, false);
}
void enlargeTurned(benchmark::State &state) {
  turned(state, false, true, true);
}

} // namespace

BENCHMARK(slimTurned)->Name("SlimTurnedFace24MP")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(slimTurnedOnOneThread)->Name("SlimTurnedFace24MPOnOneThread")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(enlargeTurned)->Name("EnlargeTurnedFaceEyes24MP")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(run, slim)->Name("SlimTwoFaces24MP")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(run, enlarge)->Name("EnlargeFourEyes24MP")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(run, both)->Name("SlimAndEnlarge24MP")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
