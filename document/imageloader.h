#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QMultiHash>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QTimer>
#include <QWeakPointer>

#include "document/fullsizegate.h"
#include "document/vtlimage.h"
#include "model/deferredfuture.h"
#include "model/pooljobs.h"

class QVTLParams;
class QVTLPlatform;
struct VTLDetector;

// Brings open photos from nothing to a corrected preview, keeps their corrected pictures in step with
// their parameters, upgrades them to full resolution and takes them apart again. Every operation and
// continuation runs in the GUI thread; only the task bodies run on the global pool. Each image has at
// most one load chain, one unload chain, one preview and one full-resolution correction in flight, and
// every table entry goes when its chain or job has settled (cancelled counts as settled). The loader
// withdraws its queued tasks and waits for its running ones before it goes.
class ImageLoader : public QObject {
public:
  // previewFirst: load a preview-only platform first and the full-resolution one on demand.
  explicit ImageLoader(int previewFirst, QObject *parent = nullptr);
  ~ImageLoader() override;

  QFuture<void> loadFull(const SharedVtlImage &image);
  int maxPendingLoadPriority() const;
  int pendingLoadCount() const { return m_pendingLoads.size(); }
  QList<SharedVtlImage> loadedOrLoading() const;
  QFuture<void> applyLowResCorrections(const SharedVtlImage &image);
  // A preview correction of the image is running or queued (one for newer parameters follows a stale
  // one as soon as that ends).
  bool correctsPreview(const SharedVtlImage &image) const { return m_lowResJobs.contains(image); }
  QFuture<void> unload(const SharedVtlImage &image);
  void queueForUnload(const SharedVtlImage &image);
  void setUnloadQueueLimit(int limit) { m_unloadQueueLimit = limit; }
  // Bytes of full-size pixels that the upgraded photos, and those on their way, may hold at once.
  void setFullSizeBudget(qint64 bytes) { m_fullSizeGate.setBudget(bytes); }
  qint64 fullSizeBytesInUse() const { return m_fullSizeGate.inUse(); }

private:
  using CancelFlag = std::shared_ptr<std::atomic<bool>>;
  using FutureTable = QHash<SharedVtlImage, QFuture<void>>;

  struct CorrectionJob {
    QFuture<void> future;
    QSharedPointer<DeferredFuture<void>> done;
    std::shared_ptr<QVTLParams> params;
  };

  QFuture<void> loadLow(const SharedVtlImage &image);
  // Starts a task that uses an image's platform; the loader waits for it before it goes.
  template <typename T> QFuture<T> startPoolJob(int priority, CancelFlag flag, std::function<T()> task) {
    return m_poolJobs.start<T>(priority, std::move(flag), std::move(task));
  }
  bool cancelTask(const QString &id);
  void connectRawReload(const SharedVtlImage &image);
  void ensureImageModel(const SharedVtlImage &image);
  void connectCropModel(const SharedVtlImage &image);
  void ensureSfbFacesModel(const SharedVtlImage &image);
  // Shows a quickly decoded first picture of a photo on display while its preview loads.
  void startQuickPreview(const SharedVtlImage &image);
  void onPreviewLoaded(const SharedVtlImage &image, int code);
  void onPreviewLoadCancelled(const SharedVtlImage &image);

  QFuture<void> activateCorrections(const SharedVtlImage &image);
  void applyFullResCorrections(const SharedVtlImage &image);
  // Corrects the full size once the edits have paused.
  void scheduleFullResCorrections(const SharedVtlImage &image);
  void runWaitingFullResCorrections();
  QFuture<void> onLowResCorrected(const SharedVtlImage &image, const std::shared_ptr<VTLDetector> &record);
  void onFullResProgress(const SharedVtlImage &image, int current, int total);
  void upgradeToFullRes(const SharedVtlImage &image, bool shouldCompute);
  // The photo no longer needs its full size: an upgrade waiting for room gives it up, a running one stops
  // before its next step.
  void stopUpgrade(const SharedVtlImage &image);
  // The images were corrected with the given parameters; edits made since are corrected again.
  QFuture<void> onFullResLoaded(const SharedVtlImage &image, QVTLPlatform *platform,
                                const std::shared_ptr<VTLDetector> &record, int code,
                                const std::shared_ptr<const QVTLParams> &corrected);
  void reload(const SharedVtlImage &image);

  QFuture<void> unloadLevel(const SharedVtlImage &image, int level);
  void onUnloaded(const SharedVtlImage &image, int level);
  void releasePlatform(const SharedVtlImage &image);
  // Deletes a platform the image has let go once `users` and the image's own platform jobs have ended.
  void deleteWhenUnused(const SharedVtlImage &image, QVTLPlatform *platform, QList<QFuture<void>> users);
  void dropModels(const SharedVtlImage &image);

  // Ends the full-resolution job record of the image and drops its progress connection.
  void settleFullResJob(const SharedVtlImage &image);
  // Stores the chain under the image and removes it again once it has settled, unless replaced.
  void keepUntilSettled(FutureTable *table, const SharedVtlImage &image, const QFuture<void> &chain);
  // Finished once every future has settled, cancelled or not.
  QFuture<void> whenAllSettled(const QList<QFuture<void>> &futures);

  QHash<SharedVtlImage, QMetaObject::Connection> m_rawReloadConnections;
  QMultiHash<SharedVtlImage, QMetaObject::Connection> m_correctionConnections;
  QHash<SharedVtlImage, CorrectionJob> m_fullResJobs;
  QHash<SharedVtlImage, CorrectionJob> m_lowResJobs;
  QHash<SharedVtlImage, QMetaObject::Connection> m_progressConnections;
  QSet<SharedVtlImage> m_loadedImages;
  QHash<SharedVtlImage, QMetaObject::Connection> m_cropConnections;
  FutureTable m_loadChains;
  FutureTable m_unloadChains;
  FutureTable m_displayReloads;
  QList<SharedVtlImage> m_unloadQueue;
  int m_unloadQueueLimit = 0;
  QHash<QString, CancelFlag> m_cancelFlags;
  QHash<SharedVtlImage, QString> m_pendingLoads;
  // Images whose model was made for their first picture, before the platform gave their sizes.
  QSet<SharedVtlImage> m_quickModels;
  QList<QWeakPointer<VtlImage>> m_fullResWaiting;
  QTimer m_fullResDelay;
  // The stop flag of each photo's newest upgrade.
  QHash<SharedVtlImage, CancelFlag> m_upgradeStops;
  FullSizeGate m_fullSizeGate;
  // The whole photos that preview loads decode at once.
  FullSizeGate m_loadGate;
  // Tasks that use an image's platform: the platforms go with their images, which may go with the loader.
  PoolJobs m_poolJobs;
  bool m_previewFirst;
};
