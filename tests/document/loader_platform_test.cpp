/*
 * Drives ImageLoader with real JPEG files through loading, correction, full-size upgrade,
 * unloading and destruction, and checks what the photo then reports: its status, its available
 * kinds of picture and its platform. Loading advances partly as tasks in the global thread pool
 * and partly through posted events, so a test has to pump both before it looks: drainEvents for
 * events alone, settle until both are idle, waitUntil for a condition. PoolGate and HeldJob freeze
 * the pool at a chosen moment, which makes the order of queued, running and cancelled work
 * repeatable. QPointer shows when a platform, model or photo has really been deleted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>

#include "document/imageloader.h"
#include "document/imagemodel.h"
#include "document/openfilemanager.h"
#include "document/qvtlplatform.h"
#include "document/sfbfacesmodel.h"
#include "model/qvtlparams.h"
#include "platform/params/paramoperations.h"
#include "presets/preset.h"
#include "tests/document/loader_support.h"

using namespace loadertest;

namespace {

// A pool job that runs until the test releases it, at the latest when the holder goes.
class HeldJob {
public:
  // A failed ASSERT leaves the test early, and the job would then wait forever and block the
  // settle in TearDown.
  ~HeldJob() { release(); }
  // std::function needs a copyable callable, so the lambda takes the promise by pointer and the
  // future as a shared copy. The job therefore writes into this object when it starts: the holder
  // must live until then, and the body may run once, since a second set_value throws.
  std::function<void()> body() {
    std::promise<void> *running = &m_running;
    const std::shared_future<void> released = m_released;
    return [running, released]() {
      running->set_value();
      released.wait();
    };
  }
  // Call this once per object, because get_future throws on a second call.
  void waitUntilRunning() { m_running.get_future().wait(); }
  void release() {
    // The test releases by hand and the destructor does so again; without the flag the second
    // set_value would throw.
    if (!m_releasedOnce) {
      m_releasedOnce = true;
      m_release.set_value();
    }
  }

private:
  std::promise<void> m_running;
  std::promise<void> m_release;
  // Initialised from m_release, so it has to stay declared after it.
  std::shared_future<void> m_released = m_release.get_future().share();
  bool m_releasedOnce = false;
};

class LoaderTest : public ::testing::Test {
protected:
  void SetUp() override { useBuiltEngines(); }
  // Runs before the fixture's members are destroyed, so leftover pool work ends while m_dir still
  // exists.
  void TearDown() override { settle(); }

  // A photo on disk, larger than the preview so that preview and full size differ.
  SharedVtlImage photo(const std::string &name, int width = 1600, int height = 1200) {
    const QString path = QString::fromStdString(m_dir.file(name));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(makePhoto(width, height).save(path, "JPG", 95));
    return makeSharedVtlImage(new VtlImage(path));
  }

  // Loads to corrected preview and waits for the chain.
  void loadAndWait(ImageLoader &loader, const SharedVtlImage &image) {
    // A failed ASSERT in here ends just this helper; the calling test carries on with its next
    // line.
    const QFuture<void> chain = loader.loadFull(image);
    ASSERT_TRUE(waitForEnd(chain));
    ASSERT_FALSE(chain.isCanceled());
    ASSERT_EQ(image->loadStatus(), CORRECTED);
  }

  // Starts from the photo's present first block, so successive calls differ in strength alone and
  // each new strength is a real change of parameters.
  static VTLParams exposure(const SharedVtlImage &image, int strength) {
    VTLParams layer = image->preset()->paramsBlock(0);
    layer.ASSOn = false;
    layer.bGroupTone = true;
    layer.exposureOn = true;
    layer.strength = strength;
    return layer;
  }

  TempDir m_dir;
};

TEST_F(LoaderTest, LoadsInPriorityOrderThroughPreviewToCorrectedPreview) {
  ImageLoader loader(1);
  const SharedVtlImage low = photo("low.jpg");
  const SharedVtlImage mid = photo("mid.jpg");
  const SharedVtlImage high = photo("high.jpg");
  // The chains are started in the order low, mid, high, the reverse of their priorities, so
  // running them in order of arrival would give the wrong result.
  low->setLoadPriority(500);
  mid->setLoadPriority(1002);
  high->setLoadPriority(1003);

  QList<VtlImage *> loadedOrder;
  std::map<VtlImage *, QList<int>> statuses;
  std::map<VtlImage *, QList<int>> kinds;
  for (const SharedVtlImage &image : {low, mid, high}) {
    // The lambdas copy this plain pointer. A shared pointer kept in the photo's own connection
    // would hold the photo alive, and a reference to the loop variable would dangle after the
    // loop.
    VtlImage *raw = image.data();
    QObject::connect(raw, &VtlImage::requestLoadStatusChange, [&, raw](int status) {
      statuses[raw].append(status);
      // LOADED comes before CORRECTED for each photo, so this records the order of the loads,
      // whatever the order in which the corrections end.
      if (status == LOADED)
        loadedOrder.append(raw);
    });
    QObject::connect(raw, &VtlImage::requestAvailableImagesChange, [&, raw](int k) { kinds[raw].append(k); });
  }

  QList<QFuture<void>> chains;
  {
    PoolGate gate;
    for (const SharedVtlImage &image : {low, mid, high})
      chains.append(loader.loadFull(image));
    drainEvents(); // the chains queue their load tasks from the event loop
    EXPECT_EQ(loader.pendingLoadCount(), 3);
    EXPECT_EQ(loader.maxPendingLoadPriority(), 1003);
    // Asking again while a load is pending returns the same future and queues nothing, so the
    // count below stays at 3.
    EXPECT_EQ(loader.loadFull(mid), chains[1]) << "one chain per image";
    EXPECT_EQ(loader.pendingLoadCount(), 3);
    gate.open();
    // Waiting inside the gate's scope keeps the pool at one thread, so the loads run one after
    // another and their order is fixed.
    for (const QFuture<void> &chain : chains)
      ASSERT_TRUE(waitForEnd(chain));
  }
  EXPECT_EQ(loadedOrder, (QList<VtlImage *>{high.data(), mid.data(), low.data()}));
  EXPECT_EQ(loader.pendingLoadCount(), 0);
  EXPECT_EQ(loader.maxPendingLoadPriority(), 0);
  for (const SharedVtlImage &image : {low, mid, high}) {
    EXPECT_EQ(statuses[image.data()], (QList<int>{LOADED, CORRECTED}));
    // The signal carries the whole set of kinds as a bit mask, not just the new one: first the
    // original preview, then the original and corrected previews together.
    EXPECT_EQ(kinds[image.data()], (QList<int>{VtlImage::LOWRES_ORIGINAL,
                                               VtlImage::LOWRES_ORIGINAL | VtlImage::LOWRES_CORRECTED}));
    EXPECT_EQ(image->fullResSize(), QSize(1600, 1200));
    // The preview is 1200 wide, so 1600 x 1200 shrinks to 1200 x 900 while the full size above
    // stays as it is in the file.
    EXPECT_EQ(image->lowResSize().width(), 1200);
    ASSERT_NE(image->imageModel(), nullptr);
    EXPECT_EQ(image->imageModel()->fullResSize(), QSize(1600, 1200));
    EXPECT_NE(image->sfbFacesModel(), nullptr);
    EXPECT_FALSE(image->cachedImage(VtlImage::LOWRES_CORRECTED).isNull());
  }
  EXPECT_EQ(loader.loadedOrLoading().size(), 3);
  for (const SharedVtlImage &image : {low, mid, high})
    ASSERT_TRUE(waitForEnd(loader.unload(image)));
}

TEST_F(LoaderTest, FullPlatformMakesBothOriginalsAvailableAtOnce) {
  // Built with 0, the loader gives the photo both originals in the first load; with 1, as in the
  // priority test, it stops at the preview until full size is wanted.
  ImageLoader loader(0);
  const SharedVtlImage image = photo("full.jpg");
  loadAndWait(loader, image);
  EXPECT_EQ(image->availableImages(),
            VtlImage::LOWRES_ORIGINAL | VtlImage::FULLRES_ORIGINAL | VtlImage::LOWRES_CORRECTED);
  EXPECT_EQ(image->platform()->fullResSize(), QSize(1600, 1200));

  // Wanting full resolution on a full platform corrects at full size on the platform's worker.
  image->setShouldComputeFullRes(true);
  image->setCorrectionParams(exposure(image, 120), QStringLiteral("exp"), NO_UNDO);
  ASSERT_TRUE(waitUntil([&] { return (image->availableImages() & VtlImage::FULLRES_CORRECTED) != 0; }));
  // Taken before the unload, since the photo drops its pointer there; this one turns null on
  // deletion.
  QPointer<QVTLPlatform> platform(image->platform());
  ASSERT_TRUE(waitForEnd(loader.unload(image)));
  EXPECT_EQ(image->loadStatus(), UNLOADED);
  // The platform's deletion may still be waiting in the event loop when the unload's future ends.
  drainEvents();
  EXPECT_TRUE(platform.isNull());
}

TEST_F(LoaderTest, FullSizeJobRestartedDuringUnloadLeavesNothingBehind) {
  ImageLoader loader(0);
  const SharedVtlImage image = photo("restart.jpg");
  image->setShouldComputeFullRes(true);
  loadAndWait(loader, image);
  ASSERT_TRUE(waitUntil([&] { return (image->availableImages() & VtlImage::FULLRES_CORRECTED) != 0; }));
  // Nothing from the load may still be running, or the job started below would not be the first
  // one.
  settle();

  // A full-size job starts; the parameters change again while it runs, then the photo is unloaded: the
  // job's end starts it once more on the platform that the unload then releases.
  image->setCorrectionParams(exposure(image, 60), QStringLiteral("exp"), NO_UNDO);
  // Lets the first change start its job, so that the second one arrives while it runs and does not
  // simply replace it.
  drainEvents();
  image->setCorrectionParams(exposure(image, 130), QStringLiteral("exp"), NO_UNDO);
  const QFuture<void> unloaded = loader.unload(image);
  ASSERT_TRUE(waitForEnd(unloaded));
  EXPECT_FALSE(unloaded.isCanceled());
  EXPECT_EQ(image->loadStatus(), UNLOADED);
  EXPECT_EQ(image->platform(), nullptr);
  settle();

  // Loaded again, full-size corrections still run.
  loadAndWait(loader, image);
  // The wish for full size was set before the first load and is not repeated, so this also shows
  // that it outlives an unload.
  ASSERT_TRUE(waitUntil([&] { return (image->availableImages() & VtlImage::FULLRES_CORRECTED) != 0; }));
  ASSERT_TRUE(waitForEnd(loader.unload(image)));
}

TEST_F(LoaderTest, FailedLoadEndsTheChainWithStatusFourAndNoPlatform) {
  ImageLoader loader(1);
  // No file of this name is written, so the load has nothing to read.
  const SharedVtlImage image =
      makeSharedVtlImage(new VtlImage(QString::fromStdString(m_dir.file("none.jpg"))));
  const QFuture<void> chain = loader.loadFull(image);
  ASSERT_TRUE(waitForEnd(chain));
  // A failed load finishes its chain normally; the failure shows in the status, not as a cancelled
  // future.
  EXPECT_FALSE(chain.isCanceled());
  EXPECT_EQ(image->loadStatus(), LOAD_FAILED);
  EXPECT_EQ(image->platform(), nullptr);
  EXPECT_EQ(image->detector(), nullptr);
  EXPECT_EQ(image->imageModel(), nullptr);
  // A failed photo still counts with the loader until it is unloaded.
  EXPECT_EQ(loader.loadedOrLoading(), QList<SharedVtlImage>{image});
  ASSERT_TRUE(waitForEnd(loader.unload(image)));
  EXPECT_TRUE(loader.loadedOrLoading().isEmpty());
}

TEST_F(LoaderTest, ParameterBurstRunsOneJobAndOneRerun) {
  ImageLoader loader(1);
  const SharedVtlImage image = photo("burst.jpg");
  loadAndWait(loader, image);
  settle();
  // Attached after settle, so announcements from the first load are not counted.
  QSignalSpy announced(image.data(), &VtlImage::requestImageChange);

  {
    PoolGate gate;
    image->setCorrectionParams(exposure(image, 40), QStringLiteral("exp"), NO_UNDO);
    drainEvents(); // the first change queues a job, which waits behind the gate
    image->setCorrectionParams(exposure(image, 80), QStringLiteral("exp"), NO_UNDO);
    image->setCorrectionParams(exposure(image, 150), QStringLiteral("exp"), NO_UNDO);
    drainEvents(); // both are dropped while the job is pending
    gate.open();
    // Inside the gate's scope, so the job and the re-run that its end starts both go through the
    // single thread.
    settle();
  }
  int corrected = 0;
  for (const QList<QVariant> &call : announced)
    corrected += call.at(0).toInt() == VtlImage::LOWRES_CORRECTED ? 1 : 0;
  EXPECT_EQ(corrected, 2) << "one job, then one re-run with the newest parameters";

  // The re-run corrected with the newest parameters: the same picture a direct correction gives.
  QVTLPlatform direct("test", QStringLiteral(VTL_PLUGIN_DIR), QString::fromStdString(m_dir.path().string()),
                      QStringLiteral("/nonexistent"), QVTLPlatform::LOWRES_ONLY);
  ASSERT_EQ(direct.loadImage(image->filePath(), 1200), 0);
  QVTLParams newest(*image->preset()->params());
  ASSERT_EQ(direct.applyCorrections(&newest, nullptr, false), 0);
  QImage expected;
  ASSERT_EQ(direct.image(&expected, false, false), 0);
  QImage shown;
  ASSERT_EQ(image->platform()->image(&shown, false, false), 0);
  // QImage's comparison also looks at the pixel format, so both sides are brought to one format
  // first.
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB888), expected.convertToFormat(QImage::Format_RGB888));
  ASSERT_TRUE(waitForEnd(loader.unload(image)));
}

TEST_F(LoaderTest, FaceListChangeCorrectsOnlyWithFaceRetouching) {
  ImageLoader loader(1);
  const SharedVtlImage image = photo("faces.jpg");
  loadAndWait(loader, image);
  VTL_FACE face;
  face.eye1 = {400, 400};
  face.eye2 = {500, 400};
  for (const bool retouching : {true, false}) {
    VTLParams layer = image->preset()->paramsBlock(0);
    layer.bGroupSkin = retouching;
    layer.fbSmoothOn = retouching;
    layer.fbSmooth = retouching ? 50 : 0;
    // All other face features are switched off, so that skin smoothing alone decides whether the
    // block has an active one.
    layer.bMascara = layer.bEyeshadow = layer.bEyeliner = layer.bLipstick = layer.bLipliner = false;
    layer.bGroupMakeup = false;
    layer.bGroupFace = false;
    layer.bGroupEyes = false;
    image->setCorrectionParams(layer, QStringLiteral("skin"), NO_UNDO);
    settle();
    ASSERT_EQ(hasActiveFaceFeatures(image->preset()->paramsBlock(0)), retouching);
    // Created after the parameter change has settled, so it sees only what the new face list
    // causes.
    QSignalSpy announced(image.data(), &VtlImage::requestImageChange);
    // A new id in each round makes the list differ from the one set in the round before.
    face.id += 1;
    image->setSFBFaces({face});
    settle();
    EXPECT_EQ(announced.count(), retouching ? 1 : 0) << "retouching " << retouching;
  }
  ASSERT_TRUE(waitForEnd(loader.unload(image)));
}

TEST_F(LoaderTest, UpgradeSwapsPlatformsAndAddsFullSizeKinds) {
  ImageLoader loader(1);
  const SharedVtlImage image = photo("up.jpg");
  loadAndWait(loader, image);
  QPointer<QVTLPlatform> preview(image->platform());
  QImage full;

  // A parameter change in flight at the swap keeps the old platform alive until its job ends.
  image->setCorrectionParams(exposure(image, 90), QStringLiteral("exp"), NO_UNDO);
  image->setShouldComputeFullRes(true);
  ASSERT_TRUE(waitUntil([&] { return (image->availableImages() & VtlImage::FULLRES_ORIGINAL) != 0; }));
  // Expected without a further wait: by the time the full original shows, the corrected full size
  // is there too.
  EXPECT_NE(image->availableImages() & VtlImage::FULLRES_CORRECTED, 0);
  EXPECT_NE(image->platform(), preview.data());
  ASSERT_EQ(image->platform()->image(&full, true, true), 0);
  EXPECT_EQ(full.size(), QSize(1600, 1200));
  ASSERT_TRUE(waitUntil([&] { return preview.isNull(); })) << "the old platform is released";
  EXPECT_TRUE(loader.loadedOrLoading().contains(image));

  QPointer<QVTLPlatform> upgraded(image->platform());
  ASSERT_TRUE(waitForEnd(loader.unload(image)));
  EXPECT_EQ(image->loadStatus(), UNLOADED);
  EXPECT_EQ(image->availableImages(), 0);
  EXPECT_EQ(image->platform(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return upgraded.isNull(); }));
}

// Photos corrected without being visited (preloaded, then synchronised forward) keep no buffers for a
// slider's next step; the current photo keeps them on each platform it gets, and lets them go when the
// user moves on.
TEST_F(LoaderTest, OnlyTheCurrentPhotoKeepsSparesOnItsPlatforms) {
  ImageLoader loader(1);
  const SharedVtlImage current = photo("current.jpg");
  const SharedVtlImage other = photo("other.jpg");
  OpenFileManager manager(nullptr, 1);
  manager.addImages({current, other}, true); // current before either photo has a platform
  ASSERT_EQ(manager.currentImage(), current);
  loadAndWait(loader, current);
  loadAndWait(loader, other);
  // Settles after each change, so spareBytes is read with no correction running.
  const auto step = [&](const SharedVtlImage &image, int strength) {
    image->setCorrectionParams(exposure(image, strength), QStringLiteral("exp"), NO_UNDO);
    settle();
  };
  // Two strengths make each photo correct twice, like two steps of a slider; both photos get the
  // same steps, so being current is the one difference.
  for (int strength : {60, 120}) {
    step(current, strength);
    step(other, strength);
  }
  EXPECT_EQ(other->platform()->spareBytes(), 0u);
  EXPECT_GT(current->platform()->spareBytes(), 0u);

  // Its full size swaps the current photo's platform; the new one is told as well.
  current->setShouldComputeFullRes(true);
  ASSERT_TRUE(waitUntil([&] { return (current->availableImages() & VtlImage::FULLRES_CORRECTED) != 0; }));
  settle();
  // The new platform needs a correction of its own before it can have kept anything.
  step(current, 90);
  EXPECT_GT(current->platform()->spareBytes(), 0u);

  // Index 1 is the second photo added, so this moves from current to other.
  manager.setCurrentFileIndex(1);
  // Checked with no wait in between: the spares go during the index change itself. The step after
  // it shows that a later correction does not bring them back.
  EXPECT_EQ(current->platform()->spareBytes(), 0u);
  step(current, 100);
  EXPECT_EQ(current->platform()->spareBytes(), 0u);
  step(other, 70);
  EXPECT_GT(other->platform()->spareBytes(), 0u);
  for (const SharedVtlImage &image : {current, other})
    ASSERT_TRUE(waitForEnd(loader.unload(image)));
}

// The window that owns the loader closes while a photo's full-size upgrade waits in the pool or runs: the
// photo and its platforms go with the loader, so the loader must not leave work behind that uses them.
TEST_F(LoaderTest, LoaderDestroyedDuringUpgradeLeavesNoWorkOnThePhotosPlatforms) {
  for (const bool queued : {true, false}) {
    SCOPED_TRACE(queued ? "queued" : "running");
    // Held by pointer so that the test can destroy it in the middle of the upgrade.
    auto loader = std::make_unique<ImageLoader>(1);
    SharedVtlImage image = photo("closing.jpg", 2400, 1800);
    loadAndWait(*loader, image);
    settle();
    const QPointer<VtlImage> gone(image.data());
    {
      // Holding the only pool thread keeps the upgrade queued until the photo has gone.
      std::unique_ptr<PoolGate> gate = queued ? std::make_unique<PoolGate>() : nullptr;
      image->setShouldComputeFullRes(true);
      drainEvents(); // the upgrade's task is queued from the event loop
      // The loader goes first and may still hold the photo; resetting the test's own reference
      // afterwards must then be enough to delete it.
      loader.reset();
      image.reset();
      drainEvents();
      // In the queued round the gate is still shut here, so the photo is gone before any upgrade
      // task could run.
      EXPECT_TRUE(gone.isNull());
    }
    // Runs whatever is left in the pool. There is nothing to compare: work still using a deleted
    // platform would show as a crash or in a memory checker.
    settle();
  }
}

// Work outside the loader that uses a photo's platform (a view rendering its masks) is recorded with the
// photo; a platform the loader takes from the photo, closed or upgraded meanwhile, stays until it has ended.
TEST_F(LoaderTest, PlatformTakenFromAPhotoStaysUntilThePhotosPlatformJobsEnd) {
  for (const bool upgrade : {false, true}) {
    SCOPED_TRACE(upgrade ? "upgraded" : "closed");
    ImageLoader loader(1);
    const SharedVtlImage image = photo(upgrade ? "upgraded.jpg" : "closed.jpg");
    loadAndWait(loader, image);
    const QPointer<QVTLPlatform> taken(image->platform());
    // Declared after the loader and the photo, so on an early return it is destroyed first and
    // lets the job end before they go.
    HeldJob held;
    image->platformJobs().start<void>(0, Executor::newCancelFlag(), held.body());
    // The job must be running before the platform is taken away, or there would be nothing for the
    // platform to wait for.
    held.waitUntilRunning();

    if (upgrade) {
      image->setShouldComputeFullRes(true);
      ASSERT_TRUE(waitUntil([&] { return (image->availableImages() & VtlImage::FULLRES_ORIGINAL) != 0; }));
      EXPECT_NE(image->platform(), taken.data());
    } else {
      // The unload's future ends although the job is still held: the photo lets go of the platform
      // at once, and only the deletion waits.
      ASSERT_TRUE(waitForEnd(loader.unload(image)));
      EXPECT_EQ(image->platform(), nullptr);
    }
    // Not settle, which waits for the pool without a limit and would hang on the held job.
    // waitUntil is fine, as each of its waits on the pool lasts at most 5 ms.
    drainEvents();
    EXPECT_FALSE(taken.isNull()) << "the platform went while a job still used it";

    held.release();
    EXPECT_TRUE(waitUntil([&] { return taken.isNull(); })) << "the platform goes once the job has ended";
    // In the closed round the photo is already unloaded; unloading it again must still give a
    // future that ends.
    ASSERT_TRUE(waitForEnd(loader.unload(image)));
  }
}

TEST_F(LoaderTest, FailedUpgradeKeepsPreviewAndLaterRequestsStillRun) {
  ImageLoader loader(1);
  const SharedVtlImage image = photo("gone.jpg");
  loadAndWait(loader, image);
  QVTLPlatform *preview = image->platform();
  const int kinds = image->availableImages();

  // The file goes away after the preview load, so the full-size load fails.
  const QByteArray bytes = [&] {
    QFile file(image->filePath());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }();
  ASSERT_TRUE(QFile::remove(image->filePath()));
  image->setShouldComputeFullRes(true);
  // A failed upgrade changes nothing that waitUntil could watch for, so the test waits for
  // everything to run dry.
  settle();
  EXPECT_EQ(image->platform(), preview);
  EXPECT_EQ(image->availableImages(), kinds);

  // The failed chain does not hold back the next upgrade.
  {
    QFile file(image->filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // The wish is still on from the failed try, so it is switched off and on again to make a fresh
  // request.
  image->setShouldComputeFullRes(false);
  image->setShouldComputeFullRes(true);
  ASSERT_TRUE(waitUntil([&] { return (image->availableImages() & VtlImage::FULLRES_ORIGINAL) != 0; }));
  EXPECT_NE(image->platform(), preview);

  // Nor, after another failure, an unload.
  ASSERT_TRUE(waitForEnd(loader.unload(image)));
  ASSERT_TRUE(QFile::remove(image->filePath()));
  const SharedVtlImage other = photo("gone2.jpg");
  // The preview has to load first; removing the file afterwards makes the upgrade fail rather than
  // the load.
  loadAndWait(loader, other);
  ASSERT_TRUE(QFile::remove(other->filePath()));
  other->setShouldComputeFullRes(true);
  settle();
  const QFuture<void> unloaded = loader.unload(other);
  ASSERT_TRUE(waitForEnd(unloaded));
  EXPECT_FALSE(unloaded.isCanceled());
  EXPECT_EQ(other->loadStatus(), UNLOADED);
  EXPECT_TRUE(loader.loadedOrLoading().isEmpty());
}

TEST_F(LoaderTest, RawChangeReloadsWhileThePictureStaysOnScreen) {
  ImageLoader loader(1);
  const SharedVtlImage image = photo("raw.jpg");
  loadAndWait(loader, image);
  QVTLPlatform *platform = image->platform();
  bool shownWhileUnloaded = false;
  bool platformKept = false;
  // Looks at the photo from inside the signal, since UNLOADED is a passing state here and the
  // reload would soon cover it.
  QObject::connect(image.data(), &VtlImage::requestLoadStatusChange, [&](int status) {
    if (status == UNLOADED) {
      shownWhileUnloaded = !image->cachedImage(VtlImage::LOWRES_CORRECTED).isNull();
      platformKept =
          image->platform() == platform && image->detector() != nullptr && image->imageModel() != nullptr;
    }
  });
  QSharedPointer<VTLRAWParams> raw(new VTLRAWParams(*image->rawParams()));
  raw->customSettings = true;
  raw->exposure = 0.5f;
  image->setCorrectionParamsRaw(raw);
  // The status is CORRECTED before the change as well, so waiting for it alone could end before
  // the reload starts. platformKept turns true at UNLOADED and proves that the reload has begun.
  ASSERT_TRUE(waitUntil([&] { return platformKept && image->loadStatus() == CORRECTED; }));
  // Read before the closing unload, which reports UNLOADED too and would overwrite both flags.
  EXPECT_TRUE(shownWhileUnloaded);
  EXPECT_EQ(image->platform(), platform);
  ASSERT_TRUE(waitForEnd(loader.unload(image)));
}

TEST_F(LoaderTest, UnloadReleasesEverythingAndThePhotoLoadsAgain) {
  ImageLoader loader(1);
  const SharedVtlImage image = photo("again.jpg");
  loadAndWait(loader, image);
  QPointer<QVTLPlatform> platform(image->platform());
  QPointer<ImageModel> model(image->imageModel());
  const QFuture<void> first = loader.unload(image);
  // A second request while the first is under way joins it and returns the same future.
  EXPECT_EQ(loader.unload(image), first);
  ASSERT_TRUE(waitForEnd(first));
  EXPECT_FALSE(first.isCanceled());
  EXPECT_EQ(image->loadStatus(), UNLOADED);
  EXPECT_EQ(image->availableImages(), 0);
  EXPECT_EQ(image->detector(), nullptr);
  EXPECT_EQ(image->sfbFacesModel(), nullptr);
  drainEvents();
  EXPECT_TRUE(platform.isNull());
  EXPECT_TRUE(model.isNull());
  EXPECT_TRUE(loader.loadedOrLoading().isEmpty());

  loadAndWait(loader, image);
  EXPECT_NE(image->imageModel(), nullptr);
  ASSERT_TRUE(waitForEnd(loader.unload(image)));
}

TEST_F(LoaderTest, PhotoUnloadedWhileQueuedCanBeLoadedAgain) {
  ImageLoader loader(1);
  const SharedVtlImage image = photo("queued.jpg");
  {
    PoolGate gate;
    const QFuture<void> load = loader.loadFull(image);
    drainEvents();
    EXPECT_EQ(loader.pendingLoadCount(), 1);
    const QFuture<void> unloaded = loader.unload(image);
    // The count drops as soon as the unload is asked for, while the gate is still shut, so the
    // cancelled load no longer waits its turn.
    EXPECT_EQ(loader.pendingLoadCount(), 0);
    gate.open();
    ASSERT_TRUE(waitForEnd(unloaded));
    EXPECT_FALSE(unloaded.isCanceled()) << "a cancelled load counts as settled";
    EXPECT_TRUE(load.isCanceled());
  }
  // A photo whose load was cancelled ends as LOAD_FAILED, not UNLOADED, and the load below must
  // still start from that status.
  EXPECT_EQ(image->loadStatus(), LOAD_FAILED);
  EXPECT_EQ(image->platform(), nullptr);
  EXPECT_TRUE(loader.loadedOrLoading().isEmpty());
  loadAndWait(loader, image);
  ASSERT_TRUE(waitForEnd(loader.unload(image)));
}

TEST_F(LoaderTest, UnloadQueueKeepsTheNewestUpToItsLimit) {
  ImageLoader loader(1);
  const SharedVtlImage a = photo("qa.jpg", 640, 480);
  const SharedVtlImage b = photo("qb.jpg", 640, 480);
  const SharedVtlImage c = photo("qc.jpg", 640, 480);
  for (const SharedVtlImage &image : {a, b, c})
    loadAndWait(loader, image);
  // With room for 2, queueing a, b and c pushes out a, the oldest, which is then unloaded; b and c
  // stay loaded in the queue.
  loader.setUnloadQueueLimit(2);
  for (const SharedVtlImage &image : {a, b, c})
    loader.queueForUnload(image);
  // Having left the queue, a counts again until its unload has ended, while b and c do not.
  EXPECT_EQ(loader.loadedOrLoading(), QList<SharedVtlImage>{a}) << "queued images no longer count";
  ASSERT_TRUE(waitUntil([&] { return a->loadStatus() == UNLOADED; }));
  settle();
  EXPECT_TRUE(loader.loadedOrLoading().isEmpty());
  EXPECT_EQ(b->loadStatus(), CORRECTED);
  EXPECT_EQ(c->loadStatus(), CORRECTED);
  // Loading b again takes it back out of the unload queue, so the loader counts one photo.
  EXPECT_EQ(loader.loadFull(b).isFinished(), false);
  EXPECT_EQ(loader.loadedOrLoading().size(), 1);
  settle();
  for (const SharedVtlImage &image : {a, b, c})
    ASSERT_TRUE(waitForEnd(loader.unload(image)));
}

TEST_F(LoaderTest, APortraitsFaceReachesTheFaceListModel) {
  ImageLoader loader(1);
  const QString portrait =
      QDir::cleanPath(QStringLiteral(VTL_TEST_DATA_DIR "/../../engines/data/astronaut-384.jpg"));
  ASSERT_TRUE(QFile::exists(portrait));
  const SharedVtlImage image = makeSharedVtlImage(new VtlImage(portrait));
  loadAndWait(loader, image);
  ASSERT_NE(image->sfbFacesModel(), nullptr);
  const QList<SFBFace> faces = image->sfbFacesModel()->faces();
  ASSERT_EQ(faces.size(), 1);
  EXPECT_GT(faces.first().face.width, 50);
  EXPECT_NE(faces.first().face.eye1.x, 0);
  EXPECT_NE(faces.first().face.eye2.x, 0);
  ASSERT_TRUE(waitForEnd(loader.unload(image)));
}

} // namespace

namespace {

// One row of the test below; the name serves both as the trace text and as the file name.
struct FirstPictureCase {
  const char *name;
  VisibilityStatus visibility;
  bool firstPicture;
};

} // namespace

// A photo on display shows a quickly decoded picture before its platform has read the whole file; a photo
// loaded for later does not. Either way the platform's corrected preview and sizes take over in the end.
TEST_F(LoaderTest, APhotoOnDisplayShowsAFirstPictureUntilThePlatformsPreview) {
  const FirstPictureCase cases[] = {
      {"on display", VISIBLE, true},
      {"preloaded", NOT_VISIBLE, false},
  };
  for (const FirstPictureCase &row : cases) {
    SCOPED_TRACE(row.name);
    ImageLoader loader(1);
    const SharedVtlImage image = photo(std::string(row.name) + ".jpg", 3200, 2400);
    image->setVisibilityStatus(row.visibility);
    bool shownBeforeLoad = false;
    QSize modelSize;
    QSize pictureSize;
    QObject::connect(image.data(), &VtlImage::requestImageChange, [&](int changes) {
      // Lets through only a corrected preview announced before the platform's load has changed the
      // status. For the preloaded row this always returns, so that photo never asks for full size.
      if (image->loadStatus() != NOT_LOADED || (changes & VtlImage::LOWRES_CORRECTED) == 0)
        return;
      shownBeforeLoad = true;
      pictureSize = image->cachedImage(VtlImage::LOWRES_CORRECTED).size();
      // As a view larger than the preview does on seeing the picture.
      image->setShouldComputeFullRes(true);
      // The model must already know the size of the file, 3200 x 2400, although the picture shown
      // is the small one.
      if (image->imageModel() != nullptr)
        modelSize = image->imageModel()->fullResSize();
    });
    QFuture<void> chain;
    {
      // One pool thread, so that the first picture is read before the load, whose end comes after it.
      PoolGate gate;
      // Leaving this scope opens the gate, waits for the pool to empty and restores its thread
      // count.
      chain = loader.loadFull(image);
    }
    ASSERT_TRUE(waitForEnd(chain));
    ASSERT_EQ(image->loadStatus(), CORRECTED);
    EXPECT_EQ(shownBeforeLoad, row.firstPicture);
    if (row.firstPicture) {
      // 3200 x 2400 brought to a width of 1200 gives a height of 2400 * 1200 / 3200 = 900, the
      // same size as the platform's own preview.
      EXPECT_EQ(pictureSize, QSize(1200, 900));
      EXPECT_EQ(modelSize, QSize(3200, 2400));
    }
    QImage corrected;
    ASSERT_EQ(image->platform()->image(&corrected, false, false), 0);
    // Equality with the platform's picture shows that the quickly decoded one has been replaced in
    // the cache.
    EXPECT_EQ(image->cachedImage(VtlImage::LOWRES_CORRECTED).convertToFormat(QImage::Format_RGB888),
              corrected.convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(image->imageModel()->lowResSize(), QSize(1200, 900));
    if (row.firstPicture) {
      EXPECT_TRUE(waitUntil([&] { return (image->availableImages() & VtlImage::FULLRES_CORRECTED) != 0; }))
          << "the full size asked for during the first picture is loaded";
    }
    ASSERT_TRUE(waitForEnd(loader.unload(image)));
  }
}

// Edits hide the full size corrected for older parameters at once, so the views show the new preview, and
// a burst of edits corrects the full size once, for the newest parameters.
TEST_F(LoaderTest, EditsHideTheStaleFullSizeAndCorrectItOnceForTheNewest) {
  ImageLoader loader(0);
  const SharedVtlImage image = photo("stale.jpg");
  image->setShouldComputeFullRes(true);
  loadAndWait(loader, image);
  ASSERT_TRUE(waitUntil([&] { return (image->availableImages() & VtlImage::FULLRES_CORRECTED) != 0; }));
  settle();
  QSignalSpy announced(image.data(), &VtlImage::requestImageChange);
  for (int strength : {60, 90, 130}) {
    image->setCorrectionParams(exposure(image, strength), QStringLiteral("exp"), NO_UNDO);
    // Handles events without waiting for the pool: the stale full size has to disappear on the
    // change itself, not when the new correction ends.
    drainEvents();
    EXPECT_EQ(image->availableImages() & VtlImage::FULLRES_CORRECTED, 0) << strength;
  }
  ASSERT_TRUE(waitUntil([&] { return (image->availableImages() & VtlImage::FULLRES_CORRECTED) != 0; }));
  // Gives a surplus second correction time to finish, so that it would be counted below.
  settle();
  int fullCorrected = 0;
  for (const QList<QVariant> &call : announced)
    fullCorrected += (call.at(0).toInt() & VtlImage::FULLRES_CORRECTED) != 0 ? 1 : 0;
  EXPECT_EQ(fullCorrected, 1);

  QVTLPlatform direct("test", QStringLiteral(VTL_PLUGIN_DIR), QString::fromStdString(m_dir.path().string()),
                      QStringLiteral("/nonexistent"), QVTLPlatform::Modes());
  ASSERT_EQ(direct.loadImage(image->filePath(), 1200), 0);
  QVTLParams newest(*image->preset()->params());
  ASSERT_EQ(direct.applyCorrections(&newest, nullptr, true), 0);
  QImage expected;
  QImage shown;
  ASSERT_EQ(direct.image(&expected, false, true), 0);
  ASSERT_EQ(image->platform()->image(&shown, false, true), 0);
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB888), expected.convertToFormat(QImage::Format_RGB888));
  ASSERT_TRUE(waitForEnd(loader.unload(image)));
}
