#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>

#include "document/imageloader.h"
#include "document/qvtlplatform.h"
#include "tests/views/viewfixture.h"
#include "views/imageitem.h"
#include "views/singleimagearea.h"

namespace {

// A single view whose image renders its masks through a fake held on a semaphore.
class MaskTest : public ::testing::Test {
protected:
  void SetUp() override {
    view = std::make_unique<SingleImageArea>();
    view->resize(400, 300);
    image = makeViewImage(ViewImageSpec(), &platform);
    platform->maskGates[0] = &gate;
    platform->maskGates[1] = &gate;
    view->setVtlImage(image);
  }

  void TearDown() override {
    gate.release(100);
    first.release(100);
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
  }

  // A few passes of the event loop, so that queued steps run.
  static void settle() {
    for (int i = 0; i < 5; ++i)
      QApplication::processEvents();
  }

  QList<QImage> shown() const { return view->correctedItem()->maskOverlays(); }

  std::unique_ptr<SingleImageArea> view;
  SharedVtlImage image;
  FakeViewPlatform *platform = nullptr;
  QSemaphore gate;
  QSemaphore first;
};

} // namespace

TEST_F(MaskTest, RequestsDuringAJobCollapseIntoOneFollowUp) {
  // The first request of a fresh view only arms it.
  emit image->showMask();
  settle();
  gate.release(1);
  settle();
  EXPECT_EQ(platform->maskCalls, 0);
  EXPECT_EQ(gate.available(), 1);
  gate.acquire(1);

  emit image->showMask();
  settle();
  for (int i = 0; i < 5; ++i)
    emit image->showMask();
  gate.release(1);
  ASSERT_TRUE(waitUntil([&] { return shown().size() == 2; }));
  EXPECT_EQ(shown().at(0).width(), 128);
  EXPECT_EQ(view->originalItem()->maskOverlays().size(), 2);

  // Exactly one follow-up job, with nothing pending after it.
  gate.release(1);
  ASSERT_TRUE(waitUntil([&] { return platform->maskCalls == 2; }));
  settle();
  QThreadPool::globalInstance()->waitForDone();
  settle();
  EXPECT_EQ(platform->maskCalls, 2);
  EXPECT_EQ(gate.available(), 0);
}

TEST_F(MaskTest, AHideDropsALateResult) {
  emit image->showMask();
  emit image->showMask();
  settle();
  // Pending when the hide comes: dropped with it.
  emit image->showMask();
  emit image->hideMask();
  settle();
  EXPECT_TRUE(shown().isEmpty());
  gate.release(1);
  ASSERT_TRUE(waitUntil([&] { return platform->maskCalls == 1; }));
  QThreadPool::globalInstance()->waitForDone();
  settle();
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_EQ(platform->maskCalls, 1);

  // After a hide the first request re-arms, the second shows the overlays again.
  emit image->showMask();
  settle();
  EXPECT_TRUE(shown().isEmpty());
  emit image->showMask();
  gate.release(1);
  ASSERT_TRUE(waitUntil([&] { return shown().size() == 2; }));
  gate.release(1);
  QThreadPool::globalInstance()->waitForDone();
  settle();
  EXPECT_EQ(platform->maskCalls, 2);
}

TEST_F(MaskTest, AnOlderJobFinishingAfterANewerOneStartedIsNotShown) {
  platform->maskGates[0] = &first;
  emit image->showMask();
  emit image->showMask();
  ASSERT_TRUE(waitUntil([&] { return platform->maskStarted == 1; }));
  emit image->hideMask();
  settle();
  // A newer job with another mask colour while the old one still waits.
  platform->maskRed = 100;
  emit image->showMask();
  emit image->showMask();
  ASSERT_TRUE(waitUntil([&] { return platform->maskStarted == 2; }));

  // The old job ends first; give its result every chance to arrive.
  first.release(1);
  ASSERT_TRUE(waitUntil([&] { return platform->maskCalls == 1; }));
  waitUntil([] { return false; }, 150);
  EXPECT_TRUE(shown().isEmpty());

  gate.release(1);
  ASSERT_TRUE(waitUntil([&] { return shown().size() == 2; }));
  EXPECT_EQ(qRed(shown().at(0).pixel(0, 0)), 50);
}

TEST_F(MaskTest, AViewDestroyedDuringAJobIsNotTouched) {
  emit image->showMask();
  emit image->showMask();
  settle();
  ASSERT_TRUE(waitUntil([&] { return QThreadPool::globalInstance()->activeThreadCount() > 0; }));
  view.reset();
  gate.release(1);
  QThreadPool::globalInstance()->waitForDone();
  settle();
  EXPECT_EQ(platform->maskCalls, 1);
}

// The photo is closed while its masks render: the loader takes the platform from the photo, and the
// platform must stay until the rendering that uses it has ended.
TEST_F(MaskTest, APhotoClosedDuringAJobKeepsItsPlatformUntilTheJobEnds) {
  ImageLoader loader(0);
  const QPointer<QVTLPlatform> facade(image->platform());
  emit image->showMask();
  emit image->showMask();
  ASSERT_TRUE(waitUntil([&] { return platform->maskStarted == 1; }));
  const QFuture<void> unloaded = loader.unload(image);
  ASSERT_TRUE(waitUntil([&] { return unloaded.isFinished(); }));
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(image->platform(), nullptr);
  EXPECT_FALSE(facade.isNull()) << "the platform went while its job still ran";

  gate.release(1);
  EXPECT_TRUE(waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return facade.isNull();
  })) << "the platform is released once the job has ended";
  platform = nullptr;
}

TEST_F(MaskTest, AnImageWithoutPlatformGivesEmptyOverlays) {
  image->setPlatform(nullptr);
  emit image->showMask();
  emit image->showMask();
  ASSERT_TRUE(waitUntil([&] { return shown().size() == 2; }));
  EXPECT_TRUE(shown().at(0).isNull());
  EXPECT_TRUE(shown().at(1).isNull());
}
