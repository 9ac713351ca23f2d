#include "save/savefilestask.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QTemporaryFile>
#include <QThreadPool>

#include "document/qvtlplatform.h"
#include "environment/environment.h"
#include "model/continuation.h"
#include "model/executor.h"
#include "presets/preset.h"
#include "save/memorybudget.h"

namespace {

const char *const kVersion = "3.7.0.1609";

// Pixels of the photo as it will be corrected: the header of the file when Qt can read it, else the size
// the open photo reports, else a large camera's.
qint64 photoPixels(const QString &path, const QSize &openSize) {
  const QSize header = QImageReader(path).size();
  if (header.isValid() && !header.isEmpty())
    return qint64(header.width()) * header.height();
  if (openSize.isValid() && !openSize.isEmpty())
    return qint64(openSize.width()) * openSize.height();
  return qint64(36) * 1000 * 1000;
}

} // namespace

struct SaveJob {
  QWeakPointer<SaveFilesTask> task;
  SharedVtlImage image;
  QString fromPath;
  QString toPath;
  QSharedPointer<Preset> preset;
  CropSettings crop;
  QSharedPointer<VTLRAWParams> raw;
  QList<VTL_FACE> faces;
  QSize openSize;
};

SaveFilesTask::SaveFilesTask(const QList<SharedVtlImage> &images) : m_images(images) {
  qRegisterMetaType<QSharedPointer<Preset>>("QSharedPointer<Preset>");
  qRegisterMetaType<QList<SharedVtlImage>>("QList<SharedVtlImage>");
}

SaveFilesTask::~SaveFilesTask() {
  m_cancelled.exchange(true);
}

void SaveFilesTask::start() {
  const int count = m_images.size();
  if (count == 0)
    return;
  emit saveStarted(count);
  const QWeakPointer<SaveFilesTask> weakSelf = sharedFromThis();
  // The futures are combined only once every photo was placed: jobs may all end while a collision dialog
  // still decides a later photo, and the end report must not come before that photo was handed out.
  QList<QFuture<void>> jobs;
  for (int i = 0; i < count; ++i) {
    const SharedVtlImage &image = m_images[i];
    if (isCancelled()) {
      m_notSavedCount.fetch_add(1);
      continue;
    }
    SaveJob job;
    job.task = weakSelf;
    job.image = image;
    job.fromPath = image->filePath();
    job.toPath = targetPath(image, i);
    if (job.toPath.isEmpty()) {
      countFailed();
      continue;
    }
    job.raw = rawParams(image);
    job.crop = image->cropSettings();
    job.faces = image->sfbFaces();
    job.openSize = image->fullResSize();
    job.preset = QSharedPointer<Preset>(new Preset());
    if (const QSharedPointer<Preset> current = image->preset())
      job.preset->copyFrom(*current);
    m_jobsInFlight.fetch_add(1);
    jobs.append(Executor::run(m_priority, [job] { processOneFile(job); }));
  }
  if (jobs.isEmpty()) {
    emit saveFinished({}, {}, m_failedCount.load(), m_notSavedCount.load());
    return;
  }
  QSharedPointer<CombinedFuture> combined = Continuation::allSettled();
  for (const QFuture<void> &job : jobs)
    combined->add(job);
  const auto report = [weakSelf] {
    if (const QSharedPointer<SaveFilesTask> self = weakSelf.toStrongRef())
      self->onAllFilesSaved();
  };
  Continuation::after(combined->future(), report, report);
}

void SaveFilesTask::onAllFilesSaved() {
  emit saveFinished(m_savedImages, m_savedPaths, m_failedCount.load(), m_notSavedCount.load());
}

bool SaveFilesTask::isInterrupted(const QWeakPointer<SaveFilesTask> &task) {
  const QSharedPointer<SaveFilesTask> strong = task.toStrongRef();
  return strong.isNull() || strong->isCancelled();
}

bool SaveFilesTask::fetchOutputOptions(const QWeakPointer<SaveFilesTask> &task, ExportOptions *options) {
  const QSharedPointer<SaveFilesTask> strong = task.toStrongRef();
  if (strong.isNull() || strong->isCancelled())
    return false;
  *options = strong->exportOptions();
  return true;
}

bool SaveFilesTask::checkTargetWritable(const QString &path) {
  if (path.isEmpty()) {
    qDebug() << "Failed to save to empty path" << path;
    return false;
  }
  const QString folder = QFileInfo(path).absolutePath();
  if (!QFileInfo(folder).isWritable()) {
    qDebug() << "Failed to save to unwritable folder" << folder;
    return false;
  }
  QTemporaryFile probe(path);
  if (!probe.open()) {
    qDebug() << "Failed to save to unwritable" << folder;
    return false;
  }
  qDebug() << "OPENED" << probe.fileName();
  qDebug() << "saving" << path << "and" << folder;
  return true;
}

void SaveFilesTask::processOneFile(const SaveJob &job) {
  struct Ended {
    const QWeakPointer<SaveFilesTask> &task;
    ~Ended() {
      if (const QSharedPointer<SaveFilesTask> strong = task.toStrongRef())
        strong->m_jobsInFlight.fetch_sub(1);
    }
  } ended{job.task};
  // A cancelled job leaves a count behind so the summary can say how many photos were not saved.
  const auto interrupted = [&job] {
    qDebug() << "Task interrupted for " << job.toPath;
    if (const QSharedPointer<SaveFilesTask> task = job.task.toStrongRef())
      task->m_notSavedCount.fetch_add(1);
  };
  ExportOptions options;
  if (!fetchOutputOptions(job.task, &options)) {
    interrupted();
    return;
  }
  if (!checkTargetWritable(job.toPath)) {
    if (const QSharedPointer<SaveFilesTask> task = job.task.toStrongRef()) {
      task->countFailed();
      emit task->fileProcessed(-1, job.fromPath, job.toPath);
    }
    return;
  }
  const CropFrame crop = job.crop.toCropFrame();
  const QString software = QCoreApplication::applicationName() + QLatin1Char(' ') + QLatin1String(kVersion);
  // Photos in flight are bounded by memory, not only by the pool's threads.
  const BudgetShare share(MemoryBudget::saving(),
                          MemoryBudget::costOfPixels(photoPixels(job.fromPath, job.openSize)));
  if (isInterrupted(job.task)) {
    interrupted();
    return;
  }
  // While there is a photo for every pool thread, each correction keeps to its own thread: threads
  // of its own would only compete with the other photos' for the same cores. The last photos of a
  // save spread over the cores that the finished ones left.
  QVTLPlatform::Modes modes;
  if (const QSharedPointer<SaveFilesTask> task = job.task.toStrongRef())
    if (task->m_jobsInFlight.load() >= QThreadPool::globalInstance()->maxThreadCount())
      modes |= QVTLPlatform::SINGLETHREADED_VTL;
  auto platform = std::make_unique<QVTLPlatform>(modes);
  QVTLParams *params = job.preset->params();
  const int status =
      platform->correctFile(QDir::toNativeSeparators(job.fromPath), QDir::toNativeSeparators(job.toPath),
                            params, 0, &options, &crop, true, software, 0, 0, Environment::rawEngineHandle(),
                            job.raw.data(), job.faces) == 0
          ? 0
          : -1;
  // The summary only counts the photos that were not saved; the log says which ones.
  if (status != 0)
    qWarning().noquote() << "Failed to save" << QDir::toNativeSeparators(job.fromPath) << "to"
                         << QDir::toNativeSeparators(job.toPath);
  if (const QSharedPointer<SaveFilesTask> task = job.task.toStrongRef()) {
    emit task->fileProcessed(status, job.fromPath, job.toPath);
    if (status != 0) {
      task->countFailed();
    } else {
      {
        const QMutexLocker lock(&task->m_mutex);
        task->m_savedImages.append(job.image);
        task->m_savedPaths.append(job.toPath);
      }
      emit task->presetGenerated(job.preset, job.crop.enabled);
    }
  }
}
