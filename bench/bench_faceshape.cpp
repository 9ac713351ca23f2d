#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/benchsupport.h"
#include "bench/support/photo24.h"
#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/shape/eyeenlargement.h"
#include "faceengine/shape/faceslimming.h"
#include "platform/engine/facepicture.h"
#include "platform/io/imagereader.h"

// Face slimming and eye enlargement of two faces on a 24-megapixel portrait: a real group photo (the
// face-api demo's sample6, else skimage's astronaut) scaled up to 6000 x 4000 with a sensor's grain, in
// the face engine's planar 4:2:0, with the two right faces' geometry as the face analysis gives it there.
// The rendering runs on its four threads. Goal: both features together within 300 ms.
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

} // namespace

BENCHMARK_TEMPLATE(run, slim)->Name("SlimTwoFaces24MP")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(run, enlarge)->Name("EnlargeFourEyes24MP")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(run, both)->Name("SlimAndEnlarge24MP")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
