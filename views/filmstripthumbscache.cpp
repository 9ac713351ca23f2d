#include "views/filmstripthumbscache.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QTimer>

#include "document/openfilemanager.h"
#include "document/qvtlplatform.h"
#include "model/executor.h"

namespace {
constexpr int kThumbnailPriority = 1050;
const QSize kThumbnailSize(94, 94);
} // namespace

FilmStripThumbsCache::FilmStripThumbsCache()
    : m_wanted(std::make_shared<std::atomic<bool>>(true)), m_factory([] { return new QVTLPlatform(); }) {
  connect(this, &FilmStripThumbsCache::thumbObtained, this, &FilmStripThumbsCache::onThumbObtained);
}

FilmStripThumbsCache::~FilmStripThumbsCache() {
  m_wanted->store(false);
}

void FilmStripThumbsCache::setOpenFileManager(OpenFileManager *manager) {
  m_manager = manager;
}

void FilmStripThumbsCache::modelRebuilt() {
  m_wanted->store(false);
  m_wanted = std::make_shared<std::atomic<bool>>(true);
  ++m_generation;
  m_pending.clear();
}

void FilmStripThumbsCache::release() {
  m_wanted->store(false);
}

void FilmStripThumbsCache::requestThumbnail(const QString &path, const QModelIndex &index) {
  const int row = index.row();
  if (row < 0 || m_pending.contains(row))
    return;
  m_pending.insert(row);
  const quint64 generation = m_generation;
  // Asked from a paint: answered after it, from the event loop.
  QTimer::singleShot(0, this, [this, path, row, generation] { decide(path, row, generation); });
}

void FilmStripThumbsCache::decide(const QString &path, int row, quint64 generation) {
  if (generation != m_generation)
    return;
  if (!emit shouldProcess(path, row)) {
    m_pending.remove(row);
    return;
  }
  if (m_manager) {
    for (const SharedVtlImage &image : m_manager->openImages()) {
      if (image->filePath() != path)
        continue;
      // An image with a corrected preview puts its own thumbnail into the cache and announces it.
      if (image->createAndCacheThumbnail()) {
        m_pending.remove(row);
        return;
      }
      break;
    }
  }
  submit(path, row, generation);
}

void FilmStripThumbsCache::submit(const QString &path, int row, quint64 generation) {
  const QWeakPointer<FilmStripThumbsCache> weakCache = sharedFromThis().toWeakRef();
  const WantedFlag wanted = m_wanted;
  const PlatformFactory factory = m_factory;
  // Rendered at the screen's pixel ratio, so that a high-density screen shows it pixel for pixel.
  const qreal ratio = qGuiApp->devicePixelRatio();
  Executor::run(kThumbnailPriority, [weakCache, wanted, factory, path, row, generation, ratio] {
    const QSharedPointer<FilmStripThumbsCache> cache = weakCache.toStrongRef();
    if (!cache)
      return;
    QImage thumbnail;
    if (wanted->load()) {
      QVTLPlatform *platform = factory();
      if (platform != nullptr && platform->loadThumbnail(&thumbnail, path, kThumbnailSize * ratio) == 0 &&
          !thumbnail.isNull()) {
        thumbnail.setDevicePixelRatio(ratio);
        emit cache->thumbObtained(path, thumbnail);
      }
      delete platform;
    }
    // The queued call holds no strong reference: were it the last one, a call still waiting when the
    // application goes would delete the cache from inside the event queue's own clean-up.
    QMetaObject::invokeMethod(
        cache.data(),
        [weakCache, row, generation] {
          if (const QSharedPointer<FilmStripThumbsCache> alive = weakCache.toStrongRef())
            alive->jobEnded(row, generation);
        },
        Qt::QueuedConnection);
  });
}

void FilmStripThumbsCache::jobEnded(int row, quint64 generation) {
  if (generation == m_generation)
    m_pending.remove(row);
}

void FilmStripThumbsCache::onThumbObtained(QString filepath, QImage thumb) {
  QPixmap cached;
  // A thumbnail that an open image made of its own arrived first and wins.
  if (QPixmapCache::find(filepath, &cached))
    return;
  QPixmap pixmap = QPixmap::fromImage(thumb);
  {
    QPainter painter(&pixmap);
    // The badge marks a thumbnail made from the file rather than from the corrected preview.
    QSvgRenderer badge(QStringLiteral(":/icons/browsing/warning-on.svg"));
    badge.render(&painter, QRectF(pixmap.width() / pixmap.devicePixelRatioF() - 10, 0, 10, 10));
  }
  QPixmapCache::insert(filepath, pixmap);
  emit imageCached();
}
