/*
 * Supplies the detector tests with small detectors, pictures and hand-made cascades. Pictures own
 * their pixels and lend them out through input records; cascades own their classifiers and
 * response tables and lend out a model that points into them. Such an owner therefore has to stay
 * alive and in place while a detector uses what it lent.
 */
#include "tests/faceengine/detector/detectortestkit.h"

#include <cstdio>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "faceengine/kit/faceallocator.h"

TestDetector::TestDetector(std::uint32_t options, FaceAllocator *allocator) {
  FaceDetectorParams p{};
  p.size = 8;
  p.options = options;
  // A failure is only recorded and the test goes on, so the destructor has to allow for a null d.
  EXPECT_GE(FaceDetector_Create(allocator ? allocator : FaceAllocator_Builtin(), &p, &d, nullptr), 0);
}

TestDetector::~TestDetector() {
  if (d)
    FaceDetector_Destroy(d);
}

RgbPicture::RgbPicture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    : width(w), height(h), pixels(std::size_t(w) * h * 3) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      set(x, y, r, g, b);
}

void RgbPicture::set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // In a picture 2 pixels wide, pixel (1, 1) starts at byte (1 * 2 + 1) * 3 = 9.
  std::uint8_t *p = &pixels[(std::size_t(y) * width + x) * 3];
  p[0] = r;
  p[1] = g;
  p[2] = b;
}

FaceDetectorImage RgbPicture::input() const {
  FaceDetectorImage img{};
  img.size = sizeof img;
  img.width = width;
  img.height = height;
  img.stride = width * 3;
  img.format = 6;
  img.data = pixels.data();
  return img;
}

GreyPicture::GreyPicture(int w, int h, std::uint8_t value)
    : width(w), height(h), pixels(std::size_t(w) * h, value) {}

FaceDetectorImage GreyPicture::input() const {
  FaceDetectorImage img{};
  img.size = sizeof img;
  img.width = width;
  img.height = height;
  img.stride = width;
  img.format = 1;
  img.data = pixels.data();
  return img;
}

TestCascade::TestCascade() {
  // Classifier records point into the elements of tables. The reservation keeps those from moving
  // for up to 512 classifiers.
  tables.reserve(512);
}

void TestCascade::addConstant(std::int16_t response, std::int32_t threshold) {
  tables.emplace_back();
  tables.back().fill(response);
  PatternClassifier record{};
  record.threshold = threshold;
  record.kind = PatternNoCentre;
  record.x = 5;
  record.y = 5;
  record.responses = tables.back().data();
  patterns.push_back(record);
}

void TestCascade::addBox(const BoxClassifier &record, const std::array<std::int16_t, 256> &table) {
  tables.push_back(table);
  boxes.push_back(record);
  boxes.back().responses = tables.back().data();
}

// Needs at least one classifier and must follow the last add, because the stages point into the
// vectors and the model into this object.
const CascadeModel *TestCascade::finish(std::int32_t scoreScale, std::int32_t strictSpan) {
  int count = 0;
  if (!boxes.empty())
    stages[count++] = CascadeStage{boxes.data(), std::int32_t(boxes.size()), sizeof(BoxClassifier)};
  if (!patterns.empty())
    stages[count++] = CascadeStage{patterns.data(), std::int32_t(patterns.size()), sizeof(PatternClassifier)};
  model.stages = stages;
  model.stageCount = count;
  model.finalThreshold = !patterns.empty() ? patterns.back().threshold : boxes.back().threshold;
  model.scoreScale = scoreScale;
  model.strictSpan = strictSpan;
  return &model;
}

PlantedCascade::PlantedCascade() {
  BoxClassifier centre{};
  centre.threshold = 500;
  centre.kind = BoxCentreSurround;
  // Blocks of 6 x 6 units from (2, 2): the middle block covers 8..13 of the 22-unit window.
  centre.x = 8;
  centre.y = 8;
  centre.w = 6;
  centre.h = 6;
  centre.shift = 10;
  std::array<std::int16_t, 256> table{};
  // Indices 48 to 63 answer 1000, above the threshold of 500; the others answer 0.
  for (int i = 48; i < 64; ++i)
    table[i] = 1000;
  cascade.addBox(centre, table);
  cascade.finish();
}

void TestModels::put(int poseTable, int orientation, int baseSize, const CascadeModel *model) {
  // Filling both variants lets the search find the model whichever one it uses.
  for (int variant = 0; variant < 2; ++variant)
    tables.slots[poseTable][FaceDetector_CascadeSlot(orientation, variant, baseSize)] = model;
}

RgbPicture LoadAstronaut() {
  RgbPicture picture(1, 1, 0, 0, 0);
  FILE *file = std::fopen(VTL_ENGINE_TEST_DATA "/astronaut-384.jpg", "rb");
  // A missing file yields a 1 x 1 black picture.
  if (!file)
    return picture;
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // Reading the header sets a default colour space and starting decompression uses it, so the
  // choice belongs between the two.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  picture = RgbPicture(int(info.output_width), int(info.output_height), 0, 0, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.pixels.data() + std::size_t(info.output_scanline) * info.output_width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return picture;
}
