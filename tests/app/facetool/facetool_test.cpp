#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <exiv2/exiv2.hpp>
#include <json/reader.h>
#include <json/value.h>

#include "platform/base/imagebuffer.h"
#include "platform/io/imagereader.h"
#include "platform/io/jpegencoder.h"
#include "tests/support/tempdir.h"

namespace {

std::string portraitPath() {
  return (std::filesystem::path(VTL_TEST_DATA_DIR).parent_path().parent_path().parent_path() /
          "engines/data/astronaut-384.jpg")
      .string();
}

std::string quoted(const std::string &text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string readText(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tool's exit code, standard output and standard error for one argument.
struct ToolRun {
  int code = -1;
  std::string out;
  std::string err;
};

ToolRun runTool(const TempDir &folder, const std::string &argument, const std::string &second = "") {
  const std::string out = folder.file("out.txt"), err = folder.file("err.txt");
  const std::string command = quoted(VTL_FACETOOL) + " " + quoted(argument) +
                              (second.empty() ? "" : " " + quoted(second)) + " >" + quoted(out) + " 2>" + quoted(err);
  const int status = std::system(command.c_str());
  ToolRun run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readText(out);
  run.err = readText(err);
  return run;
}

int lineCount(const std::string &text) {
  int lines = 0;
  for (char c : text)
    lines += c == '\n';
  return lines;
}

Json::Value pointOf(int x, int y) {
  Json::Value point(Json::arrayValue);
  point.append(x);
  point.append(y);
  return point;
}

bool isPoint(const Json::Value &value) {
  return value.isArray() && value.size() == 2 && value[0].isInt() && value[1].isInt();
}

// Checks the shape of one face of the tool's output.
void expectFaceShape(const Json::Value &face) {
  ASSERT_TRUE(face.isObject());
  ASSERT_TRUE(face["box"].isArray());
  EXPECT_EQ(face["box"].size(), 4u);
  for (const Json::Value &v : face["box"])
    EXPECT_TRUE(v.isInt());
  ASSERT_TRUE(face["eyes"].isArray());
  EXPECT_EQ(face["eyes"].size(), 2u);
  for (const Json::Value &eye : face["eyes"])
    EXPECT_TRUE(isPoint(eye));
  ASSERT_TRUE(face["landmarks"].isArray());
  EXPECT_TRUE(face["landmarks"].size() == 0 || face["landmarks"].size() == 62);
  for (const Json::Value &point : face["landmarks"])
    EXPECT_TRUE(isPoint(point));
  EXPECT_TRUE(face["category"].isInt());
}

// Parses the tool's output and checks its shape.
Json::Value parsedReport(const std::string &text) {
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors;
  EXPECT_TRUE(root.isObject());
  EXPECT_TRUE(root["width"].isInt());
  EXPECT_TRUE(root["height"].isInt());
  EXPECT_TRUE(root["faces"].isArray());
  for (const Json::Value &face : root["faces"])
    expectFaceShape(face);
  return root;
}

// The portrait with a band below it, so that it is taller than wide, written upright and stored turned a
// quarter to the left with orientation 6, so that both show the same.
bool writePortraits(const std::string &uprightPath, const std::string &turnedPath) {
  ImageReadRequest read;
  read.wantPreview = false;
  ImageReadResult photo;
  if (!readImageFile(portraitPath(), read, photo))
    return false;
  const ImageBuffer &portrait = photo.full8;
  const int w = portrait.width, h = portrait.height + 64;
  const int shownStride = (w * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> shown(static_cast<std::size_t>(shownStride) * h, 128);
  for (int y = 0; y < portrait.height; ++y)
    std::copy_n(portrait.pixels + static_cast<std::size_t>(y) * portrait.stride, 3 * w,
                shown.data() + static_cast<std::size_t>(y) * shownStride);
  const int stride = (h * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> stored(static_cast<std::size_t>(stride) * w);
  // Stored pixel (xs, ys) shows at (w - 1 - ys, xs) once turned a quarter to the right.
  for (int ys = 0; ys < w; ++ys)
    for (int xs = 0; xs < h; ++xs)
      for (int c = 0; c < 3; ++c)
        stored[static_cast<std::size_t>(ys) * stride + 3 * xs + c] =
            shown[static_cast<std::size_t>(xs) * shownStride + 3 * (w - 1 - ys) + c];
  if (!writeJpegFile(uprightPath, PixelView{shown.data(), w, h, shownStride, 8}, JpegEncodeSettings{}) ||
      !writeJpegFile(turnedPath, PixelView{stored.data(), h, w, stride, 8}, JpegEncodeSettings{}))
    return false;
  try {
    std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(turnedPath).release());
    image->readMetadata();
    image->exifData()["Exif.Image.Orientation"] = static_cast<std::uint16_t>(6);
    image->writeMetadata();
  } catch (const std::exception &) {
    return false;
  }
  return true;
}

TEST(FaceTool, ReportsThePortraitsFaceInThePixelsOfThePhotoAsShown) {
  TempDir folder;
  const std::string uprightPath = folder.file("upright.jpg"), turnedPath = folder.file("turned.jpg");
  ASSERT_TRUE(writePortraits(uprightPath, turnedPath));
  const ToolRun upright = runTool(folder, uprightPath);
  ASSERT_EQ(upright.code, 0) << upright.err;
  EXPECT_EQ(lineCount(upright.out), 1);
  const Json::Value plain = parsedReport(upright.out);
  EXPECT_EQ(plain["width"].asInt(), 384);
  EXPECT_EQ(plain["height"].asInt(), 448);
  ASSERT_EQ(plain["faces"].size(), 1u);

  const ToolRun turned = runTool(folder, turnedPath);
  ASSERT_EQ(turned.code, 0) << turned.err;
  const Json::Value report = parsedReport(turned.out);
  EXPECT_EQ(report["width"].asInt(), 384) << "the orientation is applied";
  EXPECT_EQ(report["height"].asInt(), 448);
  ASSERT_EQ(report["faces"].size(), 1u);
  // The same face at the same place, up to what the detector sees differently in the turned pixels.
  const Json::Value &a = plain["faces"][0]["box"], &b = report["faces"][0]["box"];
  const int tolerance = a[2].asInt() / 8 + 2;
  EXPECT_NEAR(b[0].asInt() + b[2].asInt() / 2, a[0].asInt() + a[2].asInt() / 2, tolerance);
  EXPECT_NEAR(b[1].asInt() + b[3].asInt() / 2, a[1].asInt() + a[3].asInt() / 2, tolerance);
  for (const Json::Value &eye : report["faces"][0]["eyes"]) {
    EXPECT_GT(eye[0].asInt(), b[0].asInt());
    EXPECT_LT(eye[0].asInt(), b[0].asInt() + b[2].asInt());
    EXPECT_LT(eye[1].asInt(), b[1].asInt() + b[3].asInt() / 2 + b[3].asInt() / 8);
  }
}

bool insideBox(const Json::Value &point, const Json::Value &box) {
  return isPoint(point) && point[0].asInt() >= box[0].asInt() && point[0].asInt() < box[0].asInt() + box[2].asInt() &&
         point[1].asInt() >= box[1].asInt() && point[1].asInt() < box[1].asInt() + box[3].asInt();
}

// With --analysis the portrait's face carries what the engine's analysis kept of it, in the photo's pixels:
// the inner lip and the mouth lines in the lower half of its box, the cheeks beside the nose, the face
// shape about the eyes; without it the face has no analysis.
TEST(FaceTool, TheAnalysisOfThePortraitsFaceLiesOnItsMouthAndCheeks) {
  TempDir folder;
  const ToolRun run = runTool(folder, "--analysis", portraitPath());
  ASSERT_EQ(run.code, 0) << run.err;
  const Json::Value report = parsedReport(run.out);
  ASSERT_EQ(report["faces"].size(), 1u);
  const Json::Value &face = report["faces"][0], &box = face["box"], &a = face["analysis"];
  ASSERT_TRUE(a.isObject());
  const int middle = box[1].asInt() + box[3].asInt() / 2;
  ASSERT_EQ(a["innerLips"].size(), 6u);
  for (const Json::Value &p : a["innerLips"]) {
    EXPECT_TRUE(insideBox(p, box));
    EXPECT_GT(p[1].asInt(), middle);
  }
  // The portrait's smile parts the lips: the upper inner lip lies above the lower one.
  for (int i = 0; i < 3; ++i)
    EXPECT_LE(a["innerLips"][i][1].asInt(), a["innerLips"][i + 3][1].asInt()) << i;
  // The mouth lines are reported only where the mouth stage found them; where they are, they lie on the
  // mouth and their columns lie next to each other in the photo.
  if (a["mouth"].isObject()) {
    const Json::Value &line = a["mouth"]["mouthLine"];
    ASSERT_GT(line.size(), 5u);
    EXPECT_EQ(a["mouth"]["upperLip"].size(), line.size());
    for (const Json::Value &p : line) {
      EXPECT_TRUE(insideBox(p, box));
      EXPECT_GT(p[1].asInt(), middle);
    }
    for (Json::ArrayIndex i = 1; i < line.size(); ++i)
      EXPECT_LE(std::abs(line[i][0].asInt() - line[i - 1][0].asInt()), 2) << i;
  }
  ASSERT_EQ(a["cheeks"].size(), 2u);
  EXPECT_LT(a["cheeks"][0][0].asInt(), a["cheeks"][1][0].asInt());
  for (const Json::Value &cheek : a["cheeks"]) {
    const Json::Value centre = pointOf(cheek[0].asInt() + cheek[2].asInt() / 2, cheek[1].asInt() + cheek[3].asInt() / 2);
    EXPECT_TRUE(insideBox(centre, box));
  }
  ASSERT_TRUE(a["faceShape"].isObject());
  EXPECT_LT(a["faceShape"]["sideLeft"].asInt(), 0);
  EXPECT_GT(a["faceShape"]["sideRight"].asInt(), 0);
  EXPECT_EQ(a["faceShape"]["headBox"].size(), 4u);

  const ToolRun plain = runTool(folder, portraitPath());
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_FALSE(parsedReport(plain.out)["faces"][0].isMember("analysis"));
}

TEST(FaceTool, AMissingOrUnreadablePhotoIsOneLineOnStandardErrorAndExitCodeOne) {
  TempDir folder;
  const std::string broken = folder.file("broken.jpg");
  ASSERT_TRUE(writeFileBytes(broken, std::vector<unsigned char>(64, 0x5A)));
  for (const std::string &path : {folder.file("missing.jpg"), broken}) {
    SCOPED_TRACE(path);
    const ToolRun run = runTool(folder, path);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(lineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find(path), std::string::npos);
    EXPECT_TRUE(run.out.empty());
  }
}

TEST(FaceTool, HelpSaysWhatTheToolPrints) {
  TempDir folder;
  const ToolRun run = runTool(folder, "--help");
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("vtlfaces [--analysis] PHOTO"), std::string::npos);
  EXPECT_NE(run.out.find("\"landmarks\""), std::string::npos);
  EXPECT_NE(run.out.find("orientation"), std::string::npos);
  EXPECT_NE(run.out.find("--analysis"), std::string::npos);
}

} // namespace
