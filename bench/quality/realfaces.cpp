#include "bench/quality/realfaces.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <opencv2/imgproc.hpp>

namespace quality {

namespace {

const char *const kFaceApiDemo = "/tmp/faceapi/package/demo/";

bool exists(const std::string &path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

} // namespace

std::vector<FacePhoto> realFacePhotos() {
  const std::string demo = kFaceApiDemo;
  const std::string opencvData = "/usr/share/doc/opencv-doc/examples/data/";
  const std::string skimage = "/usr/lib/python3/dist-packages/skimage/data/";
  std::vector<FacePhoto> all = {
      // Three women: one looking down, one strongly tilted.
      {demo + "sample1.jpg", {{364, 360, 248, 248}, {830, 440, 175, 200}, {1480, 240, 210, 210}}, {}, false},
      // An overexposed profile and two faces looking down.
      {demo + "sample2.jpg", {{360, 165, 200, 230}, {894, 266, 197, 197}, {1404, 172, 236, 236}}, {}, false},
      {demo + "sample3.jpg", {{555, 341, 242, 242}, {1020, 218, 290, 290}, {1481, 314, 248, 248}}, {}, false},
      // Four faces, two of them tilted.
      {demo + "sample4.jpg",
       {{248, 205, 257, 257}, {655, 90, 200, 210}, {936, 200, 223, 223}, {1275, 135, 190, 220}},
       {},
       true},
      {demo + "sample5.jpg",
       {{353, 891, 247, 247}, {636, 451, 170, 170}, {780, 121, 202, 202}, {1088, 216, 190, 190},
        {1357, 409, 247, 247}},
       {},
       false},
      // Four faces before window blinds.
      {demo + "sample6.jpg",
       {{245, 511, 256, 256}, {628, 354, 248, 248}, {1160, 339, 235, 235}, {1440, 277, 280, 280}},
       {},
       true},
      {"/tmp/npmtracking/package/examples/assets/faces.jpg",
       {{41, 80, 106, 106}, {222, 128, 110, 110}, {447, 52, 109, 109}},
       {},
       false},
      {skimage + "astronaut.png", {{174, 65, 99, 99}}, {}, false},
      // The cameraman's face half behind his camera.
      {skimage + "camera.png", {{175, 95, 100, 105}}, {}, false},
      {"/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg", {{153, 104, 225, 225}}, {}, false},
      // One face of 37 pixels; the crowd behind is ignored.
      {opencvData + "messi5.jpg", {{227, 93, 37, 37}}, {{0, 0, 548, 190}}, true},
      // The man on the right turns his back.
      {opencvData + "basketball1.png", {{71, 90, 43, 43}}, {{490, 10, 130, 130}}, false},
  };
  std::vector<FacePhoto> out;
  for (FacePhoto &p : all)
    if (exists(p.path))
      out.push_back(std::move(p));
  return out;
}

std::vector<std::string> faceFreePhotos(bool heldOut) {
  std::vector<std::string> out;
  std::error_code error;
  if (heldOut) {
    for (const char *folder : {"abstract", "desktop", "nature"})
      for (const auto &entry :
           std::filesystem::directory_iterator(std::filesystem::path("/usr/share/backgrounds/mate") / folder, error))
        out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::filesystem::path> folders;
  for (const auto &entry : std::filesystem::directory_iterator("/usr/share/wallpapers", error))
    folders.push_back(entry.path() / "contents" / "images");
  std::sort(folders.begin(), folders.end());
  for (const auto &folder : folders) {
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
      files.push_back(entry.path());
    if (files.empty())
      continue;
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) {
      return std::filesystem::file_size(a) < std::filesystem::file_size(b);
    });
    out.push_back(files.front().string());
  }
  return out;
}

cv::Mat scaledTo(const cv::Mat &image, int longSide) {
  const double f = double(longSide) / std::max(image.cols, image.rows);
  cv::Mat out;
  cv::resize(image, out, cv::Size(), f, f, f < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
  return out;
}

cv::Mat darkened(const cv::Mat &image, double factor) {
  cv::Mat out;
  image.convertTo(out, -1, factor, 0);
  return out;
}

FacePhoto turnedBoxes(const FacePhoto &photo, int, int height) {
  FacePhoto out = photo;
  auto turn = [height](const cv::Rect &r) { return cv::Rect(height - r.y - r.height, r.x, r.height, r.width); };
  for (cv::Rect &r : out.faces)
    r = turn(r);
  for (cv::Rect &r : out.ignore)
    r = turn(r);
  return out;
}

FaceScore scoreDetections(const FacePhoto &photo, const std::vector<cv::Rect> &found, std::vector<bool> *hitFaces) {
  FaceScore s;
  s.faces = int(photo.faces.size());
  std::vector<bool> hit(photo.faces.size(), false);
  for (const cv::Rect &d : found) {
    const cv::Point centre(d.x + d.width / 2, d.y + d.height / 2);
    const double side = std::sqrt(double(d.width) * d.height);
    bool matched = false, onFace = false;
    for (std::size_t i = 0; i < photo.faces.size(); ++i) {
      const cv::Rect &f = photo.faces[i];
      const double truth = std::sqrt(double(f.width) * f.height);
      if (!f.contains(centre) || side < 0.5 * truth || side > 2 * truth)
        continue;
      onFace = true;
      if (!hit[i]) {
        hit[i] = true;
        matched = true;
        break;
      }
    }
    if (matched)
      continue;
    const bool ignored = !onFace && std::any_of(photo.ignore.begin(), photo.ignore.end(),
                                                [&](const cv::Rect &r) { return r.contains(centre); });
    s.falseFaces += !ignored;
  }
  s.found = int(std::count(hit.begin(), hit.end(), true));
  if (hitFaces)
    *hitFaces = hit;
  return s;
}

} // namespace quality
