#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "faceengine/engine/beautymodules.h"
#include "platform/base/imagebuffer.h"
#include "platform/io/imagereader.h"
#include "platform/ivtlplatform.h"
#include "tests/platform/fixtures/platform_fixtures.h"
#include "tests/platform/fixtures/reader_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

// A face placed by its two eyes, its box made from them as the face layer makes it.
VTL_FACE placedFace(int id, VTL_POINT eye1, VTL_POINT eye2) {
  VTL_FACE face;
  face.id = id;
  face.eye1 = eye1;
  face.eye2 = eye2;
  VTLPlatform_FaceBoxFromEyes(&face);
  return face;
}

std::string portraitPath() {
  return (std::filesystem::path(VTL_TEST_DATA_DIR).parent_path().parent_path() /
          "engines/data/astronaut-384.jpg")
      .string();
}

TEST(PlatformFaces, APreviewPlatformListsThePortraitsFaceAndTakesAPlacedOne) {
  PlatformPtr platform = makePlatform(VTL_PLUGIN_DIR, true, true);
  ASSERT_NE(platform, nullptr);
  ASSERT_EQ(platform->loadImage(portraitPath().c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  VTL_FACE *faces = nullptr;
  int count = 0;
  ASSERT_EQ(platform->getBeautifyFaces(&faces, &count), 0);
  ASSERT_EQ(count, 1);
  EXPECT_GT(faces[0].width, 50);
  EXPECT_NE(faces[0].eye1.x, 0);

  // A face placed by two eyes joins the list with its box made from them.
  VTL_FACE placed = placedFace(2, {40, 300}, {80, 300});
  EXPECT_EQ(platform->addBeautifyFaces(&placed, 1), 0);
  ASSERT_EQ(platform->getBeautifyFaces(&faces, &count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(faces[1].id, 2);
  EXPECT_EQ(faces[1].width, 88);

  // Moving an eye moves the box; the face keeps its id. (The box stays inside the photo: the analysis
  // refuses a face whose box crosses the photo's edge.)
  VTL_FACE moved = faces[1];
  moved.eye1 = {40, 200};
  moved.eye2 = {100, 200};
  EXPECT_EQ(platform->setBeautifyFace(&moved), 0);
  ASSERT_EQ(platform->getBeautifyFaces(&faces, &count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(faces[1].id, 2);
  EXPECT_EQ(faces[1].width, 132);

  EXPECT_EQ(platform->redetectBeautifyFaces(), 0);
  ASSERT_EQ(platform->getBeautifyFaces(&faces, &count), 0);
  EXPECT_EQ(count, 1);
}

// The portrait scaled up four times, so that its full size is larger than a preview.
bool writeLargePortrait(const std::string &path) {
  ImageReadRequest request;
  request.wantPreview = false;
  ImageReadResult read;
  if (!readImageFile(portraitPath(), request, read))
    return false;
  const ImageBuffer &small = read.full8;
  RgbImage large;
  large.width = small.width * 4;
  large.height = small.height * 4;
  large.pixels.resize(static_cast<std::size_t>(large.width) * large.height * 3);
  for (int y = 0; y < large.height; ++y)
    for (int x = 0; x < large.width; ++x)
      for (int c = 0; c < 3; ++c)
        large.pixels[(static_cast<std::size_t>(y) * large.width + x) * 3 + c] =
            small.row(y / 4)[(x / 4) * 3 + 2 - c];
  return writeJpeg(path, large);
}

std::vector<VTL_FACE> listed(IVTLPlatform &platform) {
  VTL_FACE *faces = nullptr;
  int count = 0;
  if (platform.getBeautifyFaces(&faces, &count) != 0 || faces == nullptr)
    return {};
  return std::vector<VTL_FACE>(faces, faces + count);
}

// A preview-only platform lets its face picture go after the analysis; a later face change still finds and
// places the faces in the full size's coordinates, as a full platform does.
TEST(PlatformFaces, APreviewPlatformsFaceChangesKeepTheFullSizesCoordinates) {
  TempDir folder;
  const std::string photo = folder.file("portrait.jpg");
  ASSERT_TRUE(writeLargePortrait(photo));
  PlatformPtr preview = makePlatform(VTL_PLUGIN_DIR, true, false);
  PlatformPtr full = makePlatform(VTL_PLUGIN_DIR, false, false);
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(full, nullptr);
  for (IVTLPlatform *platform : {preview.get(), full.get()})
    ASSERT_EQ(platform->loadImage(photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(listed(*preview).size(), 1u);
  EXPECT_GT(listed(*preview)[0].width, 200) << "found on the full size, 1536 pixels wide";

  for (IVTLPlatform *platform : {preview.get(), full.get()}) {
    VTL_FACE placed = placedFace(7, {200, 1200}, {320, 1200});
    ASSERT_EQ(platform->addBeautifyFaces(&placed, 1), 0);
    ASSERT_EQ(platform->redetectBeautifyFaces(), 0);
  }
  const std::vector<VTL_FACE> previewFaces = listed(*preview);
  const std::vector<VTL_FACE> fullFaces = listed(*full);
  ASSERT_EQ(previewFaces.size(), fullFaces.size());
  ASSERT_FALSE(previewFaces.empty());
  for (std::size_t i = 0; i < previewFaces.size(); ++i) {
    EXPECT_EQ(previewFaces[i].x, fullFaces[i].x) << i;
    EXPECT_EQ(previewFaces[i].y, fullFaces[i].y) << i;
    EXPECT_EQ(previewFaces[i].width, fullFaces[i].width) << i;
  }
}

TEST(PlatformFaces, AFaceFreePhotoHasNoFacesButTheEngineTakesPlacedOnes) {
  TempDir folder;
  const std::string photo = folder.file("plain.jpg");
  ASSERT_TRUE(writePhotoJpeg(photo, 400, 300));
  PlatformPtr platform = makePlatform(VTL_PLUGIN_DIR, true, true);
  ASSERT_NE(platform, nullptr);
  ASSERT_EQ(platform->loadImage(photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  VTL_FACE *faces = nullptr;
  int count = 5;
  EXPECT_EQ(platform->getBeautifyFaces(&faces, &count), -1);
  EXPECT_EQ(count, 0);
  VTL_FACE placed;
  placed.id = 1;
  placed.eye1 = {100, 100};
  placed.eye2 = {150, 100};
  EXPECT_EQ(platform->addBeautifyFaces(&placed, 1), 0);
  ASSERT_EQ(platform->getBeautifyFaces(&faces, &count), 0);
  EXPECT_EQ(count, 1);
}

std::atomic<int> g_smoothCalls{0};

// The corrected preview's bytes.
std::vector<std::uint8_t> correctedPreview(IVTLPlatform &platform, ParamSet &set) {
  EXPECT_EQ(platform.applyCorrections(&set.view(), nullptr, false), 0);
  ImageDescriptor corrected;
  EXPECT_EQ(platform.getImage(&corrected, false, false), 0);
  const std::uint8_t *base = std::min({corrected.channels[0], corrected.channels[1], corrected.channels[2]});
  return std::vector<std::uint8_t>(base, base + std::size_t(corrected.stride) * corrected.height);
}

std::vector<std::uint8_t> savedPixels(const std::string &path) {
  ImageReadRequest read;
  ImageReadResult saved;
  EXPECT_TRUE(readImageFile(path, read, saved)) << saved.error;
  const ImageDescriptor d = describeImage(saved.full8);
  const std::uint8_t *base = std::min({d.channels[0], d.channels[1], d.channels[2]});
  return std::vector<std::uint8_t>(base, base + std::size_t(d.stride) * d.height);
}

TEST(PlatformFaces, AFaceToolBeautifiesEachFaceAndSmoothsItsSkin) {
  BeautyModuleEntries entries = *Beauty_BuiltinModuleEntries();
  entries.smoothSkin = [](BeautyLibrary *library) {
    ++g_smoothCalls;
    return Beauty_BuiltinModuleEntries()->smoothSkin(library);
  };
  Beauty_InstallModuleEntries(&entries);
  g_smoothCalls = 0;

  PlatformPtr platform = makePlatform(VTL_PLUGIN_DIR, true, true);
  ASSERT_NE(platform, nullptr);
  ASSERT_EQ(platform->loadImage(portraitPath().c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  VTL_FACE *faces = nullptr;
  int count = 0;
  ASSERT_EQ(platform->getBeautifyFaces(&faces, &count), 0);
  ASSERT_EQ(count, 1);
  ParamSet plain;
  ParamSet faceTool;
  faceTool.blocks[0].bGroupSkin = true;
  faceTool.blocks[0].fbSmoothOn = true;
  faceTool.blocks[0].fbSmooth = 60;
  const std::vector<std::uint8_t> without = correctedPreview(*platform, plain);
  EXPECT_EQ(g_smoothCalls.load(), 0);
  const std::vector<std::uint8_t> with = correctedPreview(*platform, faceTool);
  EXPECT_EQ(g_smoothCalls.load(), count) << "one Beautify call per face";
  EXPECT_NE(with, without) << "the skin of the face is smoothed";

  // Saving the photo with the face tool smooths it too.
  TempDir folder;
  const std::string a = folder.file("plain.jpg"), b = folder.file("face.jpg");
  ASSERT_EQ(platform->correctFile(portraitPath().c_str(), a.c_str(), &plain.view(), 1, nullptr, nullptr, true,
                                  "Test 1.0", nullptr, nullptr, 0, 0, nullptr, nullptr),
            0);
  g_smoothCalls = 0;
  ASSERT_EQ(platform->correctFile(portraitPath().c_str(), b.c_str(), &faceTool.view(), 1, nullptr, nullptr,
                                  true, "Test 1.0", nullptr, nullptr, 0, 0, nullptr, nullptr),
            0);
  EXPECT_EQ(g_smoothCalls.load(), 1);
  EXPECT_NE(savedPixels(a), savedPixels(b));
  Beauty_InstallModuleEntries(nullptr);
}

// Columns of pure red and pure blue, shifted by a column every third row: every 2 x 2 block holds both.
RgbImage saturatedStripes(int width, int height) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(std::size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool red = (x + y / 3) % 2 == 0;
      std::uint8_t *p = image.pixels.data() + (std::size_t(y) * width + x) * 3;
      p[0] = red ? 255 : 0;
      p[2] = red ? 0 : 255;
    }
  return image;
}

TEST(PlatformFaces, AFaceToolThatChangesNothingLeavesASaturatedPhotoAsItWas) {
  TempDir folder;
  const std::string photo = folder.file("stripes.png");
  ASSERT_TRUE(writePng(photo, saturatedStripes(400, 300), 8));
  PlatformPtr platform = makePlatform(VTL_PLUGIN_DIR, true, true);
  ASSERT_NE(platform, nullptr);
  ASSERT_EQ(platform->loadImage(photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  // A face placed on a photo without one: lip sharpening finds no lips on it.
  VTL_FACE placed = placedFace(1, {150, 120}, {210, 120});
  ASSERT_EQ(platform->addBeautifyFaces(&placed, 1), 0);
  ParamSet plain;
  const std::vector<std::uint8_t> without = correctedPreview(*platform, plain);

  ParamSet lips;
  lips.blocks[0].bGroupFace = true;
  lips.blocks[0].fbLipSharpOn = true;
  lips.blocks[0].fbLipSharp = 80;
  // Face slimming with it moves the stripes below the placed face's eyes: the platform hands the warp's
  // pixels on (teeth whitening is left out: it whitens whatever the mouth analysis finds between the lip
  // lines it draws on the stripes).
  ParamSet panel = lips;
  panel.blocks[0].fbFaceSlimOn = true;
  panel.blocks[0].fbFaceSlim = 60;
  const struct {
    const char *name;
    ParamSet *set;
    bool changes;
  } cases[] = {{"lip sharpening", &lips, false}, {"lip sharpening and face slimming", &panel, true}};
  for (const auto &c : cases) {
    const std::vector<std::uint8_t> with = correctedPreview(*platform, *c.set);
    ASSERT_EQ(with.size(), without.size()) << c.name;
    int largest = 0;
    for (std::size_t i = 0; i < with.size(); ++i)
      largest = std::max(largest, std::abs(int(with[i]) - int(without[i])));
    if (c.changes) {
      EXPECT_GT(largest, 0) << c.name;
    } else {
      EXPECT_EQ(largest, 0) << c.name << ": the largest sample difference";
    }
  }
}

} // namespace
