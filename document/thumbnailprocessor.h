#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QWaitCondition>

#include "document/thumbnailinfo.h"

class QVTLPlatform;

// Renders thumbnails of one photo, one request at a time, on the global thread pool: loads a preview of
// the photo, then applies each request's parameters to it. Results come back through setThumbnailAsync
// with the photo's path, so a receiver can drop results of an earlier photo.
class ThumbnailProcessor : public QObject {
  Q_OBJECT

public:
  // A renderer deleted with deleteLater; with a platform, its preview engine is a clone of that one.
  static QSharedPointer<ThumbnailProcessor> createShared(QVTLPlatform *platform = nullptr);
  ~ThumbnailProcessor() override;

  // Drops the queue and loads the photo in the background; an empty path only drops the photo, and without
  // a source platform it counts as a photo that cannot be loaded.
  void setImagePath(const QString &path);
  QString imagePath() const;
  // The photo set last could not be loaded, or none is set: no thumbnail will come.
  bool loadFailed() const { return m_loadFailed; }
  // The loaded preview, uncorrected; null until the photo is loaded.
  QImage sourceImage() const;

  // Queued; rendered once the photo is loaded.
  void processThumbnails(const QList<ThumbnailInfo> &requests);
  int pendingRequestCount() const;

  // Drops the queue and stops; with `wait`, returns once no work of this renderer runs.
  void stop(bool wait);

  // Longest side of the rendered thumbnails.
  static constexpr int thumbnailSize = 320;

signals:
  void setThumbnailAsync(QVariant uid, QImage thumbnail, QString filePath, bool loadingIndicator);
  // Emitted in the renderer's thread once the photo is loaded; the requests returned are queued.
  QList<ThumbnailInfo> imageLoaded();
  // Emitted in the renderer's thread when the photo could not be loaded or there is none: nothing will be
  // rendered.
  void imageLoadFailed();

private:
  explicit ThumbnailProcessor(QVTLPlatform *platform);
  void startWorker();
  void runLoad(QString path, int generation);
  // Queues imageLoadFailed, dropped when another photo was set meanwhile.
  void reportLoadFailed(int generation);
  void runRequests(int generation);
  void finishWork();

  mutable QMutex m_mutex;
  QWaitCondition m_idle;
  QVTLPlatform *m_sourcePlatform = nullptr;
  QVTLPlatform *m_engine = nullptr;
  QString m_path;
  QImage m_source;
  bool m_loaded = false;
  // Read and written in the renderer's own thread only.
  bool m_loadFailed = false;
  bool m_workerRunning = false;
  bool m_stopped = false;
  int m_running = 0;
  int m_generation = 0;
  QList<ThumbnailInfo> m_queue;
};
