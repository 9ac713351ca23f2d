#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QEnableSharedFromThis>
#include <QImage>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class OpenFileManager;
class QVTLPlatform;

// Starts the background jobs that render missing film-strip thumbnails from their files and turns their
// results into cached pixmaps. Every question about a cell (still visible, not cached, can an open image
// make its own) is answered here on the GUI thread before a job is submitted: jobs never wait on the GUI.
class FilmStripThumbsCache : public QObject, public QEnableSharedFromThis<FilmStripThumbsCache> {
  Q_OBJECT

public:
  // Made on the job's thread, used for one thumbnail and deleted there.
  using PlatformFactory = std::function<QVTLPlatform *()>;

  FilmStripThumbsCache();
  ~FilmStripThumbsCache() override;

  void requestThumbnail(const QString &path, const QModelIndex &index);
  void setOpenFileManager(OpenFileManager *manager);
  // The strip's model was replaced: waiting jobs end without reading their files.
  void modelRebuilt();
  // Ends every waiting job; called when the strip goes.
  void release();
  void setPlatformFactory(PlatformFactory factory) { m_factory = std::move(factory); }
  bool isPending(int row) const { return m_pending.contains(row); }

signals:
  void imageCached();
  bool shouldProcess(QString filePath, int index);
  void thumbObtained(QString filepath, QImage img);

public slots:
  void onThumbObtained(QString filepath, QImage thumb);

private:
  using WantedFlag = std::shared_ptr<std::atomic<bool>>;

  void decide(const QString &path, int row, quint64 generation);
  void submit(const QString &path, int row, quint64 generation);
  void jobEnded(int row, quint64 generation);

  // Rows of the current model whose thumbnail is asked for or being rendered.
  QSet<int> m_pending;
  quint64 m_generation = 0;
  WantedFlag m_wanted;
  QPointer<OpenFileManager> m_manager;
  PlatformFactory m_factory;
};
