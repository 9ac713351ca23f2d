#include <gtest/gtest.h>

#include <QPointer>

#include "document/imageloader.h"
#include "document/qvtlplatform.h"
#include "tests/document/loader_support.h"

using namespace loadertest;

namespace {

class LoaderBudgetTest : public ::testing::Test {
protected:
  void SetUp() override { useBuiltEngines(); }
  void TearDown() override { settle(); }

  SharedVtlImage loaded(ImageLoader &loader, const std::string &name) {
    const QString path = QString::fromStdString(m_dir.file(name));
    EXPECT_TRUE(makePhoto(1600, 1200).save(path, "JPG", 95));
    SharedVtlImage image = makeSharedVtlImage(new VtlImage(path));
    const QFuture<void> chain = loader.loadFull(image);
    EXPECT_TRUE(waitForEnd(chain));
    EXPECT_EQ(image->loadStatus(), CORRECTED);
    return image;
  }

  static bool hasFullSize(const SharedVtlImage &image) {
    return (image->availableImages() & VtlImage::FULLRES_ORIGINAL) != 0;
  }

  TempDir m_dir;
};

// Room for one full size: a second photo's upgrade waits until the first lets its full size go, and a photo
// the user leaves while it waits never loads its full size at all.
TEST_F(LoaderBudgetTest, UpgradesWaitForRoomAndALeftPhotoGivesUpItsWait) {
  ImageLoader loader(1);
  loader.setFullSizeBudget(1);
  const SharedVtlImage first = loaded(loader, "first.jpg");
  const SharedVtlImage second = loaded(loader, "second.jpg");
  const SharedVtlImage third = loaded(loader, "third.jpg");

  first->setShouldComputeFullRes(true);
  ASSERT_TRUE(waitUntil([&] { return hasFullSize(first); }));
  const qint64 oneFullSize = loader.fullSizeBytesInUse();
  EXPECT_GT(oneFullSize, 0);

  QPointer<QVTLPlatform> secondPreview(second->platform());
  second->setShouldComputeFullRes(true);
  settle();
  EXPECT_FALSE(hasFullSize(second)) << "no room while the first holds its full size";
  EXPECT_EQ(second->platform(), secondPreview.data());
  second->setShouldComputeFullRes(false);
  settle();

  third->setShouldComputeFullRes(true);
  settle();
  EXPECT_FALSE(hasFullSize(third));
  ASSERT_TRUE(waitForEnd(loader.unload(first)));
  ASSERT_TRUE(waitUntil([&] { return hasFullSize(third); })) << "the first's room goes to the photo waiting";
  EXPECT_FALSE(hasFullSize(second));
  EXPECT_EQ(second->platform(), secondPreview.data()) << "the left photo kept its preview";
  EXPECT_EQ(loader.fullSizeBytesInUse(), oneFullSize);

  for (const SharedVtlImage &image : {second, third})
    ASSERT_TRUE(waitForEnd(loader.unload(image)));
  EXPECT_EQ(loader.fullSizeBytesInUse(), 0);
}

// A photo unloaded while its upgrade is on its way leaves no share behind, so later upgrades still run.
TEST_F(LoaderBudgetTest, UnloadDuringAnUpgradeFreesItsShare) {
  ImageLoader loader(1);
  loader.setFullSizeBudget(1);
  const SharedVtlImage left = loaded(loader, "left.jpg");
  const SharedVtlImage next = loaded(loader, "next.jpg");
  left->setShouldComputeFullRes(true);
  drainEvents(); // the upgrade starts from the event loop
  ASSERT_TRUE(waitForEnd(loader.unload(left)));
  settle();
  EXPECT_EQ(left->platform(), nullptr);
  EXPECT_EQ(loader.fullSizeBytesInUse(), 0);

  next->setShouldComputeFullRes(true);
  ASSERT_TRUE(waitUntil([&] { return hasFullSize(next); }));
  ASSERT_TRUE(waitForEnd(loader.unload(next)));
}

} // namespace
