#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <opencv2/objdetect.hpp>

#include "faceengine/detector/eyelocation.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/eyecascade/eyecascade.h"
#include "faceengine/kit/faceallocator.h"

namespace {

struct Grey {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

Grey astronaut() {
  Grey g;
  FILE *file = std::fopen(VTL_ENGINE_TEST_DATA "/astronaut-384.jpg", "rb");
  if (!file)
    return g;
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(&info);
  g.width = int(info.output_width);
  g.height = int(info.output_height);
  g.pixels.resize(std::size_t(g.width) * std::size_t(g.height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = g.pixels.data() + std::size_t(info.output_scanline) * std::size_t(g.width);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return g;
}

std::vector<FaceNode> detect(const Grey &g, std::int32_t minFaceSize = 0) {
  FaceEyeCascade_Install();
  FaceDetector *d = nullptr;
  FaceDetectorParams params{};
  params.size = 80;
  params.options = FaceDetectorOption_EyeSearch;
  params.minFaceSize = minFaceSize;
  std::vector<FaceNode> faces;
  if (FaceDetector_Create(FaceAllocator_Builtin(), &params, &d, nullptr) != 0)
    return faces;
  FaceDetectorImage in{};
  in.size = sizeof in;
  in.format = 1;
  in.width = g.width;
  in.height = g.height;
  in.stride = g.width;
  in.data = g.pixels.data();
  FaceDetector_Detect(d, &in, nullptr, nullptr);
  for (FaceNode *f = FaceDetector_NextFace(d, nullptr); f; f = FaceDetector_NextFace(d, f))
    faces.push_back(*f);
  FaceDetector_Destroy(d);
  return faces;
}

// The roll of the line between the two strongest eyes OpenCV groups in the face's upper half.
double openCvEyeLine(const Grey &g, const DetectorRegion &face) {
  cv::CascadeClassifier eyes(VTL_EYE_CASCADE);
  const cv::Mat image(g.height, g.width, CV_8UC1, const_cast<std::uint8_t *>(g.pixels.data()));
  std::vector<cv::Rect> found;
  eyes.detectMultiScale(image(cv::Rect(face.x, face.y, face.width, face.height / 2)), found, 1.1, 3, 0,
                        cv::Size(10, 10));
  if (found.size() < 2)
    return NAN;
  const cv::Rect &a = found[0].x < found[1].x ? found[0] : found[1];
  const cv::Rect &b = found[0].x < found[1].x ? found[1] : found[0];
  return std::atan2((b.y + b.height / 2.0) - (a.y + a.height / 2.0),
                    (b.x + b.width / 2.0) - (a.x + a.width / 2.0)) *
         180.0 / M_PI;
}

TEST(EyeCascade, TheAstronautGetsBothEyesInTheUpperHalfOfHerFace) {
  const Grey g = astronaut();
  ASSERT_EQ(g.width, 384);
  const auto faces = detect(g);
  ASSERT_EQ(faces.size(), 1u);
  const FaceNode &f = faces[0];
  const DetectorRegion &face = f.rect;
  for (const DetectorRegion *e : {&f.eyeA, &f.eyeB}) {
    ASSERT_GT(e->width, 0);
    const int cx = e->x + e->width / 2, cy = e->y + e->height / 2;
    EXPECT_GE(cx, face.x);
    EXPECT_LT(cx, face.x + face.width);
    EXPECT_GE(cy, face.y);
    EXPECT_LT(cy, face.y + face.height / 2);
  }
  // Eye A is the left eye of the upright face.
  EXPECT_LT(f.eyeA.x, f.eyeB.x);
  EXPECT_GT(f.eyeDistance, face.width / 4);
  const double line = openCvEyeLine(g, face);
  ASSERT_FALSE(std::isnan(line));
  // A face turned clockwise lifts eye A, and its angle is the slope of the line from A down to B.
  // The eyes come from a vote map of at most 42 cells across the crop, about 2.4 pixels of this
  // 99-pixel face, so each eye may sit a cell off: about 4 degrees on a 33-pixel eye line.
  EXPECT_NEAR(f.faceAngle, line, 5.0) << line;
}

// The raw windows of OpenCV's own search of the crop, in the order (x, y, side) sorts them.
std::vector<std::vector<int>> openCvRawEyes(const cv::Mat &crop) {
  cv::CascadeClassifier eyes(VTL_EYE_CASCADE);
  std::vector<cv::Rect> found;
  eyes.detectMultiScale(crop, found, 1.1, 0, 0, cv::Size(20, 20));
  std::vector<std::vector<int>> windows;
  for (const cv::Rect &r : found)
    windows.push_back({r.x, r.y, r.width});
  std::sort(windows.begin(), windows.end());
  return windows;
}

TEST(EyeCascade, TheSearchFindsOpenCvsRawWindowsWindowForWindow) {
  const Grey g = astronaut();
  ASSERT_EQ(g.width, 384);
  const cv::Mat image(g.height, g.width, CV_8UC1, const_cast<std::uint8_t *>(g.pixels.data()));
  // Her face's upper part, an odd-sized piece of it, the whole picture, and crops at the search's
  // smallest size and below it.
  const struct {
    const char *name;
    cv::Rect crop;
  } cases[] = {{"face", {150, 60, 110, 70}},
               {"odd", {163, 71, 77, 43}},
               {"whole", {0, 0, 384, 384}},
               {"smallest", {180, 80, 20, 20}},
               {"too small", {180, 80, 19, 40}}};
  for (const auto &c : cases) {
    const cv::Mat crop = image(c.crop).clone();
    std::vector<std::int32_t> hits(3 * 4096);
    const std::int32_t n = FaceEyeCascade_Search(crop.data, crop.cols, crop.rows, hits.data(), 4096);
    std::vector<std::vector<int>> ours;
    for (std::int32_t i = 0; i < n; ++i)
      ours.push_back({hits[3 * i], hits[3 * i + 1], hits[3 * i + 2]});
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(ours, openCvRawEyes(crop)) << c.name;
    if (std::string(c.name) == "face") {
      EXPECT_GT(n, 4) << "the face crop holds both eyes";
    }
  }
}

TEST(EyeCascade, TheSearchStopsAtTheCapacity) {
  const Grey g = astronaut();
  ASSERT_EQ(g.width, 384);
  const cv::Mat crop = cv::Mat(g.height, g.width, CV_8UC1,
                               const_cast<std::uint8_t *>(g.pixels.data()))(cv::Rect(150, 60, 110, 70))
                           .clone();
  std::vector<std::int32_t> hits(3 * 3 + 1, -7);
  EXPECT_EQ(FaceEyeCascade_Search(crop.data, crop.cols, crop.rows, hits.data(), 3), 3);
  EXPECT_EQ(hits.back(), -7);
}

TEST(EyeCascade, AFaceTooSmallForTheSearchKeepsNoEyes) {
  // A 40-pixel face below a 60-pixel minimum.
  FaceNode node{};
  node.trackRect = DetectorRegion{10, 10, 40, 40};
  node.detectAngle = 0;
  FaceDetector *d = nullptr;
  FaceDetectorParams params{};
  params.size = 80;
  params.options = FaceDetectorOption_EyeSearch;
  params.minFaceSize = 60;
  ASSERT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), &params, &d, nullptr), 0);
  FaceEyeCascade_Install();
  std::vector<std::uint8_t> plane(100 * 100 * 3 / 2, 128);
  d->workingImage.width = 100;
  d->workingImage.height = 100;
  d->workingImage.data = plane.data();
  d->minFaceSize = 60;
  node.eyeA = DetectorRegion{1, 1, 5, 5};
  d->faces.first = &node;
  d->faces.last = &node;
  EXPECT_EQ(FaceDetector_LocateEyes(d), 0);
  d->faces.first = d->faces.last = nullptr;
  d->workingImage = DetectorPlane{};
  FaceDetector_Destroy(d);
  EXPECT_EQ(node.eyeA.width, 0);
  EXPECT_EQ(node.eyeB.width, 0);
  EXPECT_EQ(node.faceAngle, 0);
  EXPECT_EQ(node.eyeDistance, 0);
}

} // namespace
