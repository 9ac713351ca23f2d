// The face detector against OpenCV's detectMultiScale with the same frontal cascade. Reference photos
// come from scripts/install-bench-deps.sh: the portraits of python3-skimage and python-matplotlib-data,
// and plasma-workspace-wallpapers and mate-backgrounds as face-free photos; composites are pasted here,
// nothing is stored.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "bench/quality/realfaces.h"
#include "faceengine/detector/eyelocation.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/windowevaluation.h"
#include "faceengine/engine/faceengine.h"
#include "faceengine/eyecascade/eyecascade.h"
#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/imagecopy.h"

namespace {

const char *const kPortraits[] = {
    "/usr/lib/python3/dist-packages/skimage/data/astronaut.png",
    "/usr/lib/python3/dist-packages/skimage/data/camera.png",
    "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg",
};
const char *const kCascade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml";
const char *const kProfileCascade = "/usr/share/opencv4/haarcascades/haarcascade_profileface.xml";

cv::Mat grey(const std::string &path) {
  cv::Mat image = cv::imread(path, cv::IMREAD_GRAYSCALE);
  return image;
}

cv::Mat scaledTo(const cv::Mat &image, int longSide) {
  const double f = double(longSide) / std::max(image.cols, image.rows);
  cv::Mat out;
  cv::resize(image, out, cv::Size(), f, f, f < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
  return out;
}

// mate-backgrounds' photos, on which nothing was tuned, brought to a 640-pixel long side.
std::vector<cv::Mat> otherBackgrounds() {
  std::vector<cv::Mat> out;
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const char *folder : {"abstract", "desktop", "nature"})
    for (const auto &entry : std::filesystem::directory_iterator(
             std::filesystem::path("/usr/share/backgrounds/mate") / folder, error))
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto &f : files) {
    cv::Mat g = grey(f.string());
    if (!g.empty())
      out.push_back(scaledTo(g, 640));
  }
  return out;
}

// The smallest picture of every wallpaper folder, brought to a 640-pixel long side.
std::vector<cv::Mat> backgrounds() {
  std::vector<cv::Mat> out;
  std::error_code error;
  std::vector<std::filesystem::path> folders;
  for (const auto &entry : std::filesystem::directory_iterator("/usr/share/wallpapers", error))
    folders.push_back(entry.path() / "contents" / "images");
  std::sort(folders.begin(), folders.end());
  for (const auto &folder : folders) {
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
      files.push_back(entry.path());
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) {
      return std::filesystem::file_size(a) < std::filesystem::file_size(b);
    });
    for (const auto &f : files) {
      cv::Mat g = grey(f.string());
      if (!g.empty()) {
        out.push_back(scaledTo(g, 640));
        break;
      }
    }
  }
  return out;
}

std::vector<cv::Rect> ours(const cv::Mat &image) {
  FaceDetector *d = nullptr;
  FaceDetectorParams params{};
  params.size = 80;
  params.options = FaceDetectorOption_EyeSearch;
  std::vector<cv::Rect> faces;
  if (FaceDetector_Create(FaceAllocator_Builtin(), &params, &d, nullptr) != 0)
    return faces;
  FaceDetectorImage in{};
  in.size = sizeof in;
  in.format = 1;
  in.width = image.cols;
  in.height = image.rows;
  in.stride = int(image.step);
  in.data = image.data;
  FaceDetector_Detect(d, &in, nullptr, nullptr);
  for (FaceNode *f = FaceDetector_NextFace(d, nullptr); f; f = FaceDetector_NextFace(d, f))
    faces.emplace_back(f->rect.x, f->rect.y, f->rect.width, f->rect.height);
  FaceDetector_Destroy(d);
  return faces;
}

std::vector<cv::Rect> theirs(cv::CascadeClassifier &c, const cv::Mat &image) {
  std::vector<cv::Rect> faces;
  c.detectMultiScale(image, faces, 1.1, 3, 0, cv::Size(20, 20));
  return faces;
}

bool hits(const std::vector<cv::Rect> &found, const cv::Rect &truth) {
  for (const cv::Rect &r : found) {
    const double overlap = (r & truth).area();
    if (overlap > 0.3 * (r | truth).area())
      return true;
  }
  return false;
}

// Standard deviation of the face box, for the contrast gate (1024 / 14, about 73).
double deviation(const cv::Mat &image, const cv::Rect &box) {
  cv::Scalar mean, sd;
  cv::meanStdDev(image(box), mean, sd);
  return sd[0];
}

// The astronaut at the given long side (the 1200-pixel preview, and a 320-pixel detection copy of it),
// one detection with eye search per iteration, one thread.
void BM_DetectPreview(benchmark::State &state) {
  const cv::Mat image = scaledTo(scaledTo(grey(kPortraits[0]), 1200), int(state.range(0)));
  if (image.empty()) {
    state.SkipWithError("python3-skimage is missing (scripts/install-bench-deps.sh)");
    return;
  }
  FaceEyeCascade_Install();
  std::size_t faces = 0;
  for (auto _ : state)
    faces = ours(image).size();
  state.counters["faces"] = double(faces);
}
BENCHMARK(BM_DetectPreview)->Arg(1200)->Arg(320)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the face engine's detection does with a 1200-pixel preview: a planar 4:2:0 copy of at most 320
// pixels, detected with the engine's option bits (skin guidance, roll hint, eye search) and angle list.
void BM_DetectEngineCopy(benchmark::State &state) {
  const cv::Mat colour = cv::imread(kPortraits[0], cv::IMREAD_COLOR);
  if (colour.empty()) {
    state.SkipWithError("python3-skimage is missing (scripts/install-bench-deps.sh)");
    return;
  }
  cv::Mat yuv;
  cv::cvtColor(scaledTo(colour, 1200), yuv, cv::COLOR_BGR2YUV_I420);
  const int W = yuv.cols, H = yuv.rows * 2 / 3;
  BeautyImage preview{};
  preview.format = BeautyFormat_Planar420;
  preview.width = std::uint32_t(W);
  preview.height = std::uint32_t(H);
  preview.planes[0] = {W, yuv.data};
  preview.planes[1] = {W / 2, yuv.data + W * H};
  preview.planes[2] = {W / 2, yuv.data + W * H + (W / 2) * (H / 2)};
  static const std::int16_t angles[] = {0, 90, -90, 30, -30, 60, -60, 45, -45, 135, -135, 180, 8191};
  FaceEyeCascade_Install();
  FaceAllocator *allocator = FaceAllocator_Builtin();
  std::size_t faces = 0;
  for (auto _ : state) {
    BeautyImage copy{};
    if (Beauty_ImageScaleToMaxSide(allocator, &preview, 320, &copy) != 0) {
      state.SkipWithError("the copy failed");
      return;
    }
    FaceDetectorParams params{};
    params.size = 80;
    params.options = 0x822;
    params.regionWidthPercent = params.regionHeightPercent = 100;
    params.angles = angles;
    FaceDetector *d = nullptr;
    if (FaceDetector_Create(allocator, &params, &d, nullptr) == 0) {
      const std::uint8_t *planes[3] = {copy.planes[0].data, copy.planes[1].data, copy.planes[2].data};
      FaceDetectorImage in{};
      in.size = sizeof in;
      in.width = int(copy.width);
      in.height = int(copy.height);
      in.stride = copy.planes[0].stride;
      in.format = 9;
      in.data = planes;
      in.stride0 = copy.planes[0].stride;
      in.plane0 = planes[0];
      in.stride1 = copy.planes[1].stride;
      in.plane1 = planes[1];
      in.stride2 = copy.planes[2].stride;
      in.plane2 = planes[2];
      FaceDetector_Detect(d, &in, nullptr, nullptr);
      faces = std::size_t(FaceDetector_FaceCount(d));
      FaceDetector_Destroy(d);
    }
    Beauty_ImageFree(allocator, &copy);
  }
  state.counters["faces"] = double(faces);
}
BENCHMARK(BM_DetectEngineCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// A margin of a quarter around the largest box, as a head pasted with its surroundings.
cv::Mat headAround(const cv::Mat &g, const std::vector<cv::Rect> &found) {
  const cv::Rect f = *std::max_element(
      found.begin(), found.end(), [](const cv::Rect &a, const cv::Rect &b) { return a.area() < b.area(); });
  const int m = f.width / 4;
  const cv::Rect r =
      cv::Rect(f.x - m, f.y - m, f.width + 2 * m, f.height + 2 * m) & cv::Rect(0, 0, g.cols, g.rows);
  return g(r).clone();
}

struct Recall {
  int ours = 0, theirs = 0, harsh = 0, harshMissed = 0;
};

// 50 composites: the heads in turn at 30..90 px pasted onto the backgrounds at seeded places.
template <typename Theirs>
Recall composites(const std::vector<cv::Mat> &bare, const std::vector<cv::Mat> &heads, Theirs theirDetect) {
  Recall r;
  std::mt19937 random(50);
  for (int i = 0; i < 50; ++i) {
    cv::Mat picture = bare[std::size_t(i) % bare.size()].clone();
    const cv::Mat &face = heads[std::size_t(i) % heads.size()];
    const int side = 30 + i * 60 / 49;
    const int pasted = side * 3 / 2;
    cv::Mat small;
    cv::resize(face, small, cv::Size(pasted, pasted), 0, 0, cv::INTER_AREA);
    const int x = int(random() % unsigned(picture.cols - pasted)),
              y = int(random() % unsigned(picture.rows - pasted));
    small.copyTo(picture(cv::Rect(x, y, pasted, pasted)));
    const cv::Rect truth(x + (pasted - side) / 2, y + (pasted - side) / 2, side, side);
    const bool found = hits(ours(picture), truth);
    r.ours += found;
    r.theirs += hits(theirDetect(picture), truth);
    if (deviation(picture, truth) > 1024.0 / 14) {
      ++r.harsh;
      r.harshMissed += !found;
    }
  }
  return r;
}

// Recall on 50 frontal composites (the portraits' faces that OpenCV finds) and on 50 profile
// composites (the profile OpenCV's profile cascade finds in the portraits, and its mirror image), and
// false detections on the bare backgrounds and on mate-backgrounds' photos, for the detector and for
// OpenCV (frontal cascade; its profile cascade on both sides counted apart on the wallpapers).
void BM_Fidelity(benchmark::State &state) {
  cv::CascadeClassifier opencv(kCascade);
  cv::CascadeClassifier opencvProfile(kProfileCascade);
  const std::vector<cv::Mat> bare = backgrounds();
  std::vector<cv::Mat> faces, profiles;
  for (const char *p : kPortraits) {
    const cv::Mat g = grey(p);
    if (g.empty())
      continue;
    const std::vector<cv::Rect> found = theirs(opencv, g);
    if (!found.empty())
      faces.push_back(headAround(g, found));
    std::vector<cv::Rect> side;
    opencvProfile.detectMultiScale(g, side, 1.1, 3, 0, cv::Size(20, 20));
    if (found.empty() && !side.empty() && profiles.empty()) {
      profiles.push_back(headAround(g, side));
      cv::Mat mirrored;
      cv::flip(profiles.back(), mirrored, 1);
      profiles.push_back(mirrored);
    }
  }
  if (bare.empty() || faces.empty() || profiles.empty() || opencv.empty() || opencvProfile.empty()) {
    state.SkipWithError("reference photos are missing (scripts/install-bench-deps.sh)");
    return;
  }
  // OpenCV's profile cascade knows one side: the other is searched in the mirrored picture.
  auto theirProfiles = [&](const cv::Mat &picture) {
    std::vector<cv::Rect> found, other;
    opencvProfile.detectMultiScale(picture, found, 1.1, 3, 0, cv::Size(20, 20));
    cv::Mat mirrored;
    cv::flip(picture, mirrored, 1);
    opencvProfile.detectMultiScale(mirrored, other, 1.1, 3, 0, cv::Size(20, 20));
    for (cv::Rect r : other)
      found.push_back(cv::Rect(picture.cols - r.x - r.width, r.y, r.width, r.height));
    return found;
  };
  const std::vector<cv::Mat> other = otherBackgrounds();
  Recall frontal, profile;
  int ourFalse = 0, theirFalse = 0, theirProfileFalse = 0, ourOtherFalse = 0, theirOtherFalse = 0;
  for (auto _ : state) {
    frontal = composites(bare, faces, [&](const cv::Mat &picture) { return theirs(opencv, picture); });
    profile = composites(bare, profiles, theirProfiles);
    ourFalse = theirFalse = theirProfileFalse = ourOtherFalse = theirOtherFalse = 0;
    for (const cv::Mat &b : bare) {
      ourFalse += int(ours(b).size());
      theirFalse += int(theirs(opencv, b).size());
      theirProfileFalse += int(theirProfiles(b).size());
    }
    for (const cv::Mat &b : other) {
      ourOtherFalse += int(ours(b).size());
      theirOtherFalse += int(theirs(opencv, b).size() + theirProfiles(b).size());
    }
  }
  state.counters["composites"] = 50;
  state.counters["recall_ours"] = frontal.ours;
  state.counters["recall_opencv"] = frontal.theirs;
  state.counters["profile_recall_ours"] = profile.ours;
  state.counters["profile_recall_opencv"] = profile.theirs;
  state.counters["facefree_photos"] = double(bare.size());
  state.counters["false_ours"] = ourFalse;
  state.counters["false_opencv"] = theirFalse;
  // OpenCV's profile cascade on both sides of the wallpapers, and both detectors on mate-backgrounds.
  state.counters["false_opencv_profile"] = theirProfileFalse;
  state.counters["other_photos"] = double(other.size());
  state.counters["other_false_ours"] = ourOtherFalse;
  state.counters["other_false_opencv"] = theirOtherFalse;
  state.counters["sigma_over_73"] = frontal.harsh + profile.harsh;
  state.counters["sigma_over_73_missed"] = frontal.harshMissed + profile.harshMissed;
}
BENCHMARK(BM_Fidelity)->Unit(benchmark::kSecond)->Iterations(1);

// Per-window agreement: of the windows OpenCV's walk accepts at one of its window sizes (20 x 1.1^k
// rounded; raw, before grouping) on 50 composites, the share the detector's full model accepts at the
// same place (its 22-unit window one unit around OpenCV's 20-unit one), upright, without the roll and
// pose checks. Frontal: the frontal composites and cascade. Profile: the profile composites, OpenCV's
// profile cascade on the picture (pose +90) and on its mirror image (pose -90).
void windowAgreement(benchmark::State &state, bool profile) {
  const int side = int(state.range(0));
  cv::CascadeClassifier opencv(profile ? kProfileCascade : kCascade);
  cv::CascadeClassifier frontalCascade(kCascade);
  const std::vector<cv::Mat> bare = backgrounds();
  std::vector<cv::Mat> faces;
  for (const char *p : kPortraits) {
    const cv::Mat g = grey(p);
    const std::vector<cv::Rect> found = g.empty() ? std::vector<cv::Rect>() : theirs(frontalCascade, g);
    if (!profile && !found.empty())
      faces.push_back(headAround(g, found));
    if (profile && !g.empty() && found.empty() && faces.empty()) {
      const std::vector<cv::Rect> sides = theirs(opencv, g);
      if (!sides.empty()) {
        faces.push_back(headAround(g, sides));
        cv::Mat mirrored;
        cv::flip(faces.back(), mirrored, 1);
        faces.push_back(mirrored);
      }
    }
  }
  if (bare.empty() || faces.empty() || opencv.empty()) {
    state.SkipWithError("reference photos are missing (scripts/install-bench-deps.sh)");
    return;
  }
  std::int64_t theirWindows = 0, agreed = 0;
  for (auto _ : state) {
    theirWindows = agreed = 0;
    std::mt19937 random(50);
    for (int i = 0; i < 50; ++i) {
      cv::Mat picture = bare[std::size_t(i) % bare.size()].clone();
      const cv::Mat &face = faces[std::size_t(i) % faces.size()];
      // The face about as large as the window, so that windows at this size are faces.
      const int pasted = side * 3 / 2;
      cv::Mat small;
      cv::resize(face, small, cv::Size(pasted, pasted), 0, 0, cv::INTER_AREA);
      const int x = int(random() % unsigned(picture.cols - pasted)),
                y = int(random() % unsigned(picture.rows - pasted));
      small.copyTo(picture(cv::Rect(x, y, pasted, pasted)));
      std::vector<cv::Rect> windows, mirroredWindows;
      std::vector<int> levels;
      std::vector<double> weights;
      const cv::Size size(side, side);
      opencv.detectMultiScale(picture, windows, levels, weights, 1.1, 0, 0, size, size, true);
      std::vector<std::int32_t> poses(windows.size(), profile ? 90 : 0);
      if (profile) {
        cv::Mat mirrored;
        cv::flip(picture, mirrored, 1);
        opencv.detectMultiScale(mirrored, mirroredWindows, levels, weights, 1.1, 0, 0, size, size, true);
        for (const cv::Rect &r : mirroredWindows) {
          windows.push_back(cv::Rect(picture.cols - r.x - r.width, r.y, r.width, r.height));
          poses.push_back(-90);
        }
      }
      FaceDetector *d = nullptr;
      FaceDetectorParams params{};
      params.size = 80;
      if (FaceDetector_Create(FaceAllocator_Builtin(), &params, &d, nullptr) != 0)
        continue;
      FaceDetectorImage in{};
      in.size = sizeof in;
      in.format = 1;
      in.width = picture.cols;
      in.height = picture.rows;
      in.stride = int(picture.step);
      in.data = picture.data;
      // Leaves the picture's integrals in place for the window checks below.
      FaceDetector_Detect(d, &in, nullptr, nullptr);
      for (std::size_t k = 0; k < windows.size(); ++k) {
        const cv::Rect &w = windows[k];
        if (w.width != size.width)
          continue;
        const std::int32_t scale = w.width * 1024 / 20;
        const std::int32_t unit = scale >> 10;
        d->baseSize = 22;
        d->scanScale = scale;
        d->areaNormaliser = std::int32_t((std::int64_t(1) << 30) / (std::int64_t(scale) * scale));
        FaceDetector_VarianceShifts((scale * 22) >> 10, d->squareShift, &d->varianceShiftA,
                                    &d->varianceShiftB);
        d->scanAngle = 0;
        d->scanPose = poses[k];
        ++theirWindows;
        agreed += FaceDetector_EvaluateWindow(d, w.x - unit, w.y - unit,
                                              WindowMainModel | WindowNewNormaliser | WindowKeepPose) >= 0;
      }
      FaceDetector_Destroy(d);
    }
  }
  state.counters["opencv_windows"] = double(theirWindows);
  state.counters["agreement_percent"] = theirWindows ? 100.0 * double(agreed) / double(theirWindows) : 0;
}

void BM_WindowAgreement(benchmark::State &state) {
  windowAgreement(state, false);
}
BENCHMARK(BM_WindowAgreement)
    ->Arg(20)
    ->Arg(24)
    ->Arg(32)
    ->Arg(43)
    ->Arg(52)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_ProfileWindowAgreement(benchmark::State &state) {
  windowAgreement(state, true);
}
BENCHMARK(BM_ProfileWindowAgreement)
    ->Arg(20)
    ->Arg(24)
    ->Arg(32)
    ->Arg(43)
    ->Arg(52)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The engine's detection of one colour picture (planar 4:2:0), with its time, and the eyes of each face
// after the analysis.
struct EngineFaces {
  std::vector<cv::Rect> boxes;
  std::vector<bool> searchEyes, bothEyes;
  // The eyes as the detection gives them, before any analysis: eye1 x, y, eye2 x, y.
  std::vector<cv::Vec4i> eyes;
  // After the analysis: the eyes retouching gets, and the eyes of the landmarks the locator places from
  // the box alone, without the eye search's eyes (zero when it placed none).
  std::vector<cv::Vec4i> finalEyes, landmarkEyes;
  double milliseconds = 0;
};

// The calling thread's processor time: on a shared machine the time a photo takes on one core, without
// the waits for that core.
double threadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool eyeInside(const VTL_POINT &p, const cv::Rect &box) {
  const int m = box.width / 5;
  return (p.x || p.y) && p.x >= box.x - m && p.x < box.x + box.width + m && p.y >= box.y - m &&
         p.y < box.y + box.height + m;
}

bool bothEyes(const VTL_FACE &f) {
  const cv::Rect box(f.x, f.y, f.width, f.height);
  return eyeInside(f.eye1, box) && eyeInside(f.eye2, box) && (f.eye1.x != f.eye2.x || f.eye1.y != f.eye2.y);
}

EngineFaces engineFaces(const cv::Mat &colour, bool analyse) {
  EngineFaces out;
  cv::Mat even = colour(cv::Rect(0, 0, colour.cols & ~1, colour.rows & ~1)), yuv;
  cv::cvtColor(even, yuv, cv::COLOR_BGR2YUV_I420);
  const int W = even.cols, H = even.rows;
  BeautyImage picture{};
  picture.format = BeautyFormat_Planar420;
  picture.width = std::uint32_t(W);
  picture.height = std::uint32_t(H);
  picture.planes[0] = {W, yuv.data};
  picture.planes[1] = {W / 2, yuv.data + W * H};
  picture.planes[2] = {W / 2, yuv.data + W * H + (W / 2) * (H / 2)};
  FaceEngine *engine = nullptr;
  if (FaceEngine_Create(&engine) != FaceStatus_Ok)
    return out;
  VTL_FACE *list = nullptr;
  std::int32_t count = 0;
  const double start = threadMilliseconds();
  FaceEngine_DetectFaces(engine, &picture, &list, &count);
  out.milliseconds = threadMilliseconds() - start;
  for (std::int32_t i = 0; i < count; ++i) {
    out.boxes.emplace_back(list[i].x, list[i].y, list[i].width, list[i].height);
    out.searchEyes.push_back(bothEyes(list[i]));
    out.eyes.emplace_back(list[i].eye1.x, list[i].eye1.y, list[i].eye2.x, list[i].eye2.y);
  }
  if (analyse && count > 0)
    FaceEngine_AnalyseFaces(engine, &picture, list, count);
  for (std::int32_t i = 0; i < count; ++i) {
    out.bothEyes.push_back(bothEyes(list[i]));
    out.finalEyes.emplace_back(list[i].eye1.x, list[i].eye1.y, list[i].eye2.x, list[i].eye2.y);
  }
  FaceEngine_ReleaseFaces(engine, list, count);
  out.landmarkEyes.assign(std::size_t(count), cv::Vec4i());
  // The same detection once more, analysed without the eye search's eyes.
  if (analyse && count > 0 && FaceEngine_DetectFaces(engine, &picture, &list, &count) == FaceStatus_Ok) {
    for (std::int32_t i = 0; i < count; ++i)
      list[i].eye1 = list[i].eye2 = VTL_POINT{0, 0};
    FaceEngine_AnalyseFaces(engine, &picture, list, count);
    for (std::int32_t i = 0; i < count && std::size_t(i) < out.landmarkEyes.size(); ++i)
      if (list[i].landmarks) {
        cv::Point2d c[2];
        for (int e = 0; e < 2; ++e) {
          for (int k = 12 + 6 * e; k < 18 + 6 * e; ++k)
            c[e] += cv::Point2d(list[i].landmarks[k].x, list[i].landmarks[k].y) / 6.0;
        }
        out.landmarkEyes[std::size_t(i)] = cv::Vec4i(int(c[0].x), int(c[0].y), int(c[1].x), int(c[1].y));
      }
    FaceEngine_ReleaseFaces(engine, list, count);
  }
  FaceEngine_Destroy(engine);
  return out;
}

// The larger distance of two eyes to the landmark eyes (either way round), in eye distances of the
// landmark eyes; -1 without landmark eyes.
double eyeError(const cv::Vec4i &eyes, const cv::Vec4i &landmark) {
  const cv::Point2d l1(landmark[0], landmark[1]), l2(landmark[2], landmark[3]);
  const double d = cv::norm(l1 - l2);
  if (d <= 0)
    return -1;
  const cv::Point2d e1(eyes[0], eyes[1]), e2(eyes[2], eyes[3]);
  const double same = std::max(cv::norm(e1 - l1), cv::norm(e2 - l2));
  const double crossed = std::max(cv::norm(e1 - l2), cv::norm(e2 - l1));
  return std::min(same, crossed) / d;
}

std::vector<cv::Rect> scaledBoxes(const std::vector<cv::Rect> &boxes, double f) {
  std::vector<cv::Rect> out;
  for (const cv::Rect &r : boxes)
    out.emplace_back(int(std::lround(r.x * f)), int(std::lround(r.y * f)), int(std::lround(r.width * f)),
                     int(std::lround(r.height * f)));
  return out;
}

// One row of the real-photo table: faces found and false faces of ours and of OpenCV's frontal cascade
// at 1200 and 320 pixels, with the mean time per photo.
struct PhotoRow {
  quality::FaceScore ours, opencv1200, opencv320;
  int photos = 0, searchEyes = 0, bothEyes = 0;
  // Of the faces with both eyes from the eye search: those with landmark eyes to compare with, those
  // within a quarter of an eye distance of them, and the sum of their errors. Of all found faces with
  // landmark eyes: those whose retouching eyes lie more than an eighth of an eye distance off them.
  int searchCompared = 0, searchNear = 0, finalCompared = 0, finalOff = 0;
  double searchError = 0;
  double oursMs = 0, opencv1200Ms = 0, opencv320Ms = 0;

  void print(const char *name) const {
    const double n = photos ? photos : 1;
    std::printf("%-26s %5d %4d | %5d %5d %6.1f | %5d %5d %6.1f | %5d %5d %6.1f | %4d %4d\n", name, photos,
                ours.faces, ours.found, ours.falseFaces, oursMs / n, opencv1200.found, opencv1200.falseFaces,
                opencv1200Ms / n, opencv320.found, opencv320.falseFaces, opencv320Ms / n, searchEyes,
                bothEyes);
  }
};

void add(quality::FaceScore &to, const quality::FaceScore &s) {
  to.faces += s.faces;
  to.found += s.found;
  to.falseFaces += s.falseFaces;
}

double millisecondsOf(const std::function<void()> &f) {
  const double start = threadMilliseconds();
  f();
  return threadMilliseconds() - start;
}

// One photo at 1200 pixels through the engine (and its analysis for the eyes) and through OpenCV.
void measurePhoto(cv::CascadeClassifier &opencv, const cv::Mat &colour1200, const quality::FacePhoto &truth,
                  double toPhoto, PhotoRow &row, const std::string &label) {
  const EngineFaces e = engineFaces(colour1200, true);
  // The time is the median of three detections: a single one on a loaded machine, right after
  // OpenCV's runs have filled the caches, varies by a fifth.
  double times[3] = {e.milliseconds, engineFaces(colour1200, false).milliseconds,
                     engineFaces(colour1200, false).milliseconds};
  std::sort(times, times + 3);
  std::vector<bool> hit;
  std::vector<cv::Rect> found = scaledBoxes(e.boxes, toPhoto);
  const quality::FaceScore s = quality::scoreDetections(truth, found, &hit);
  add(row.ours, s);
  row.oursMs += times[1];
  // Eyes of the detections that hit a face.
  for (std::size_t i = 0; i < found.size(); ++i) {
    quality::FacePhoto one = truth;
    const quality::FaceScore alone = quality::scoreDetections(one, {found[i]});
    if (alone.found) {
      row.searchEyes += e.searchEyes[i];
      row.bothEyes += e.bothEyes[i];
      const double searchError = e.searchEyes[i] ? eyeError(e.eyes[i], e.landmarkEyes[i]) : -1;
      if (searchError >= 0) {
        ++row.searchCompared;
        row.searchNear += searchError <= 0.25;
        row.searchError += searchError;
      }
      const double finalError = eyeError(e.finalEyes[i], e.landmarkEyes[i]);
      if (finalError >= 0) {
        ++row.finalCompared;
        row.finalOff += finalError > 0.125;
      }
    }
  }
  for (std::size_t i = 0; i < hit.size(); ++i)
    if (!hit[i])
      std::printf("  missed %s face %zu (%d x %d)\n", label.c_str(), i + 1, truth.faces[i].width,
                  truth.faces[i].height);
  if (s.falseFaces)
    std::printf("  %d false in %s\n", s.falseFaces, label.c_str());
  cv::Mat grey1200, grey320;
  cv::cvtColor(colour1200, grey1200, cv::COLOR_BGR2GRAY);
  grey320 = quality::scaledTo(grey1200, 320);
  std::vector<cv::Rect> theirs1200, theirs320;
  row.opencv1200Ms += millisecondsOf([&] { theirs1200 = theirs(opencv, grey1200); });
  row.opencv320Ms += millisecondsOf([&] { theirs320 = theirs(opencv, grey320); });
  add(row.opencv1200, quality::scoreDetections(truth, scaledBoxes(theirs1200, toPhoto)));
  add(row.opencv320,
      quality::scoreDetections(
          truth, scaledBoxes(theirs320, toPhoto * 1200.0 / std::max(grey320.cols, grey320.rows))));
  ++row.photos;
}

// Photos of animals and no person, installed ones only: a cat's or dog's head is the likeliest false
// face. skimage's chelsea and coffee, dlib's dogs, opencv-doc's kitten and lomiri-wallpapers' dogs,
// birds and dragonfly.
std::vector<std::string> animalPhotos() {
  const std::string lomiri = "/usr/share/backgrounds/";
  std::vector<std::string> out;
  for (const std::string &path :
       {std::string("/usr/lib/python3/dist-packages/skimage/data/chelsea.png"),
        std::string("/usr/lib/python3/dist-packages/skimage/data/coffee.png"),
        std::string("/usr/share/doc/libdlib19.1/examples/faces/dogs.jpg"),
        std::string("/usr/share/doc/opencv-doc/opencv4/html/cat_det.jpg"),
        lomiri + "friends_by_Aitzol_Berasategi.jpg", lomiri + "Kleiber_by_Lukas_Baubkus.jpg",
        lomiri + "free_by_Peter_Nerlich.jpg", lomiri + "Dragonfly_by_Bolly.jpg"}) {
    std::error_code error;
    if (std::filesystem::exists(path, error))
      out.push_back(path);
  }
  return out;
}

// Photos with small faces: the real photos' faces brought down to 24..40 pixels (with a fifth of their
// side around them) and pasted at seeded places into the held-out face-free photos at 1200 pixels,
// three to a photo, the boxes known.
struct SmallFacePhoto {
  cv::Mat picture;
  quality::FacePhoto truth;
};

std::vector<SmallFacePhoto> smallFacePhotos(const std::vector<quality::FacePhoto> &photos) {
  std::vector<cv::Mat> crops;
  for (const quality::FacePhoto &p : photos) {
    const cv::Mat photo = cv::imread(p.path, cv::IMREAD_COLOR);
    for (const cv::Rect &f : p.faces) {
      const int m = std::max(f.width, f.height) / 5;
      const cv::Rect around = cv::Rect(f.x - m, f.y - m, f.width + 2 * m, f.height + 2 * m) &
                              cv::Rect(0, 0, photo.cols, photo.rows);
      if (!photo.empty() && around.area() > 0)
        crops.push_back(photo(around).clone());
    }
  }
  std::vector<SmallFacePhoto> out;
  const std::vector<std::string> free = quality::faceFreePhotos(true);
  if (crops.empty() || free.empty())
    return out;
  std::mt19937 random(24);
  const int count = 30, perPhoto = 3;
  for (int i = 0; i < count; i += perPhoto) {
    const cv::Mat photo = cv::imread(free[std::size_t(i / perPhoto) % free.size()], cv::IMREAD_COLOR);
    if (photo.empty())
      continue;
    SmallFacePhoto s{quality::scaledTo(photo, 1200), {"small faces", {}, {}, true}};
    for (int k = i; k < i + perPhoto; ++k) {
      const cv::Mat &crop = crops[std::size_t(k) % crops.size()];
      // The face's own side, without the fifth around it; VTL_SMALL_FACE_MIN and VTL_SMALL_FACE_MAX move
      // the row to other sizes (48 to 72 pixels: the small kind's faces in the 320-pixel copy).
      static const int lo =
          std::getenv("VTL_SMALL_FACE_MIN") ? std::atoi(std::getenv("VTL_SMALL_FACE_MIN")) : 24;
      static const int hi =
          std::getenv("VTL_SMALL_FACE_MAX") ? std::atoi(std::getenv("VTL_SMALL_FACE_MAX")) : 40;
      const int side = lo + k * (hi - lo) / (count - 1);
      const double f = side * 7.0 / 5.0 / std::max(crop.cols, crop.rows);
      cv::Mat small;
      cv::resize(crop, small, cv::Size(), f, f, cv::INTER_AREA);
      // Places on a grid of thirds, jittered, so that the pasted faces never meet.
      const int cellW = s.picture.cols / perPhoto, cellH = s.picture.rows;
      const int x = (k - i) * cellW + int(random() % unsigned(cellW - small.cols));
      const int y = int(random() % unsigned(cellH - small.rows));
      small.copyTo(s.picture(cv::Rect(x, y, small.cols, small.rows)));
      const int mx = small.cols / 7, my = small.rows / 7;
      s.truth.faces.emplace_back(x + mx, y + my, small.cols - 2 * mx, small.rows - 2 * my);
    }
    out.push_back(std::move(s));
  }
  return out;
}

// The detection benchmarks time one core, with the eye cascade the programs install.
void onOneCoreWithTheEyeCascade() {
  cpu_set_t one;
  CPU_ZERO(&one);
  // VTL_BENCH_CORE picks another core than the first, which a shared machine's other runs may hold.
  const char *core = std::getenv("VTL_BENCH_CORE");
  CPU_SET(core ? std::atoi(core) : 0, &one);
  sched_setaffinity(0, sizeof one, &one);
  // VTL_EYE_MODEL=1: the detector's own eye model in place of OpenCV's eye cascade.
  if (std::getenv("VTL_EYE_MODEL"))
    FaceDetector_SetEyeSearch(nullptr);
  else
    FaceEyeCascade_Install();
}

// The real photos with faces (as found, darkened to 0.35 and turned 90 degrees clockwise), the
// face-free photos and the animal photos (also darkened and turned either way; at their own size up to
// 1200 pixels), each at 1200 pixels as the preview is, through the engine's detection on one core and through
// OpenCV's detectMultiScale with the frontal cascade at 1200 and at 320 pixels, each timed in the thread's
// processor time. Held-out photos (no choice of the detector was made on them) are counted in rows of their
// own. A row of small faces (24..40 pixels, pasted into held-out face-free photos) follows.
// A face photo read and scaled to 1200 pixels on its long side; false when it cannot be read.
struct PhotoAt1200 {
  std::string name;
  cv::Mat photo, at1200;
};
bool readAt1200(const quality::FacePhoto &p, PhotoAt1200 &out) {
  out.photo = cv::imread(p.path, cv::IMREAD_COLOR);
  if (out.photo.empty())
    return false;
  out.name = std::filesystem::path(p.path).filename().string();
  out.at1200 = quality::scaledTo(out.photo, 1200);
  return true;
}

// The real-photo benches need the photo packages; without them they say which.
void skipWithoutPhotos(benchmark::State &state) {
  state.SkipWithError(
      "the photos are missing (scripts/install-bench-deps.sh, opencv-doc, face-api, tracking)");
}

void BM_RealPhotos(benchmark::State &state) {
  onOneCoreWithTheEyeCascade();
  cv::CascadeClassifier opencv(kCascade);
  const std::vector<quality::FacePhoto> photos = quality::realFacePhotos();
  if (photos.empty() || opencv.empty()) {
    skipWithoutPhotos(state);
    return;
  }
  for (auto _ : state) {
    PhotoRow rows[2][3], free[2], animals[4], small;
    for (const quality::FacePhoto &p : photos) {
      PhotoAt1200 read;
      if (!readAt1200(p, read))
        continue;
      const cv::Mat &photo = read.photo, &at1200 = read.at1200;
      const std::string &name = read.name;
      const double toPhoto = double(std::max(photo.cols, photo.rows)) / std::max(at1200.cols, at1200.rows);
      PhotoRow *set = rows[p.heldOut ? 1 : 0];
      measurePhoto(opencv, at1200, p, toPhoto, set[0], name);
      measurePhoto(opencv, quality::darkened(at1200, 0.35), p, toPhoto, set[1], name + " darkened");
      cv::Mat turned;
      cv::rotate(at1200, turned, cv::ROTATE_90_CLOCKWISE);
      measurePhoto(opencv, turned, quality::turnedBoxes(p, photo.cols, photo.rows), toPhoto, set[2],
                   name + " turned");
    }
    for (int held = 0; held < 2; ++held)
      for (const std::string &path : quality::faceFreePhotos(held != 0)) {
        const cv::Mat photo = cv::imread(path, cv::IMREAD_COLOR);
        if (photo.empty())
          continue;
        quality::FacePhoto none{path, {}, {}, held != 0};
        const cv::Mat at1200 = quality::scaledTo(photo, 1200);
        measurePhoto(opencv, at1200, none, double(std::max(photo.cols, photo.rows)) / 1200.0, free[held],
                     std::filesystem::path(path).filename().string());
      }
    for (const SmallFacePhoto &p : smallFacePhotos(photos))
      measurePhoto(opencv, p.picture, p.truth, 1.0, small, "small faces");
    for (const std::string &path : animalPhotos()) {
      const cv::Mat photo = cv::imread(path, cv::IMREAD_COLOR);
      if (photo.empty())
        continue;
      const quality::FacePhoto none{path, {}, {}, true};
      // At the photo's own size up to the preview's 1200 pixels, as the engine is given it.
      const int side = std::max(photo.cols, photo.rows);
      const cv::Mat at1200 = side > 1200 ? quality::scaledTo(photo, 1200) : photo;
      const double toPhoto = double(side) / std::max(at1200.cols, at1200.rows);
      const std::string name = std::filesystem::path(path).filename().string();
      measurePhoto(opencv, at1200, none, toPhoto, animals[0], name);
      measurePhoto(opencv, quality::darkened(at1200, 0.35), none, toPhoto, animals[1], name + " darkened");
      cv::Mat turned;
      cv::rotate(at1200, turned, cv::ROTATE_90_CLOCKWISE);
      measurePhoto(opencv, turned, none, toPhoto, animals[2], name + " turned");
      cv::rotate(at1200, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
      measurePhoto(opencv, turned, none, toPhoto, animals[3], name + " turned back");
    }
    std::printf("%-26s %5s %4s | %5s %5s %6s | %5s %5s %6s | %5s %5s %6s | %4s %4s\n", "", "photo", "face",
                "ours", "false", "ms", "cv1200", "false", "ms", "cv320", "false", "ms", "eyeS", "eyes");
    const char *names[2][3] = {{"tuned", "tuned darkened 0.35", "tuned turned 90"},
                               {"held out", "held out darkened 0.35", "held out turned 90"}};
    PhotoRow all[3];
    for (int held = 0; held < 2; ++held)
      for (int k = 0; k < 3; ++k) {
        rows[held][k].print(names[held][k]);
        add(all[k].ours, rows[held][k].ours);
        add(all[k].opencv1200, rows[held][k].opencv1200);
        add(all[k].opencv320, rows[held][k].opencv320);
        all[k].photos += rows[held][k].photos;
        all[k].searchEyes += rows[held][k].searchEyes;
        all[k].bothEyes += rows[held][k].bothEyes;
        all[k].searchCompared += rows[held][k].searchCompared;
        all[k].searchNear += rows[held][k].searchNear;
        all[k].searchError += rows[held][k].searchError;
        all[k].finalCompared += rows[held][k].finalCompared;
        all[k].finalOff += rows[held][k].finalOff;
        all[k].oursMs += rows[held][k].oursMs;
        all[k].opencv1200Ms += rows[held][k].opencv1200Ms;
        all[k].opencv320Ms += rows[held][k].opencv320Ms;
      }
    all[0].print("all");
    all[1].print("all darkened 0.35");
    all[2].print("all turned 90");
    free[0].print("face-free tuned");
    free[1].print("face-free held out");
    small.print("small faces 24-40 px");
    animals[0].print("animals");
    animals[1].print("animals darkened 0.35");
    animals[2].print("animals turned 90");
    animals[3].print("animals turned -90");
    // The eye search's eyes against the landmark eyes placed from the box alone.
    std::printf("\n%-26s %5s %6s %8s %6s %9s %6s\n", "eyes", "found", "search", "compared", "near",
                "mean err", "off");
    const char *allNames[3] = {"all", "all darkened 0.35", "all turned 90"};
    for (int k = 0; k < 3; ++k) {
      const PhotoRow &r = all[k];
      std::printf("%-26s %5d %6d %8d %6d %9.3f %3d/%-3d\n", allNames[k], r.ours.found, r.searchEyes,
                  r.searchCompared, r.searchNear, r.searchCompared ? r.searchError / r.searchCompared : 0.0,
                  r.finalOff, r.finalCompared);
    }
    int animalFalse = 0;
    for (const PhotoRow &r : animals)
      animalFalse += r.ours.falseFaces;
    state.counters["faces"] = all[0].ours.faces;
    state.counters["found"] = all[0].ours.found;
    state.counters["found_darkened"] = all[1].ours.found;
    state.counters["found_turned"] = all[2].ours.found;
    state.counters["false"] = all[0].ours.falseFaces + free[0].ours.falseFaces + free[1].ours.falseFaces;
    state.counters["false_animals"] = animalFalse;
    state.counters["both_eyes_percent"] = all[0].ours.found ? 100.0 * all[0].bothEyes / all[0].ours.found : 0;
    state.counters["search_eyes"] = all[0].searchEyes;
    state.counters["search_eyes_near"] = all[0].searchNear;
    state.counters["ms_per_photo"] = all[0].oursMs / std::max(1, all[0].photos);
    state.counters["small_faces"] = small.ours.faces;
    state.counters["small_found"] = small.ours.found;
    state.counters["small_false"] = small.ours.falseFaces;
  }
}
BENCHMARK(BM_RealPhotos)->Unit(benchmark::kSecond)->Iterations(1);

// The small-face row alone: each pasted face found or missed, with the time of each picture's detection;
// VTL_FACE_DUMP=folder writes each picture there as a PNG, for looking at the misses.
void BM_SmallFaces(benchmark::State &state) {
  onOneCoreWithTheEyeCascade();
  const std::vector<quality::FacePhoto> photos = quality::realFacePhotos();
  if (photos.empty()) {
    skipWithoutPhotos(state);
    return;
  }
  const char *dump = std::getenv("VTL_FACE_DUMP");
  cv::CascadeClassifier opencv(kCascade);
  for (auto _ : state) {
    quality::FaceScore total, opencvTotal;
    double ms = 0;
    int index = 0;
    for (const SmallFacePhoto &p : smallFacePhotos(photos)) {
      const EngineFaces e = engineFaces(p.picture, false);
      std::vector<bool> hit;
      const quality::FaceScore s = quality::scoreDetections(p.truth, e.boxes, &hit);
      add(total, s);
      ms += e.milliseconds;
      cv::Mat grey;
      cv::cvtColor(p.picture, grey, cv::COLOR_BGR2GRAY);
      std::vector<bool> theirHit;
      add(opencvTotal, quality::scoreDetections(p.truth, theirs(opencv, grey), &theirHit));
      for (std::size_t i = 0; i < hit.size(); ++i) {
        const cv::Rect &f = p.truth.faces[i];
        std::printf("  picture %d face %zu at %d,%d %d x %d %s%s\n", index, i + 1, f.x, f.y, f.width,
                    f.height, hit[i] ? "found" : "missed", theirHit[i] ? ", OpenCV found it" : "");
      }
      for (const cv::Rect &b : e.boxes)
        std::printf("  picture %d box %d,%d %d x %d\n", index, b.x, b.y, b.width, b.height);
      if (dump)
        cv::imwrite(std::string(dump) + "/small" + std::to_string(index) + ".png", p.picture);
      ++index;
    }
    state.counters["small_faces"] = total.faces;
    state.counters["small_found"] = total.found;
    state.counters["small_false"] = total.falseFaces;
    state.counters["ms_per_picture"] = ms / std::max(1, index);
    state.counters["opencv_found"] = opencvTotal.found;
    state.counters["opencv_false"] = opencvTotal.falseFaces;
  }
}
BENCHMARK(BM_SmallFaces)->Unit(benchmark::kSecond)->Iterations(1);

// The engine's detection alone on the pictures of the real-photo table (the face photos as found,
// darkened and turned, the face-free and the animal photos, at 1200 pixels), the time on one core as
// the median over rounds of each picture's processor time, summed over the face photos as found; the
// boxes of every picture, with their eyes, go into a fingerprint (and, with VTL_FACE_BOXES=file, into
// that file), so that a change of speed shows whether it kept every box and every eye.
void BM_EngineOnly(benchmark::State &state) {
  onOneCoreWithTheEyeCascade();
  const std::vector<quality::FacePhoto> photos = quality::realFacePhotos();
  if (photos.empty()) {
    skipWithoutPhotos(state);
    return;
  }
  struct Picture {
    std::string name;
    cv::Mat colour;
    bool timed;
  };
  std::vector<Picture> pictures;
  for (const quality::FacePhoto &p : photos) {
    PhotoAt1200 read;
    if (!readAt1200(p, read))
      continue;
    const cv::Mat &at1200 = read.at1200;
    const std::string &name = read.name;
    cv::Mat turned;
    cv::rotate(at1200, turned, cv::ROTATE_90_CLOCKWISE);
    pictures.push_back({name, at1200, true});
    pictures.push_back({name + " darkened", quality::darkened(at1200, 0.35), false});
    pictures.push_back({name + " turned", turned, false});
  }
  for (int held = 0; held < 2; ++held)
    for (const std::string &path : quality::faceFreePhotos(held != 0)) {
      const cv::Mat photo = cv::imread(path, cv::IMREAD_COLOR);
      if (!photo.empty())
        pictures.push_back(
            {std::filesystem::path(path).filename().string(), quality::scaledTo(photo, 1200), false});
    }
  for (const std::string &path : animalPhotos()) {
    const cv::Mat photo = cv::imread(path, cv::IMREAD_COLOR);
    if (!photo.empty())
      pictures.push_back({std::filesystem::path(path).filename().string(),
                          std::max(photo.cols, photo.rows) > 1200 ? quality::scaledTo(photo, 1200) : photo,
                          false});
  }
  // VTL_FACE_TIMED_ONLY=1 times the face photos as found alone, VTL_FACE_ROUNDS=n over n rounds, for
  // profiles and quick comparisons.
  if (std::getenv("VTL_FACE_TIMED_ONLY"))
    pictures.erase(
        std::remove_if(pictures.begin(), pictures.end(), [](const Picture &p) { return !p.timed; }),
        pictures.end());
  const int rounds = std::getenv("VTL_FACE_ROUNDS") ? std::atoi(std::getenv("VTL_FACE_ROUNDS")) : 5;
  std::vector<std::vector<double>> times(pictures.size());
  std::uint64_t fingerprint = 1469598103934665603ull;
  std::string boxes;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r)
      for (std::size_t i = 0; i < pictures.size(); ++i) {
        const EngineFaces e = engineFaces(pictures[i].colour, false);
        times[i].push_back(e.milliseconds);
        if (r > 0)
          continue;
        boxes += pictures[i].name;
        for (std::size_t k = 0; k < e.boxes.size(); ++k) {
          const cv::Rect &b = e.boxes[k];
          const cv::Vec4i &eye = e.eyes[k];
          boxes += " " + std::to_string(b.x) + "," + std::to_string(b.y) + "," + std::to_string(b.width) +
                   "," + std::to_string(b.height) + " eyes " + std::to_string(eye[0]) + "," +
                   std::to_string(eye[1]) + "," + std::to_string(eye[2]) + "," + std::to_string(eye[3]);
        }
        boxes += "\n";
      }
  }
  for (char c : boxes)
    fingerprint = (fingerprint ^ std::uint8_t(c)) * 1099511628211ull;
  if (const char *file = std::getenv("VTL_FACE_BOXES")) {
    if (std::FILE *f = std::fopen(file, "w")) {
      std::fputs(boxes.c_str(), f);
      std::fclose(f);
    }
  }
  double timed = 0, all = 0;
  int timedCount = 0;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    std::vector<double> t = times[i];
    std::nth_element(t.begin(), t.begin() + std::ptrdiff_t(t.size() / 2), t.end());
    const double median = t[t.size() / 2];
    all += median;
    if (pictures[i].timed) {
      timed += median;
      ++timedCount;
    }
  }
  state.counters["ms_per_photo"] = timed / std::max(1, timedCount);
  state.counters["ms_per_picture_all"] = all / double(std::max<std::size_t>(1, pictures.size()));
  state.counters["pictures"] = double(pictures.size());
  state.counters["fingerprint"] = double(fingerprint % 1000000007ull);
}
BENCHMARK(BM_EngineOnly)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
