#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/cascademodel.h"
#include "faceengine/detector/tools/cascadeconverter.h"

namespace {

struct TestRect {
  int x, y, w, h;
  double weight;
};

struct TestStump {
  std::vector<TestRect> rects;
  // Boundary of F / sigma on the pattern's own weights, and the pattern's sign (rects = sign x pattern).
  double boundary;
  int sign;
  double left, right;
};

struct TestStage {
  double threshold;
  std::vector<TestStump> stumps;
};

// Two stages over every box kind; boundaries sit on table bin edges so the integer walk is exact.
std::vector<TestStage> fixture() {
  const std::vector<TestRect> edgeH = {{2, 3, 8, 4, -1}, {6, 3, 4, 4, 2}};
  const std::vector<TestRect> edgeV = {{4, 2, 6, 8, -1}, {4, 6, 6, 4, 2}};
  const std::vector<TestRect> lineH = {{1, 5, 18, 3, -1}, {7, 5, 6, 3, 3}};
  const std::vector<TestRect> lineV = {{5, 1, 4, 12, -1}, {5, 5, 4, 4, 3}};
  const std::vector<TestRect> checker = {{3, 3, 8, 6, -1}, {3, 3, 4, 3, 2}, {7, 6, 4, 3, 2}};
  const std::vector<TestRect> split = {{2, 12, 5, 5, 1}, {7, 12, 5, 5, -1}};
  return {
      {0.8125, {{edgeH, 0.5, -1, 0.125, 0.875}, {lineV, -1.25, -1, 0.75, 0.25}, {checker, 3.0, 1, 0.5, 0.0}}},
      {1.3125,
       {{edgeV, -7.5, -1, 0.25, 0.625},
        {lineH, 12.0, -1, 0.875, 0.125},
        {split, 0.0, 1, 0.0, 0.5},
        {edgeH, -3.0, -1, 0.625, 0.375}}},
  };
}

std::string cascadeXml(const std::vector<TestStage> &stages, int window = 20, bool tree = false,
                       bool tilted = false) {
  std::string x = "<?xml version=\"1.0\"?>\n<!--\n  Test notice.\n-->\n<opencv_storage>\n"
                  "<cascade type_id=\"opencv-cascade-classifier\"><stageType>BOOST</stageType>\n"
                  "<featureType>HAAR</featureType>\n<height>" +
                  std::to_string(window) + "</height>\n<width>" + std::to_string(window) +
                  "</width>\n<stageNum>" + std::to_string(stages.size()) + "</stageNum>\n<stages>\n";
  std::string features;
  char buffer[128];
  int index = 0;
  for (const TestStage &s : stages) {
    std::snprintf(buffer, sizeof buffer, "%.17g", s.threshold);
    x += "<_><maxWeakCount>" + std::to_string(s.stumps.size()) + "</maxWeakCount><stageThreshold>" + buffer +
         "</stageThreshold><weakClassifiers>\n";
    for (const TestStump &t : s.stumps) {
      // F / sigma = f / (sign sigma) and the source compares f / (324 sigma) with its threshold.
      std::snprintf(buffer, sizeof buffer, "%.17g", t.boundary * t.sign / 324.0);
      const int feature = index++;
      x += "<_><internalNodes>0 -1 " + std::to_string(feature) + " " + buffer +
           (tree && index == 2 ? " 1 -2 0 0.5" : "") + "</internalNodes><leafValues>" +
           std::to_string(t.left) + " " + std::to_string(t.right) + (tree && index == 2 ? " 0.25" : "") +
           "</leafValues></_>\n";
      features += "<_><rects>";
      for (const TestRect &r : t.rects)
        features += "<_>" + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) +
                    " " + std::to_string(r.h) + " " + std::to_string(r.weight) + "</_>";
      features += std::string("</rects><tilted>") + (tilted && index == 3 ? "1" : "0") + "</tilted></_>\n";
    }
    x += "</weakClassifiers></_>\n";
  }
  return x + "</stages>\n<features>\n" + features + "</features></cascade>\n</opencv_storage>\n";
}

std::string writeTemp(const std::string &name, const std::string &text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

// Stage by stage as the source evaluates it, with sigma 64 over a 20-unit model at (1, 1).
bool referenceAccepts(const std::vector<TestStage> &stages, const std::vector<int> &pixels) {
  for (const TestStage &s : stages) {
    double sum = 0;
    for (const TestStump &t : s.stumps) {
      double f = 0;
      for (const TestRect &r : t.rects)
        for (int y = r.y; y < r.y + r.h; ++y)
          for (int x = r.x; x < r.x + r.w; ++x)
            f += r.weight * pixels[std::size_t(y + 1) * 22 + std::size_t(x + 1)];
      const double threshold = t.boundary * t.sign / 324.0;
      sum += f / (324.0 * 64.0) < threshold ? t.left : t.right;
    }
    if (sum < s.threshold)
      return false;
  }
  return true;
}

TEST(CascadeConverter, RecordsDecideAsTheStageResetWalk) {
  const std::vector<TestStage> stages = fixture();
  ConvertedCascade converted;
  std::string error;
  ASSERT_TRUE(ConvertCascade(writeTemp("two-stage.xml", cascadeXml(stages)), &converted, &error)) << error;
  // Stage one, its complements, stage two.
  ASSERT_EQ(converted.records.size(), 3u + 3u + 4u);
  EXPECT_EQ(converted.stageEnds, (std::vector<std::int32_t>{3, 10}));
  std::int32_t previous = 0;
  int largest = 0;
  for (const ConvertedRecord &r : converted.records) {
    EXPECT_GE(r.threshold, previous);
    previous = r.threshold;
    for (std::int16_t e : r.table) {
      EXPECT_GE(e, 0);
      largest = std::max<int>(largest, e);
    }
  }
  EXPECT_EQ(largest, ConvertedMaxResponse);
  // The 8 x 4 edge at (2, 3) of the 20-unit model: two 4 x 4 blocks ending at (2 + 4 + 1, 3 + 4 + 1).
  EXPECT_EQ(converted.records[0].kind, 9);
  EXPECT_EQ(converted.records[0].x, 7);
  EXPECT_EQ(converted.records[0].y, 8);
  EXPECT_EQ(converted.records[0].w, 4);
  EXPECT_EQ(converted.records[0].h, 4);

  std::vector<BoxClassifier> records;
  for (const ConvertedRecord &r : converted.records)
    records.push_back({r.threshold, r.kind, r.x, r.y, r.w, r.h, r.shift, {}, r.table.data()});
  const CascadeStage cascadeStages[2] = {{records.data(), std::int32_t(records.size()), 24},
                                         {nullptr, 0, 16}};
  const CascadeModel model = {cascadeStages, 2,  0, records.back().threshold, 65536,
                              0x7FFFFF,      {}, 4, records[0].responses,     {}};

  std::mt19937 random(38);
  int accepted = 0, agreed = 0;
  const int windows = 400;
  for (int n = 0; n < windows; ++n) {
    // Noise over a random brightness ramp, so that every stump falls on both sides.
    std::vector<int> pixels(22 * 22);
    const int gx = int(random() % 41) - 20, gy = int(random() % 41) - 20, spread = 40 + int(random() % 200);
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 22; ++x) {
        const int v =
            128 + gx * (x - 11) / 2 + gy * (y - 11) / 2 + int(random() % unsigned(spread)) - spread / 2;
        pixels[std::size_t(y) * 22 + std::size_t(x)] = std::min(255, std::max(0, v));
      }
    std::vector<std::uint32_t> integral(23 * 23, 0);
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 22; ++x)
        integral[std::size_t(y + 1) * 23 + std::size_t(x + 1)] =
            std::uint32_t(pixels[std::size_t(y) * 22 + std::size_t(x)]) +
            integral[std::size_t(y) * 23 + std::size_t(x + 1)] +
            integral[std::size_t(y + 1) * 23 + std::size_t(x)] -
            integral[std::size_t(y) * 23 + std::size_t(x)];
    // Scale 1024: one unit a pixel; normaliser 16 is sigma 64.
    const WindowContext context = {
        integral.data(), 23, 1024, 0, 1, 23, 22, 16, 1024, 0, &FaceDetector_EvaluatorSets[EvaluatorIdentity]};
    const bool ours = FaceDetector_EvaluateCascade(&context, &model) >= 0;
    const bool reference = referenceAccepts(stages, pixels);
    accepted += reference;
    agreed += ours == reference;
    EXPECT_EQ(ours, reference) << "window " << n;
  }
  EXPECT_EQ(agreed, windows);
  // Both outcomes occur, so the agreement says something.
  EXPECT_GT(accepted, windows / 20);
  EXPECT_LT(accepted, windows - windows / 20);
}

TEST(CascadeConverter, RefusesWhatItCannotConvert) {
  const std::vector<TestStage> stages = fixture();
  struct Case {
    const char *name;
    std::string xml;
    const char *message;
  };
  const Case cases[] = {
      {"tree.xml", cascadeXml(stages, 20, true), "tree"},
      {"tilted.xml", cascadeXml(stages, 20, false, true), "tilted"},
      {"window28.xml", cascadeXml(stages, 28), "20 x 20"},
  };
  for (const Case &c : cases) {
    ConvertedCascade converted;
    std::string error;
    EXPECT_FALSE(ConvertCascade(writeTemp(c.name, c.xml), &converted, &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
  ConvertedCascade converted;
  std::string error;
  EXPECT_FALSE(ConvertCascade(::testing::TempDir() + "missing.xml", &converted, &error));
  EXPECT_FALSE(error.empty());
}

TEST(CascadeConverter, GeneratedSourceCarriesTheNotice) {
  ConvertedCascade converted;
  std::string error;
  const std::string path = writeTemp("notice.xml", cascadeXml(fixture()));
  ASSERT_TRUE(ConvertCascade(path, &converted, &error)) << error;
  const std::string source =
      WriteCascadeSource({{"TestModels", &converted, 1, 988, 0x7FFFFF, 4, 0, ""}}, ReadCascadeNotice(path));

  EXPECT_NE(source.find("//   Test notice.\n"), std::string::npos);
  // Variant 0 is the first stage's own records, a prefix of variant 1.
  EXPECT_NE(source.find("TestModelsStages0[2] = {{TestModelsRecords, 3, 24}"), std::string::npos);
  EXPECT_NE(source.find("TestModelsStages1[2] = {{TestModelsRecords, 10, 24}"), std::string::npos);
}

// A model may walk another's records, and a model's own tables hold only the records its variants walk.
TEST(CascadeConverter, ModelsShareRecordsAndWriteOnlyTheRecordsTheyWalk) {
  ConvertedCascade converted;
  std::string error;
  const std::string path = writeTemp("shared.xml", cascadeXml(fixture()));
  ASSERT_TRUE(ConvertCascade(path, &converted, &error)) << error;
  const std::string source = WriteCascadeSource({{"Whole", &converted, 1, 988, 0x7FFFFF, 4, 0, ""},
                                                 {"Shared", &converted, 0, 1200, 0x7FFFFF, 9, 0, "Whole"},
                                                 {"Short", &converted, 1, 32768, 0x7FFFFF, 4, 1, ""}},
                                                ReadCascadeNotice(path));
  EXPECT_NE(source.find("WholeTables[10][64]"), std::string::npos);
  EXPECT_EQ(source.find("SharedTables"), std::string::npos);
  EXPECT_NE(source.find("SharedStages0[2] = {{WholeRecords, 10, 24}"), std::string::npos);
  EXPECT_NE(source.find("ShortTables[3][64]"), std::string::npos);
  EXPECT_NE(source.find("ShortStages1[2] = {{ShortRecords, 3, 24}"), std::string::npos);
}

// A 24-unit cascade keeps its own window until it is shrunk into the 22-unit one: no inset, and the
// boundary of a box as OpenCV normalises a 24-unit window (22 x 22 inner units).
TEST(CascadeConverter, TwentyFourUnitCascadesAreShrunkIntoTheWindow) {
  ConvertedCascade at20, at24;
  std::string error;
  ASSERT_TRUE(ConvertCascade(writeTemp("w20.xml", cascadeXml(fixture(), 20)), &at20, &error)) << error;
  ASSERT_TRUE(ConvertCascade(writeTemp("w24.xml", cascadeXml(fixture(), 24)), &at24, &error)) << error;
  EXPECT_EQ(at20.window, 22);
  EXPECT_EQ(at24.window, 24);
  ASSERT_EQ(at24.records.size(), at20.records.size());
  for (std::size_t i = 0; i < at24.records.size(); ++i) {
    EXPECT_EQ(at24.records[i].x + 1, at20.records[i].x) << i;
    EXPECT_EQ(at24.records[i].y + 1, at20.records[i].y) << i;
    EXPECT_NEAR(at24.records[i].boundary, at20.records[i].boundary * 484.0 / 324.0, 1e-9) << i;
  }
  const ConvertedCascade shrunk = ShrinkCascade(at24, 22);
  EXPECT_EQ(shrunk.window, 22);
  // The 4 x 4 blocks of the first edge at (2, 3) of 24 units become 4 x 4 blocks about the same place
  // scaled by 22 / 24.
  EXPECT_EQ(shrunk.records[0].w, 4);
  EXPECT_EQ(shrunk.records[0].h, 4);
  EXPECT_EQ(shrunk.records[0].x, 6);
  EXPECT_EQ(shrunk.records[0].y, 7);
}

// The small-face kind's cascade: every box shrunk about its centre into the 14-unit window, its boundary
// moved by its blocks' change of area, so that a block's mean still meets the same threshold.
TEST(CascadeConverter, ShrunkCascadeKeepsItsBoxesInsideTheSmallWindow) {
  ConvertedCascade converted;
  std::string error;
  ASSERT_TRUE(ConvertCascade(writeTemp("shrink.xml", cascadeXml(fixture())), &converted, &error)) << error;
  const ConvertedCascade small = ShrinkCascade(converted, 14);
  ASSERT_EQ(small.records.size(), converted.records.size());
  const int shapes[][3] = {{9, 2, 1}, {10, 1, 2}, {11, 3, 1}, {12, 1, 3}, {13, 2, 2}};
  for (std::size_t i = 0; i < small.records.size(); ++i) {
    const ConvertedRecord &r = small.records[i], &source = converted.records[i];
    int columns = 0, rows = 0;
    for (const auto &shape : shapes)
      if (shape[0] == r.kind) {
        columns = shape[1];
        rows = shape[2];
      }
    ASSERT_GT(columns, 0) << i;
    EXPECT_GE(r.w, 1);
    EXPECT_GE(r.h, 1);
    EXPECT_GE(int(r.x) - r.w, 0) << i;
    EXPECT_GE(int(r.y) - r.h, 0) << i;
    EXPECT_LE(int(r.x) - r.w + columns * r.w, 14) << i;
    EXPECT_LE(int(r.y) - r.h + rows * r.h, 14) << i;
    EXPECT_EQ(r.threshold, source.threshold);
    EXPECT_NEAR(r.boundary, source.boundary * r.w * r.h / (double(source.w) * source.h), 1e-9) << i;
    const int edge = int(std::lround(32.0 + r.boundary * std::ldexp(1.0, 5 - r.shift)));
    ASSERT_GE(edge, 0);
    for (int k = 0; k < 64; ++k)
      EXPECT_EQ(r.table[std::size_t(k)], k < edge ? r.low : r.high) << i << " at " << k;
  }
  // The 4 x 4 blocks of the first edge, centred at (7, 6) of 22 units, become 3 x 3 blocks about
  // (4.5, 3.8) of 14.
  EXPECT_EQ(small.records[0].w, 3);
  EXPECT_EQ(small.records[0].h, 3);
  EXPECT_EQ(small.records[0].x, 4);
  EXPECT_EQ(small.records[0].y, 5);
}

} // namespace

namespace {

// A stage's own records and the complements that undo them sum to the model's largest response at
// every index, whatever that largest response is.
TEST(CascadeConverter, TablesStayInsideTheModelsResponseRange) {
  ConvertedCascade converted;
  std::string error;
  ASSERT_TRUE(ConvertCascade(writeTemp("range.xml", cascadeXml(fixture())), &converted, &error, 1643))
      << error;
  EXPECT_EQ(converted.maxResponse, 1643);
  int largest = 0;
  for (const ConvertedRecord &r : converted.records)
    for (std::int16_t e : r.table) {
      EXPECT_GE(e, 0);
      largest = std::max<int>(largest, e);
    }
  EXPECT_EQ(largest, 1643);
  // Stage one's three records, then their complements.
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t k = 0; k < 64; ++k)
      EXPECT_EQ(converted.records[i].table[k] + converted.records[i + 3].table[k], 1643) << i << " at " << k;
}

// The score of a walk is its margin times the scale in 32 bits: the margin is at most what the last
// stage's own records add, and a scale one above the largest that fits is refused.
TEST(CascadeConverter, ScoreScalesThatCouldOverflowAreRefused) {
  ConvertedCascade converted;
  std::string error;
  ASSERT_TRUE(ConvertCascade(writeTemp("score.xml", cascadeXml(fixture())), &converted, &error)) << error;
  struct Case {
    const char *name;
    std::int32_t records;
    std::size_t firstOwn;
  } cases[] = {{"stage one", 3, 0}, {"both stages", 10, 6}};
  for (const Case &c : cases) {
    std::int64_t margin = 0;
    for (std::size_t i = c.firstOwn; i < std::size_t(c.records); ++i)
      margin += *std::max_element(converted.records[i].table.begin(), converted.records[i].table.end());
    const std::int64_t largest = ((std::int64_t(1) << 32) - 1) / margin;
    EXPECT_TRUE(CascadeScoreFits(converted, c.records, std::int32_t(largest))) << c.name;
    EXPECT_FALSE(CascadeScoreFits(converted, c.records, std::int32_t(largest + 1))) << c.name;
  }
  // Walks end at a stage's end.
  EXPECT_FALSE(CascadeScoreFits(converted, 4, 1));
}

TEST(CascadeConverter, ASingleModelIsWrittenWithoutVariants) {
  ConvertedCascade converted;
  std::string error;
  const std::string path = writeTemp("single.xml", cascadeXml(fixture()));
  ASSERT_TRUE(ConvertCascade(path, &converted, &error)) << error;
  ConvertedModelSource model{"OneModel", &converted, 1, 8192, 40, 2, 0, ""};
  model.single = true;
  const std::string source = WriteCascadeSource({model}, ReadCascadeNotice(path));
  EXPECT_NE(source.find("OneModelTables[3][64]"), std::string::npos);
  EXPECT_NE(source.find("OneModelStages0[2] = {{OneModelRecords, 3, 24}"), std::string::npos);
  EXPECT_EQ(source.find("OneModelStages1"), std::string::npos);
  EXPECT_NE(source.find("const CascadeModel OneModel = {OneModelStages0, 2, 0, "), std::string::npos);
  EXPECT_EQ(source.find("OneModel[2]"), std::string::npos);
}

// The compiled-in eye model holds OpenCV's eye cascade as the converter gives it at its response range
// over 14-unit windows: record for record, up to the end of the stages it walks.
TEST(CascadeConverter, TheEyeModelIsTheConvertedEyeCascade) {
  ConvertedCascade source;
  std::string error;
  ASSERT_TRUE(ConvertCascade(VTL_EYE_CASCADE, &source, &error, 1643)) << error;
  const ConvertedCascade eye = ShrinkCascade(source, 14);
  const CascadeStage &stage = FaceDetector_EyeModel.stages[0];
  const auto *records = static_cast<const BoxClassifier *>(stage.records);
  ASSERT_GT(stage.recordCount, 0);
  EXPECT_NE(std::find(eye.stageEnds.begin(), eye.stageEnds.end(), stage.recordCount), eye.stageEnds.end());
  EXPECT_TRUE(CascadeScoreFits(eye, stage.recordCount, FaceDetector_EyeModel.scoreScale));
  for (std::int32_t i = 0; i < stage.recordCount; ++i) {
    const ConvertedRecord &r = eye.records[std::size_t(i)];
    const BoxClassifier &b = records[i];
    ASSERT_EQ(b.threshold, r.threshold) << i;
    ASSERT_EQ(b.kind, r.kind) << i;
    ASSERT_EQ(b.x, r.x) << i;
    ASSERT_EQ(b.y, r.y) << i;
    ASSERT_EQ(b.w, r.w) << i;
    ASSERT_EQ(b.h, r.h) << i;
    ASSERT_EQ(b.shift, r.shift) << i;
    for (std::size_t k = 0; k < 64; ++k)
      ASSERT_EQ(b.responses[k], r.table[k]) << i << " at " << k;
  }
  EXPECT_EQ(FaceDetector_EyeModel.finalThreshold, records[stage.recordCount - 1].threshold);
}

} // namespace
