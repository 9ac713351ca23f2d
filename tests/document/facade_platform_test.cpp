/*
 * Exercises the platform facade end to end with the engine found through the plugin directory, on
 * a generated photo of 320 x 240. The fixture writes that photo to a temporary directory and
 * builds a new facade for the running test. Tests that read pictures or add faces load the photo
 * into the facade first, while file correction and thumbnails take its path and need no earlier
 * load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QThread>

#include "document/qvtlplatform.h"
#include "model/qvtlparams.h"
#include "tests/support/tempdir.h"

namespace {

// A smooth, dim photo with texture, so that a strong exposure correction visibly changes it.
QImage makePhoto(int width, int height) {
  QImage photo(width, height, QImage::Format_RGB888);
  // The sums stay low so that brightening has room before a channel clips: red reaches at most 30
  // + 59 + 10 = 99, green 25 + 49 + 8 = 82 and blue 20 + 29 = 49.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      photo.setPixel(x, y,
                     qRgb(30 + 60 * x / width + (x * 7 + y * 3) % 11, 25 + 50 * y / height + (x * 5) % 9,
                          20 + 30 * (x + y) / (width + height)));
  return photo;
}

// Two results made from these settings differ through strength alone, so a change in pixels can be
// put down to it. Strength 0 serves as the baseline.
QVTLParams exposure(int strength) {
  QVTLParams params;
  VTLParams &layer = params.block(0);
  layer.ASSOn = false;
  layer.bGroupTone = true;
  layer.exposureOn = true;
  layer.strength = strength;
  return params;
}

// QByteArray copies the memory here, so a later write into the image's own buffer shows up as a
// difference. The count covers whole scan lines, including padding at their ends.
QByteArray pixelBytes(const QImage &image) {
  return QByteArray(reinterpret_cast<const char *>(image.constBits()), static_cast<int>(image.sizeInBytes()));
}

class FacadePlatformTest : public ::testing::Test {
protected:
  // A failed ASSERT here keeps the test body from running, so tests may use m_facade without
  // checking it.
  void SetUp() override {
    m_photo = m_dir.file("photo.png");
    // The suffix selects PNG, which is lossless; the exact pixel comparison with makePhoto depends
    // on that.
    ASSERT_TRUE(makePhoto(320, 240).save(QString::fromStdString(m_photo)));
    m_facade = std::make_unique<QVTLPlatform>("test", QStringLiteral(VTL_PLUGIN_DIR),
                                              QString::fromStdString(m_dir.path().string()),
                                              QStringLiteral("/nonexistent"), QVTLPlatform::Modes());
    ASSERT_TRUE(m_facade->hasEngine());
  }

  // Members are destroyed in reverse order, so the facade goes before the directory object whose
  // path it was given.
  TempDir m_dir;
  std::string m_photo;
  std::unique_ptr<QVTLPlatform> m_facade;
};

} // namespace

TEST_F(FacadePlatformTest, ImagesAreOpaqueCopiesThatSurviveTheNextCorrection) {
  // 1200 is above both sides of the photo, and the picture is expected back at its own 320 x 240.
  ASSERT_EQ(m_facade->loadImage(QString::fromStdString(m_photo), 1200), 0);
  EXPECT_TRUE(m_facade->hasImage());
  EXPECT_EQ(m_facade->fullResSize(), QSize(320, 240));

  QImage original;
  ASSERT_EQ(m_facade->image(&original, true, true), 0);
  EXPECT_FALSE(original.hasAlphaChannel());
  ASSERT_EQ(original.size(), QSize(320, 240));
  // Generated again rather than read from the file, so the expected pixels do not depend on an
  // image reader. Both ends of the diagonal and the centre would reveal shifted rows or exchanged
  // channels.
  const QImage source = makePhoto(320, 240);
  for (const QPoint p : {QPoint(0, 0), QPoint(160, 120), QPoint(319, 239)})
    EXPECT_EQ(original.pixel(p), source.pixel(p)) << p.x() << "," << p.y();

  QVTLParams gentle = exposure(0);
  ASSERT_EQ(m_facade->applyCorrections(&gentle, nullptr, true), 0);
  QImage first;
  ASSERT_EQ(m_facade->image(&first, false, true), 0);
  const QByteArray firstBytes = pixelBytes(first);

  QVTLParams strong = exposure(150);
  ASSERT_EQ(m_facade->applyCorrections(&strong, nullptr, true), 0);
  QImage second;
  ASSERT_EQ(m_facade->image(&second, false, true), 0);
  // Needed for the next check to mean something: if both strengths gave equal bytes, an
  // overwritten first image would go unnoticed.
  EXPECT_NE(pixelBytes(second), firstBytes);
  // The first result was not rewritten by the second correction.
  EXPECT_EQ(pixelBytes(first), firstBytes);
}

TEST_F(FacadePlatformTest, ABmpTargetIsWrittenAsJpeg) {
  QVTLParams params = exposure(100);
  const QString target = QString::fromStdString(m_dir.file("photo.bmp"));
  ASSERT_EQ(m_facade->correctFile(QString::fromStdString(m_photo), target, &params, 1, nullptr, nullptr, true,
                                  QStringLiteral("Test 1.0"), 0, 0, nullptr, nullptr),
            0);
  // The suffix is replaced, not added to: nothing may exist under the requested name, and the
  // result lies beside it as photo.jpg.
  EXPECT_FALSE(QFileInfo::exists(target));
  // Naming the format makes loading fail if the content is not JPEG. A failed load leaves a null
  // image of size 0 x 0, which the size check catches.
  const QImage written(QString::fromStdString(m_dir.file("photo.jpg")), "JPG");
  EXPECT_EQ(written.size(), QSize(320, 240));
}

TEST_F(FacadePlatformTest, AsynchronousCorrectionsReportProgressToTheGuiThread) {
  ASSERT_EQ(m_facade->loadImage(QString::fromStdString(m_photo), 1200), 0);
  // As a window listens: the signal comes from the platform's worker and is queued to the receiver.
  QObject receiver;
  std::vector<std::pair<int, int>> reports;
  bool allInReceiverThread = true;
  // Passing the receiver as context lets Qt queue the call to its thread. The lambda therefore
  // runs while this thread processes events, and the captured variables need no lock.
  QObject::connect(m_facade.get(), &QVTLPlatform::progress, &receiver, [&](int current, int total) {
    allInReceiverThread = allInReceiverThread && QThread::currentThread() == receiver.thread();
    reports.emplace_back(current, total);
  });
  QVTLParams params = exposure(120);
  // Success here does not yet mean a finished picture. Queued reports arrive while qWaitFor runs
  // the event loop, for at most 30 seconds.
  ASSERT_EQ(m_facade->applyCorrectionsAsync(&params), 0);
  // The last report of a request has current at or above total.
  ASSERT_TRUE(QTest::qWaitFor(
      [&reports] { return !reports.empty() && reports.back().first >= reports.back().second; }, 30000));
  EXPECT_TRUE(allInReceiverThread);
  QImage corrected;
  ASSERT_EQ(m_facade->image(&corrected, false, false), 0);
  EXPECT_EQ(corrected.size(), QSize(320, 240));
}

TEST_F(FacadePlatformTest, ThumbnailsFitTheRequestedSize) {
  QImage thumbnail;
  ASSERT_EQ(m_facade->loadThumbnail(&thumbnail, QString::fromStdString(m_photo), QSize(100, 100)), 0);
  // The longer side sets the scale: 320 becomes 100, so 240 becomes 240 * 100 / 320 = 75.
  EXPECT_EQ(thumbnail.width(), 100);
  EXPECT_EQ(thumbnail.height(), 75);
}

TEST_F(FacadePlatformTest, AddedFacesAreNumberedAfterThePlatformsFaces) {
  ASSERT_EQ(m_facade->loadImage(QString::fromStdString(m_photo), 1200), 0);
  VTL_FACE face;
  // A value that addFace must replace; the id is read back from this same record.
  face.id = 42;
  face.eye1 = {100, 100};
  face.eye2 = {150, 100};
  VTL_FACE *faces = nullptr;
  int count = 0;
  // 1 while the platform's face list cannot be read, else one more than the largest of 1 and its ids.
  std::uint32_t expected = 1;
  // A readable but empty list gives 2, not 1, because largest starts at 1. Ids 3 and 7 would give
  // 8.
  if (m_facade->beautifyFaces(&faces, &count) == 0) {
    std::uint32_t largest = 1;
    for (int i = 0; i < count; ++i)
      largest = std::max(largest, static_cast<std::uint32_t>(faces[i].id));
    expected = largest + 1;
  }
  m_facade->addFace(&face, 1);
  EXPECT_EQ(static_cast<std::uint32_t>(face.id), expected);
  // The width is filled in from the eye distance: eyes 50 apart give 110 here.
  EXPECT_EQ(face.width, 110);
}
