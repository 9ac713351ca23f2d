// The engines' cascade face search on the 640-pixel grey copy the face finder makes: the frontal and the
// profile cascade over every window size, on one thread and on the engines' threads (run it under
// `taskset -c N-M`). VTL_BENCH_PHOTOS names the photos (separated by spaces); without it, a portrait
// and a few nature photos of the installed wallpapers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engines/cascade/cascadesearch.h"
#include "engines/cascade/opencvthreads.h"

namespace {

const std::string kCascades = "/usr/share/opencv4/haarcascades/";

std::vector<std::string> photoPaths() {
  std::vector<std::string> paths;
  if (const char *named = std::getenv("VTL_BENCH_PHOTOS")) {
    std::istringstream list(named);
    for (std::string path; list >> path;)
      paths.push_back(path);
    return paths;
  }
  return {"/usr/lib/python3/dist-packages/skimage/data/astronaut.png",
          "/usr/share/backgrounds/mate/nature/Garden.jpg",
          "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg",
          "/usr/share/backgrounds/mate/nature/LadyBird.jpg"};
}

// The face finder's copy: grey, at most 640 pixels on the long side, equalised.
cv::Mat searchCopy(const std::string &path) {
  cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
  if (grey.empty())
    return grey;
  const int longSide = std::max(grey.cols, grey.rows);
  if (longSide > 640) {
    const double scale = 640.0 / longSide;
    cv::Mat small;
    cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    grey = small;
  }
  cv::equalizeHist(grey, grey);
  return grey;
}

vtlengine::CascadeCopies &cascade(const std::string &name) {
  static vtlengine::CascadeCopies frontal, profile;
  static const bool loaded = frontal.load(kCascades + "haarcascade_frontalface_default.xml") &&
                             profile.load(kCascades + "haarcascade_profileface.xml");
  (void)loaded;
  return name == "frontal" ? frontal : profile;
}

void search(benchmark::State &state, const cv::Mat &grey, const std::string &which, bool singleThreaded) {
  vtlengine::CascadeCopies &copies = cascade(which);
  if (!copies.loaded() || copies.own() == nullptr) {
    state.SkipWithError("the cascades of opencv-data are not installed");
    return;
  }
  // The face finder's smallest face.
  const int minFace = std::max(20, std::min(grey.cols, grey.rows) / 16);
  std::size_t faces = 0;
  for (auto _ : state) {
    std::vector<cv::Rect> found;
    vtlengine::searchCascade(copies, grey, 4, cv::Size(minFace, minFace), singleThreaded, found);
    faces = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["faces"] = static_cast<double>(faces);
}

} // namespace

int main(int argc, char **argv) {
  // As in the engines, OpenCV's own calls (the scaled copies) stay on the searching threads.
  vtlengine::keepOpenCvOnCallingThreads();
  // Kept in place: the benchmarks hold references to them.
  static std::deque<cv::Mat> pictures;
  for (const std::string &path : photoPaths()) {
    cv::Mat grey = searchCopy(path);
    if (grey.empty())
      continue;
    pictures.push_back(grey);
    const std::string name = std::filesystem::path(path).stem().string();
    const cv::Mat &picture = pictures.back();
    for (const char *which : {"frontal", "profile"}) {
      for (bool single : {true, false}) {
        benchmark::RegisterBenchmark(
            (std::string(which) + (single ? "/one/" : "/threads/") + name).c_str(),
            [&picture, which, single](benchmark::State &state) { search(state, picture, which, single); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
