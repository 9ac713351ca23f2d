#pragma once

#include <atomic>

#include <QEnableSharedFromThis>
#include <QFuture>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

#include "document/vtlimage.h"
#include "platform/params/exportoptions.h"
#include "platform/params/vtlrawparams.h"

class Preset;
struct SaveJob;

// A save of several photos, one pool job per photo. Always owned by a QSharedPointer (whose deleter
// should call deleteLater): the jobs keep only weak references, so the owner may drop the task at any
// time. fileProcessed and presetGenerated come from pool threads; saveStarted and saveFinished from the
// GUI thread.
class SaveFilesTask : public QObject, public QEnableSharedFromThis<SaveFilesTask> {
  Q_OBJECT

public:
  explicit SaveFilesTask(const QList<SharedVtlImage> &images);
  ~SaveFilesTask() override;

  void setPriority(int priority) { m_priority = priority; }
  // GUI thread; call once, through the owning shared pointer.
  virtual void start();
  // Any thread: jobs not yet correcting end without writing, and photos not yet placed are not asked for.
  void cancel() { m_cancelled.exchange(true); }
  bool isCancelled() const { return m_cancelled.load(); }
  QList<SharedVtlImage> images() const { return m_images; }

  // False for an empty path, a folder that cannot be written or a probe file that cannot be made.
  static bool checkTargetWritable(const QString &path);
  static bool isInterrupted(const QWeakPointer<SaveFilesTask> &task);
  static bool fetchOutputOptions(const QWeakPointer<SaveFilesTask> &task, ExportOptions *options);

signals:
  void saveStarted(int filesCount);
  void fileProcessed(int status, QString fromPath, QString toPath);
  void presetGenerated(QSharedPointer<Preset> preset, bool cropOn);
  // notSavedCount: photos left unwritten because the save was cancelled (neither saved nor failed).
  void saveFinished(QList<SharedVtlImage> savedImages, QList<QString> savedPaths, int failedCount,
                    int notSavedCount = 0);

protected:
  // The full path the photo goes to; empty skips it (counted as failed). GUI thread, in list order; may
  // run a modal dialog.
  virtual QString targetPath(const SharedVtlImage &image, int index) = 0;
  // GUI thread, only for photos with a target.
  virtual QSharedPointer<VTLRAWParams> rawParams(const SharedVtlImage &image) = 0;
  // Pool threads; implementations that read members take m_mutex.
  virtual ExportOptions exportOptions() = 0;

  QMutex m_mutex;

private:
  static void processOneFile(const SaveJob &job);
  void onAllFilesSaved();
  void countFailed() { m_failedCount.fetch_add(1); }

  QList<SharedVtlImage> m_images;
  std::atomic<int> m_failedCount{0};
  std::atomic<int> m_notSavedCount{0};
  std::atomic<bool> m_cancelled{false};
  // Jobs handed to the pool that have not ended yet.
  std::atomic<int> m_jobsInFlight{0};
  int m_priority = 0;
  QList<SharedVtlImage> m_savedImages;
  QList<QString> m_savedPaths;
};
