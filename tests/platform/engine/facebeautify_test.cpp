/*
 * Checks face beautifying from the engine record's levels to the pixels that come back. The first
 * tests call the slot filling and the picture conversion on their own. The fixture's tests drive
 * the adapter with module entries whose calls are counted and whose pixel changes are known in
 * advance, and the last two tests use the portrait without those entries. A session has to be
 * analysed, then given its faces by detection or by placed eyes, before a beautify call has faces
 * to work on. Beautify changes the descriptor's own bytes, so the tests keep a copy of the picture
 * to compare with or to start again from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "faceengine/engine/beautymodules.h"
#include "faceengine/eyecascade/eyecascade.h"
#include "platform/base/imagebuffer.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/engineparamrecord.h"
#include "platform/engine/enginesession.h"
#include "platform/engine/facebeautyconfig.h"
#include "platform/engine/faceengineadapter.h"
#include "platform/engine/facepicture.h"
#include "platform/io/imagereader.h"

namespace {

// Climbs two directories from the test data directory, because the portrait lies under the
// engines' data and not among the test files.
std::string portraitPath() {
  return (std::filesystem::path(VTL_TEST_DATA_DIR).parent_path().parent_path() /
          "engines/data/astronaut-384.jpg")
      .string();
}

// An interleaved picture of 8 or 16 bits a sample over its own bytes, blue first, rows padded to 4 bytes.
struct Picture {
  // A depth of 1 means two bytes a sample, anything else one. The stride rounds up to a multiple
  // of 4: 5 pixels of 8 bits need 15 bytes and get 16. The descriptor points into bytes, so the
  // buffer must not be resized or moved afterwards, and a copy of a Picture would still describe
  // the first one's pixels.
  Picture(int width, int height, int depth) {
    const int sampleBytes = depth == 1 ? 2 : 1;
    stride = (width * 3 * sampleBytes + 3) / 4 * 4;
    bytes.assign(std::size_t(stride) * height, 0);
    descriptor.depth = depth;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.stride = stride;
    descriptor.pixelStep = 3 * sampleBytes;
    descriptor.swapRB = true;
    for (int c = 0; c < 3; ++c)
      descriptor.channels[c] = bytes.data() + c * sampleBytes;
  }
  // Gives the address of the pixel's blue sample. At 16 bits each sample takes two bytes from
  // there, so sample c begins at offset 2 * c.
  std::uint8_t *pixel(int x, int y) {
    return bytes.data() + std::size_t(y) * stride + x * descriptor.pixelStep;
  }
  int stride = 0;
  std::vector<std::uint8_t> bytes;
  ImageDescriptor descriptor;
};

// Levels of 0 to 100 become slots of 0 to 255, rounded down: 40 gives 102, 60 gives 153 and 50
// gives 127. Modes and types out of range still end on a valid slot value, as smoothing mode 5
// ends as 2 and lip sharpening type -4 as 1.
TEST(FaceBeautyConfig, LevelsSettingsAndColoursFillTheirSlots) {
  EngineParamRecord r;
  r.fbSmoothOn = true;
  r.fbSmooth = 40;
  r.fbSmoothMode = 5;
  r.fbSmoothType = 1;
  r.fbSkinToningOn = true;
  r.fbSkinToning = 100;
  r.fbSkinToningType = 9;
  r.colorSkinToning = 0xFF102030u;
  r.fbCatchlightOn = true;
  r.fbCatchlight = 60;
  r.fbCatchlightMode = 2;
  r.bLipstick = true;
  r.iLipstick = 50;
  r.colorMakeup4 = 0xFFA0B0C0u;
  r.colorMakeup1 = 0x00010203u;
  r.colorMakeup3 = 0x00070809u;
  r.fbLipSharpOn = false;
  r.fbLipSharp = 80;
  r.fbLipSharpType = -4;
  r.fbBlemishOn = true;
  r.fbBlemish = 100;

  // Everything starts at zero except two bytes that lie behind colour values. They are set
  // beforehand to show that filling writes three bytes a colour and leaves the byte after them
  // alone.
  FaceBeautyConfig c{};
  c.toningColour[3] = 0x77;
  c.eyeshadowColours[9] = 0x55;
  fillFaceBeautyConfig(r, false, c);
  EXPECT_EQ(c.smoothLevel, 102);
  EXPECT_EQ(c.smoothMode, 2);
  EXPECT_EQ(c.smoothType, 3);
  EXPECT_EQ(c.toningLevel, 255);
  EXPECT_EQ(c.toningType, 5);
  EXPECT_EQ(c.toningColour[0], 0x10);
  EXPECT_EQ(c.toningColour[2], 0x30);
  EXPECT_EQ(c.toningColour[3], 0x77) << "the fourth byte keeps what it held";
  EXPECT_EQ(c.catchlightLevel, 153);
  EXPECT_EQ(c.catchlightType, 2);
  EXPECT_EQ(c.lipstickLevel, 127);
  EXPECT_EQ(c.lipstickColour[1], 0xB0);
  EXPECT_EQ(c.eyeshadowColours[0], 7) << "the third make-up colour first";
  EXPECT_EQ(c.eyeshadowColours[8], 3);
  EXPECT_EQ(c.eyeshadowColours[9], 0x55);
  EXPECT_EQ(c.lipSharpenLevel, 0) << "a feature that is off";
  EXPECT_EQ(c.lipSharpenType, 1);
  EXPECT_EQ(c.blemishLevel, 255);

  // The photo without faces gets no make-up.
  const FaceBeautyConfig d = defaultFaceBeautyConfig(r);
  EXPECT_EQ(d.smoothLevel, 102);
  EXPECT_EQ(d.lipstickLevel, 0);
  EXPECT_EQ(d.catchlightType, 2);
}

// The level is what the record asks for, recommended is what the slot holds before the fill, and
// slot is what it must hold afterwards.
struct RelativeCase {
  int level;
  std::int32_t recommended;
  std::int32_t slot;
};

// Level 50 keeps the recommendation almost as it is, lower levels scale it down and higher ones
// move it towards 255. Level 60 is slot 153, which is 25 above 128, so a recommendation of 100
// gains 155 * 25 / 127 = 30 and ends at 130. Level 0 gives 0 and level 100 gives 255 whatever was
// recommended.
TEST(FaceBeautyConfig, RelativeLevelsFollowTheRecommendation) {
  const RelativeCase cases[] = {
      {50, 100, 100 * 127 / 128},
      {50, 255, 255 * 127 / 128},
      {0, 200, 0},
      {0, 0, 0},
      {100, 0, 255},
      {100, 100, 255},
      {100, 255, 255},
      {60, 100, 100 + 155 * 25 / 127},
  };
  for (const RelativeCase &c : cases) {
    EngineParamRecord r;
    r.fbEyeEnhanceOn = true;
    r.fbEyeEnhance = c.level;
    // The catch light gets the same level and the same starting slot as the eye enhancement, so a
    // different result can come only from how its slot is filled.
    r.fbCatchlightOn = true;
    r.fbCatchlight = c.level;
    FaceBeautyConfig config{};
    config.eyeEnhanceLevel = c.recommended;
    config.catchlightLevel = c.recommended;
    fillFaceBeautyConfig(r, true, config);
    EXPECT_EQ(config.eyeEnhanceLevel, c.slot) << "level " << c.level << ", recommendation " << c.recommended;
    EXPECT_EQ(config.catchlightLevel, std::int32_t(faceLevelSlot(c.level))) << "catch light is absolute";
  }
}

// Takes a picture to planar 4:2:0 and back without any feature in between. What remains is the
// rounding of the two colour conversions, for which 3 levels a sample are allowed.
TEST(FacePicture, TheRoundTripStaysWithinTheRuleRoundingAndKeepsTheFirstRows) {
  Picture picture(32, 16, 0);
  // Colours constant over each 2 x 2 block, so the shared chroma belongs to every pixel of it.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      std::uint8_t *p = picture.pixel(x, y);
      p[0] = std::uint8_t(40 + (x / 2) * 9);
      p[1] = std::uint8_t(60 + (y / 2) * 15);
      p[2] = std::uint8_t(200 - (x / 2) * 7);
    }
  const std::vector<std::uint8_t> before = picture.bytes;
  FacePictureBytes pixels;
  BeautyImage yuv;
  ASSERT_TRUE(makeFacePicture(picture.descriptor, true, pixels, yuv));
  // With the picture cleared, whatever is found in it later was written back from the planes. Rows
  // 0 to 5 must therefore still be zero, as the write starts at row 6.
  std::fill(picture.bytes.begin(), picture.bytes.end(), 0);
  ASSERT_TRUE(writeFacePictureBack(yuv, picture.descriptor, true, 6));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::size_t at = std::size_t(y) * picture.stride + x * 3 + c;
        if (y < 6)
          EXPECT_EQ(picture.bytes[at], 0) << "row " << y;
        else
          EXPECT_LE(std::abs(int(picture.bytes[at]) - int(before[at])), 3)
              << x << "," << y << " sample " << c;
      }
}

// The planes hold 8 bits, so the low byte of a 16-bit sample can't come back from them. The write
// compares high bytes instead: where 128 returns as 128, the sample 0x8037 stays whole, and where
// it differs, the sample is replaced.
TEST(FacePicture, SixteenBitSamplesKeepTheirLowBytesWhereTheHighByteStayed) {
  Picture picture(8, 8, 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 3; ++c) {
        // The low byte comes first in memory, so these two lines make the sample 0x8037.
        picture.pixel(x, y)[2 * c] = 0x37;
        picture.pixel(x, y)[2 * c + 1] = 128;
      }
  FacePictureBytes pixels;
  BeautyImage yuv;
  ASSERT_TRUE(makeFacePicture(picture.descriptor, true, pixels, yuv));
  // Grey 128 comes back as 128; one pixel is made brighter.
  yuv.planes[0].data[7 * 8 + 7] = 200;
  // The brightened pixel lies in row 7, since a change in the first six rows would not be written.
  ASSERT_TRUE(writeFacePictureBack(yuv, picture.descriptor, true, 6));
  EXPECT_EQ(picture.pixel(0, 6)[0], 0x37);
  EXPECT_EQ(picture.pixel(0, 6)[1], 128);
  EXPECT_EQ(picture.pixel(7, 7)[0], 0) << "a changed sample becomes value x 256";
  EXPECT_GT(picture.pixel(7, 7)[1], 128);
}

// Adds the difference between two pictures to a third one, sample by sample, which lets a
// feature's effect be carried over to a picture that has changed in the meantime.
TEST(FacePicture, AddedChangesMoveOnlyTheChangedSamplesAndClamp) {
  // Three 4 x 2 pictures: luma 8 samples, then a 2 x 1 Cb and a 2 x 1 Cr plane.
  auto picture = [](FacePictureBytes &bytes, std::initializer_list<std::uint8_t> values) {
    // The planes point into the caller's bytes, so each picture needs a buffer of its own that
    // outlives it. Twelve values fill it: luma from 0, Cb from 8 and Cr from 10.
    bytes.assign(values);
    BeautyImage image{};
    image.format = BeautyFormat_Planar420;
    image.width = 4;
    image.height = 2;
    image.planes[0] = {4, bytes.data()};
    image.planes[1] = {2, bytes.data() + 8};
    image.planes[2] = {2, bytes.data() + 10};
    return image;
  };
  FacePictureBytes a, m, c;
  BeautyImage target = picture(a, {250, 5, 90, 90, 90, 90, 90, 90, 120, 120, 130, 130});
  const BeautyImage made = picture(m, {200, 60, 80, 80, 80, 80, 80, 80, 128, 128, 128, 128});
  const BeautyImage changed = picture(c, {230, 40, 80, 80, 80, 80, 80, 80, 128, 140, 128, 128});
  ASSERT_TRUE(addFacePictureChanges(target, made, changed));
  // The chroma follows the same rule as the luma: the second Cb sample went from 128 to 140, so
  // the target's 120 becomes 132.
  const std::vector<std::uint8_t> expected{255, 0, 90, 90, 90, 90, 90, 90, 120, 132, 130, 130};
  EXPECT_EQ(std::vector<std::uint8_t>(a.begin(), a.end()), expected)
      << "+30 on 250 stops at 255, -20 on 5 at 0; unchanged samples keep what the target holds";
  // It still points to the same planes and differs in width alone, so the refusal must come from
  // comparing the sizes.
  BeautyImage smaller = made;
  smaller.width = 2;
  EXPECT_FALSE(addFacePictureChanges(target, smaller, changed));
}

// Module entries that count blemish calls and how many run at once; smoothing answers a chosen code.
std::atomic<int> g_inside{0}, g_mostInside{0}, g_blemishCalls{0}, g_smoothCalls{0};
// The entries below are lambdas without captures, so what they count and what they answer has to
// live outside them. The values are atomic because two threads beautify at once in one of the
// tests.
std::atomic<int> g_smoothAnswer{FaceStatus_Unsupported};

// Starts from the built-in table and replaces four entries, so the other features keep their own
// code.
BeautyModuleEntries recordingEntries() {
  BeautyModuleEntries entries = *Beauty_BuiltinModuleEntries();
  // Reports the face as prepared without working anything out, which lets the replaced features be
  // called without real face measurements.
  entries.prepareFace = [](BeautyLibrary *, std::uint32_t, std::uint32_t, BeautyFaceWork *) { return 1; };
  entries.removeBlemishes = [](BeautyLibrary *) {
    ++g_blemishCalls;
    const int now = ++g_inside;
    // Raises the maximum to now unless another thread has stored a higher one already. A failed
    // exchange reloads most, so the loop tries again only while now is still greater.
    int most = g_mostInside.load();
    while (now > most && !g_mostInside.compare_exchange_weak(most, now)) {
    }
    // Keeps the call open long enough for a second thread to enter. Without the pause, two calls
    // that are free to overlap could still miss each other and the count would stay at 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    --g_inside;
    return FaceEngineStatus(FaceStatus_Unsupported);
  };
  entries.smoothSkin = [](BeautyLibrary *library) {
    ++g_smoothCalls;
    if (g_smoothAnswer.load() == FaceStatus_Ok) {
      // A visible change over the whole luma plane.
      BeautyImage &image = library->bound.region.image;
      // The sum is held at 235 before it goes back into a byte: 230 + 40 would otherwise wrap
      // round to 14.
      for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
          std::uint8_t &v = image.planes[0].data[std::size_t(y) * image.planes[0].stride + x];
          v = std::uint8_t(std::min(235, v + 40));
        }
    }
    return FaceEngineStatus(g_smoothAnswer.load());
  };
  // Teeth whitening that changes the luma of pixel (101, 101) and the red chroma of the block at (120, 120).
  entries.whitenTeeth = [](BeautyLibrary *library) {
    // Chroma is stored once for each 2 x 2 block, so sample (60, 60) colours the pixels 120 and
    // 121 across and down. Flipping one bit moves it by 64 whatever it held, far enough to show
    // after the conversion back.
    BeautyImage &image = library->bound.region.image;
    image.planes[0].data[101 * std::size_t(image.planes[0].stride) + 101] += 30;
    image.planes[2].data[60 * std::size_t(image.planes[2].stride) + 60] ^= 0x40;
    return FaceEngineStatus(FaceStatus_Ok);
  };
  return entries;
}

// Puts the recording entries in place for each test and takes them out afterwards. The adapter and
// the libraries are new for each test, while the entries and the counters belong to the whole
// process.
class FaceBeautifyTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { FaceEyeCascade_Install(); }
  void SetUp() override {
    // The table is a member so that it exists for as long as it is installed, and so that a test
    // can change single entries.
    m_entries = recordingEntries();
    Beauty_InstallModuleEntries(&m_entries);
    // Counts left by an earlier test would break the exact numbers expected here.
    g_inside = g_mostInside = g_blemishCalls = g_smoothCalls = 0;
    g_smoothAnswer = FaceStatus_Unsupported;
  }
  // The tests outside this fixture need features that really change pixels, and the table itself
  // goes away with the fixture.
  void TearDown() override { Beauty_InstallModuleEntries(nullptr); }

  // A session with the portrait's faces found and analysed, as the analysis leaves it.
  std::unique_ptr<EngineSession> portraitSession(ImageReadResult &photo) {
    // The request is analysed before the faces are looked for, because the detection works on this
    // session. No faces are passed in, so they have to be found in the photo.
    auto session = std::make_unique<EngineSession>(m_libraries);
    AnalysisRequest request;
    request.analysed = describeImage(photo.full8);
    request.beautifyOn = true;
    session->analyze(request);
    // EXPECT is used because the ASSERT macros return without a value and can't stand in a
    // function that returns one. The callers assert the number of faces themselves where they
    // depend on it.
    EXPECT_TRUE(
        m_adapter.detectAndAnalyseFaces(describeImage(photo.full8), true, true, session.get(), nullptr, 0));
    return session;
  }

  BeautyModuleEntries m_entries;
  CorrectionLibraries m_libraries;
  FaceEngineAdapter m_adapter;
};

// Beautifies the same picture twice. The first run must leave each byte alone although the
// smoothing was called, so the copy taken before it also serves to judge the second run.
TEST_F(FaceBeautifyTest, ThePictureStaysUntouchedWhileEveryFeatureIsUnsupportedAndChangesOnceOneWorks) {
  ImageReadRequest read;
  ImageReadResult photo;
  ASSERT_TRUE(readImageFile(portraitPath(), read, photo)) << photo.error;
  auto session = portraitSession(photo);
  ASSERT_EQ(session->faceState().count, 1);
  EngineParamRecord record;
  record.fbSmoothOn = true;
  record.fbSmooth = 60;
  ImageDescriptor picture = describeImage(photo.full8);
  const std::vector<std::uint8_t> before(picture.channels[0] - 0,
                                         picture.channels[0] + std::size_t(picture.stride) * picture.height);
  ASSERT_TRUE(m_adapter.beautify(record, picture, true, true, true, session.get()));
  EXPECT_EQ(g_smoothCalls.load(), 1) << "one Beautify call for the one face";
  EXPECT_TRUE(std::equal(before.begin(), before.end(), picture.channels[0]));

  g_smoothAnswer = FaceStatus_Ok;
  ASSERT_TRUE(m_adapter.beautify(record, picture, true, true, true, session.get()));
  EXPECT_FALSE(std::equal(before.begin(), before.end(), picture.channels[0])) << "written back";
  EXPECT_TRUE(
      std::equal(before.begin(), before.begin() + std::ptrdiff_t(picture.stride) * 6, picture.channels[0]))
      << "the first six rows keep their pixels";
}

// Checks that beautify carries over a feature's changes alone and not the loss of the conversion.
// Teeth whitening touches known samples, and the rest of the picture must stay the same to the
// byte at both depths.
TEST_F(FaceBeautifyTest, OnlyThePixelsAFeatureChangedLeaveTheirPlace) {
  for (int depth : {0, 1}) {
    SCOPED_TRACE(depth == 0 ? "8-bit" : "16-bit");
    // Columns of pure red and pure blue, so the 4:2:0 round trip would change every pixel.
    Picture picture(256, 192, depth);
    const int sampleBytes = depth == 1 ? 2 : 1;
    for (int y = 0; y < 192; ++y)
      for (int x = 0; x < 256; ++x) {
        // Red and blue alternate along a row and swap places after three rows: in rows 0 to 2 the
        // even columns are red, in rows 3 to 5 the odd ones. Neighbours that share a chroma sample
        // thus have opposite colours.
        const bool red = (x + y / 3) % 2 == 0;
        // Red is the third sample, so it starts two samples in. Filling both bytes of a 16-bit
        // sample with 0xFF gives its full 65535.
        std::fill_n(picture.pixel(x, y) + (red ? 2 : 0) * sampleBytes, sampleBytes, std::uint8_t(0xFF));
      }
    EngineSession session(m_libraries);
    AnalysisRequest request;
    request.analysed = picture.descriptor;
    request.beautifyOn = true;
    session.analyze(request);
    // There is no face to find in these stripes, so one is placed by its two eyes.
    VTL_FACE placed;
    placed.id = 1;
    placed.eye1 = {100, 80};
    placed.eye2 = {150, 80};
    ASSERT_TRUE(m_adapter.detectAndAnalyseFaces(picture.descriptor, true, true, &session, &placed, 1));
    EngineParamRecord record;
    record.fbTeethOn = true;
    record.fbTeeth = 60;
    const std::vector<std::uint8_t> before = picture.bytes;
    ASSERT_TRUE(m_adapter.beautify(record, picture.descriptor, true, true, true, &session));
    // One pixel has its luma changed and four share the changed chroma sample, which makes the 5
    // counted at the end.
    auto changedByFeature = [](int x, int y) {
      return (x == 101 && y == 101) || (x / 2 == 60 && y / 2 == 60);
    };
    int changed = 0;
    for (int y = 0; y < 192; ++y)
      for (int x = 0; x < 256; ++x) {
        const std::size_t at =
            std::size_t(y) * picture.stride + std::size_t(x) * picture.descriptor.pixelStep;
        const bool same = std::equal(before.begin() + std::ptrdiff_t(at),
                                     before.begin() + std::ptrdiff_t(at + picture.descriptor.pixelStep),
                                     picture.bytes.begin() + std::ptrdiff_t(at));
        if (changedByFeature(x, y)) {
          changed += same ? 0 : 1;
        } else {
          EXPECT_TRUE(same) << "pixel " << x << "," << y;
          // One wrong pixel is enough to fail. Going on could report up to 49152 of them, so the
          // test ends here.
          if (!same)
            return;
        }
      }
    EXPECT_EQ(changed, 5);
  }
}

// Two threads share the adapter but have a session and a photo each, so nothing in a session of
// its own could keep the blemish calls apart.
TEST_F(FaceBeautifyTest, BlemishRemovalNeverRunsTwiceAtOnceAcrossSessions) {
  ImageReadRequest read;
  ImageReadResult first, second;
  ASSERT_TRUE(readImageFile(portraitPath(), read, first)) << first.error;
  ASSERT_TRUE(readImageFile(portraitPath(), read, second)) << second.error;
  auto a = portraitSession(first);
  auto b = portraitSession(second);
  EngineParamRecord record;
  record.fbBlemishOn = true;
  record.fbBlemish = 70;
  // Eight calls in each of two threads must reach the entry 16 times, which shows that a busy
  // blemish removal is waited for and not skipped. The most calls inside at once must still be 1.
  auto work = [&](EngineSession *session, ImageReadResult *photo) {
    for (int i = 0; i < 8; ++i)
      m_adapter.beautify(record, describeImage(photo->full8), true, true, true, session);
  };
  std::thread one(work, a.get(), &first), two(work, b.get(), &second);
  one.join();
  two.join();
  EXPECT_EQ(g_blemishCalls.load(), 16);
  EXPECT_EQ(g_mostInside.load(), 1);
}

// Skin colour alone must not start the retouching. The call succeeds, but without a face the
// smoothing entry isn't reached and the picture keeps its bytes.
TEST_F(FaceBeautifyTest, APhotoWithoutFacesKeepsItsSkinColouredSurfaces) {
  // A warm wooden brown everywhere: skin by colour, but no face.
  Picture picture(256, 192, 0);
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x) {
      std::uint8_t *p = picture.pixel(x, y);
      // The remainders add a little texture: blue runs from 70 to 92, green from 110 to 128 and
      // red from 170 to 198.
      p[0] = std::uint8_t(70 + (x * 7 + y * 3) % 23);
      p[1] = std::uint8_t(110 + (x * 5 + y) % 19);
      p[2] = std::uint8_t(170 + (x + y * 11) % 29);
    }
  EngineSession session(m_libraries);
  AnalysisRequest request;
  request.analysed = picture.descriptor;
  request.beautifyOn = true;
  session.analyze(request);
  m_adapter.detectAndAnalyseFaces(picture.descriptor, true, true, &session, nullptr, 0);
  ASSERT_EQ(session.faceState().count, 0);
  EngineParamRecord record;
  record.fbSmoothOn = true;
  record.fbSmooth = 100;
  record.fbSmoothMode = 2;
  record.fbSkinToningOn = true;
  record.fbSkinToning = 100;
  // Smoothing would now brighten the luma if it were called, so a wrong call would show in the
  // pixels as well as in the count.
  g_smoothAnswer = FaceStatus_Ok;
  const std::vector<std::uint8_t> before = picture.bytes;
  ASSERT_TRUE(m_adapter.beautify(record, picture.descriptor, true, true, true, &session));
  EXPECT_EQ(g_smoothCalls.load(), 0);
  EXPECT_EQ(picture.bytes, before);
}

// Each face must be smoothed from the photo's own pixels. If one face's whitened teeth were seen
// while the other is smoothed, the brightest luma would rise and shift the result all over the
// picture.
TEST_F(FaceBeautifyTest, SmoothingMeasuresThePhotoAsItCameAndNotAnotherFacesWhitenedTeeth) {
  // Smoothing that pulls every luma towards the brightest of the whole photo, as a skin model measured
  // over the photo would, and teeth whitening that makes a 2 x 2 block below each face's centre white.
  m_entries.smoothSkin = [](BeautyLibrary *library) {
    BeautyImage &image = library->bound.region.image;
    int brightest = 0;
    for (std::uint32_t y = 0; y < image.height; ++y)
      for (std::uint32_t x = 0; x < image.width; ++x)
        brightest =
            std::max<int>(brightest, image.planes[0].data[std::size_t(y) * image.planes[0].stride + x]);
    for (std::uint32_t y = 0; y < image.height; ++y)
      for (std::uint32_t x = 0; x < image.width; ++x) {
        std::uint8_t &v = image.planes[0].data[std::size_t(y) * image.planes[0].stride + x];
        // A luma of 80 under a brightest of 120 becomes 90. With a whitened tooth of 235 in view
        // it would become 118, so even one such pixel can't go unnoticed.
        v = std::uint8_t(v + (brightest - v) / 4);
      }
    return FaceEngineStatus(FaceStatus_Ok);
  };
  m_entries.whitenTeeth = [](BeautyLibrary *library) {
    BeautyImage &image = library->bound.region.image;
    for (std::int32_t i = 0; i < library->workCount; ++i) {
      const BeautyRect &r = library->work[i].face.rect;
      // Clearing the lowest bit puts the block on even coordinates, so its four pixels are exactly
      // those that share one chroma sample.
      const std::int32_t x = (r.x + r.width / 2) & ~1, y = (r.y + r.height * 3 / 4) & ~1;
      for (std::int32_t k = 0; k < 4; ++k)
        image.planes[0].data[std::size_t(y + k / 2) * image.planes[0].stride + std::size_t(x + k % 2)] = 235;
    }
    return FaceEngineStatus(FaceStatus_Ok);
  };
  Beauty_InstallModuleEntries(&m_entries);
  // Grey texture of luma about 80 to 120, with two faces side by side.
  Picture picture(256, 192, 0);
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x)
      std::fill_n(picture.pixel(x, y), 3, std::uint8_t(70 + (x * 3 + y * 5) % 40));
  EngineSession session(m_libraries);
  AnalysisRequest request;
  request.analysed = picture.descriptor;
  request.beautifyOn = true;
  session.analyze(request);
  VTL_FACE placed[2];
  placed[0].id = 1;
  placed[0].eye1 = {40, 70};
  placed[0].eye2 = {90, 70};
  placed[1].id = 2;
  placed[1].eye1 = {160, 70};
  placed[1].eye2 = {210, 70};
  ASSERT_TRUE(m_adapter.detectAndAnalyseFaces(picture.descriptor, true, true, &session, placed, 2));
  ASSERT_EQ(session.faceState().count, 2);
  const std::vector<std::uint8_t> photo = picture.bytes;
  auto beautified = [&](bool teeth) {
    // Both runs start from the untouched photo. The assigned vector has the same length, so the
    // bytes stay in the storage that the descriptor points to.
    picture.bytes = photo;
    EngineParamRecord record;
    record.fbSmoothOn = true;
    record.fbSmooth = 50;
    record.fbTeethOn = teeth;
    record.fbTeeth = 100;
    EXPECT_TRUE(m_adapter.beautify(record, picture.descriptor, true, false, false, &session));
    return picture.bytes;
  };
  const std::vector<std::uint8_t> smoothed = beautified(false), whitened = beautified(true);
  ASSERT_NE(smoothed, photo);
  // The two runs differ in the teeth whitening alone, so the differing pixels are its doing: four
  // for each of two faces. The grey starts at 109 at most and smoothing goes no higher than the
  // brightest luma, so a sample above 200 has to be a whitened one.
  int changed = 0, white = 0;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x) {
      const std::size_t at = std::size_t(y) * picture.stride + std::size_t(x) * 3;
      if (std::equal(smoothed.begin() + std::ptrdiff_t(at), smoothed.begin() + std::ptrdiff_t(at + 3),
                     whitened.begin() + std::ptrdiff_t(at)))
        continue;
      ++changed;
      white += whitened[at] > 200 ? 1 : 0;
    }
  EXPECT_EQ(changed, 8) << "the two whitened blocks and nothing else";
  EXPECT_EQ(white, 8);
}

// A session that was not analysed has no face engine, which counts as nothing to do and succeeds.
// A call without a session fails.
TEST_F(FaceBeautifyTest, WithoutAFaceEngineOrASessionNothingIsDone) {
  Picture picture(64, 64, 0);
  EngineParamRecord none;
  EngineSession session(m_libraries);
  EXPECT_TRUE(m_adapter.beautify(none, picture.descriptor, true, true, true, &session)) << "no face engine";
  EXPECT_FALSE(m_adapter.beautify(none, picture.descriptor, true, true, true, nullptr));
}

// Pointers to the record's members let one loop switch on any of the features and set its level.
struct RegionalCase {
  const char *name;
  bool EngineParamRecord::*on;
  int EngineParamRecord::*level;
};

// Finds each feature's region by running it on the plain photo, then runs it over retouched skin
// and compares that with the retouched skin alone. The test stands outside the fixture, so it
// installs the eye cascade itself.
TEST(FaceBeautifyRegions, EyeAndMouthFeaturesOverSmoothedAndTonedSkinChangeOnlyTheirOwnRegion) {
  FaceEyeCascade_Install();
  ImageReadRequest read;
  ImageReadResult photo;
  ASSERT_TRUE(readImageFile(portraitPath(), read, photo)) << photo.error;
  CorrectionLibraries libraries;
  FaceEngineAdapter adapter;
  EngineSession session(libraries);
  AnalysisRequest request;
  request.analysed = describeImage(photo.full8);
  request.beautifyOn = true;
  session.analyze(request);
  ASSERT_TRUE(adapter.detectAndAnalyseFaces(describeImage(photo.full8), true, true, &session, nullptr, 0));
  ASSERT_EQ(session.faceState().count, 1);
  const ImageDescriptor picture = describeImage(photo.full8);
  const std::size_t bytes = std::size_t(picture.stride) * picture.height;
  const std::vector<std::uint8_t> original(picture.channels[0], picture.channels[0] + bytes);
  auto beautified = [&](bool skin, const RegionalCase *feature) {
    // The descriptor refers to the photo's own bytes, which the run before has changed, so each
    // run first puts the original back.
    std::copy(original.begin(), original.end(), picture.channels[0]);
    EngineParamRecord record;
    record.fbSmoothOn = record.fbSkinToningOn = skin;
    record.fbSmooth = record.fbSkinToning = 60;
    record.fbSmoothMode = 2;
    if (feature != nullptr) {
      record.*feature->on = true;
      record.*feature->level = 100;
    }
    EXPECT_TRUE(adapter.beautify(record, picture, true, true, true, &session));
    return std::vector<std::uint8_t>(picture.channels[0], picture.channels[0] + bytes);
  };
  // Serves as the base for the runs over skin: a pixel that differs from it was moved by the added
  // feature and not by smoothing or toning.
  const std::vector<std::uint8_t> skin = beautified(true, nullptr);
  ASSERT_NE(skin, original);
  const RegionalCase cases[] = {
      {"teeth whitening", &EngineParamRecord::fbTeethOn, &EngineParamRecord::fbTeeth},
      {"lipstick", &EngineParamRecord::bLipstick, &EngineParamRecord::iLipstick},
      {"eyeliner", &EngineParamRecord::bEyeliner, &EngineParamRecord::iEyeliner},
      {"eye circles", &EngineParamRecord::fbEyeCirclesOn, &EngineParamRecord::fbEyeCircles},
  };
  for (const RegionalCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> alone = beautified(false, &c), over = beautified(true, &c);
    std::size_t region = 0, outside = 0, acted = 0;
    // Takes the rows as one run of pixels, so the stride has to be a whole number of pixel steps
    // for the groups to line up with the pixels.
    for (std::size_t at = 0; at < bytes; at += std::size_t(picture.pixelStep)) {
      const bool own = !std::equal(alone.begin() + std::ptrdiff_t(at),
                                   alone.begin() + std::ptrdiff_t(at) + picture.pixelStep,
                                   original.begin() + std::ptrdiff_t(at));
      const bool moved = !std::equal(over.begin() + std::ptrdiff_t(at),
                                     over.begin() + std::ptrdiff_t(at) + picture.pixelStep,
                                     skin.begin() + std::ptrdiff_t(at));
      region += own ? 1 : 0;
      acted += own && moved ? 1 : 0;
      outside += !own && moved ? 1 : 0;
    }
    EXPECT_GT(region, 0u) << "the feature finds its region on the portrait";
    // Asks for more than nine tenths of the region in whole numbers: of 1000 pixels at least 901
    // must change. A few may stay, as the retouched skin can already hold the value the feature
    // would give.
    EXPECT_GT(acted * 10, region * 9) << "and still acts there over the retouched skin";
    EXPECT_EQ(outside, 0u) << "no pixel outside its region changes";
  }
}

} // namespace

namespace {

TEST(FaceBeautifyBodySmoothing, EveryFaceOfAGroupKeepsTheFeaturesThatFaceOnlyKeeps) {
  // Two copies of the portrait side by side: full-body smoothing must treat each face as face-only
  // smoothing does, not smooth it again in the other face's turn.
  FaceEyeCascade_Install();
  ImageReadRequest read;
  ImageReadResult photo;
  ASSERT_TRUE(readImageFile(portraitPath(), read, photo)) << photo.error;
  const ImageDescriptor one = describeImage(photo.full8);
  Picture pair(one.width * 2, one.height, 0);
  // The remainder of x starts the portrait again in the right half. Each side uses its own stride
  // and pixel step, so the two buffers may be laid out differently.
  for (int y = 0; y < one.height; ++y)
    for (int x = 0; x < pair.descriptor.width; ++x)
      for (int c = 0; c < 3; ++c)
        pair.pixel(x, y)[c] =
            one.channels[c][std::size_t(y) * one.stride + std::size_t(x % one.width) * one.pixelStep];
  CorrectionLibraries libraries;
  FaceEngineAdapter adapter;
  EngineSession session(libraries);
  AnalysisRequest request;
  request.analysed = pair.descriptor;
  request.beautifyOn = true;
  session.analyze(request);
  ASSERT_TRUE(adapter.detectAndAnalyseFaces(pair.descriptor, true, true, &session, nullptr, 0));
  ASSERT_EQ(session.faceState().count, 2);
  const std::vector<std::uint8_t> original = pair.bytes;
  // Mode 0 smooths the faces and mode 1 the whole body. Each run starts from the original, so the
  // second doesn't smooth what the first has left.
  auto smoothed = [&](int mode) {
    pair.bytes = original;
    EngineParamRecord record;
    record.fbSmoothOn = true;
    record.fbSmooth = 100;
    record.fbSmoothMode = mode;
    EXPECT_TRUE(adapter.beautify(record, pair.descriptor, true, false, false, &session));
    return pair.bytes;
  };
  const std::vector<std::uint8_t> faceOnly = smoothed(0), fullBody = smoothed(1);
  for (int i = 0; i < 2; ++i) {
    const VTL_FACE &f = session.faceState().list[i];
    double retouched = 0, apart = 0;
    // A face's box may reach past the picture, so it is cut to the picture's edges before its
    // samples are read.
    for (int y = std::max(f.y, 0); y < std::min(f.y + f.height, one.height); ++y)
      for (int x = std::max(f.x, 0); x < std::min(f.x + f.width, pair.descriptor.width); ++x)
        for (int c = 0; c < 3; ++c) {
          const std::size_t at = std::size_t(y) * pair.stride + std::size_t(x) * 3 + std::size_t(c);
          // Both sums run over the same samples, so they can be compared without dividing by the
          // area: how far face-only smoothing moved the face, and how far full-body smoothing ends
          // from that.
          retouched += std::abs(faceOnly[at] - original[at]);
          apart += std::abs(fullBody[at] - faceOnly[at]);
        }
    // Without any retouching the limit below would be zero and would say nothing about a second
    // smoothing.
    EXPECT_GT(retouched, 0.0) << i;
    // Smoothed again in the other face's turn, a face ends as far from face-only as face-only is from
    // the photo; smoothed once, it stays well within half of that.
    EXPECT_LT(apart, retouched / 2) << i;
  }
}

} // namespace
