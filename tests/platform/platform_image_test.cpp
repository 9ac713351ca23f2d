/*
 * Checks how a platform object loads a photo, hands out its original and corrected pictures, and
 * behaves without full-size images, libraries or a readable file. Most tests load a picture, run
 * applyCorrections() with a ParamSet, then compare the descriptors from getImage(), original
 * against corrected or preview against full size. Descriptors point at pixels held elsewhere, so
 * the threaded test at the end compares copies from copyImage() instead. Loading comes before the
 * other calls, as they work on the loaded picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/base/imagebuffer.h"
#include "platform/io/imagereader.h"
#include "platform/vtlplatformwin.h"
#include "tests/platform/fixtures/platform_fixtures.h"
#include "tests/platform/fixtures/platformlogcollector.h"
#include "tests/platform/fixtures/reader_fixtures.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Mean absolute difference of the colour bytes of two display images of the same size.
double meanDifference(const ImageDescriptor &a, const ImageDescriptor &b) {
  // Each image is walked with its own stride and pixel step, so a four-byte display image can be
  // held against a three-byte decoded one. The size comes from the first image alone; the second
  // must be at least as large. An image without pixels would divide zero by zero.
  double sum = 0.0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 3; ++c)
        sum += std::abs(a.channels[c][y * a.stride + x * a.pixelStep] -
                        b.channels[c][y * b.stride + x * b.pixelStep]);
  return sum / (3.0 * a.width * a.height);
}

// The fourth byte is reached from channels[0], which must therefore point at the first byte of a
// pixel, with pixels four bytes apart.
bool allFourthBytesOpaque(const ImageDescriptor &image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.channels[0][y * image.stride + x * 4 + 3] != 255)
        return false;
  return true;
}

class PlatformImage : public ::testing::Test {
protected:
  // The photo is wider than the 1200 the tests ask for as preview size, so a returned width tells
  // which picture came back: 1200 for the preview, 1600 for the full size.
  void SetUp() override {
    m_photo = m_folder.file("photo.jpg");
    ASSERT_TRUE(writePhotoJpeg(m_photo, 1600, 1000));
  }
  TempDir m_folder;
  std::string m_photo;
};

TEST_F(PlatformImage, LoadHandsOutOpaquePreviewAndFullImagesThatMatchTheFile) {
  PlatformPtr platform = makePlatform(VTL_PLUGIN_DIR);
  ASSERT_NE(platform, nullptr);
  ASSERT_EQ(platform->loadImage(m_photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  ImageDescriptor preview;
  ImageDescriptor full;
  ASSERT_EQ(platform->getImage(&preview, true, false), 0);
  ASSERT_EQ(platform->getImage(&full, true, true), 0);
  EXPECT_EQ(preview.width, 1200);
  // The preview keeps the photo's proportions: 1200 / 1600 is 0.75, and 0.75 * 1000 gives 750.
  EXPECT_EQ(preview.height, 750);
  EXPECT_EQ(full.width, 1600);
  EXPECT_EQ(full.height, 1000);
  for (const ImageDescriptor *image : {&preview, &full}) {
    EXPECT_EQ(image->pixelStep, 4);
    EXPECT_EQ(image->stride, 4 * image->width);
    EXPECT_FALSE(image->hasAlpha);
    EXPECT_TRUE(image->swapRB);
    EXPECT_TRUE(allFourthBytesOpaque(*image));
  }
  // The full-size display original against the reader's own decoding of the file.
  ImageReadRequest request;
  request.wantPreview = false;
  ImageReadResult decoded;
  ASSERT_TRUE(readImageFile(m_photo, request, decoded));
  ImageDescriptor reference;
  reference.width = decoded.full8.width;
  reference.height = decoded.full8.height;
  reference.stride = decoded.full8.stride;
  reference.pixelStep = 3;
  // The decoded picture has no descriptor of its own here, so one is built over its pixels, one
  // byte further for each channel. A difference of exactly zero also needs both sides to order
  // their channels alike.
  for (int c = 0; c < 3; ++c)
    reference.channels[c] = decoded.full8.pixels + c;
  EXPECT_EQ(meanDifference(full, reference), 0.0);
  // Until a correction, the corrected copies show the original.
  ImageDescriptor corrected;
  platform->getImage(&corrected, false, true);
  EXPECT_EQ(meanDifference(full, corrected), 0.0);

  // Starts as true, so that the false expected below proves the call wrote it.
  bool isRaw = true;
  std::string camera;
  std::string lens;
  int width = 0;
  int height = 0;
  EXPECT_EQ(platform->getSourceInfo(&isRaw, &camera, &lens, &width, &height), 0);
  EXPECT_FALSE(isRaw);
  EXPECT_TRUE(camera.empty());
  EXPECT_EQ(width, 1600);
  EXPECT_EQ(height, 1000);
}

TEST_F(PlatformImage, SynchronousCorrectionChangesBothCorrectedImagesAndFillsTheDetector) {
  PlatformPtr platform = makePlatform(VTL_PLUGIN_DIR);
  ASSERT_EQ(platform->loadImage(m_photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  ParamSet set = ParamSet::exposure(100);
  // exposure() switches ASSOn off; with it on again, the detector is expected to bring back an
  // automatic strength as well.
  set.blocks[0].ASSOn = true;
  set.blocks[0].governor = 150;
  for (bool fullRes : {false, true}) {
    // A new detector for each size, so that valid flags from the preview turn cannot pass for
    // those of the full-size turn.
    VTLDetector detector;
    EXPECT_EQ(platform->applyCorrections(&set.view(), &detector, fullRes), 0);
    EXPECT_TRUE(detector.valid);
    EXPECT_TRUE(detector.autoStrengthValid);
    ImageDescriptor original;
    ImageDescriptor corrected;
    platform->getImage(&original, true, fullRes);
    platform->getImage(&corrected, false, fullRes);
    EXPECT_GT(meanDifference(original, corrected), 2.0) << "fullRes " << fullRes;
    EXPECT_TRUE(allFourthBytesOpaque(corrected));
  }
  // Unchanged parameters hand back the stored results without a new correction.
  VTLDetector again;
  // The preview was corrected with this same set in the first turn of the loop. The detector is
  // new, so its values have to come from what the platform stored.
  platform->applyCorrections(&set.view(), &again, false);
  EXPECT_TRUE(again.valid);
  EXPECT_TRUE(again.autoStrengthValid);
  EXPECT_GT(again.autoStrength, 0);
}

TEST_F(PlatformImage, PreviewOnlyModeHandsOutThePreviewForFullSizeRequests) {
  for (bool precalc : {false, true}) {
    PlatformPtr platform = makePlatform(VTL_PLUGIN_DIR, true, precalc);
    ASSERT_EQ(platform->loadImage(m_photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
    // The cast is unchecked and relies on VTLPlatform_Create() returning a VTLPlatformWin.
    EXPECT_FALSE(static_cast<VTLPlatformWin *>(platform.get())->holdsFullSizeImages())
        << "precalc " << precalc;
    ParamSet set = ParamSet::exposure(100);
    platform->applyCorrections(&set.view(), nullptr, true);
    ImageDescriptor full;
    ImageDescriptor preview;
    platform->getImage(&full, false, true);
    platform->getImage(&preview, false, false);
    EXPECT_EQ(full.width, 1200);
    // Compares addresses, not pixels: the full-size request must return the very buffer of the
    // preview.
    EXPECT_EQ(full.channels[0], preview.channels[0]);
    ImageBuffer copy;
    EXPECT_EQ(platform->copyImage(true, true, copy), 0);
    EXPECT_EQ(copy.width, 1200);
    // The source size is still known.
    int width = 0;
    int height = 0;
    EXPECT_EQ(platform->getSourceInfo(nullptr, nullptr, nullptr, &width, &height), 0);
    EXPECT_EQ(width, 1600);
    // A clone asked for at full size stays preview-only.
    PlatformPtr clone(VTLPlatform_CreateLowRes(platform.get(), 1200, false, false));
    // The clone is declared after its source, so it is released first at the end of each turn.
    ASSERT_NE(clone, nullptr);
    ImageDescriptor cloneFull;
    clone->getImage(&cloneFull, true, true);
    EXPECT_EQ(cloneFull.width, 1200);
  }
}

TEST_F(PlatformImage, EnterLowResModeDropsTheFullSizeImages) {
  PlatformPtr platform = makePlatform(VTL_PLUGIN_DIR);
  ASSERT_EQ(platform->loadImage(m_photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  // Leaving the mode first makes sure that full-size images are held; otherwise the check after
  // enterLowResMode() could pass without anything having been dropped.
  EXPECT_EQ(platform->leaveLowResMode(nullptr, nullptr), 0);
  EXPECT_TRUE(static_cast<VTLPlatformWin *>(platform.get())->holdsFullSizeImages());
  EXPECT_EQ(platform->enterLowResMode(), 0);
  EXPECT_FALSE(static_cast<VTLPlatformWin *>(platform.get())->holdsFullSizeImages());
  ImageDescriptor full;
  platform->getImage(&full, true, true);
  EXPECT_EQ(full.width, 1200);
  EXPECT_EQ(platform->leaveLowResMode(nullptr, nullptr), 0);
  platform->getImage(&full, true, true);
  // The full size is back after the second leaveLowResMode(), with no further loadImage() call
  // from the test.
  EXPECT_EQ(full.width, 1600);
}

TEST_F(PlatformImage, UnreadableFileFailsAndLeavesNoImage) {
  PlatformPtr platform = makePlatform(VTL_PLUGIN_DIR);
  const std::string broken = m_folder.file("broken.jpg");
  // Five bytes are too few to hold a picture, so the file exists and can be opened but not
  // decoded.
  ASSERT_TRUE(writeFileBytes(broken, {0xFF, 0xD8, 0xFF, 0xE0, 0x00}));
  {
    // The window shows nothing for it; the log names the file and the reader's reason.
    const PlatformLogCollector log;
    EXPECT_EQ(platform->loadImage(broken.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), -1);
    EXPECT_TRUE(log.has({broken, "corrupt JPEG data"}));
  }
  ImageDescriptor image;
  // The calls differ in how they report a missing picture: getImage() and applyCorrections() still
  // return 0 and leave an empty descriptor or an invalid detector, while getHistograms() and
  // getFingerprint() return -1. A caller cannot go by the return value alone.
  EXPECT_EQ(platform->getImage(&image, true, false), 0);
  EXPECT_TRUE(image.isEmpty());
  std::uint8_t histograms[4][256];
  EXPECT_EQ(platform->getHistograms(histograms, nullptr, true, 0), -1);
  ParamSet set = ParamSet::exposure(100);
  VTLDetector detector;
  EXPECT_EQ(platform->applyCorrections(&set.view(), &detector, false), 0);
  EXPECT_FALSE(detector.valid);
  std::string fingerprint;
  EXPECT_EQ(platform->getFingerprint(&fingerprint), -1);
}

TEST_F(PlatformImage, HistogramsOfGreyHaveOneFullBinAndCropCountsOnlyItsRegion) {
  // Left half grey 100, right half grey 200.
  RgbImage image = RgbImage::filled(400, 200, 100, 100, 100);
  for (int y = 0; y < 200; ++y)
    for (int x = 200; x < 400; ++x)
      for (int c = 0; c < 3; ++c)
        image.pixels[(static_cast<std::size_t>(y) * 400 + x) * 3 + c] = 200;
  // PNG is lossless, so both greys reach the platform exactly; JPEG could spread them over
  // neighbouring bins and break the exact counts.
  const std::string path = m_folder.file("halves.png");
  ASSERT_TRUE(writePng(path, image, 8));
  PlatformPtr platform = makePlatform(VTL_PLUGIN_DIR);
  ASSERT_EQ(platform->loadImage(path.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);

  CropFrame leftHalf;
  // The frame is given in fractions of the picture: a centre at 0.25 and a width of 0.5 span 0 to
  // 0.5, which is columns 0 to 199 of 400, the part with grey 100.
  leftHalf.centreX = 0.25f;
  leftHalf.width = 0.5f;
  std::uint8_t histograms[4][256];
  ASSERT_EQ(platform->getHistograms(histograms, &leftHalf, true, 0), 0);
  for (int array = 0; array < 4; ++array) {
    // The fourth array counts a weighted sum of the three colours. The weights add up to 1, so
    // grey 100 stays at about 100, but the cast cuts off fractions: a sum rounded to just under
    // 100 would give bin 99.
    const int grey = array == 3 ? static_cast<int>(0.59 * 100 + 0.3 * 100 + 0.11 * 100) : 100;
    for (int bin = 0; bin < 256; ++bin)
      EXPECT_EQ(histograms[array][bin], bin == grey ? 255 : 0) << "array " << array << " bin " << bin;
  }
  ASSERT_EQ(platform->getHistograms(histograms, nullptr, true, 0), 0);
  // Each half has 200 * 200 = 40,000 pixels, so without the crop both bins are equally full and
  // both reach 255.
  EXPECT_EQ(histograms[0][100], 255);
  EXPECT_EQ(histograms[0][200], 255);
}

TEST_F(PlatformImage, MissingLibrariesLeaveOnlyTheirFeaturesOff) {
  TempDir empty;
  // With no library at all in the folder, no platform object is made.
  EXPECT_EQ(makePlatform(empty.path().string()), nullptr);

  // Only the red-eye or face-detection library: an object without engine work.
  for (const char *only : {"redeye.so", "Face.so"}) {
    ASSERT_TRUE(fs::exists(fs::path(VTL_PLUGIN_DIR) / only)) << only << " is not built";
    // A new folder in each turn keeps the library of the previous turn from being found too.
    TempDir folder;
    fs::copy_file(fs::path(VTL_PLUGIN_DIR) / only, folder.path() / only);
    PlatformPtr platform = makePlatform(folder.path().string());
    ASSERT_NE(platform, nullptr) << only;
    ASSERT_EQ(platform->loadImage(m_photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
    ParamSet set = ParamSet::exposure(100);
    VTLDetector detector;
    platform->applyCorrections(&set.view(), &detector, false);
    // The detector still becomes valid without the engine; only its automatic strength is absent,
    // and the corrected picture stays equal to the original.
    EXPECT_TRUE(detector.valid);
    EXPECT_FALSE(detector.autoStrengthValid);
    ImageDescriptor original;
    ImageDescriptor corrected;
    platform->getImage(&original, true, false);
    platform->getImage(&corrected, false, false);
    EXPECT_EQ(meanDifference(original, corrected), 0.0) << only;
    const EngineFaceRecord *faces = nullptr;
    // Starts at -1, so that 0 shows the count was written. It holds for both libraries, as the
    // synthetic photo has no face to detect.
    int count = -1;
    EXPECT_EQ(platform->getFaeFaceRects(&faces, &count), 0);
    EXPECT_EQ(count, 0);
  }
}

TEST_F(PlatformImage, DisplayProfileConvertsTheDisplayCopies) {
  PlatformPtr srgb = makePlatform(VTL_PLUGIN_DIR);
  PlatformPtr adobe = makePlatform(VTL_PLUGIN_DIR);
  const std::vector<unsigned char> profile =
      readFileBytes((fs::path(VTL_PLUGIN_DIR) / "supportfiles/Profiles/Adobe.icm").string());
  ASSERT_FALSE(profile.empty());
  // The profile is set before loading, so that it is already in place when the display copies are
  // made.
  adobe->setDisplayProfile(profile.data(), profile.size());
  ASSERT_EQ(srgb->loadImage(m_photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(adobe->loadImage(m_photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  ImageDescriptor plain;
  ImageDescriptor converted;
  srgb->getImage(&plain, true, false);
  adobe->getImage(&converted, true, false);
  EXPECT_GT(meanDifference(plain, converted), 1.0);
  EXPECT_TRUE(allFourthBytesOpaque(converted));
}

} // namespace

namespace {

TEST(PlatformImageLock, ReadersAlwaysCopyAWholePublishedPicture) {
  TempDir folder;
  const std::string photo = folder.file("photo.jpg");
  ASSERT_TRUE(writePhotoJpeg(photo, 320, 240));
  PlatformPtr platform = makePlatform(VTL_PLUGIN_DIR);
  ASSERT_EQ(platform->loadImage(photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  // Copies the corrected preview into a vector of its own, so a later correction cannot change
  // what has been read.
  const auto snapshot = [&] {
    ImageBuffer copy;
    platform->copyImage(false, false, copy);
    return std::vector<std::uint8_t>(copy.pixels, copy.pixels + copy.byteSize);
  };
  ParamSet a = ParamSet::exposure(40);
  ParamSet b = ParamSet::exposure(140);
  const std::vector<std::uint8_t> original = snapshot();
  platform->applyCorrections(&a.view(), nullptr, false);
  const std::vector<std::uint8_t> resultA = snapshot();
  platform->applyCorrections(&b.view(), nullptr, false);
  const std::vector<std::uint8_t> resultB = snapshot();
  // If both strengths gave the same picture, a mixture of the two could not be told from a whole
  // one and the test would prove nothing.
  ASSERT_NE(resultA, resultB);

  std::atomic<bool> done{false};
  std::thread corrector([&] {
    // The loop begins with the first set because the second one's result is on show, so the
    // picture changes from the first turn on.
    for (int i = 0; i < 20; ++i)
      platform->applyCorrections(i % 2 == 0 ? &a.view() : &b.view(), nullptr, false);
    done = true;
  });
  int torn = 0;
  int reads = 0;
  // Reads on until the corrector has finished, and at least ten times even if it finishes at once.
  while (!done || reads < 10) {
    const std::vector<std::uint8_t> copy = snapshot();
    // A copy made up of rows from two corrections equals none of the whole pictures and counts as
    // torn.
    if (copy != resultA && copy != resultB && copy != original)
      ++torn;
    ++reads;
  }
  // The thread uses the platform, both sets and the flag by reference, so it must end before they
  // go out of scope. Nothing between its start and this join may return early, as destroying a
  // joinable std::thread ends the process.
  corrector.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

} // namespace
