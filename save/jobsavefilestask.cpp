/*
 * Decides where each corrected photo of a batch job goes and what happens to its original.
 * targetPath picks the place by output mode and copies the original away before it returns; an
 * empty path means the photo is not to be saved. When fileProcessed reports success,
 * removeOriginal deletes the source, so moving an original is a copy first and a deletion later.
 * m_held records the targets given out, which keeps two photos of one job from sharing a file.
 */
#include "save/jobsavefilestask.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "document/photofilekey.h"
#include "save/vtlsavefilestask.h"

JobSaveFilesTask::JobSaveFilesTask(const QList<SharedVtlImage> &images, JobConfiguration job)
    : SaveFilesTask(images), m_job(std::move(job)) {
  connect(this, &SaveFilesTask::fileProcessed, this, &JobSaveFilesTask::removeOriginal);
}

JobSaveFilesTask::~JobSaveFilesTask() = default;

// With source folder /in, the photo /in/a/b.jpg and folder /out give /out/a/b.jpg. A photo outside
// the source folder gives an empty string, because its ".." steps would lead out of the target
// folder.
QString JobSaveFilesTask::keptBelow(const QString &folder, const QString &sourcePath) const {
  if (folder.isEmpty() || QDir::isRelativePath(folder))
    return QString();
  const QString relative = m_job.sourceFolder.relativeFilePath(QFileInfo(sourcePath).absoluteFilePath());
  if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1String("../")) ||
      relative == QLatin1String(".."))
    return QString();
  return QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

QString JobSaveFilesTask::insideSource(const QString &name) const {
  if (!VtlSaveFilesTask::isSinglePathComponent(name))
    return QString();
  return m_job.sourceFolder.absolutePath() + QLatin1Char('/') + name;
}

// Only names held by this job are avoided at first, so a file from an earlier run keeps its name
// and is replaced. A numbered name must also be free on disk: a second IMG.jpg becomes IMG_1.jpg,
// or IMG_2.jpg if that exists.
QString JobSaveFilesTask::unheldName(const QString &path) const {
  if (!m_held.contains(photoFileKey(path)))
    return path;
  const QFileInfo info(path);
  for (int k = 1;; ++k) {
    const QString candidate = QStringLiteral("%1/%2_%3.%4")
                                  .arg(info.absolutePath(), info.completeBaseName())
                                  .arg(k)
                                  .arg(info.suffix());
    if (!m_held.contains(photoFileKey(candidate)) && !QFileInfo::exists(candidate))
      return candidate;
  }
}

QString JobSaveFilesTask::targetPath(const SharedVtlImage &image, int) {
  const QString source = QFileInfo(image->filePath()).absoluteFilePath();
  QString target;
  switch (m_job.outputMode) {
  case 0:
    target = keptBelow(m_job.outputFolder, source);
    break;
  case 1: {
    const QString folder = insideSource(m_job.outputFolder);
    if (!folder.isEmpty())
      target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
    break;
  }
  case 2:
    target = source;
    break;
  default:
    break;
  }
  if (target.isEmpty()) {
    qWarning() << "Not saved: no usable output place for" << source;
    return QString();
  }
  // Photos of one name from different sub-folders meet in one folder under output mode 1.
  target = unheldName(target);
  ensureTargetFolder(target);
  // This has to happen before the path is handed out: in output mode 2 the target is the original
  // itself.
  if (!copyOriginal(source)) {
    qWarning() << "Not saved, its original could not be kept:" << source;
    return QString();
  }
  // Entered only now, so a photo that failed above does not occupy a name.
  m_held.insert(photoFileKey(target));
  return target;
}

bool JobSaveFilesTask::ensureTargetFolder(const QString &path) {
  if (QDir().mkpath(QFileInfo(path).absolutePath()))
    return true;
  qWarning() << "Can't create directory for file " << path;
  return false;
}

bool JobSaveFilesTask::copyOriginal(const QString &sourcePath) {
  QString destination;
  switch (m_job.backupMode) {
  case 0:
    destination = keptBelow(m_job.backupFolder, sourcePath);
    break;
  case 1: {
    const QString folder = insideSource(m_job.backupFolder);
    if (!folder.isEmpty())
      destination = folder + QLatin1Char('/') + QFileInfo(sourcePath).fileName();
    break;
  }
  // Modes 2 and 3 keep no copy, which counts as success; the deletion for mode 2 waits for
  // removeOriginal.
  default:
    return true;
  }
  return !destination.isEmpty() && copyFile(sourcePath, destination);
}

bool JobSaveFilesTask::copyFile(const QString &sourcePath, const QString &destinationPath) {
  const QFileInfo first(destinationPath);
  if (!QDir().mkpath(first.absolutePath())) {
    qWarning() << "Can't create directory for file " << destinationPath;
    return false;
  }
  // A taken name gets a number; an existing file is never replaced.
  QString destination = destinationPath;
  // exists() follows links and reports false for a broken one, so links are tested separately.
  for (int k = 1; QFileInfo::exists(destination) || QFileInfo(destination).isSymLink(); ++k)
    destination = QStringLiteral("%1/%2_%3.%4")
                      .arg(first.absolutePath(), first.completeBaseName())
                      .arg(k)
                      .arg(first.suffix());
  if (QFile::copy(sourcePath, destination))
    return true;
  qWarning() << "Can't copy file " << sourcePath << " to " << first.absolutePath();
  return false;
}

// The original stays if the job leaves originals in place, if it was itself the target, or if no
// written file can be shown to replace it.
void JobSaveFilesTask::removeOriginal(int status, const QString &fromPath, const QString &toPath) {
  if (m_job.backupMode == 3 || m_job.outputMode == 2 || status != 0 || !QFileInfo::exists(toPath))
    return;
  // The written file is the photo now; it is never removed as its own original.
  if (photoFileKey(fromPath) == photoFileKey(toPath))
    return;
  QFile original(fromPath);
  if (!original.remove())
    qWarning() << "Can't delete original file " << fromPath << " (" << original.errorString() << ")";
}

QSharedPointer<VTLRAWParams> JobSaveFilesTask::rawParams(const SharedVtlImage &image) {
  return image->rawParams();
}

// These options are the same for every job; nothing in the job record changes them.
ExportOptions JobSaveFilesTask::exportOptions() {
  ExportOptions options;
  options.resize = false;
  options.sizeMode = 0;
  options.quality = 0.93f;
  options.colorSpaceOption = 3;
  return options;
}
