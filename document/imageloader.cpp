/*
 * Takes photos through loading, correction, upgrade to full size and reload, with decoding and
 * preview corrections on pool threads. A load passes a byte gate, decodes, marks the image LOADED,
 * connects its change signals and corrects the preview. Later edits rerun the preview correction
 * at once and the full-size one after a delay. With preview first, an upgrade loads a second
 * platform beside the first and swaps it in. Tables keyed by image hold the chains and jobs under
 * way; a step looks there before it starts work, and the entry goes when the work ends.
 */
#include "document/imageloader.h"

#include <algorithm>
#include <climits>

#include <QDebug>
#include <QDir>
#include <QFutureWatcher>
#include <QPointer>
#include <QUuid>
#include <QWeakPointer>

#include "document/detectorrecords.h"
#include "document/imagemodel.h"
#include "document/preloadbudget.h"
#include "document/quickpreview.h"
#include "document/qvtlplatform.h"
#include "document/sfbfacesmodel.h"
#include "environment/environment.h"
#include "model/continuation.h"
#include "model/executor.h"
#include "model/qvtlparams.h"
#include "platform/io/decodedimage.h"
#include "platform/params/paramoperations.h"
#include "presets/preset.h"

namespace {

constexpr int kPreviewSize = 1200;
constexpr int kShownCorrectionPriority = 2000;
// A full-size correction waits this long after the last edit: while a slider moves, the preview's
// corrections get the cores and the full size is corrected once, for where the slider stopped.
constexpr int kFullResDelayMs = 300;
// The upgrade found the image gone before its job could start; nothing was loaded.
constexpr int kUpgradeSkipped = INT_MIN;

// Returns a copy, which a job can keep as its snapshot and compare later with the parameters of
// that moment. An image without a preset, or whose preset has no parameters, gets the defaults.
QVTLParams currentParams(const SharedVtlImage &image) {
  QSharedPointer<Preset> preset = image->preset();
  if (preset && preset->params() != nullptr)
    return *preset->params();
  return QVTLParams();
}

// A reset copy of the image's record for one job, so that no two pool threads write one record.
std::shared_ptr<VTLDetector> jobRecord(const SharedVtlImage &image) {
  auto record = std::make_shared<VTLDetector>();
  if (VTLDetector *own = image->detector())
    *record = *own;
  // The copy is zeroed here apart from forceAnalysis, which is passed by value and so outlives the
  // clearing of the record it was read from.
  resetDetector(*record, record->forceAnalysis);
  return record;
}

// The job's findings become the image's record, in the GUI thread.
void mergeRecord(const SharedVtlImage &image, const VTLDetector &record) {
  if (VTLDetector *own = image->detector())
    *own = record;
}

// Everything a load reads of the image, copied in the GUI thread before the task is queued.
struct LoadInput {
  QString path;
  VTLRAWParams raw;
  // Tells an image without RAW settings, for which the platform is given a null pointer, from one
  // whose settings happen to be the defaults.
  bool hasRaw = false;
  QList<VTL_FACE> faces;
};

LoadInput loadInput(const SharedVtlImage &image) {
  LoadInput input;
  input.path = QDir::toNativeSeparators(image->filePath());
  if (QSharedPointer<VTLRAWParams> raw = image->rawParams()) {
    input.raw = *raw;
    input.hasRaw = true;
  }
  input.faces = image->sfbFaces();
  return input;
}

int runLoad(QVTLPlatform *platform, const LoadInput &input) {
  return platform->loadImage(input.path, kPreviewSize, nullptr, Environment::rawEngineHandle(),
                             input.hasRaw ? &input.raw : nullptr, input.faces);
}

} // namespace

ImageLoader::ImageLoader(int previewFirst, QObject *parent)
    : QObject(parent), m_fullSizeGate(PreloadBudget::fullSizeBytes(machineMemoryBytes())),
      m_loadGate(PreloadBudget::loadBytes(machineMemoryBytes())), m_previewFirst(previewFirst != 0) {
  m_fullResDelay.setSingleShot(true);
  m_fullResDelay.setInterval(kFullResDelayMs);
  connect(&m_fullResDelay, &QTimer::timeout, this, &ImageLoader::runWaitingFullResCorrections);
}

ImageLoader::~ImageLoader() {
  for (const QMetaObject::Connection &connection : qAsConst(m_rawReloadConnections))
    disconnect(connection);
  for (const QMetaObject::Connection &connection : qAsConst(m_correctionConnections))
    disconnect(connection);
  for (const QMetaObject::Connection &connection : qAsConst(m_progressConnections))
    disconnect(connection);
  for (const QMetaObject::Connection &connection : qAsConst(m_cropConnections))
    disconnect(connection);
  // The images, and with them their platforms, may go with this loader's continuations: a queued task
  // (the cancellable loads among them) is withdrawn, a running one is waited for.
  m_poolJobs.cancelAndWait();
}

// ---- helpers ----

void ImageLoader::keepUntilSettled(FutureTable *table, const SharedVtlImage &image,
                                   const QFuture<void> &chain) {
  // Replaces an older chain of the same image. The watcher below therefore compares before it
  // erases: if chain B was entered while A ran, the end of A leaves B in the table.
  table->insert(image, chain);
  auto *watcher = new QFutureWatcher<void>(this);
  const QWeakPointer<VtlImage> weak = image.toWeakRef();
  connect(watcher, &QFutureWatcherBase::finished, this, [table, weak, chain, watcher]() {
    watcher->deleteLater();
    const SharedVtlImage strong = weak.toStrongRef();
    if (!strong)
      return;
    auto it = table->find(strong);
    if (it != table->end() && it.value() == chain)
      table->erase(it);
  });
  watcher->setFuture(chain);
}

// Ends normally once the given futures have ended, whether or not they succeeded. A
// default-constructed QFuture, which value() returns for an image without an entry, already counts
// as finished, so callers may pass table lookups without checking them.
QFuture<void> ImageLoader::whenAllSettled(const QList<QFuture<void>> &futures) {
  QSharedPointer<DeferredFuture<void>> all = DeferredFuture<void>::create();
  auto left = std::make_shared<int>(0);
  for (const QFuture<void> &future : futures) {
    if (future.isFinished())
      continue;
    // Counts only the futures still running: of three with one finished, the result ends with the
    // second report. Watchers report through the event loop, so no report can lower the count
    // while this loop is still raising it.
    ++*left;
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [all, left, watcher]() {
      watcher->deleteLater();
      if (--*left == 0)
        all->finish();
    });
    watcher->setFuture(future);
  }
  QFuture<void> result = all->future();
  if (*left == 0)
    all->finish();
  return result;
}

// ---- loading ----

QFuture<void> ImageLoader::loadFull(const SharedVtlImage &image) {
  // Asking for a photo again takes it off the unload queue. A load already under way is shared:
  // the second caller gets the same chain instead of starting another.
  m_unloadQueue.removeAll(image);
  if (m_loadChains.contains(image))
    return m_loadChains.value(image);

  QFuture<void> start = Continuation::finished();
  // The load begins only after the unload under way has ended. whenAllSettled also turns an
  // unsuccessful end into a plain one, so the load is not held up by it.
  if (m_unloadChains.contains(image))
    start = whenAllSettled({m_unloadChains.take(image)});

  QFuture<void> loaded = Continuation::afterIn(this, start, [this, image]() { return loadLow(image); });
  // Goes on only from LOADED: a failed load has nothing to correct, and a CORRECTED photo has had
  // its first correction already.
  QFuture<void> activated = Continuation::afterIn(this, loaded, [this, image]() -> QFuture<void> {
    if (image->loadStatus() != LOADED)
      return Continuation::finished();
    connectRawReload(image);
    return activateCorrections(image);
  });
  // Gives the last step a handle on its own chain, so that it takes the table entry out only if
  // the entry is still its own.
  auto self = std::make_shared<QFuture<void>>();
  QFuture<void> chain = Continuation::afterIn(this, activated, [this, image, self]() {
    if (image->loadStatus() == LOADED || image->loadStatus() == CORRECTED) {
      // The image model has to exist first, because ensureSfbFacesModel hands it to the faces
      // model.
      ensureImageModel(image);
      ensureSfbFacesModel(image);
      image->setImages(VtlImage::LOWRES_CORRECTED);
    }
    // The first correction has waited for the analysis, which has let the decoded photo go by now.
    m_loadGate.leave(image);
    auto it = m_loadChains.find(image);
    if (it != m_loadChains.end() && it.value() == *self)
      m_loadChains.erase(it);
    // Reached after a failed load as well, so the set also holds photos that ended as LOAD_FAILED.
    m_loadedImages.insert(image);
  });
  *self = chain;
  keepUntilSettled(&m_loadChains, image, chain);
  return chain;
}

QFuture<void> ImageLoader::loadLow(const SharedVtlImage &image) {
  if (image->loadStatus() == LOADED || image->loadStatus() == CORRECTED)
    return Continuation::finished();
  // Before the platform is made, which binds the engines.
  startQuickPreview(image);
  // A platform already there is used again. With preview first a new one is limited to the low
  // resolution, and upgradeToFullRes later replaces it with one that has both sizes.
  if (image->platform() == nullptr) {
    const QVTLPlatform::Modes modes =
        m_previewFirst ? QVTLPlatform::Modes(QVTLPlatform::LOWRES_ONLY) : QVTLPlatform::Modes();
    image->setPlatform(new QVTLPlatform(modes, image.data()));
  }
  if (image->detector() == nullptr)
    image->setDetector(newDetector());

  QVTLPlatform *platform = image->platform();
  const LoadInput input = loadInput(image);
  const int priority = image->loadPriority();
  // A preview is made from the whole decoded photo, which the analysis measures before it lets it go: the
  // loads under way at once are bounded by the bytes they decode, the highest priority first. The task is
  // registered at once, so that an unload can withdraw it while it waits.
  const QString id = QUuid::createUuid().toString();
  const CancelFlag flag = Executor::newCancelFlag();
  m_cancelFlags.insert(id, flag);
  m_pendingLoads.insert(image, id);
  const QFuture<bool> admitted = m_loadGate.enter(image, PreloadBudget::previewLoadCost(*image), priority);
  // A refused load still goes through startPoolJob with its flag raised, so that being withdrawn
  // at the gate and being withdrawn in the pool queue end in the same cancelled branch below.
  const QFuture<int> loaded =
      Continuation::afterIn(this, admitted, [this, platform, input, priority, flag](bool entered) {
        // Withdrawn while it waited: the task never runs and its future ends cancelled.
        if (!entered)
          flag->store(true);
        return startPoolJob<int>(priority, flag, [platform, input]() { return runLoad(platform, input); });
      });

  // Continuation::after is given no context object here, unlike afterIn, so the loader is held by
  // a QPointer and both branches do nothing once it is gone.
  const QPointer<ImageLoader> self(this);
  return Continuation::after(
      loaded,
      [self, image, id](int code) {
        if (!self)
          return;
        self->m_cancelFlags.remove(id);
        self->onPreviewLoaded(image, code);
      },
      [self, image, id]() {
        if (!self)
          return;
        self->m_cancelFlags.remove(id);
        self->onPreviewLoadCancelled(image);
      });
}

bool ImageLoader::cancelTask(const QString &id) {
  // Only raises the flag and forgets the id; the gate share, the pending entry and the platform
  // are dealt with in onPreviewLoadCancelled when the future ends cancelled. Returns false for an
  // id that is unknown, finished or cancelled before.
  auto it = m_cancelFlags.find(id);
  if (it == m_cancelFlags.end())
    return false;
  it.value()->store(true);
  m_cancelFlags.erase(it);
  return true;
}

void ImageLoader::startQuickPreview(const SharedVtlImage &image) {
  // Photos loaded for later need no first picture; a photo loaded again keeps showing its old pictures.
  if (image->visibilityStatus() == NOT_VISIBLE || !image->cachedImage(VtlImage::LOWRES_CORRECTED).isNull())
    return;
  const QString path = image->filePath();
  // Ahead of the load, which decodes the whole photo.
  const QFuture<QuickPreview> read =
      startPoolJob<QuickPreview>(image->loadPriority() + 1, Executor::newCancelFlag(),
                                 [path]() { return QuickPreview::read(path, kPreviewSize); });
  // Held weakly, so that reading the quick preview does not keep alive an image that is dropped
  // meanwhile.
  const QWeakPointer<VtlImage> weak = image.toWeakRef();
  Continuation::afterIn(this, read, [this, weak](const QuickPreview &quick) {
    const SharedVtlImage strong = weak.toStrongRef();
    // Only while the platform's own preview is still on its way.
    if (!strong || quick.picture.isNull() || !m_pendingLoads.contains(strong) ||
        !strong->cachedImage(VtlImage::LOWRES_CORRECTED).isNull())
      return;
    // Only a model made here is noted in m_quickModels. onPreviewLoaded then knows that its sizes
    // are provisional, and a failed load drops that model while one from an earlier load is kept.
    if (strong->imageModel() == nullptr) {
      strong->setImageSizes(quick.fullSize, quick.picture.size());
      ensureImageModel(strong);
      m_quickModels.insert(strong);
    }
    strong->showQuickPreview(quick.picture);
  });
}

void ImageLoader::onPreviewLoaded(const SharedVtlImage &image, int code) {
  // Once the entry is gone, a quick preview that arrives late is ignored, since its continuation
  // requires the image to be pending.
  auto pending = m_pendingLoads.find(image);
  if (pending != m_pendingLoads.end())
    m_pendingLoads.erase(pending);
  // A model made for the first picture takes the platform's sizes, or goes with a failed load.
  const bool quickModel = m_quickModels.remove(image);
  if (code != 0 && quickModel)
    dropModels(image);
  if (code != 0) {
    qWarning().noquote() << "vtlplatform can't load image from " +
                                QDir::toNativeSeparators(image->filePath()) + " with ret code " +
                                QString::number(code);
    // The gate share is not given back here: the last step of loadFull's chain does that, and it
    // runs after a failure too.
    releasePlatform(image);
    image->setLoadStatus(LOAD_FAILED);
    return;
  }
  QVTLPlatform *platform = image->platform();
  bool isRaw = false;
  QString camera;
  QString lens;
  int width = 0;
  int height = 0;
  platform->sourceInfo(&isRaw, &camera, &lens, &width, &height);
  image->setImageSizes(QSize(width, height), platform->lowResSize());
  if (quickModel && image->imageModel() != nullptr)
    image->imageModel()->setSize(image->lowResSize(), image->fullResSize());
  image->setLoadStatus(LOADED);
  // Without FULLRES_ORIGINAL among the kinds, applyFullResCorrections has nothing to work on and
  // upgradeToFullRes knows that the full size is still to be loaded.
  const int kinds =
      m_previewFirst ? VtlImage::LOWRES_ORIGINAL : (VtlImage::LOWRES_ORIGINAL | VtlImage::FULLRES_ORIGINAL);
  image->setAvailableImages(kinds);
  image->setImages(kinds);
}

void ImageLoader::onPreviewLoadCancelled(const SharedVtlImage &image) {
  // The share goes back at once, so that a waiting load can start without waiting for the rest of
  // loadFull's chain.
  m_loadGate.leave(image);
  m_pendingLoads.remove(image);
  if (m_quickModels.remove(image))
    dropModels(image);
  releasePlatform(image);
  image->setLoadStatus(LOAD_FAILED);
}

int ImageLoader::maxPendingLoadPriority() const {
  // Starts from zero, so the result is 0 with nothing pending, and also when the pending
  // priorities are all negative.
  int highest = 0;
  for (auto it = m_pendingLoads.begin(); it != m_pendingLoads.end(); ++it)
    highest = std::max(highest, it.key()->loadPriority());
  return highest;
}

QList<SharedVtlImage> ImageLoader::loadedOrLoading() const {
  // A set, so a photo found in several tables is listed once. The unload queue is subtracted last,
  // which leaves a queued photo out even while a reload of it is under way.
  QSet<SharedVtlImage> all = m_loadedImages;
  for (auto it = m_loadChains.begin(); it != m_loadChains.end(); ++it)
    all.insert(it.key());
  for (auto it = m_displayReloads.begin(); it != m_displayReloads.end(); ++it)
    all.insert(it.key());
  for (const SharedVtlImage &queued : m_unloadQueue)
    all.remove(queued);
  return all.values();
}

void ImageLoader::connectRawReload(const SharedVtlImage &image) {
  // One connection per image: a second would start two reloads for a single RAW change. The
  // connection is queued, so a reload starts from the event loop and not in the middle of the code
  // that emitted the change.
  if (m_rawReloadConnections.contains(image))
    return;
  const QWeakPointer<VtlImage> weak = image.toWeakRef();
  m_rawReloadConnections.insert(image, connect(
                                           image.data(), &VtlImage::requestStateChange, this,
                                           [this, weak](const SharedVtlImageState &, int props) {
                                             if (const SharedVtlImage strong = weak.toStrongRef();
                                                 strong && (props & RAW) != 0)
                                               reload(strong);
                                           },
                                           Qt::QueuedConnection));
}

void ImageLoader::ensureImageModel(const SharedVtlImage &image) {
  if (image->imageModel() != nullptr)
    return;
  auto *model = new ImageModel(image.data());
  model->setSize(image->lowResSize(), image->fullResSize());
  image->setImageModel(model);
  connectCropModel(image);
}

void ImageLoader::connectCropModel(const SharedVtlImage &image) {
  // The lambda may hold the bare pointer because the image is also the sender, and the connection
  // ends with it. An earlier connection is replaced, so the crop is updated once per change.
  VtlImage *raw = image.data();
  auto old = m_cropConnections.find(image);
  if (old != m_cropConnections.end())
    disconnect(old.value());
  m_cropConnections.insert(image, connect(
                                      raw, &VtlImage::requestStateChange, this,
                                      [raw](const SharedVtlImageState &, int props) {
                                        if ((props & CROP) != 0 && raw->imageModel() != nullptr)
                                          raw->imageModel()->updateCrop(raw->cropSettings());
                                      },
                                      Qt::DirectConnection));
  // Brings the model up to the crop the image already has, for which no change signal will come.
  if (image->imageModel() != nullptr)
    image->imageModel()->updateCrop(image->cropSettings());
}

void ImageLoader::ensureSfbFacesModel(const SharedVtlImage &image) {
  if (image->sfbFacesModel() != nullptr)
    return;
  auto *model = new SFBFacesModel(image, image.data());
  model->setImageModel(image->imageModel());
  image->setSFBFacesModel(model);
  // Connected directly, so the image has the new faces by the time the model's signal returns.
  connect(model, &SFBFacesModel::facesUpdated, image.data(), &VtlImage::setSFBFaces, Qt::DirectConnection);
}

// ---- corrections ----

QFuture<void> ImageLoader::activateCorrections(const SharedVtlImage &image) {
  const QWeakPointer<VtlImage> weak = image.toWeakRef();
  VtlImage *raw = image.data();
  m_correctionConnections.insert(image, connect(
                                            raw, &VtlImage::requestStateChange, this,
                                            [this, weak](const SharedVtlImageState &, int props) {
                                              const SharedVtlImage strong = weak.toStrongRef();
                                              if (!strong || (props & CORRECTIONS) == 0)
                                                return;
                                              applyLowResCorrections(strong);
                                              scheduleFullResCorrections(strong);
                                            },
                                            Qt::QueuedConnection));
  m_correctionConnections.insert(image,
                                 connect(
                                     raw, &VtlImage::requestSfbFacesChange, this,
                                     [this, weak](const QList<VTL_FACE> &) {
                                       const SharedVtlImage strong = weak.toStrongRef();
                                       // Moved faces alter the picture only when the current
                                       // parameters use a face feature; otherwise neither size is
                                       // computed again.
                                       if (!strong || !hasActiveFaceFeatures(currentParams(strong).block(0)))
                                         return;
                                       applyLowResCorrections(strong);
                                       scheduleFullResCorrections(strong);
                                     },
                                     Qt::QueuedConnection));
  m_correctionConnections.insert(image, connect(
                                            raw, &VtlImage::requestShouldComputeFullResChange, this,
                                            [this, weak](bool shouldCompute) {
                                              if (const SharedVtlImage strong = weak.toStrongRef())
                                                upgradeToFullRes(strong, shouldCompute);
                                            },
                                            Qt::QueuedConnection));
  // A view shown with the first picture may have asked for the full size before this connection.
  if (image->shouldComputeFullRes())
    QMetaObject::invokeMethod(
        this,
        [this, weak]() {
          if (const SharedVtlImage strong = weak.toStrongRef())
            upgradeToFullRes(strong, strong->shouldComputeFullRes());
        },
        Qt::QueuedConnection);
  // With preview first the full size is not there yet, so this call only clears the
  // FULLRES_CORRECTED bit. The photo becomes CORRECTED when the preview's correction ends, without
  // waiting for a full-size one.
  applyFullResCorrections(image);
  QFuture<void> first = applyLowResCorrections(image);
  return Continuation::afterIn(this, first, [image]() { image->setLoadStatus(CORRECTED); });
}

QFuture<void> ImageLoader::applyLowResCorrections(const SharedVtlImage &image) {
  // One preview job per image at a time. A request made during a run returns a finished future and
  // is not lost: onLowResCorrected compares the parameters at the end and runs again. Ten slider
  // moves during one run lead to one further run with the latest values.
  if (m_lowResJobs.contains(image) || image->platform() == nullptr)
    return Continuation::finished();
  CorrectionJob job;
  job.params = std::make_shared<QVTLParams>(currentParams(image));
  const std::shared_ptr<VTLDetector> record = jobRecord(image);
  const int priority =
      image->visibilityStatus() == NOT_VISIBLE ? image->loadPriority() : kShownCorrectionPriority;
  QVTLPlatform *platform = image->platform();
  const std::shared_ptr<const QVTLParams> snapshot = job.params;
  QFuture<void> ran = startPoolJob<void>(priority, Executor::newCancelFlag(), [platform, snapshot, record]() {
    // The platform takes a non-const pointer, so it gets a copy of its own and the snapshot stays
    // as it was for the later comparison.
    QVTLParams copy(*snapshot);
    platform->applyCorrections(&copy, record.get(), false);
  });
  job.future =
      Continuation::afterIn(this, ran, [this, image, record]() { return onLowResCorrected(image, record); });
  m_lowResJobs.insert(image, job);
  return job.future;
}

QFuture<void> ImageLoader::onLowResCorrected(const SharedVtlImage &image,
                                             const std::shared_ptr<VTLDetector> &record) {
  // Taken out before anything else, because applyLowResCorrections refuses to start while the
  // entry is there and the rerun below would not happen.
  const CorrectionJob job = m_lowResJobs.take(image);
  if (image->loadStatus() == UNLOADED) {
    qDebug() << "ImageLoader::applyLowResCorrections callback called with an unloaded image";
    return Continuation::finished();
  }
  mergeRecord(image, *record);
  if (QVTLPlatform *platform = image->platform())
    platform->commitResult(false);
  image->setAvailableImages(image->availableImages() | VtlImage::LOWRES_CORRECTED);
  image->setImages(VtlImage::LOWRES_CORRECTED);
  // If the parameters went from A to B during the run, the result for A is shown first and B is
  // computed next. Returning the rerun's future keeps those waiting on this job, loadFull's chain
  // among them, until the preview matches the current parameters.
  if (job.params && *job.params != currentParams(image))
    return applyLowResCorrections(image);
  return Continuation::finished();
}

void ImageLoader::applyFullResCorrections(const SharedVtlImage &image) {
  QVTLPlatform *platform = image->platform();
  // Without a request for the full size, its pixels or a platform there can be no valid full-size
  // result, so the bit that announces one is cleared.
  if (!image->shouldComputeFullRes() || (image->availableImages() & VtlImage::FULLRES_ORIGINAL) == 0 ||
      platform == nullptr) {
    image->setAvailableImages(image->availableImages() & ~VtlImage::FULLRES_CORRECTED);
    return;
  }
  // The running job compares its parameters with the current ones when it ends, and schedules
  // another run if they differ.
  if (m_fullResJobs.contains(image))
    return;
  CorrectionJob job;
  job.params = std::make_shared<QVTLParams>(currentParams(image));
  // Ended by hand, since the platform reports through a signal and not a future. Code that takes a
  // job out of the table also has to finish `done`, or whoever waits on the job's future would
  // wait forever.
  job.done = DeferredFuture<void>::create();
  job.future = job.done->future();
  // Entered before the request is made, because onFullResProgress ignores reports for an image
  // without a job.
  m_fullResJobs.insert(image, job);
  if (!m_progressConnections.contains(image)) {
    const QWeakPointer<VtlImage> weak = image.toWeakRef();
    m_progressConnections.insert(image, connect(
                                            platform, &QVTLPlatform::progress, this,
                                            [this, weak](int current, int total) {
                                              if (const SharedVtlImage strong = weak.toStrongRef())
                                                onFullResProgress(strong, current, total);
                                            },
                                            Qt::QueuedConnection));
  }
  QVTLParams copy(*job.params);
  // A request the platform refuses never reports an end; settle it here so that later requests run.
  if (platform->applyCorrectionsAsync(&copy) != 0)
    settleFullResJob(image);
}

void ImageLoader::scheduleFullResCorrections(const SharedVtlImage &image) {
  // The full size no longer shows the parameters: the views show the preview until it is corrected.
  image->setAvailableImages(image->availableImages() & ~VtlImage::FULLRES_CORRECTED);
  const QWeakPointer<VtlImage> weak = image.toWeakRef();
  if (!m_fullResWaiting.contains(weak))
    m_fullResWaiting.append(weak);
  // Starting a running timer starts its interval anew, and one timer serves the whole loader:
  // edits at 0 and 200 ms, even of two different photos, lead to one run at 500 ms.
  m_fullResDelay.start();
}

void ImageLoader::runWaitingFullResCorrections() {
  // The list is copied and cleared first, so that a photo scheduled again during the loop goes
  // into the next round.
  const QList<QWeakPointer<VtlImage>> waiting = m_fullResWaiting;
  m_fullResWaiting.clear();
  for (const QWeakPointer<VtlImage> &weak : waiting) {
    const SharedVtlImage image = weak.toStrongRef();
    // Photos that are unloaded, failed or not yet through their first preview correction are
    // passed over.
    if (image && image->loadStatus() == CORRECTED)
      applyFullResCorrections(image);
  }
}

void ImageLoader::settleFullResJob(const SharedVtlImage &image) {
  // For a job whose own end will not be reported, as after a refused request or when
  // onFullResLoaded replaces the platform. Does nothing for an image that has neither a connection
  // nor a job.
  auto connection = m_progressConnections.find(image);
  if (connection != m_progressConnections.end()) {
    disconnect(connection.value());
    m_progressConnections.erase(connection);
  }
  if (m_fullResJobs.contains(image)) {
    CorrectionJob job = m_fullResJobs.take(image);
    job.done->finish();
  }
}

void ImageLoader::onFullResProgress(const SharedVtlImage &image, int current, int total) {
  if (image->loadStatus() == UNLOADED) {
    qDebug() << "ImageLoader::onFullResProgress  called with an unloaded image";
    return;
  }
  // Reports short of the total are mere progress, and a report for a job already settled has
  // nothing left to end.
  if (current < total || !m_fullResJobs.contains(image))
    return;
  if (current == total && image->platform() != nullptr)
    image->platform()->commitResult(true);
  CorrectionJob job = m_fullResJobs.take(image);
  // A result for parameters changed meanwhile would put the old look back over the newer preview.
  if (*job.params == currentParams(image)) {
    image->setAvailableImages(image->availableImages() | VtlImage::FULLRES_CORRECTED);
    image->setImages(VtlImage::FULLRES_CORRECTED);
    // The connection goes only when the result is current. After a change of parameters it stays,
    // because the next run on the same platform reports through it and applyFullResCorrections
    // connects only where no entry exists.
    auto connection = m_progressConnections.find(image);
    if (connection != m_progressConnections.end()) {
      disconnect(connection.value());
      m_progressConnections.erase(connection);
    }
  } else {
    scheduleFullResCorrections(image);
  }
  // Finished in both cases: whoever waits on this job is not made to wait for the rerun.
  job.done->finish();
}

void ImageLoader::upgradeToFullRes(const SharedVtlImage &image, bool shouldCompute) {
  if (!shouldCompute) {
    stopUpgrade(image);
    return;
  }
  if (!m_previewFirst || (image->availableImages() & VtlImage::FULLRES_ORIGINAL) != 0 ||
      m_unloadChains.contains(image))
    return;
  // The upgrade queues behind a load, reload or earlier upgrade of the same photo, so that they do
  // not replace its platform at the same time.
  const QFuture<void> previous =
      whenAllSettled({m_loadChains.value(image), m_displayReloads.value(image), m_unloadChains.value(image)});
  const CancelFlag stop = Executor::newCancelFlag();
  m_upgradeStops.insert(image, stop);
  // Unloaded or failed meanwhile, there is no preview to upgrade; a photo the user has left by now no
  // longer needs its full size.
  const auto unwanted = [image, stop]() {
    return stop->load() || (image->loadStatus() != LOADED && image->loadStatus() != CORRECTED) ||
           !image->shouldComputeFullRes() || (image->availableImages() & VtlImage::FULLRES_ORIGINAL) != 0;
  };

  // The full size waits for room among the full sizes held and on their way.
  QFuture<bool> admitted = Continuation::afterIn(this, previous, [this, image, unwanted]() -> QFuture<bool> {
    // Asked here and again after the gate, since the photo may be left or unloaded during either
    // wait. The pool job below looks at the stop flag alone and does not read the image.
    if (unwanted()) {
      QSharedPointer<DeferredFuture<bool>> refused = DeferredFuture<bool>::create();
      refused->finish(false);
      return refused->future();
    }
    return m_fullSizeGate.enter(image, PreloadBudget::fullSizeLoadCost(*image));
  });
  // These three are filled in one continuation and read in the next. They stay null when the
  // upgrade is skipped before a platform is made, which onFullResLoaded has to allow for.
  auto platformHolder = std::make_shared<QVTLPlatform *>(nullptr);
  auto record = std::make_shared<std::shared_ptr<VTLDetector>>();
  auto corrected = std::make_shared<std::shared_ptr<const QVTLParams>>();
  QFuture<int> loaded = Continuation::afterIn(
      this, admitted,
      [this, image, platformHolder, record, corrected, stop, unwanted](bool entered) -> QFuture<int> {
        if (!entered || unwanted()) {
          QSharedPointer<DeferredFuture<int>> skipped = DeferredFuture<int>::create();
          skipped->finish(kUpgradeSkipped);
          return skipped->future();
        }
        // Loaded beside the platform on show, which goes on serving the preview until the swap;
        // the pool thread works on the new one only.
        auto *platform = new QVTLPlatform(QVTLPlatform::Modes(), image.data());
        *platformHolder = platform;
        *record = jobRecord(image);
        const LoadInput input = loadInput(image);
        const std::shared_ptr<const QVTLParams> snapshot = std::make_shared<QVTLParams>(currentParams(image));
        *corrected = snapshot;
        const std::shared_ptr<VTLDetector> jobDetector = *record;
        return startPoolJob<int>(0, Executor::newCancelFlag(),
                                 [platform, input, snapshot, jobDetector, stop]() {
                                   qDebug().noquote() << "toFullRes=\"" + input.path + "\"";
                                   const int code = runLoad(platform, input);
                                   // Each step looks whether the user has moved on, so a photo left behind
                                   // frees its share soon.
                                   if (code == 0 && !stop->load()) {
                                     // Both sizes are corrected before the swap, so
                                     // onFullResLoaded can announce the corrected full size
                                     // straight away.
                                     QVTLParams preview(*snapshot);
                                     platform->applyCorrections(&preview, jobDetector.get(), false);
                                   }
                                   if (code == 0 && !stop->load()) {
                                     QVTLParams full(*snapshot);
                                     platform->applyCorrections(&full, jobDetector.get(), true);
                                   }
                                   // Only a load that succeeded and was then stopped counts as
                                   // skipped; a failed load keeps its own code even if it was
                                   // stopped too.
                                   return code == 0 && stop->load() ? kUpgradeSkipped : code;
                                 });
      });
  QFuture<void> chain =
      Continuation::afterIn(this, loaded, [this, image, platformHolder, record, corrected, stop](int code) {
        // A later request may have put its own flag under this image, so the entry is erased only
        // if it still holds this upgrade's flag.
        auto own = m_upgradeStops.find(image);
        if (own != m_upgradeStops.end() && own.value() == stop)
          m_upgradeStops.erase(own);
        return onFullResLoaded(image, *platformHolder, *record, code, *corrected);
      });
  // Entered among the display reloads, so that a later reload or upgrade of the photo waits for
  // this one.
  keepUntilSettled(&m_displayReloads, image, chain);
  qDebug().noquote() << "m_displayReloads.insert=\"" + image->filePath() + "\"";
}

void ImageLoader::stopUpgrade(const SharedVtlImage &image) {
  auto stop = m_upgradeStops.find(image);
  // An upgrade already loading sees the flag between its steps and ends as skipped. The entry
  // stays until the upgrade's last continuation removes it.
  if (stop != m_upgradeStops.end())
    stop.value()->store(true);
  // Leaves the gate only while the image is waiting there. For a photo that has its share, leaving
  // would free bytes that its pixels still take up.
  if (m_fullSizeGate.isWaiting(image))
    m_fullSizeGate.leave(image);
}

QFuture<void> ImageLoader::onFullResLoaded(const SharedVtlImage &image, QVTLPlatform *platform,
                                           const std::shared_ptr<VTLDetector> &record, int code,
                                           const std::shared_ptr<const QVTLParams> &corrected) {
  if (code == kUpgradeSkipped) {
    // The platform is null when the upgrade was skipped before one was made.
    if (platform != nullptr)
      platform->deleteLater();
    // If the full size is there already, the share belongs to those pixels and is kept; otherwise
    // it was taken for this upgrade alone and goes back.
    if ((image->availableImages() & VtlImage::FULLRES_ORIGINAL) == 0)
      m_fullSizeGate.leave(image);
    return Continuation::finished();
  }
  if (code != 0) {
    qDebug().noquote() << "Could not upgrade platform to full res. Image=\"" + image->filePath() + "\"";
    m_fullSizeGate.leave(image);
    if (platform != nullptr)
      platform->deleteLater();
    // The chain ends cancelled, which sets a failed upgrade apart from a skipped one, whose chain
    // ends normally. The preview platform stays in place.
    QSharedPointer<DeferredFuture<void>> failed = DeferredFuture<void>::create();
    failed->cancel();
    return failed->future();
  }
  // Left while its full size loaded: the photo lets it go at once and loads it again on return.
  if (!image->shouldComputeFullRes()) {
    platform->deleteLater();
    m_fullSizeGate.leave(image);
    return Continuation::finished();
  }
  QVTLPlatform *old = image->platform();
  // The old platform's progress connection and any record on it end with it.
  settleFullResJob(image);
  // Comes after settleFullResJob has emptied the progress entry. Were the old entry still there,
  // applyFullResCorrections would make no connection to the new platform and its reports would not
  // arrive.
  image->setPlatform(platform);
  if (record)
    mergeRecord(image, *record);
  if (old != nullptr) {
    old->setEditing(false);
    // A preview job started before the swap may still be computing on the old platform.
    QList<QFuture<void>> users;
    if (m_lowResJobs.contains(image))
      users.append(m_lowResJobs.value(image).future);
    deleteWhenUnused(image, old, users);
  }
  image->setAvailableImages(image->availableImages() | VtlImage::FULLRES_ORIGINAL |
                            VtlImage::FULLRES_CORRECTED);
  image->setImages(VtlImage::FULLRES_ORIGINAL | VtlImage::LOWRES_CORRECTED | VtlImage::FULLRES_CORRECTED);
  // An edit made while the upgrade ran was corrected on the old platform, whose images were just
  // replaced: correct it again on the new one.
  if (corrected && *corrected != currentParams(image)) {
    // A preview job still running on the old platform then ends in a new run on this one.
    auto running = m_lowResJobs.find(image);
    // Say the upgrade used A, the user changed to B, and a preview job for B is running on the old
    // platform. Its parameters are set to A here, so at its end onLowResCorrected sees A against B
    // and runs again, now on the new platform. Left at B, they would compare equal and the new
    // platform's preview would stay at A. The applyLowResCorrections call below returns at once in
    // this case.
    if (running != m_lowResJobs.end())
      running->params = std::make_shared<QVTLParams>(*corrected);
    applyFullResCorrections(image);
    return applyLowResCorrections(image);
  }
  return Continuation::finished();
}

void ImageLoader::reload(const SharedVtlImage &image) {
  // An unload waits for the reloads before it; a reload that then waited for the unload would never end.
  if (m_unloadChains.contains(image))
    return;
  // Waits for an earlier reload or upgrade of the photo. keepUntilSettled then puts this chain in
  // its place, so a third request lines up behind this one.
  const QFuture<void> previous = whenAllSettled({m_displayReloads.value(image)});
  QFuture<void> unloaded =
      Continuation::afterIn(this, previous, [this, image]() { return unloadLevel(image, 0); });
  QFuture<void> chain = Continuation::afterIn(this, unloaded, [this, image]() -> QFuture<void> {
    // Asked again, since an unload may have been requested while this chain waited. loadFull would
    // wait for that unload, which itself waits for this reload.
    if (m_unloadChains.contains(image))
      return Continuation::finished();
    return loadFull(image);
  });
  keepUntilSettled(&m_displayReloads, image, chain);
}
