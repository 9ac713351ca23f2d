/*
 * Runs ThumbnailProcessor against a real photo file: a path is set, the photo loads in the
 * background, the imageLoaded signal asks its listener for requests, and finished thumbnails
 * arrive through setThumbnailAsync. Since the answers come later, the tests connect before setting
 * the path and then let events run up to a time limit. The fixture gives every test its own folder
 * tree and photo.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "document/thumbnailprocessor.h"
#include "environment/environment.h"
#include "model/qvtlparams.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"

namespace {

class ThumbnailProcessorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // This comes first so that whatever is later stored in or looked up from the user folders
    // stays inside the temporary root.
    moveUserFoldersInto(m_root);
    Environment::setAppId("Vantelo Tessara v3");
    Environment::setPluginFolder(QStringLiteral(VTL_PLUGIN_DIR));
    // A small photo with a gradient, so that a correction has something to change.
    QImage photo(96, 64, QImage::Format_RGB32);
    // Red runs from 40 to 135, green from 30 to 93 and blue from 60 to 139, so no channel leaves
    // the range 0 to 255 and the photo is clearly not grey-scale.
    for (int y = 0; y < photo.height(); ++y) {
      for (int x = 0; x < photo.width(); ++x)
        photo.setPixel(x, y, qRgb(40 + x, 30 + y, 60 + (x + y) / 2));
    }
    m_photo = QString::fromStdString(m_root.file("photo.jpg"));
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without its photo.
    ASSERT_TRUE(photo.save(m_photo, "JPEG", 95));
  }

  TempDir m_root;
  QString m_photo;
};

TEST_F(ThumbnailProcessorTest, LoadsThePhotoThenRendersEachRequestForItsPath) {
  const QSharedPointer<ThumbnailProcessor> renderer = ThumbnailProcessor::createShared();
  QSignalSpy results(renderer.data(), &ThumbnailProcessor::setThumbnailAsync);
  int loadedCalls = 0;
  // The signal has a return value: the list built in this lambda goes back to the processor as its
  // next requests. The connection must exist before setImagePath, or the load could finish with
  // nobody to ask.
  QObject::connect(renderer.data(), &ThumbnailProcessor::imageLoaded, [&loadedCalls]() {
    ++loadedCalls;
    QList<ThumbnailInfo> requests;
    for (const char *uid : {"first", "second"})
      requests << ThumbnailInfo{QString::fromLatin1(uid), QSharedPointer<QVTLParams>::create()};
    return requests;
  });
  // Queued before the photo is there: rendered after the ones the loaded photo asks for.
  renderer->setImagePath(m_photo);
  renderer->processThumbnails({ThumbnailInfo{QStringLiteral("early"), QSharedPointer<QVTLParams>::create()}});
  // wait returns at the next result or after 100 milliseconds, so the loop ends soon after the
  // third thumbnail and gives up after about 20 seconds.
  for (int i = 0; i < 200 && results.count() < 3; ++i)
    results.wait(100);
  ASSERT_EQ(results.count(), 3);
  EXPECT_EQ(loadedCalls, 1);
  EXPECT_FALSE(renderer->sourceImage().isNull());
  QStringList uids;
  for (const QList<QVariant> &result : results) {
    uids << result.at(0).toString();
    // Each result carries the path it was rendered for, which lets a receiver tell it from results
    // of another photo.
    EXPECT_EQ(result.at(2).toString(), m_photo);
    EXPECT_FALSE(result.at(3).toBool());
    const QImage thumbnail = result.at(1).value<QImage>();
    EXPECT_FALSE(thumbnail.isNull());
    EXPECT_LE(std::max(thumbnail.width(), thumbnail.height()), ThumbnailProcessor::thumbnailSize);
  }
  // The request queued while the photo was loading comes out first, followed by the two from
  // imageLoaded in the order they were returned.
  EXPECT_EQ(uids, (QStringList{QStringLiteral("early"), QStringLiteral("first"), QStringLiteral("second")}));
}

TEST_F(ThumbnailProcessorTest, ANewPhotoDropsTheQueueAndStopWaitsForTheWork) {
  const QSharedPointer<ThumbnailProcessor> renderer = ThumbnailProcessor::createShared();
  // No photo has been set, so the request cannot be rendered and stays in the queue, where the
  // count can see it.
  renderer->processThumbnails({ThumbnailInfo{QStringLiteral("a"), QSharedPointer<QVTLParams>::create()}});
  EXPECT_EQ(renderer->pendingRequestCount(), 1);
  // Setting a path empties the queue even if that file does not exist; requests belong to the
  // photo they were made for.
  renderer->setImagePath(QString::fromStdString(m_root.file("missing.jpg")));
  EXPECT_EQ(renderer->pendingRequestCount(), 0);
  renderer->setImagePath(m_photo);
  // Called right after a load was started. Once it returns, neither a queued request nor a source
  // image may be left.
  renderer->stop(true);
  EXPECT_EQ(renderer->pendingRequestCount(), 0);
  EXPECT_TRUE(renderer->sourceImage().isNull());
}

// Every path set must get exactly one answer, either imageLoadFailed or imageLoaded. An empty path
// counts as a failure and is not passed over in silence, and a grey-scale file fails although Qt
// can read it.
TEST_F(ThumbnailProcessorTest, APhotoThatCannotBeLoadedReportsTheFailureInsteadOfLoaded) {
  const QString grey = QString::fromStdString(m_root.file("grey.png"));
  QImage greyPixels(32, 24, QImage::Format_Grayscale8);
  greyPixels.fill(100);
  ASSERT_TRUE(greyPixels.save(grey, "PNG"));
  const struct {
    const char *name;
    QString path;
    bool fails;
  } cases[] = {
      {"no photo", QString(), true},
      {"missing file", QString::fromStdString(m_root.file("missing.jpg")), true},
      {"grey-scale png", grey, true},
      {"colour jpeg", m_photo, false},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    const QSharedPointer<ThumbnailProcessor> renderer = ThumbnailProcessor::createShared();
    QSignalSpy failed(renderer.data(), &ThumbnailProcessor::imageLoadFailed);
    int loaded = 0;
    QObject::connect(renderer.data(), &ThumbnailProcessor::imageLoaded, [&loaded]() {
      ++loaded;
      // An empty list is a valid answer and starts no rendering, so this test sees the loading
      // result alone.
      return QList<ThumbnailInfo>();
    });
    renderer->setImagePath(row.path);
    // Loaded machines are slow: the bound is generous, and the wait ends with the first answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() + loaded > 0; }, 60000));
    // A second answer would already be queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.count(), row.fails ? 1 : 0);
    EXPECT_EQ(loaded, row.fails ? 0 : 1);
  }
}

} // namespace
