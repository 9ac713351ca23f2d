#include "document/thumbnailprocessor.h"

#include <algorithm>

#include <QMetaObject>
#include <QMutexLocker>
#include <QRunnable>
#include <QThreadPool>

#include "document/qvtlplatform.h"
#include "environment/environment.h"
#include "model/qvtlparams.h"
#include "platform/engine/vtldetector.h"

namespace {

// Below the photos being shown and their neighbours.
constexpr int thumbnailPriority = 220;
// The photo is loaded no larger than the thumbnails, so every look renders on the small copy.
constexpr int previewSize = ThumbnailProcessor::thumbnailSize;

QImage fitted(const QImage &image) {
  if (image.isNull() || (image.width() <= ThumbnailProcessor::thumbnailSize &&
                         image.height() <= ThumbnailProcessor::thumbnailSize))
    return image;
  return image.scaled(ThumbnailProcessor::thumbnailSize, ThumbnailProcessor::thumbnailSize,
                      Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QSharedPointer<ThumbnailProcessor> ThumbnailProcessor::createShared(QVTLPlatform *platform) {
  qRegisterMetaType<ThumbnailInfo>();
  return QSharedPointer<ThumbnailProcessor>(new ThumbnailProcessor(platform), &QObject::deleteLater);
}

ThumbnailProcessor::ThumbnailProcessor(QVTLPlatform *platform) : m_sourcePlatform(platform) {}

ThumbnailProcessor::~ThumbnailProcessor() {
  stop(true);
  delete m_engine;
}

QString ThumbnailProcessor::imagePath() const {
  QMutexLocker lock(&m_mutex);
  return m_path;
}

QImage ThumbnailProcessor::sourceImage() const {
  QMutexLocker lock(&m_mutex);
  return m_source;
}

int ThumbnailProcessor::pendingRequestCount() const {
  QMutexLocker lock(&m_mutex);
  return m_queue.size();
}

void ThumbnailProcessor::setImagePath(const QString &path) {
  QMutexLocker lock(&m_mutex);
  m_queue.clear();
  m_path = path;
  m_source = QImage();
  m_loaded = false;
  m_stopped = false;
  m_loadFailed = false;
  const int generation = ++m_generation;
  if (path.isEmpty()) {
    // No photo at all: nothing will be rendered, so the owners hear it as a photo that cannot be loaded.
    if (!m_sourcePlatform)
      reportLoadFailed(generation);
    return;
  }
  // Made here, so that the facade belongs to the renderer's thread like the renderer itself.
  if (!m_engine) {
    m_engine = m_sourcePlatform ? m_sourcePlatform->createLowResClone(QVTLPlatform::LOWRES_ONLY)
                                : new QVTLPlatform(QVTLPlatform::LOWRES_ONLY | QVTLPlatform::LOWRES_PRECALC);
  }
  ++m_running;
  QThreadPool::globalInstance()->start(
      QRunnable::create([this, path, generation]() { runLoad(path, generation); }), thumbnailPriority);
}

void ThumbnailProcessor::runLoad(QString path, int generation) {
  // One job at a time uses the engine: a load waits until a running render has stopped.
  QMutexLocker lock(&m_mutex);
  while (m_workerRunning && !m_stopped)
    m_idle.wait(&m_mutex);
  if (generation != m_generation || m_stopped) {
    lock.unlock();
    finishWork();
    return;
  }
  m_workerRunning = true;
  QVTLPlatform *engine = m_engine;
  lock.unlock();

  QImage source;
  // A camera RAW file is developed by the RAW library, as the photo itself was; without it the file
  // could not be read and the browsers would stay empty.
  const bool ok = engine->loadImage(path, previewSize, nullptr, Environment::rawEngineHandle()) == 0 &&
                  engine->image(&source, true, false) == 0;

  lock.relock();
  m_workerRunning = false;
  if (ok && generation == m_generation && !m_stopped) {
    m_source = fitted(source);
    m_loaded = true;
    // The slot's answer is read in the renderer's own thread.
    QMetaObject::invokeMethod(
        this,
        [this, generation]() {
          if (generation != m_generation)
            return;
          processThumbnails(emit imageLoaded());
        },
        Qt::QueuedConnection);
  } else if (!ok && generation == m_generation && !m_stopped) {
    reportLoadFailed(generation);
  }
  lock.unlock();
  finishWork();
}

void ThumbnailProcessor::reportLoadFailed(int generation) {
  QMetaObject::invokeMethod(
      this,
      [this, generation]() {
        if (generation != m_generation)
          return;
        m_loadFailed = true;
        emit imageLoadFailed();
      },
      Qt::QueuedConnection);
}

void ThumbnailProcessor::processThumbnails(const QList<ThumbnailInfo> &requests) {
  QMutexLocker lock(&m_mutex);
  // A newer request for an item replaces one still waiting: an item asked for while the photo loaded
  // and again once it had loaded is rendered once.
  for (const ThumbnailInfo &request : requests) {
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [&](const ThumbnailInfo &queued) { return queued.uid == request.uid; }),
                  m_queue.end());
    m_queue.append(request);
  }
  if (m_loaded && !m_workerRunning && !m_queue.isEmpty() && !m_stopped)
    startWorker();
}

void ThumbnailProcessor::startWorker() {
  m_workerRunning = true;
  ++m_running;
  const int generation = m_generation;
  QThreadPool::globalInstance()->start(QRunnable::create([this, generation]() { runRequests(generation); }),
                                       thumbnailPriority);
}

void ThumbnailProcessor::runRequests(int generation) {
  QMutexLocker lock(&m_mutex);
  while (!m_queue.isEmpty() && generation == m_generation && !m_stopped) {
    const ThumbnailInfo request = m_queue.takeFirst();
    const QString path = m_path;
    QVTLPlatform *engine = m_engine;
    lock.unlock();
    QImage thumbnail;
    if (request.params) {
      VTLDetector detector;
      QVTLParams params(*request.params);
      if (engine->applyCorrections(&params, &detector, false) == 0)
        engine->image(&thumbnail, false, false);
    }
    emit setThumbnailAsync(request.uid, fitted(thumbnail), path, false);
    lock.relock();
  }
  m_workerRunning = false;
  m_idle.wakeAll();
  lock.unlock();
  finishWork();
}

void ThumbnailProcessor::finishWork() {
  QMutexLocker lock(&m_mutex);
  --m_running;
  m_idle.wakeAll();
}

void ThumbnailProcessor::stop(bool wait) {
  QMutexLocker lock(&m_mutex);
  m_queue.clear();
  m_stopped = true;
  ++m_generation;
  m_idle.wakeAll();
  while (wait && m_running > 0)
    m_idle.wait(&m_mutex);
}
