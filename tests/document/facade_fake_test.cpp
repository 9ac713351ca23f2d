/*
 * Tests QVTLPlatform, the Qt-side facade over a platform interface, against a fake whose results
 * and pictures the tests set. Usually a test creates the fake with new, gives it to a facade,
 * which then owns it, and keeps the raw pointer to change the fake or read what it recorded. That
 * pointer is valid only while the facade lives. The cases run from a facade with no platform,
 * through one with no image, to faces, pictures, progress and ownership.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include <QColor>
#include <QImage>
#include <QSignalSpy>

#include "document/qvtlplatform.h"
#include "model/qvtlparams.h"
#include "tests/document/fakeplatform.h"

namespace {

// Sets just the eyes; the id keeps its default of 0, which OnlyOneFaceAtATime checks.
VTL_FACE faceWithEyes(int x1, int y1, int x2, int y2) {
  VTL_FACE face;
  face.eye1 = {x1, y1};
  face.eye2 = {x2, y2};
  return face;
}

VTL_FACE faceWithId(int id) {
  VTL_FACE face;
  face.id = id;
  return face;
}

} // namespace

// Known extensions are kept as written, in upper case too. Otherwise the part after the last dot
// of the file name becomes jpg: photo.tar.gz turns into photo.tar.jpg. A dot in a folder name
// doesn't count, so a.b/photo gains .jpg, and a trailing dot is not doubled.
TEST(FacadeTargetPath, UnknownExtensionsBecomeJpg) {
  const struct {
    const char *target;
    const char *expected;
  } cases[] = {
      {"photo.PNG", "photo.PNG"},
      {"photo.bmp", "photo.jpg"},
      {"photo", "photo.jpg"},
      {"a.b/photo.gif", "a.b/photo.jpg"},
      {"a.b/photo", "a.b/photo.jpg"},
      {"/out/photo.TIFF", "/out/photo.TIFF"},
      {"/out/photo.jpeg", "/out/photo.jpeg"},
      {"photo.", "photo.jpg"},
      {"photo.tar.gz", "photo.tar.jpg"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(QVTLPlatform::correctedTargetPath(QString::fromUtf8(c.target)), QString::fromUtf8(c.expected))
        << c.target;
}

// With no platform at all, calls must fail with a code and leave the caller's image untouched. The
// histogram and the two face queries answer -3, the other calls with a result code -1.
TEST(FacadeWithoutPlatform, AnswersFailureAndNoImage) {
  // The cast gives the null a type, which picks the constructor that takes a platform.
  QVTLPlatform facade(static_cast<IVTLPlatform *>(nullptr));
  QVTLParams params;
  VTLDetector detector;
  // Set to true so that the check further down proves the flag is cleared even when the call
  // fails.
  detector.forceAnalysis = true;
  QImage untouched(2, 2, QImage::Format_RGB32);
  untouched.fill(Qt::red);
  // A copy with known pixels: any write to out would make it differ from untouched.
  QImage out = untouched;
  std::uint8_t histogram[4][256];
  VTL_FACE *faces = nullptr;
  int count = 0;
  const EngineFaceRecord *records = nullptr;
  VTL_FACE face = faceWithEyes(10, 10, 20, 10);

  EXPECT_FALSE(facade.hasEngine());
  EXPECT_EQ(facade.loadImage(QStringLiteral("/tmp/x.jpg"), 1200), -1);
  EXPECT_EQ(facade.applyCorrections(&params, &detector, false), -1);
  EXPECT_FALSE(detector.forceAnalysis);
  EXPECT_EQ(facade.applyCorrectionsAsync(&params), -1);
  EXPECT_EQ(facade.commitResult(false), -1);
  EXPECT_EQ(
      facade.correctFile("a.jpg", "b.jpg", &params, 1, nullptr, nullptr, true, "x", 0, 0, nullptr, nullptr),
      -1);
  EXPECT_EQ(facade.image(&out, true, false), -1);
  EXPECT_EQ(out, untouched);
  EXPECT_FALSE(facade.hasImage());
  EXPECT_EQ(facade.fullResSize(), QSize(0, 0));
  EXPECT_EQ(facade.lowResSize(), QSize(0, 0));
  EXPECT_EQ(facade.histograms(histogram, nullptr, false), -3);
  EXPECT_EQ(facade.beautifyFaces(&faces, &count), -3);
  EXPECT_EQ(facade.faeFaceRects(&records, &count), -3);
  EXPECT_EQ(facade.addFace(&face, 1), -1);
  EXPECT_EQ(facade.setBeautifyFace(&face), -1);
  EXPECT_EQ(facade.redetectFaces(), -1);
  EXPECT_EQ(facade.loadThumbnail(&out, QStringLiteral("/tmp/x.jpg"), QSize(10, 10)), -1);
  EXPECT_EQ(facade.sourceInfo(nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  QImage second = untouched;
  EXPECT_EQ(facade.maskOverlays(&out, &second, 1, 2, QSize(10, 10), &params), -1);
  EXPECT_EQ(out, untouched);
  // No RAW library is loaded in the tests.
  EXPECT_FALSE(QVTLPlatform::rawCameraInfo(QStringLiteral("/tmp/x.dng"), nullptr, nullptr));
  // Even without a platform a clone object is returned, not null, and the caller has to delete it.
  QVTLPlatform *clone = facade.createLowResClone(QVTLPlatform::LOWRES_ONLY);
  EXPECT_FALSE(clone->hasEngine());
  delete clone;
}

// Here a platform exists but holds no image, and the three guarded calls answer -3 as they do
// without a platform.
TEST(FacadeWithoutImage, GuardedCallsAnswerMinusThree) {
  auto *fake = new FakePlatform;
  QVTLPlatform facade(fake);
  std::uint8_t histogram[4][256];
  VTL_FACE *faces = nullptr;
  int count = 0;
  const EngineFaceRecord *records = nullptr;
  EXPECT_FALSE(facade.hasImage());
  EXPECT_EQ(facade.histograms(histogram, nullptr, false), -3);
  EXPECT_EQ(facade.beautifyFaces(&faces, &count), -3);
  EXPECT_EQ(facade.faeFaceRects(&records, &count), -3);
  // The picture is added after the facade was made, so the 0 that follows shows that the guard
  // looks at the platform's present state.
  fake->setDisplay(4, 3, 4, [](int, int) { return 0x808080u; });
  EXPECT_EQ(facade.histograms(histogram, nullptr, false), 0);
}

// Before passing a face on, the facade replaces its id and works out a box from the eyes. The new
// id is one above the highest known: 3 and 7 give 8. An empty list gives 2, and a failed read
// gives 1 whatever the list holds.
TEST(FacadeFaces, AddedFacesGetTheNextIdAndABoxFromTheirEyes) {
  const struct {
    int readResult;
    std::vector<VTL_FACE> known;
    std::int32_t expectedId;
  } cases[] = {
      {0, {}, 2},
      {-1, {faceWithId(9)}, 1},
      {0, {faceWithId(3), faceWithId(7)}, 8},
      // Ids compare unsigned: a negative id counts as a very large one.
      {0, {faceWithId(-5), faceWithId(4)}, -4},
  };
  for (const auto &c : cases) {
    auto *fake = new FakePlatform;
    fake->facesResult = c.readResult;
    fake->faces = c.known;
    QVTLPlatform facade(fake);
    VTL_FACE face = faceWithEyes(100, 200, 140, 200);
    // An arbitrary id, there to show that the caller's value is overwritten.
    face.id = 555;
    ASSERT_EQ(facade.addFace(&face, 1), 0);
    ASSERT_EQ(fake->added.size(), 1u);
    EXPECT_EQ(fake->added[0].id, c.expectedId);
    // Level eyes 40 apart: a box of side 88 centred 20 below the middle of the eye line.
    EXPECT_EQ(fake->added[0].width, 88);
    EXPECT_EQ(fake->added[0].height, 88);
    // The eyes at (100, 200) and (140, 200) have their middle at (120, 200). The centre of the box
    // is 20 lower, at (120, 220), and half the side, 44, is taken off both ways to reach the
    // corner (76, 176).
    EXPECT_EQ(fake->added[0].x, 120 - 44);
    EXPECT_EQ(fake->added[0].y, 220 - 44);
    EXPECT_EQ(fake->added[0].roll, 0);
  }
}

// A count of 2 must be refused before anything reaches the platform, and without giving the first
// face an id.
TEST(FacadeFaces, OnlyOneFaceAtATime) {
  auto *fake = new FakePlatform;
  QVTLPlatform facade(fake);
  VTL_FACE pair[2] = {faceWithEyes(0, 0, 10, 0), faceWithEyes(0, 0, 10, 0)};
  EXPECT_EQ(facade.addFace(pair, 2), -1);
  EXPECT_TRUE(fake->added.empty());
  EXPECT_EQ(pair[0].id, 0);
}

// Runs the display picture through 3 and 4 bytes per pixel, with and without alpha and channel
// swap. Whatever the path, the colours must come out the same and the image must not depend on the
// platform's buffer. The text stored under "owned" has to be app where swap is set and platform
// where it isn't.
TEST(FacadeImages, CopiesArePrivateAndInTheRightChannels) {
  const struct {
    int bytesPerPixel;
    bool alpha;
    bool swap;
    const char *owned;
  } cases[] = {
      {4, false, true, "app"},       {4, false, false, "platform"}, {3, false, true, "app"},
      {3, false, false, "platform"}, {4, true, true, "app"},        {4, true, false, "platform"},
  };
  for (const auto &c : cases) {
    auto *fake = new FakePlatform;
    fake->displayAlpha = c.alpha;
    fake->displaySwap = c.swap;
    fake->setDisplay(5, 3, c.bytesPerPixel, [](int x, int y) {
      // Red grows with x and green with y, so a shifted, mirrored or channel-swapped result shows
      // up. Pixel (2, 1) is red 80, green 60, blue 200; the largest values, 160 and 120, still fit
      // in a byte.
      return static_cast<std::uint32_t>((40 * x) << 16 | (60 * y) << 8 | 200);
    });
    QVTLPlatform facade(fake);
    QImage out;
    ASSERT_EQ(facade.image(&out, false, false), 0);
    ASSERT_EQ(out.size(), QSize(5, 3));
    EXPECT_EQ(out.hasAlphaChannel(), c.alpha) << c.bytesPerPixel << c.swap;
    EXPECT_EQ(out.text(QStringLiteral("owned")), QString::fromLatin1(c.owned));
    // The platform rewrites its buffer; the handed-out image keeps what it had.
    std::fill(fake->display.pixels, fake->display.pixels + fake->display.byteSize, std::uint8_t{7});
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(out.pixelColor(x, y), QColor(40 * x, 60 * y, 200)) << x << "," << y;
  }
}

// The fake has a single 7 x 5 picture, so the full and the low resolution size both report it. The
// unequal sides would reveal swapped width and height.
TEST(FacadeImages, SizesComeFromTheOriginal) {
  auto *fake = new FakePlatform;
  fake->setDisplay(7, 5, 4, [](int, int) { return 0u; });
  QVTLPlatform facade(fake);
  EXPECT_TRUE(facade.hasImage());
  EXPECT_EQ(facade.fullResSize(), QSize(7, 5));
  EXPECT_EQ(facade.lowResSize(), QSize(7, 5));
}

// Loads one stored picture under ten orientation codes. Codes 5 to 8 swap width and height; 0 and
// 9 lie outside the range 1 to 8 and must leave the picture as stored.
TEST(FacadeThumbnails, OrientationTurnsTheStoredPictureUpright) {
  // A 3 x 2 picture with a colour per pixel; the oracle maps each stored pixel to where it must land.
  const auto colourAt = [](int x, int y) {
    // Red is 0, 80 or 160 and green 0 or 120, so the six pixels all differ and each can be
    // followed to its new place.
    return static_cast<std::uint32_t>((80 * x) << 16 | (120 * y) << 8);
  };
  const struct {
    int code;
    bool swapsSides;
    // Stored (x, y) of width 3, height 2 → upright position.
    QPoint (*map)(int x, int y);
  } cases[] = {
      {0, false, [](int x, int y) { return QPoint(x, y); }},
      {1, false, [](int x, int y) { return QPoint(x, y); }},
      {2, false, [](int x, int y) { return QPoint(2 - x, y); }},
      {3, false, [](int x, int y) { return QPoint(2 - x, 1 - y); }},
      {4, false, [](int x, int y) { return QPoint(x, 1 - y); }},
      {5, true, [](int x, int y) { return QPoint(y, x); }},
      {6, true, [](int x, int y) { return QPoint(1 - y, x); }},
      {7, true, [](int x, int y) { return QPoint(1 - y, 2 - x); }},
      {8, true, [](int x, int y) { return QPoint(y, 2 - x); }},
      {9, false, [](int x, int y) { return QPoint(x, y); }},
  };
  for (const auto &c : cases) {
    auto *fake = new FakePlatform;
    fake->thumbnail.allocateImage(3, 2, 8, 3);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const std::uint32_t rgb = colourAt(x, y);
        std::uint8_t *p = fake->thumbnail.row(y) + 3 * x;
        // The three bytes go in as blue, green, red, while colourAt has red in the highest of its
        // three bytes.
        p[0] = static_cast<std::uint8_t>(rgb);
        p[1] = static_cast<std::uint8_t>(rgb >> 8);
        p[2] = static_cast<std::uint8_t>(rgb >> 16);
      }
    fake->thumbnailOrientation = c.code;
    QVTLPlatform facade(fake);
    QImage out;
    ASSERT_EQ(facade.loadThumbnail(&out, QStringLiteral("/x.jpg"), QSize(3, 3)), 0) << c.code;
    EXPECT_EQ(fake->requestedThumbnailSize, 3);
    // The platform's buffer must be given back exactly once, which works because the returned
    // image has its own pixels.
    EXPECT_EQ(fake->released, 1);
    EXPECT_EQ(out.text(QStringLiteral("owned")), QStringLiteral("app"));
    ASSERT_EQ(out.size(), c.swapsSides ? QSize(2, 3) : QSize(3, 2)) << c.code;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const std::uint32_t rgb = colourAt(x, y);
        // Looks up the mapped position in the result and expects the colour of the stored pixel
        // there.
        EXPECT_EQ(out.pixelColor(c.map(x, y)), QColor(int(rgb >> 16), int((rgb >> 8) & 255), int(rgb & 255)))
            << "code " << c.code << " at " << x << "," << y;
      }
  }
}

// The result must be written only on success, so a caller keeps its old picture after a failure.
TEST(FacadeThumbnails, FailureLeavesTheOutputAlone) {
  auto *fake = new FakePlatform;
  fake->thumbnailResult = -1;
  QVTLPlatform facade(fake);
  QImage out(1, 1, QImage::Format_RGB32);
  out.fill(Qt::blue);
  // QImage shares its pixels until one side is written to, so before keeps the old content even if
  // the call draws into out.
  const QImage before = out;
  EXPECT_EQ(facade.loadThumbnail(&out, QStringLiteral("/x.jpg"), QSize(10, 10)), -1);
  EXPECT_EQ(out, before);
}

// One call yields two overlays. The requested 300 x 200 reaches the platform as an aspect of 300 /
// 200 = 1.5, and two releases are expected, one for each overlay.
TEST(FacadeMaskOverlays, HandsOverPrivateCopiesAndGivesThePixelsBack) {
  auto *fake = new FakePlatform;
  fake->thumbnail.allocateImage(4, 2, 8, 4);
  // Steps by 4 because each pixel takes four bytes; offset 2 is red and offset 3 is alpha.
  for (std::size_t i = 0; i < fake->thumbnail.byteSize; i += 4) {
    // Half-covered red in the premultiplied blue-first layout.
    fake->thumbnail.pixels[i + 2] = 64;
    fake->thumbnail.pixels[i + 3] = 64;
  }
  QVTLPlatform facade(fake);
  QVTLParams params;
  QImage first;
  QImage second;
  ASSERT_EQ(facade.maskOverlays(&first, &second, 1, 2, QSize(300, 200), &params), 0);
  EXPECT_FLOAT_EQ(fake->maskAspect, 1.5f);
  EXPECT_EQ(fake->maskSize, 128);
  EXPECT_EQ(fake->maskFlag, 1);
  EXPECT_EQ(fake->released, 2);
  EXPECT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(second.text(QStringLiteral("owned")), QStringLiteral("app"));
  // Premultiplied red at a quarter coverage is full red once unpremultiplied.
  EXPECT_EQ(first.pixelColor(1, 1), QColor(255, 0, 0, 64));

  // The failure comes after a success, so first already holds a real overlay and has to keep it.
  fake->maskResult = -1;
  const QImage before = first;
  EXPECT_EQ(facade.maskOverlays(&first, &second, 1, 2, QSize(300, 200), &params), -1);
  EXPECT_EQ(first, before);
}

// Three steps give four reports, 0 to 3 of 3, each arriving on a thread other than the test's. The
// return value 0 shows that the facade's callback never asked the platform to stop.
TEST(FacadeProgress, ReportsFromTheWorkerBecomeSignalsAndNeverStop) {
  auto *fake = new FakePlatform;
  QVTLPlatform facade(fake);
  std::vector<std::pair<int, int>> reports;
  std::vector<bool> fromOtherThread;
  const auto testThread = std::this_thread::get_id();
  // The direct connection runs the lambda on the thread that emits, which is what the thread check
  // needs; a queued one would wait for an event loop that this test doesn't run. The vectors have
  // no lock, so the test relies on the last report having arrived when applyCorrectionsAsync
  // returns.
  QObject::connect(
      &facade, &QVTLPlatform::progress, &facade,
      [&](int current, int total) {
        reports.emplace_back(current, total);
        fromOtherThread.push_back(std::this_thread::get_id() != testThread);
      },
      Qt::DirectConnection);
  QVTLParams params;
  // The fake answers 1 when the callback asked it to stop.
  EXPECT_EQ(facade.applyCorrectionsAsync(&params), 0);
  const std::vector<std::pair<int, int>> expected = {{0, 3}, {1, 3}, {2, 3}, {3, 3}};
  EXPECT_EQ(reports, expected);
  EXPECT_EQ(fromOtherThread, std::vector<bool>(4, true));
}

// The fake reports its destruction through a flag outside the inner scope. When the facade goes at
// the end of that scope, the flag must be set, and fake may not be used after that.
TEST(FacadeLifetime, TheFacadeReleasesItsPlatform) {
  bool destroyed = false;
  auto *fake = new FakePlatform;
  fake->destroyed = &destroyed;
  { QVTLPlatform facade(fake); }
  EXPECT_TRUE(destroyed);
}
