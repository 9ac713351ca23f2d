#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/cascademodel.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/integralimages.h"
#include "faceengine/kit/faceallocator.h"
#include "tests/faceengine/detector/detectortestkit.h"
#include "tests/faceengine/detector/smallfacepicture.h"

namespace {

// The picture turned clockwise by quarter turns.
RgbPicture turned(const RgbPicture &p, int quarters) {
  RgbPicture out = p;
  for (int q = 0; q < quarters; ++q) {
    RgbPicture next(out.height, out.width, 0, 0, 0);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        for (int c = 0; c < 3; ++c)
          next.pixels[(std::size_t(x) * next.width + (out.height - 1 - y)) * 3 + c] =
              out.pixels[(std::size_t(y) * out.width + x) * 3 + c];
    out = next;
  }
  return out;
}

// Upside down is searched only when asked for; the default list stops at the quarter turns.
constexpr std::int16_t kQuarterTurns[] = {0, 90, -90, 180, FaceDetector_AngleListEnd};

// Detection at an 80-pixel working size with the given angle list (the default one when null) and
// models (the built-in ones when null).
std::vector<FaceNode> detect(const RgbPicture &picture, const std::int16_t *angles = kQuarterTurns,
                             const CascadeModelTables *models = nullptr) {
  FaceDetector *d = nullptr;
  FaceDetectorParams params{};
  params.size = 80;
  params.angles = angles;
  std::vector<FaceNode> faces;
  if (FaceDetector_Create(FaceAllocator_Builtin(), &params, &d, nullptr) != 0)
    return faces;
  if (models)
    FaceDetector_SetModels(d, models);
  const FaceDetectorImage in = picture.input();
  FaceDetector_Detect(d, &in, nullptr, nullptr);
  for (FaceNode *f = FaceDetector_NextFace(d, nullptr); f; f = FaceDetector_NextFace(d, f))
    faces.push_back(*f);
  FaceDetector_Destroy(d);
  return faces;
}

TEST(BuiltinModels, FindTheAstronautUprightAndTurned) {
  const RgbPicture upright = LoadAstronaut();
  ASSERT_EQ(upright.width, 384);
  // The face as OpenCV's frontal cascade boxes it, about (136, 52) to (214, 130), turned with the picture.
  struct Case {
    int quarters;
    int centreX, centreY, angle;
  };
  const Case cases[] = {{0, 175, 91, 0}, {1, 292, 175, 90}, {2, 208, 292, 180}, {3, 91, 208, -90}};
  for (const Case &c : cases) {
    const auto faces = detect(turned(upright, c.quarters));
    ASSERT_EQ(faces.size(), 1u) << c.quarters;
    const FaceNode &f = faces[0];
    EXPECT_NEAR(f.rect.x + f.rect.width / 2, c.centreX, 12) << c.quarters;
    EXPECT_NEAR(f.rect.y + f.rect.height / 2, c.centreY, 12) << c.quarters;
    EXPECT_NEAR(f.rect.width, 85, 20) << c.quarters;
    EXPECT_EQ(f.faceAngle, c.angle) << c.quarters;
    EXPECT_EQ(f.confidence, 100) << c.quarters;
  }
}

// The picture turned clockwise by the angle about a point, sampled between the four pixels around each
// point, mid grey outside.
RgbPicture tilted(const RgbPicture &p, double degrees, double cx, double cy) {
  RgbPicture out(p.width, p.height, 128, 128, 128);
  const double c = std::cos(degrees * M_PI / 180.0), s = std::sin(degrees * M_PI / 180.0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double sx = c * (x - cx) + s * (y - cy) + cx, sy = -s * (x - cx) + c * (y - cy) + cy;
      const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
      if (x0 < 0 || y0 < 0 || x0 + 1 >= p.width || y0 + 1 >= p.height)
        continue;
      const double fx = sx - x0, fy = sy - y0;
      std::uint8_t rgb[3];
      for (int k = 0; k < 3; ++k) {
        const auto at = [&](int u, int v) {
          return double(p.pixels[(std::size_t(v) * p.width + u) * 3 + k]);
        };
        rgb[k] = std::uint8_t(std::lround((at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                                          (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy));
      }
      out.set(x, y, rgb[0], rgb[1], rgb[2]);
    }
  return out;
}

// The face engine's angles: the tilted rolls are entries of the scan.
constexpr std::int16_t kEngineAngles[] = {
    0, 90, -90, 30, -30, 60, -60, 45, -45, 135, -135, 180, FaceDetector_AngleListEnd};

TEST(BuiltinModels, FindTheAstronautTiltedWhereTheUprightKindsAloneMissHer) {
  const RgbPicture upright = LoadAstronaut();
  ASSERT_EQ(upright.width, 384);
  // The built-in tables without the tilted kinds: what the upright kinds find alone.
  CascadeModelTables uprightOnly = *FaceDetector_BuiltinModels();
  for (int o = 0; o < 24; ++o)
    if (o % 6 != 0)
      for (int v = 0; v < 2; ++v)
        uprightOnly.slots[CascadePoseFrontal][FaceDetector_CascadeSlot(o, v, 22)] = nullptr;
  // Turned about her face's centre (clockwise for positive turns): a slight turn stays with the
  // upright kinds; a stronger one is found only through the 30-degree kind. Turned on by quarter turns,
  // the same face is found at the roll a quarter turn on, from the same turned picture.
  struct Case {
    double turn;
    int quarters;
    int centreX, centreY, angle;
    std::size_t uprightAlone;
  };
  const Case cases[] = {{10, 0, 175, 91, 0, 1},    {20, 0, 175, 91, 30, 0},    {25, 0, 175, 91, 30, 0},
                        {15, 1, 292, 175, 120, 0}, {15, 2, 208, 292, -150, 0}, {15, 3, 91, 208, -60, 0}};
  for (const Case &c : cases) {
    const RgbPicture picture = turned(tilted(upright, c.turn, 175, 91), c.quarters);
    const auto faces = detect(picture, kEngineAngles);
    EXPECT_EQ(faces.size(), 1u) << c.turn << " " << c.quarters;
    if (faces.size() != 1)
      continue;
    const FaceNode &f = faces[0];
    EXPECT_NEAR(f.rect.x + f.rect.width / 2, c.centreX, 12) << c.turn << " " << c.quarters;
    EXPECT_NEAR(f.rect.y + f.rect.height / 2, c.centreY, 12) << c.turn << " " << c.quarters;
    EXPECT_NEAR(f.rect.width, 90, 20) << c.turn << " " << c.quarters;
    EXPECT_EQ(f.faceAngle, c.angle) << c.turn << " " << c.quarters;
    EXPECT_EQ(detect(picture, kEngineAngles, &uprightOnly).size(), c.uprightAlone)
        << c.turn << " " << c.quarters;
  }
}

// The picture mirrored left to right and brought to the given long side by area averaging.
RgbPicture mirroredAndShrunk(const RgbPicture &p, int longSide) {
  const double f = double(std::max(p.width, p.height)) / longSide;
  const int w = int(p.width / f + 0.5), h = int(p.height / f + 0.5);
  RgbPicture out(w, h, 0, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double sums[3] = {0, 0, 0}, area = 0;
      for (int sy = int(y * f); sy < std::min(p.height, int(std::ceil((y + 1) * f))); ++sy)
        for (int sx = int(x * f); sx < std::min(p.width, int(std::ceil((x + 1) * f))); ++sx) {
          const double cover = (std::min(sx + 1.0, (x + 1) * f) - std::max(double(sx), x * f)) *
                               (std::min(sy + 1.0, (y + 1) * f) - std::max(double(sy), y * f));
          if (cover <= 0)
            continue;
          area += cover;
          for (int c = 0; c < 3; ++c)
            sums[c] += cover * p.pixels[(std::size_t(sy) * p.width + (p.width - 1 - sx)) * 3 + c];
        }
      out.set(x, y, std::uint8_t(sums[0] / area + 0.5), std::uint8_t(sums[1] / area + 0.5),
              std::uint8_t(sums[2] / area + 0.5));
    }
  return out;
}

// The profile model's score scale (with its own first stages as the pre-check) sits just below the one at
// which the astronaut's mirror images show false profiles beside the face: 1.3 times as much shows one under
// the chin at 194 pixels and one at the top left at 312.
TEST(BuiltinModels, TheAstronautsMirrorImagesShowNoFalseProfile) {
  const RgbPicture astronaut = LoadAstronaut();
  CascadeModel raised[2] = {FaceDetector_ProfileModels[0], FaceDetector_ProfileModels[1]};
  for (CascadeModel &m : raised)
    m.scoreScale = m.scoreScale * 13 / 10;
  CascadeModelTables tables = *FaceDetector_BuiltinModels();
  for (auto &table : tables.slots)
    for (const CascadeModel *&slot : table)
      for (int v = 0; v < 2; ++v)
        if (slot == &FaceDetector_ProfileModels[v])
          slot = &raised[v];
  // The scale was measured with the profile tables' own first stages as the pre-check.
  for (int table : {CascadePoseProfile, CascadePoseProfileMirrored})
    for (int o = 0; o < 24; o += 6)
      tables.slots[table][FaceDetector_CascadeSlot(o, 0, 22)] = &raised[0];
  for (int side : {194, 312}) {
    const RgbPicture picture = mirroredAndShrunk(astronaut, side);
    const auto faces = detect(picture, nullptr);
    ASSERT_EQ(faces.size(), 1u) << side;
    EXPECT_EQ(faces[0].pose, 0) << side;
    const auto more = detect(picture, nullptr, &tables);
    EXPECT_EQ(more.size(), 2u) << side;
  }
}

// The network tests' first face crop (a face turned a little to one side) pasted side x side into a
// plain picture.
RgbPicture pastedCrop(int side) {
  std::ifstream file(std::string(VTL_FACE_CROP_DIR) + "/face1.rgb", std::ios::binary);
  const std::vector<std::uint8_t> rgb((std::istreambuf_iterator<char>(file)), {});
  RgbPicture p(160, 160, 120, 130, 110);
  if (rgb.size() != 112u * 112u * 3u)
    return p;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const std::size_t s = (std::size_t(y * 112 / side) * 112 + std::size_t(x * 112 / side)) * 3;
      p.set(24 + x, 24 + y, rgb[s], rgb[s + 1], rgb[s + 2]);
    }
  return p;
}

// The scan reaches the half-profile kind: with the frontal and profile tables taken out, its pre-check
// and confirmation alone find the crop, as a half profile.
TEST(BuiltinModels, TheHalfProfileKindAloneFindsATurnedFace) {
  CascadeModelTables onlyHalf = *FaceDetector_BuiltinModels();
  for (int table : {CascadePoseFrontal, CascadePoseProfile, CascadePoseProfileMirrored})
    for (const CascadeModel *&slot : onlyHalf.slots[table])
      slot = nullptr;
  for (int side : {56, 90}) {
    const auto faces = detect(pastedCrop(side), nullptr, &onlyHalf);
    ASSERT_EQ(faces.size(), 1u) << side;
    const FaceNode &f = faces[0];
    EXPECT_TRUE(f.pose == 45 || f.pose == -45) << side << ": pose " << f.pose;
    EXPECT_NEAR(f.rect.x + f.rect.width / 2, 24 + side / 2, side / 4) << side;
    EXPECT_NEAR(f.rect.y + f.rect.height / 2, 24 + side / 2, side / 4) << side;
  }
}

// How many windows a pre-check and its confirmation take.
struct PassCounts {
  int windows = 0, confirmed = 0, confirmedAndPassed = 0, passed = 0;
};

// Counts the window of `side` pixels at (x, y) of a grey plane, with the contrast of its own pixels,
// against the pre-check and its confirmation; a window too flat to normalise is left out. `origin` is the
// integral image's entry the window's sums start from.
void countWindow(const std::uint8_t *grey, int width, const std::uint32_t *origin, int x, int y, int side,
                 std::int32_t scale, std::int32_t baseSize, int geometry, const CascadeModel &check,
                 const CascadeModel &confirmation, PassCounts &counts) {
  double sum = 0, sum2 = 0;
  for (int v = y; v < y + side; ++v)
    for (int u = x; u < x + side; ++u) {
      const double g = grey[std::size_t(v) * width + u];
      sum += g;
      sum2 += g * g;
    }
  const double area = double(side) * side;
  const double deviation = std::sqrt(std::max(0.0, sum2 / area - (sum / area) * (sum / area)));
  if (deviation < 1 || 1024 / deviation < 14)
    return;
  WindowContext context{};
  context.integralOrigin = origin;
  context.stride = width;
  context.scale = scale;
  context.unitScale = scale >> 10;
  context.rowStep = context.unitScale * width;
  context.baseSize = baseSize;
  context.contrastNormaliser = std::int32_t(1024 / deviation);
  context.areaNormaliser = std::int32_t((std::int64_t(1) << 30) / (std::int64_t(scale) * scale));
  context.evaluatorSet = &FaceDetector_EvaluatorSets[geometry];
  ++counts.windows;
  const bool passes = FaceDetector_EvaluateCascade(&context, &check) > 0;
  counts.passed += passes;
  if (FaceDetector_EvaluateCascade(&context, &confirmation) > 0) {
    ++counts.confirmed;
    counts.confirmedAndPassed += passes;
  }
}

// The windows of the picture at the scales and geometries, half of them around the centre and the
// others anywhere.

PassCounts passCounts(const RgbPicture &picture, int centreX, int centreY, std::int32_t baseSize,
                      const std::vector<std::int32_t> &scales, const std::vector<int> &geometries,
                      const CascadeModel &check, const CascadeModel &confirmation, unsigned seed) {
  const int width = picture.width, height = picture.height;
  std::vector<std::uint8_t> grey(std::size_t(width) * height);
  for (std::size_t i = 0; i < grey.size(); ++i)
    grey[i] = std::uint8_t(
        (picture.pixels[3 * i] * 77 + picture.pixels[3 * i + 1] * 150 + picture.pixels[3 * i + 2] * 29) >> 8);
  std::vector<std::uint32_t> integral(grey.size()), squared(grey.size());
  FaceDetector_BuildIntegralImages(width, grey.data(), width, integral.data(), squared.data(), 0, nullptr, 0,
                                   0, width, height);
  std::mt19937 random(seed);
  PassCounts counts;
  for (int geometry : geometries)
    for (std::int32_t scale : scales) {
      const int side = (scale * baseSize) >> 10;
      for (int n = 0; n < 600; ++n) {
        const bool face = n % 2 == 0;
        const int x =
            face ? centreX - side / 2 + int(random() % 21) - 10 : int(random() % unsigned(width - side - 1));
        const int y =
            face ? centreY - side / 2 + int(random() % 21) - 10 : int(random() % unsigned(height - side - 1));
        if (x < 0 || y < 0 || x + side >= width || y + side >= height)
          continue;
        countWindow(grey.data(), width, integral.data() + std::ptrdiff_t(y) * width + x, x, y, side, scale,
                    baseSize, geometry, check, confirmation, counts);
      }
    }
  return counts;
}

// The half-profile kind's pre-check stands before its confirmation in the scan: it passes nearly every
// window the confirmation passes (the confirmation's probes around a passed window find the rest; 47
// of 53 here) and leaves out most others. Windows of the pasted crop at several scales, both sides,
// densest around the face.
TEST(BuiltinModels, TheHalfProfilePreCheckPassesTheConfirmedWindowsAndFewOthers) {
  const PassCounts c = passCounts(pastedCrop(90), 24 + 45, 24 + 45, 22, {2560, 3072, 3584, 4096},
                                  {int(EvaluatorIdentity), int(EvaluatorMirroredX)},
                                  FaceDetector_PreCheckModels[1], FaceDetector_HalfProfileModels[1], 9);
  ASSERT_GT(c.confirmed, 20);
  EXPECT_GE(c.confirmedAndPassed * 10, c.confirmed * 8) << c.confirmedAndPassed << " of " << c.confirmed;
  EXPECT_LT(c.passed * 3, c.windows) << c.passed << " of " << c.windows;
}

// The profile kind with its pre-check finds what it found with its own tables' first stages, alone
// (the other kinds taken out) and with every kind, in the crop of a face turned a little, the
// astronaut and their mirror images.
TEST(BuiltinModels, TheProfilePreCheckKeepsTheFacesOfThePrefix) {
  CascadeModelTables profileKind = *FaceDetector_BuiltinModels();
  for (int table : {CascadePoseFrontal, CascadePoseHalf, CascadePoseHalfMirrored})
    for (const CascadeModel *&slot : profileKind.slots[table])
      slot = nullptr;
  const CascadeModelTables onlyProfile = profileKind;
  const auto withPrefix = [](CascadeModelTables t) {
    for (int table : {CascadePoseProfile, CascadePoseProfileMirrored})
      for (int o = 0; o < 24; o += 6)
        t.slots[table][FaceDetector_CascadeSlot(o, 0, 22)] = &FaceDetector_ProfileModels[0];
    return t;
  };
  const CascadeModelTables all = *FaceDetector_BuiltinModels();
  const CascadeModelTables onlyProfilePrefix = withPrefix(onlyProfile), allPrefix = withPrefix(all);
  const RgbPicture astronaut = LoadAstronaut();
  const RgbPicture pictures[] = {pastedCrop(56), pastedCrop(90), astronaut, mirroredAndShrunk(astronaut, 194),
                                 mirroredAndShrunk(astronaut, 312)};
  std::size_t profiles = 0;
  for (std::size_t i = 0; i < std::size(pictures); ++i)
    for (const auto &[ours, prefix] :
         {std::pair{&onlyProfile, &onlyProfilePrefix}, std::pair{&all, &allPrefix}}) {
      const auto found = detect(pictures[i], nullptr, ours), before = detect(pictures[i], nullptr, prefix);
      ASSERT_EQ(found.size(), before.size()) << i;
      profiles += ours == &onlyProfile ? found.size() : 0;
      for (std::size_t k = 0; k < found.size(); ++k) {
        EXPECT_EQ(found[k].rect.x, before[k].rect.x) << i;
        EXPECT_EQ(found[k].rect.y, before[k].rect.y) << i;
        EXPECT_EQ(found[k].rect.width, before[k].rect.width) << i;
        EXPECT_EQ(found[k].pose, before[k].pose) << i;
      }
    }
  EXPECT_GT(profiles, 0u);
}

// The face of basketball1 turned three quarters to its left (data/basketball1-threequarter-96.grey,
// 96 x 96 grey), brought to side x side by averaging the pixels each one covers.
RgbPicture threeQuarterFace(int side) {
  constexpr int Cut = 96;
  std::ifstream file(VTL_TEST_DATA_DIR "/basketball1-threequarter-96.grey", std::ios::binary);
  const std::vector<std::uint8_t> grey((std::istreambuf_iterator<char>(file)), {});
  RgbPicture p(side, side, 128, 128, 128);
  if (grey.size() != std::size_t(Cut) * Cut)
    return p;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int u0 = x * Cut / side, u1 = std::max(u0 + 1, (x + 1) * Cut / side);
      const int v0 = y * Cut / side, v1 = std::max(v0 + 1, (y + 1) * Cut / side);
      int sum = 0;
      for (int v = v0; v < v1; ++v)
        for (int u = u0; u < u1; ++u)
          sum += grey[std::size_t(v) * Cut + u];
      const int area = (u1 - u0) * (v1 - v0);
      const auto g = std::uint8_t((sum + area / 2) / area);
      p.set(x, y, g, g, g);
    }
  return p;
}

// A real face turned three quarters is the profile kinds' to find: in the whole walk the profile or
// half-profile kind takes it (turned to its left: the mirrored tables), not the frontal one. A stronger
// profile pre-check loses the windows its walk shares with the frontal one and leaves this face to the
// frontal kind, or to none on the whole photo at 330 pixels.
TEST(BuiltinModels, TheProfileKindsFindARealFaceTurnedThreeQuarters) {
  for (int side : {72, 86, 96}) {
    const auto faces = detect(threeQuarterFace(side));
    ASSERT_EQ(faces.size(), 1u) << side;
    const FaceNode &f = faces[0];
    EXPECT_TRUE(f.pose == -45 || f.pose == -90) << side << ": pose " << f.pose;
    // The face's middle, between the ear and the nose, about (45, 47) of the 96-pixel cut.
    EXPECT_NEAR(f.rect.x + f.rect.width / 2, side * 45 / 96, side / 8) << side;
    EXPECT_NEAR(f.rect.y + f.rect.height / 2, side * 47 / 96, side / 8) << side;
    EXPECT_GE(f.rect.width * 10, side * 4) << side;
    EXPECT_LE(f.rect.width * 4, side * 3) << side;
  }
}

// What the scan finds does not change with the frontal pre-check: the frontal kind with its own
// tables' first stages as variant 0, as before, finds the same boxes in the astronaut, turned every
// way, and in the pasted crop.
TEST(BuiltinModels, TheFrontalPreCheckKeepsTheFacesOfThePrefix) {
  CascadeModelTables prefix = *FaceDetector_BuiltinModels();
  for (int o = 0; o < 24; o += 6)
    prefix.slots[CascadePoseFrontal][FaceDetector_CascadeSlot(o, 0, 22)] = &FaceDetector_FrontalModels[0];
  const RgbPicture astronaut = LoadAstronaut();
  std::vector<RgbPicture> pictures;
  for (int quarters = 0; quarters < 4; ++quarters)
    pictures.push_back(turned(astronaut, quarters));
  pictures.push_back(pastedCrop(56));
  pictures.push_back(pastedCrop(90));
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const auto ours = detect(pictures[i]), before = detect(pictures[i], kQuarterTurns, &prefix);
    ASSERT_EQ(ours.size(), before.size()) << i;
    ASSERT_FALSE(ours.empty()) << i;
    for (std::size_t k = 0; k < ours.size(); ++k) {
      EXPECT_EQ(ours[k].rect.x, before[k].rect.x) << i;
      EXPECT_EQ(ours[k].rect.y, before[k].rect.y) << i;
      EXPECT_EQ(ours[k].rect.width, before[k].rect.width) << i;
    }
  }
}

// Windows of the small kind's sizes (14 to 18 pixels) at every position within a few pixels of each
// pasted face, upright and a quarter turn either way: those the small tables confirm and how many of
// them the pre-check passes.
PassCounts smallWindowCounts(const SmallFacePlanes &p, const std::vector<std::array<int, 3>> &faces,
                             const CascadeModel &check, const CascadeModel &confirmation) {
  const int width = p.width, height = p.height;
  std::vector<std::uint32_t> integral(std::size_t(width) * height), squared(integral.size());
  FaceDetector_BuildIntegralImages(width, p.y.data(), width, integral.data(), squared.data(), 0, nullptr, 0,
                                   0, width, height);
  PassCounts counts;
  for (const auto &[left, top, side] : faces)
    for (std::int32_t scale : {1024, 1170, 1317})
      for (int geometry : {int(EvaluatorIdentity), int(EvaluatorRotated90), int(EvaluatorRotated270)}) {
        const int w = (scale * 14) >> 10;
        const int cx = left + side / 2 - w / 2, cy = top + side / 2 - w / 2;
        for (int y = cy - 4; y <= cy + 4; ++y)
          for (int x = cx - 4; x <= cx + 4; ++x)
            countWindow(p.y.data(), width, integral.data() + std::ptrdiff_t(y - 1) * width + (x - 1), x, y, w,
                        scale, 14, geometry, check, confirmation, counts);
      }
  return counts;
}

// The small kind's variant 0 is a pre-check of its own, not the first stages of its confirmation, and
// it passes every window the confirmation takes on the network tests' four real face crops pasted at
// 18 to 30 pixels into a textured picture (a quarter of the others pass it).
TEST(BuiltinModels, TheSmallKindsPreCheckIsItsOwnAndPassesTheWindowsItsTablesConfirm) {
  const CascadeModelTables *models = FaceDetector_BuiltinModels();
  const CascadeModel *check = nullptr;
  for (int o = 0; o < 24; o += 6) {
    const CascadeModel *zero = models->slots[CascadePoseFrontal][FaceDetector_CascadeSlot(o, 0, 14)];
    const CascadeModel *one = models->slots[CascadePoseFrontal][FaceDetector_CascadeSlot(o, 1, 14)];
    ASSERT_TRUE(zero && one) << o;
    EXPECT_NE(zero->stages[0].records, one->stages[0].records)
        << o << ": variant 0 walks variant 1's records";
    check = zero;
  }
  std::vector<std::array<int, 3>> faces;
  SmallFacePlanes p(240, 200, 5);
  for (int n = 1; n <= 4; ++n) {
    const std::vector<std::uint8_t> crop = SmallFacePlanes::crop(VTL_FACE_CROP_DIR, n);
    ASSERT_EQ(crop.size(), 112u * 112u * 3u) << n;
    for (int k = 0; k < 4; ++k) {
      const std::array<int, 3> face{10 + (n - 1) * 56 + (k % 2) * 4, 8 + k * 46, 18 + k * 4};
      p.paste(crop, face[0], face[1], face[2]);
      faces.push_back(face);
    }
  }
  const PassCounts c = smallWindowCounts(p, faces, *check, FaceDetector_SmallModels[1]);
  EXPECT_LT(c.passed * 3, c.windows) << c.passed << " of " << c.windows;
  ASSERT_GE(c.confirmed, 8);
  EXPECT_EQ(c.confirmedAndPassed, c.confirmed);
}

TEST(BuiltinModels, FindNothingInFaceFreePictures) {
  std::mt19937 random(7);
  RgbPicture noise(320, 240, 0, 0, 0), ramp(320, 240, 0, 0, 0), edges(320, 240, 0, 0, 0);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const auto n = std::uint8_t(random() & 255);
      noise.set(x, y, n, std::uint8_t(n / 2 + 60), std::uint8_t(255 - n));
      ramp.set(x, y, std::uint8_t(x * 255 / 319), std::uint8_t(y * 255 / 239), 128);
      const bool light = ((x / 40) + (y / 30)) % 2 == 0;
      edges.set(x, y, light ? 230 : 40, light ? 200 : 50, light ? 180 : 60);
    }
  for (const RgbPicture *p : {&noise, &ramp, &edges})
    EXPECT_TRUE(detect(*p).empty());
}

} // namespace
