/*
 * Decides where each photo of a save goes and which raw parameters it gets. For a target, a folder
 * is chosen and made, a name is built, and a clash with a file on disk or in this save is settled;
 * an empty string from any of these steps skips the photo. The calls share m_held, which starts
 * with the sources and grows by each target handed out, so the order of the photos can change
 * their names.
 */
#include "save/vtlsavefilestask.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include "document/photofilekey.h"
#include "save/savefilecollisiondialog.h"

VtlSaveFilesTask::VtlSaveFilesTask(const QList<SharedVtlImage> &images, const SaveDialogOptions &options)
    : SaveFilesTask(images), m_options(options) {
  // Sources count as taken from the start, so even the overwriting modes cannot put a photo over a
  // file of this save.
  for (const SharedVtlImage &image : images)
    m_held.insert(photoFileKey(image->filePath()));
}

VtlSaveFilesTask::~VtlSaveFilesTask() = default;

// Codes 1 and 2 give "tif" whatever the source; 3 and 4 follow it, so "JPEG" is lowered and gives
// "jpg" while "png" gives "tif". An unknown code ends as "jpg".
QString VtlSaveFilesTask::extensionFor(int saveTypeOption, const QString &sourceSuffix) {
  const QString suffix = sourceSuffix.toLower();
  switch (saveTypeOption) {
  case 1:
  case 2:
    return QStringLiteral("tif");
  case 3:
  case 4:
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? QStringLiteral("jpg")
                                                                             : QStringLiteral("tif");
  default:
    return QStringLiteral("jpg");
  }
}

bool VtlSaveFilesTask::isSinglePathComponent(const QString &name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString VtlSaveFilesTask::targetPath(const SharedVtlImage &image, int index) {
  const QString source = QFileInfo(image->filePath()).absoluteFilePath();
  const QString folder = targetFolder(source);
  if (folder.isEmpty())
    return QString();
  const QString name = targetName(source, index);
  if (name.isEmpty())
    return QString();
  const QString path = resolveCollision(folder + QLatin1Char('/') + name);
  // Held at once, since the file is not on disk yet when the next photo asks for the same name.
  if (!path.isEmpty())
    m_held.insert(photoFileKey(path));
  return path;
}

QString VtlSaveFilesTask::targetFolder(const QString &source) const {
  QString folder;
  if (m_options.saveLocationOption == 0) {
    folder = QFileInfo(source).absolutePath();
  } else if (m_options.saveLocationOption == 1) {
    folder = m_options.customSaveLocation;
    // A relative folder would depend on the working folder, an empty one would mean the root.
    if (folder.isEmpty() || QDir::isRelativePath(folder)) {
      qWarning() << "Not saved: no usable custom folder" << folder << "for" << source;
      return QString();
    }
  } else {
    qWarning() << "Not saved: unknown save location" << m_options.saveLocationOption << "for" << source;
    return QString();
  }
  // Turns "/a/b/../c/" into "/a/c" before a sub-folder or a name is joined on.
  folder = QDir::cleanPath(folder);
  // The path "." stands for the folder itself: missing parents are made too, and a folder that
  // exists already counts as success.
  if (!QDir(folder).mkpath(QStringLiteral("."))) {
    qWarning() << "Not saved: cannot create the folder" << folder;
    return QString();
  }
  if (m_options.subFolder) {
    // Keeps a sub-folder such as "../x" from leading out of the chosen folder.
    if (!isSinglePathComponent(m_options.subfolder)) {
      qWarning() << "Not saved: the sub-folder" << m_options.subfolder << "is not one folder name";
      return QString();
    }
    // A sub-folder that cannot be made shows up as an unwritable target.
    QDir(folder).mkdir(m_options.subfolder);
    folder += QLatin1Char('/') + m_options.subfolder;
  }
  return folder;
}

QString VtlSaveFilesTask::targetName(const QString &source, int index) const {
  const QFileInfo info(source);
  // Cuts at the last dot only, so "a.b.png" keeps "a.b".
  const QString base = info.completeBaseName();
  const QString extension = extensionFor(m_options.saveTypeOption, info.suffix());
  QString name;
  switch (m_options.presetFileNameOption) {
  case 1:
    // The index counts from 0: with the custom name "Trip" the first two photos become "Trip1.tif"
    // and "Trip2.tif" under type 1.
    name = QStringLiteral("%1%2.%3").arg(m_options.customName).arg(index + 1).arg(extension);
    break;
  case 2:
    name = QStringLiteral("%1%2.%3").arg(base, m_options.customName, extension);
    break;
  default:
    name = QStringLiteral("%1_%2.%3").arg(base, QStringLiteral("Vantelo"), extension);
    break;
  }
  // Tested on the finished name, because the custom name may bring in a "/".
  if (!isSinglePathComponent(name)) {
    qWarning() << "Not saved: the name" << name << "is not one file name";
    return QString();
  }
  return name;
}

// A free path passes unchanged. Otherwise mode 2 asks the user, mode 1 adds a number, and any
// other mode overwrites, except that a path held by this save gets a number instead.
QString VtlSaveFilesTask::resolveCollision(const QString &path) {
  if (!isTaken(path))
    return path;
  switch (m_options.overwriteMode) {
  case 2: {
    // The dialog is given isTaken, which also knows targets of this save that are not on disk yet.
    SaveFileCollisionDialog dialog(path, nullptr, [this](const QString &p) { return isTaken(p); });
    QString candidate = path;
    // The slot writes into candidate, so the branches below see the last name sent by the dialog,
    // or the first path when none was.
    connect(&dialog, &SaveFileCollisionDialog::requestChangeName, &dialog,
            [&candidate](const QString &newPath) { candidate = newPath; });
    const int result = dialog.exec();
    if (result == SaveFileCollisionDialog::CancelResult)
      return QString();
    if (result == SaveFileCollisionDialog::KeepBothResult)
      return freeNumberedName(candidate);
    if (result == SaveFileCollisionDialog::ChangeNameResult)
      return candidate;
    // Overwriting is for files on disk the user saw, never for a file of this save.
    return isHeld(path) ? freeNumberedName(path) : path;
  }
  case 1:
    return freeNumberedName(path);
  default:
    return isHeld(path) ? freeNumberedName(path) : path;
  }
}

// Counts up from 1 until a path is free: with "a.jpg" and "a-1.jpg" taken, the result is
// "a-2.jpg".
QString VtlSaveFilesTask::freeNumberedName(const QString &path) const {
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  const QString stem = info.completeBaseName() + QLatin1Char('-');
  for (int i = 1;; ++i) {
    const QString candidate = QStringLiteral("%1/%2%3.%4").arg(folder, stem).arg(i).arg(info.suffix());
    if (!isTaken(candidate))
      return candidate;
  }
}

bool VtlSaveFilesTask::isTaken(const QString &path) const {
  const QFileInfo info(path);
  // exists() follows links and is false for one whose target is gone; isSymLink keeps such a path
  // taken.
  return info.exists() || info.isSymLink() || isHeld(path);
}

bool VtlSaveFilesTask::isHeld(const QString &path) const {
  return m_held.contains(photoFileKey(path));
}

QSharedPointer<VTLRAWParams> VtlSaveFilesTask::rawParams(const SharedVtlImage &image) {
  // Filled into a new object, so that the depth set below does not reach the photo's own
  // parameters.
  QSharedPointer<VTLRAWParams> copy(new VTLRAWParams());
  if (const QSharedPointer<VTLRAWParams> own = image->rawParams())
    *copy = *own;
  else
    resetRawParams(*copy);
  // This is where type 2 differs from 1, and 4 from 3; their extensions are the same.
  if (m_options.saveTypeOption == 2 || m_options.saveTypeOption == 4)
    copy->outputDepth = 1;
  return copy;
}

ExportOptions VtlSaveFilesTask::exportOptions() {
  // The returned copy is made before the lock is released.
  const QMutexLocker lock(&m_mutex);
  return m_options.exportOptions;
}
