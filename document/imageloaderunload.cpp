#include "document/imageloader.h"

#include <QDebug>
#include <QPointer>

#include "document/imagemodel.h"
#include "document/qvtlplatform.h"
#include "document/sfbfacesmodel.h"
#include "model/continuation.h"

// Taking photos apart again: whole unloads, and the level-0 unload of a reload.

QFuture<void> ImageLoader::unload(const SharedVtlImage &image) {
  m_unloadQueue.removeAll(image);
  // An upgrade on its way would only be dropped once it has loaded: it stops at its next step instead.
  stopUpgrade(image);
  if (m_pendingLoads.contains(image)) {
    cancelTask(m_pendingLoads.take(image));
    // A load still waiting for room gives it up; its task then never runs.
    if (m_loadGate.isWaiting(image))
      m_loadGate.leave(image);
  }
  if (m_rawReloadConnections.contains(image))
    disconnect(m_rawReloadConnections.take(image));
  if (m_unloadChains.contains(image))
    return m_unloadChains.value(image);

  const QFuture<void> reloadChain = m_displayReloads.take(image);
  const QFuture<void> loadChain = m_loadChains.take(image);
  const QFuture<void> previous = whenAllSettled({loadChain, reloadChain});
  QFuture<void> levelled = Continuation::afterIn(this, previous, [this, image]() {
    dropModels(image);
    return unloadLevel(image, 1);
  });
  auto self = std::make_shared<QFuture<void>>();
  QFuture<void> chain = Continuation::afterIn(this, levelled, [this, image, self]() {
    auto it = m_unloadChains.find(image);
    if (it != m_unloadChains.end() && it.value() == *self)
      m_unloadChains.erase(it);
    m_loadedImages.remove(image);
  });
  *self = chain;
  keepUntilSettled(&m_unloadChains, image, chain);
  return chain;
}

QFuture<void> ImageLoader::unloadLevel(const SharedVtlImage &image, int level) {
  qDebug().noquote() << "Unloading: " + image->filePath();
  if (image->loadStatus() == CORRECTED) {
    for (const QMetaObject::Connection &connection : m_correctionConnections.values(image))
      disconnect(connection);
    m_correctionConnections.remove(image);
    image->setLoadStatus(LOADED);
  }
  if (image->loadStatus() != LOADED)
    return Continuation::finished();
  QList<QFuture<void>> jobs;
  if (m_lowResJobs.contains(image))
    jobs.append(m_lowResJobs.value(image).future);
  if (m_fullResJobs.contains(image))
    jobs.append(m_fullResJobs.value(image).future);
  return Continuation::afterIn(this, whenAllSettled(jobs),
                               [this, image, level]() { onUnloaded(image, level); });
}

void ImageLoader::onUnloaded(const SharedVtlImage &image, int level) {
  if (level != 0) {
    image->setAvailableImages(0);
    image->setLoadStatus(UNLOADED);
    releasePlatform(image);
  } else {
    // Copies first, so that the views keep showing the pictures while the file loads again.
    image->cacheImages();
    image->setAvailableImages(0);
    image->setLoadStatus(UNLOADED);
  }
  qDebug().noquote() << "Unloading: " + image->filePath() + " complete";
}

void ImageLoader::releasePlatform(const SharedVtlImage &image) {
  // A job its own end restarted during the unload would never report once its platform goes.
  settleFullResJob(image);
  // Its full size, if it had one, goes with the platform.
  m_fullSizeGate.leave(image);
  QVTLPlatform *platform = image->platform();
  image->setPlatform(nullptr);
  image->setImages(VtlImage::ALL_IMAGES);
  if (platform != nullptr) {
    // Its buffers go now, not when the jobs still using it end.
    platform->setEditing(false);
    deleteWhenUnused(image, platform, {});
  }
  VTLDetector *record = image->detector();
  image->setDetector(nullptr);
  delete record;
}

void ImageLoader::deleteWhenUnused(const SharedVtlImage &image, QVTLPlatform *platform,
                                   QList<QFuture<void>> users) {
  // Work outside the loader, such as a view rendering the photo's masks, may still be using it.
  users.append(image->platformJobs().unfinished());
  if (users.isEmpty()) {
    platform->deleteLater();
    return;
  }
  QPointer<QVTLPlatform> guarded(platform);
  Continuation::after(whenAllSettled(users), [guarded]() {
    if (guarded)
      guarded->deleteLater();
  });
}

void ImageLoader::dropModels(const SharedVtlImage &image) {
  if (SFBFacesModel *faces = image->sfbFacesModel()) {
    disconnect(faces, &SFBFacesModel::facesUpdated, image.data(), &VtlImage::setSFBFaces);
    image->setSFBFacesModel(nullptr);
    faces->deleteLater();
  }
  if (m_cropConnections.contains(image))
    disconnect(m_cropConnections.take(image));
  if (ImageModel *model = image->imageModel()) {
    image->setImageModel(nullptr);
    model->deleteLater();
  }
}

void ImageLoader::queueForUnload(const SharedVtlImage &image) {
  qDebug().noquote() << "Queued for unload: " + image->filePath();
  m_unloadQueue.append(image);
  while (m_unloadQueue.size() > m_unloadQueueLimit)
    unload(m_unloadQueue.takeFirst());
}
