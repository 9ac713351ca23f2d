// The landmark locator against dlib's 68-point shape predictor on real portraits, and its time per face
// on one core. Photos: python3-skimage's astronaut, python-matplotlib-data's grace_hopper and the face
// photos of dlib's examples (libdlib-dev), from scripts/install-bench-deps.sh; --photos DIR adds every
// .jpg and .png of a folder (for example the face-api package's demo photos, which no Debian package
// installs and which are not committed).
//
//   bench_landmarks [--photos DIR] [--faces] [--dump FILE] [benchmark options]
//
// --faces prints every matched face: both boxes, its error, dlib's eye centres and the analysis' irises.
// The --photos folder and astronaut are the photos the analysis was tuned on; the others are held out.
// The locator was tuned on those and on the first half by name of dlib's example photos; its figures are
// also given for those and for the rest apart. --dump writes every matched face as one JSON line (photo,
// error, both boxes, our eyes, our 62 points, dlib's 68) to look at.
//
// Per face found by both (boxes matched by overlap): the mean distance of the two eye centres and the two
// mouth corners from dlib's, in inter-ocular distances of dlib's eye centres (each the mean of its six eye
// points). Goals: mean at most 0.06, worst at most 0.15; at most 5 ms per face on one core. The face
// analysis' iris centres of the same faces against dlib's eye centres, in the same units: goal at most 0.10
// per face.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms.h>

#include "app/facetool/photofaces.h"
#include "faceengine/engine/faceengine.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/imagecopy.h"
#include "faceengine/kit/planeextract.h"
#include "faceengine/landmarks/landmarklocator.h"
#include "platform/base/imagedescriptor.h"
#include "platform/engine/eyesearchmodule.h"
#include "platform/engine/facepicture.h"
#include "platform/io/imagereader.h"

namespace fs = std::filesystem;

namespace {

const char *const kAstronaut = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";
const char *const kGraceHopper = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";
const char *const kDlibFaces = "/usr/share/doc/libdlib19.1/examples/faces";
const char *const kPredictorFolder = "/usr/share/dlib";
const char *const kPredictorName = "shape_predictor_68_face_landmarks.dat";

struct Point {
  double x = 0, y = 0;
};

double distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

Point meanOf(const std::vector<Point> &points, int first, int count) {
  Point m;
  for (int i = first; i < first + count; ++i) {
    m.x += points[static_cast<std::size_t>(i)].x;
    m.y += points[static_cast<std::size_t>(i)].y;
  }
  return {m.x / count, m.y / count};
}

// The sum of distances of two point pairs, each of ours taken to the nearer assignment of dlib's, so that
// a side convention of either does not count as an error.
double pairDistance(Point a1, Point a2, Point b1, Point b2) {
  return std::min(distance(a1, b1) + distance(a2, b2), distance(a1, b2) + distance(a2, b1));
}

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

double overlap(const Box &a, const Box &b) {
  const double ix = std::max(0.0, std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x));
  const double iy = std::max(0.0, std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y));
  const double inter = ix * iy, uni = a.w * a.h + b.w * b.h - inter;
  return uni > 0 ? inter / uni : 0;
}

std::vector<std::string> photoPaths(const std::string &extraFolder) {
  std::vector<std::string> paths = {kAstronaut, kGraceHopper};
  std::vector<std::string> found;
  std::error_code error;
  for (const std::string &folder : {std::string(kDlibFaces), extraFolder}) {
    if (folder.empty())
      continue;
    for (const auto &entry : fs::directory_iterator(folder, error)) {
      const std::string ext = imageFileExtension(entry.path().string());
      // dlib's dog photo has no human face.
      if ((ext == ".jpg" || ext == ".jpeg" || ext == ".png") && entry.path().stem() != "dogs")
        found.push_back(entry.path().string());
    }
  }
  std::sort(found.begin(), found.end());
  paths.insert(paths.end(), found.begin(), found.end());
  std::vector<std::string> present;
  for (const std::string &p : paths)
    if (fs::is_regular_file(p, error))
      present.push_back(p);
  return present;
}

// dlib's predictor file, unpacked into the temporary folder when the package ships it compressed.
std::string predictorPath() {
  const fs::path plain = fs::path(kPredictorFolder) / kPredictorName;
  std::error_code error;
  if (fs::is_regular_file(plain, error))
    return plain.string();
  const fs::path packed = fs::path(kPredictorFolder) / (std::string(kPredictorName) + ".bz2");
  const fs::path unpacked = fs::temp_directory_path() / kPredictorName;
  if (fs::is_regular_file(unpacked, error))
    return unpacked.string();
  if (!fs::is_regular_file(packed, error))
    return {};
  const std::string command = "bzip2 -dc '" + packed.string() + "' > '" + unpacked.string() + "'";
  return std::system(command.c_str()) == 0 ? unpacked.string() : std::string();
}

// One matched face's iris error against dlib's eye centres (-1 when the analysis found no irises), its
// landmark error (-1 without landmarks) and whether its photo is one the analysis was tuned on.
struct IrisRecord {
  double error;
  double landmarkError;
  bool tuned;
};

struct DlibFace {
  Box box;
  Point eyes[2];
  Point corners[2];
  std::vector<Point> points;
};

FILE *g_dump = nullptr;

void dumpFace(const std::string &path, double error, const ReportedFace &face, const std::vector<Point> &points,
              const DlibFace &d) {
  std::fprintf(g_dump,
               "{\"photo\":\"%s\",\"error\":%.4f,\"box\":[%d,%d,%d,%d],\"eyes\":[[%d,%d],[%d,%d]],"
               "\"dbox\":[%.1f,%.1f,%.1f,%.1f],\"ours\":[",
               path.c_str(), error, face.box[0], face.box[1], face.box[2], face.box[3], face.eyes[0].x,
               face.eyes[0].y, face.eyes[1].x, face.eyes[1].y, d.box.x, d.box.y, d.box.w, d.box.h);
  for (std::size_t k = 0; k < points.size(); ++k)
    std::fprintf(g_dump, "%s[%.1f,%.1f]", k ? "," : "", points[k].x, points[k].y);
  std::fprintf(g_dump, "],\"dlib\":[");
  for (std::size_t k = 0; k < d.points.size(); ++k)
    std::fprintf(g_dump, "%s[%.1f,%.1f]", k ? "," : "", d.points[k].x, d.points[k].y);
  std::fprintf(g_dump, "]}\n");
}

std::vector<DlibFace> dlibFaces(const std::string &path, dlib::frontal_face_detector &detector,
                                dlib::shape_predictor &predictor) {
  ImageReadRequest read;
  read.wantPreview = false;
  ImageReadResult photo;
  if (!readImageFile(path, read, photo))
    return {};
  const ImageBuffer &image = photo.full8;
  dlib::array2d<dlib::rgb_pixel> pixels(image.height, image.width);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t *p = image.pixels + static_cast<std::size_t>(y) * image.stride + 3 * x;
      pixels[y][x] = dlib::rgb_pixel(p[2], p[1], p[0]);
    }
  // Small photos are searched at twice their size, as dlib's own examples do, to find smaller faces.
  // pyramid_up resizes so that the first and last pixels of both images meet: an upsampled point goes
  // back by (n - 1) / (n' - 1) per axis, not by a half, which would move points up to a pixel right
  // and down (a tenth of the eye distance on the small faces).
  double scaleX = 1, scaleY = 1;
  if (std::max(image.width, image.height) <= 1200) {
    dlib::pyramid_up(pixels);
    scaleX = (image.width - 1) / std::max(1.0, double(pixels.nc() - 1));
    scaleY = (image.height - 1) / std::max(1.0, double(pixels.nr() - 1));
  }
  std::vector<DlibFace> faces;
  for (const dlib::rectangle &r : detector(pixels)) {
    const dlib::full_object_detection shape = predictor(pixels, r);
    std::vector<Point> points;
    for (unsigned long i = 0; i < shape.num_parts(); ++i)
      points.push_back({shape.part(i).x() * scaleX, shape.part(i).y() * scaleY});
    DlibFace face;
    face.box = {r.left() * scaleX, r.top() * scaleY, r.width() * scaleX, r.height() * scaleY};
    face.eyes[0] = meanOf(points, 36, 6);
    face.eyes[1] = meanOf(points, 42, 6);
    face.corners[0] = points[48];
    face.corners[1] = points[54];
    face.points = points;
    faces.push_back(face);
  }
  return faces;
}

// The accuracy table: one line per photo, then the mean and the worst over all matched faces.
void printAccuracy(const std::string &extraFolder, bool eachFace) {
  const std::string predictorFile = predictorPath();
  if (predictorFile.empty()) {
    std::printf("dlib's %s is not installed (scripts/install-bench-deps.sh)\n", kPredictorName);
    return;
  }
  dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
  dlib::shape_predictor predictor;
  dlib::deserialize(predictorFile) >> predictor;
  std::vector<double> errors;
  std::string worstPhoto;
  double worst = -1;
  int withoutLandmarks = 0;
  std::vector<IrisRecord> irises;
  int matchedFaces = 0, mouths = 0;
  std::printf("%-32s %5s %5s %7s %9s %9s %6s %9s %9s\n", "photo", "ours", "dlib", "matched", "mean", "worst",
              "irises", "iris mean", "iris worst");
  const std::vector<std::string> photos = photoPaths(extraFolder);
  // The locator's tuning photos besides the analysis' own: the first half by name of dlib's examples.
  std::vector<std::string> examples;
  for (const std::string &p : photos)
    if (fs::path(p).parent_path() == fs::path(kDlibFaces))
      examples.push_back(p);
  examples.resize(examples.size() / 2);
  std::vector<double> setErrors[2];
  for (const std::string &path : photos) {
    FaceReport report;
    std::string error;
    if (!findPhotoFaces(path, VTL_PLUGIN_DIR, true, report, error)) {
      std::printf("%-32s cannot be read: %s\n", fs::path(path).filename().c_str(), error.c_str());
      continue;
    }
    const bool tuned = path == kAstronaut || (!extraFolder.empty() && fs::path(path).parent_path() == fs::path(extraFolder));
    const bool locatorTuned = tuned || std::find(examples.begin(), examples.end(), path) != examples.end();
    const std::vector<DlibFace> theirs = dlibFaces(path, detector, predictor);
    std::vector<bool> used(theirs.size(), false);
    int matched = 0, irisCount = 0;
    double photoSum = 0, photoWorst = 0, irisSum = 0, irisWorst = 0;
    for (const ReportedFace &face : report.faces) {
      const Box ours{double(face.box[0]), double(face.box[1]), double(face.box[2]), double(face.box[3])};
      int best = -1;
      double bestOverlap = 0.25;
      for (std::size_t j = 0; j < theirs.size(); ++j) {
        const double o = overlap(ours, theirs[j].box);
        if (!used[j] && o > bestOverlap) {
          best = static_cast<int>(j);
          bestOverlap = o;
        }
      }
      if (best < 0)
        continue;
      used[static_cast<std::size_t>(best)] = true;
      ++matchedFaces;
      const DlibFace &d = theirs[static_cast<std::size_t>(best)];
      const double interocular = distance(d.eyes[0], d.eyes[1]);
      if (interocular <= 0)
        continue;
      // The landmark error of the face; -1 when it has no landmarks.
      double landmarkError = -1;
      if (face.landmarks.size() >= 62) {
        std::vector<Point> points;
        for (const VTL_POINT &p : face.landmarks)
          points.push_back({double(p.x), double(p.y)});
        const double sum = pairDistance(meanOf(points, 12, 6), meanOf(points, 18, 6), d.eyes[0], d.eyes[1]) +
                           pairDistance(points[32], points[38], d.corners[0], d.corners[1]);
        landmarkError = sum / 4 / interocular;
        if (g_dump)
          dumpFace(path, landmarkError, face, points, d);
      }
      if (eachFace)
        std::printf("  face %d,%d %dx%d  dlib %.0f,%.0f %.0fx%.0f  error %.4f  dlib eyes %.0f,%.0f %.0f,%.0f\n",
                    face.box[0], face.box[1], face.box[2], face.box[3], d.box.x, d.box.y, d.box.w, d.box.h,
                    landmarkError, d.eyes[0].x, d.eyes[0].y, d.eyes[1].x, d.eyes[1].y);
      if (face.analysed && face.analysis.irisesFound) {
        const VTL_POINT c1 = face.analysis.eyes[0].centre, c2 = face.analysis.eyes[1].centre;
        const double e =
            pairDistance({double(c1.x), double(c1.y)}, {double(c2.x), double(c2.y)}, d.eyes[0], d.eyes[1]) / 2 /
            interocular;
        if (eachFace)
          std::printf("    irises %d,%d r %d  %d,%d r %d  iris error %.4f\n", c1.x, c1.y,
                      face.analysis.eyes[0].radius, c2.x, c2.y, face.analysis.eyes[1].radius, e);
        irises.push_back({e, landmarkError, tuned});
        irisSum += e;
        irisWorst = std::max(irisWorst, e);
        ++irisCount;
      } else {
        irises.push_back({-1, landmarkError, tuned});
        if (eachFace)
          std::printf("    no irises\n");
      }
      mouths += face.analysed && face.analysis.mouthFound ? 1 : 0;
      if (landmarkError < 0) {
        ++withoutLandmarks;
        continue;
      }
      errors.push_back(landmarkError);
      setErrors[locatorTuned ? 0 : 1].push_back(landmarkError);
      photoSum += landmarkError;
      photoWorst = std::max(photoWorst, landmarkError);
      if (landmarkError > worst) {
        worst = landmarkError;
        worstPhoto = fs::path(path).filename().string();
      }
      ++matched;
    }
    std::printf("%-32s %5zu %5zu %7d", fs::path(path).filename().c_str(), report.faces.size(), theirs.size(),
                matched);
    if (matched > 0)
      std::printf(" %9.4f %9.4f", photoSum / matched, photoWorst);
    else
      std::printf(" %9s %9s", "-", "-");
    if (irisCount > 0)
      std::printf(" %6d %9.4f %9.4f\n", irisCount, irisSum / irisCount, irisWorst);
    else
      std::printf(" %6d %9s %9s\n", 0, "-", "-");
  }
  double mean = 0;
  for (double e : errors)
    mean += e;
  if (!errors.empty())
    mean /= static_cast<double>(errors.size());
  std::printf("faces matched with landmarks %zu, matched without landmarks %d\n", errors.size(),
              withoutLandmarks);
  if (!errors.empty())
    std::printf(
        "error in inter-ocular distances: mean %.4f (goal <= 0.06), worst %.4f on %s (goal <= 0.15)\n", mean,
        worst, worstPhoto.c_str());
  const char *const setNames[2] = {"tuned on (astronaut, --photos, first half of dlib's)",
                                   "held out (grace_hopper, second half of dlib's)"};
  for (int set = 0; set < 2; ++set) {
    const std::vector<double> &e = setErrors[set];
    if (e.empty())
      continue;
    double sum = 0;
    for (double v : e)
      sum += v;
    std::printf("  landmarks %s: %zu faces, mean %.4f, worst %.4f\n", setNames[set], e.size(),
                sum / double(e.size()), *std::max_element(e.begin(), e.end()));
  }
  // The iris figures by set, and apart for the faces whose landmarks are good, since the eye boxes the
  // analysis searches come from the landmarks.
  auto irisLine = [&](const char *name, auto keep) {
    std::vector<double> e;
    int faces = 0;
    for (const IrisRecord &r : irises) {
      if (!keep(r))
        continue;
      ++faces;
      if (r.error >= 0)
        e.push_back(r.error);
    }
    if (e.empty()) {
      std::printf("iris centres, %-34s none of %d matched faces\n", name, faces);
      return;
    }
    double sum = 0;
    for (double v : e)
      sum += v;
    const long within = std::count_if(e.begin(), e.end(), [](double v) { return v <= 0.10; });
    std::printf("iris centres, %-34s %3zu of %3d matched faces: mean %.4f, worst %.4f, %ld within 0.10\n", name,
                e.size(), faces, sum / static_cast<double>(e.size()), *std::max_element(e.begin(), e.end()),
                within);
  };
  const auto goodLandmarks = [](const IrisRecord &r) { return r.landmarkError >= 0 && r.landmarkError < 0.08; };
  std::printf("mouth lines found on %d of %d matched faces\n", mouths, matchedFaces);
  irisLine("all:", [](const IrisRecord &) { return true; });
  irisLine("landmark error < 0.08:", goodLandmarks);
  irisLine("tuned photos:", [](const IrisRecord &r) { return r.tuned; });
  irisLine("held out:", [](const IrisRecord &r) { return !r.tuned; });
  irisLine("held out, landmark error < 0.08:", [&](const IrisRecord &r) { return !r.tuned && goodLandmarks(r); });
}

// One photo's luma at the locator's size and the face blocks the engine hands over, made once.
struct LocatorInput {
  BeautyImage copy{};
  BeautyImage gray{};
  std::vector<LandmarkLocatorFace> faces;
  bool ready = false;

  explicit LocatorInput(const char *path) {
    installEyeSearchModule(VTL_PLUGIN_DIR);
    ImageReadRequest read;
    read.wantPreview = false;
    ImageReadResult photo;
    if (!readImageFile(path, read, photo))
      return;
    FacePictureBytes pixels;
    BeautyImage yuv{};
    if (!makeFacePicture(describeImage(photo.full8), true, pixels, yuv))
      return;
    FaceAllocator *allocator = FaceAllocator_Builtin();
    if (Beauty_ImageScaleToMaxSide(allocator, &yuv, 1280, &copy) != FaceStatus_Ok ||
        Beauty_ImageAllocGray(allocator, &gray, copy.width, copy.height) != FaceStatus_Ok)
      return;
    Beauty_ExtractPlaneRegion(&copy, 0, nullptr, &gray);
    FaceEngine *engine = nullptr;
    if (FaceEngine_Create(&engine) != FaceStatus_Ok)
      return;
    VTL_FACE *list = nullptr;
    std::int32_t count = 0;
    FaceEngine_DetectFaces(engine, &yuv, &list, &count);
    const double k = double(std::max(copy.width, copy.height)) / std::max(yuv.width, yuv.height);
    auto s = [k](std::int32_t v) { return static_cast<std::int32_t>(std::lround(v * k)); };
    for (std::int32_t i = 0; i < count; ++i) {
      const VTL_FACE &f = list[i];
      faces.push_back({sizeof(LandmarkLocatorFace), s(f.x), s(f.y), s(f.width), s(f.height), 0, s(f.eye1.x),
                       s(f.eye1.y), s(f.eye2.x), s(f.eye2.y), f.id, s(f.mouth.x), s(f.mouth.y), f.pose, 0});
    }
    FaceEngine_ReleaseFaces(engine, list, count);
    FaceEngine_Destroy(engine);
    ready = !faces.empty();
  }
  ~LocatorInput() {
    Beauty_ImageFree(FaceAllocator_Builtin(), &copy);
    Beauty_ImageFree(FaceAllocator_Builtin(), &gray);
  }
  LocatorInput(const LocatorInput &) = delete;
  LocatorInput &operator=(const LocatorInput &) = delete;
};

// The locator's whole cycle for one photo's faces as the engine runs it: create, set every face, detect
// on the 1280 copy, read every face's points, destroy. Time per item is time per face.
void BM_LocatorPerFace(benchmark::State &state) {
  static LocatorInput astronaut(kAstronaut), grace(kGraceHopper);
  LocatorInput &input = state.range(0) == 0 ? astronaut : grace;
  if (!input.ready) {
    state.SkipWithError("no face found to locate landmarks on");
    return;
  }
  const LandmarkLocatorParams params = {sizeof(LandmarkLocatorParams), 0, 0};
  std::int64_t located = 0;
  for (auto _ : state) {
    LandmarkLocator *locator = nullptr;
    if (LandmarkLocator_GetModule()->create(FaceAllocator_Builtin(), &params, &locator) != FaceStatus_Ok ||
        !locator) {
      state.SkipWithError("the landmark locator is not built in");
      return;
    }
    for (const LandmarkLocatorFace &face : input.faces)
      locator->operations->setFace(locator, &face);
    locator->operations->detect(locator, &input.gray);
    for (std::size_t i = 0; i < input.faces.size(); ++i) {
      const std::int32_t *points = nullptr;
      std::int32_t n = 0;
      if (locator->operations->getLandmarks(locator, static_cast<std::int32_t>(i), &points, &n) >= 0 && n > 0)
        ++located;
      benchmark::DoNotOptimize(points);
    }
    locator->operations->destroy(locator);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.faces.size()));
  state.counters["located"] = benchmark::Counter(static_cast<double>(located) / state.iterations());
}
BENCHMARK(BM_LocatorPerFace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  std::string folder;
  bool eachFace = false;
  std::vector<char *> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--photos" && i + 1 < argc)
      folder = argv[++i];
    else if (std::string(argv[i]) == "--dump" && i + 1 < argc)
      g_dump = std::fopen(argv[++i], "w");
    else if (std::string(argv[i]) == "--faces")
      eachFace = true;
    else
      rest.push_back(argv[i]);
  }
  printAccuracy(folder, eachFace);
  // The timing runs on one core: the first of those the program may use (taskset -c N picks it).
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  int core = 0;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    while (core < CPU_SETSIZE - 1 && !CPU_ISSET(core, &allowed))
      ++core;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(core, &one);
  sched_setaffinity(0, sizeof one, &one);
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
