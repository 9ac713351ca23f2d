/*
 * Takes a job from its description to its saved photos. A job arrives complete through startJob()
 * or is set up in the dialog of openJobSession(); both store it in m_job, close the open photos,
 * set the preset if there is one and open the job's files. saveJobFiles() later hands photos and a
 * copy of m_job to a task and follows it through its signals. These three do nothing unless the
 * start options ask for a job session. onJobPostprocessingAction() stands apart and passes
 * background colour choices to the open-file manager.
 */
#include "app/mainwindow/mainwindow.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>

#include "app/mainwindow/startupoptions.h"
#include "document/openfilemanager.h"
#include "presets/presetgroup.h"
#include "presets/presetmanager.h"
#include "save/jobdialog.h"
#include "save/jobsavefilestask.h"
#include "save/vtlsavefilestask.h"

namespace {

// The files of a folder, by name.
QStringList filesOf(const QDir &folder) {
  QStringList files;
  for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
    files.append(folder.absoluteFilePath(name));
  return files;
}

// The source folder's photos and, when asked, those of its immediate sub-folders.
QStringList jobFiles(const JobConfiguration &job) {
  // The source folder's own files come first, then those of each sub-folder; names are sorted
  // within a folder, not across the whole list. Nothing is filtered by type here.
  QStringList files = filesOf(job.sourceFolder);
  if (job.includeSubfolders)
    for (const QString &name : job.sourceFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      files += filesOf(QDir(job.sourceFolder.absoluteFilePath(name)));
  return files;
}

// A folder the job names: an absolute path whose parent folder can be written (the folder itself is
// made when the first photo is saved); or, for a folder inside the source folder, one folder name.
bool jobFolderUsable(int mode, const QString &folder) {
  if (mode == 0) {
    // Cleaning drops a trailing slash, so for "/out/wedding/" the folder tested is "/out";
    // uncleaned, absolutePath() would give "/out/wedding" itself.
    const QString clean = QDir::cleanPath(folder);
    return !folder.isEmpty() && QDir::isAbsolutePath(clean) &&
           JobDialog::isFolderWritable(QFileInfo(clean).absolutePath());
  }
  if (mode == 1)
    return VtlSaveFilesTask::isSinglePathComponent(folder);
  // The remaining modes pass without a look at the folder; startJob() rejects modes outside its
  // ranges before calling this.
  return true;
}

} // namespace

// Returns false outside a job session, when the user keeps the current job, or when a check fails;
// the open job is then untouched. Problems are collected instead of stopping at the first, so the
// user sees them together. True means the files were handed to openFiles(), not that each one
// opened.
bool MainWindow::startJob(const JobConfiguration &job) {
  if (!m_startupOptions->jobSession)
    return false;
  const QString product = QStringLiteral("Vantelo Tessara");
  if (!m_openFileManager->openImages().isEmpty() &&
      askYesNo(tr("%1 was asked to start a new job.").arg(product),
               tr("Should %1 close the current job and open the new job?").arg(product)) != QMessageBox::Yes)
    return false;
  QStringList reasons;
  QSharedPointer<Preset> preset;
  if (const PresetGroup *group = m_presetManager->groupByName(job.presetGroupName)) {
    preset = group->findPreset(job.presetName, QString());
    if (!preset)
      reasons += tr("Preset requested in job manifest does not exist. ").trimmed();
  } else {
    reasons += tr("Preset group requested in job manifest does not exist. ").trimmed();
  }
  // The range test comes first and || stops there, so a mode of 5 never reaches jobFolderUsable(),
  // which would accept it.
  const bool outputKnown = job.outputMode >= 0 && job.outputMode <= 2;
  if (!outputKnown || !jobFolderUsable(job.outputMode, job.outputFolder))
    reasons += tr("Output folder requested in job manifest is not writable. ").trimmed();
  const bool backupKnown = job.backupMode >= 0 && job.backupMode <= 3;
  if (!backupKnown || !jobFolderUsable(job.backupMode, job.backupFolder))
    reasons += tr("Backup folder requested in job manifest is not writable. ").trimmed();
  if (!reasons.isEmpty()) {
    qWarning().noquote() << "Job not started:" << reasons.join(QLatin1Char(' '));
    QMessageBox box(QMessageBox::NoIcon, product, tr("Failed to load job manifest:"), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("largeMessageBox"));
    // One reason a line.
    box.setInformativeText(reasons.join(QLatin1Char('\n')));
    dialogs().messageBox(&box);
    return false;
  }
  // The old job is replaced only here, after the last check, and the preset found by name is
  // stored with the new one.
  m_job = job;
  m_job.preset = preset;
  on_actionCloseAll_triggered();
  m_openFileManager->setCurrentPreset(preset);
  openFiles(jobFiles(m_job), true);
  return true;
}

QString MainWindow::jobFolderOfDrop(const QStringList &paths, bool *singleFolder) {
  *singleFolder = paths.size() == 1 && QFileInfo(paths.first()).isDir();
  // A single dropped folder is itself the job folder. An empty drop gives an empty string, on
  // which openJobSession() returns at once.
  if (paths.isEmpty() || *singleFolder)
    return paths.isEmpty() ? QString() : QFileInfo(paths.first()).absoluteFilePath();
  QString common = QFileInfo(paths.first()).absolutePath();
  for (const QString &path : paths) {
    const QString folder = QFileInfo(path).absolutePath();
    // Climbs until the common folder holds this one too: from "/shoot/a", a file in "/shoot/b"
    // leads to "/shoot". The added slash keeps "/shoot/a" from matching "/shoot/ab".
    while (!common.isEmpty() && folder != common && !folder.startsWith(common + QLatin1Char('/')))
      common = common == QLatin1String("/") ? QString() : QFileInfo(common).path();
  }
  // The root alone is not taken as a job folder: "/a/1.jpg" and "/b/2.jpg" give "/a", the folder
  // of the first path.
  return common.isEmpty() || common == QLatin1String("/") ? QFileInfo(paths.first()).absolutePath() : common;
}

void MainWindow::openJobSession(const QString &folder, bool sourceEditable, const QStringList &droppedFiles) {
  if (!m_startupOptions->jobSession || folder.isEmpty())
    return;
  if (!m_openFileManager->openImages().isEmpty()) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vantelo Tessara"),
                    tr("This will terminate your current session.\nAny unsaved changes will be lost."),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("largeMessageBox"));
    if (dialogs().messageBox(&box) != QMessageBox::Ok)
      return;
  }
  // Stored before the dialog runs, so the folder is remembered even if the dialog is cancelled.
  QSettings().setValue(QStringLiteral("LastOpenPath"), folder);
  JobDialog dialog(folder, m_presetManager->groups(), sourceEditable, nullptr);
  if (dialogs().dialog(&dialog) != QDialog::Accepted)
    return;
  m_job = dialog.jobConfiguration();
  on_actionCloseAll_triggered();
  QStringList files;
  if (droppedFiles.isEmpty()) {
    files = jobFiles(m_job);
  } else {
    // A dropped folder adds only its direct files; includeSubfolders counts only when jobFiles()
    // scans the source folder.
    for (const QString &path : droppedFiles)
      files += QFileInfo(path).isDir() ? filesOf(QDir(path)) : QStringList{path};
  }
  // Every photo of the job opens under the job's preset.
  if (m_job.preset)
    m_openFileManager->setCurrentPreset(m_job.preset);
  openFiles(files, true);
}

void MainWindow::saveJobFiles(const QList<SharedVtlImage> &images, bool closeSaved) {
  if (!m_startupOptions->jobSession || images.isEmpty())
    return;
  // The task only places files; the upload password has no business in its copy.
  JobConfiguration job = m_job;
  job.uploadConfiguration.password.clear();
  // With deleteLater as the deleter, letting go of the last pointer inside one of the task's own
  // signals does not destroy the task in mid-emit.
  m_jobSaveTask = QSharedPointer<JobSaveFilesTask>(new JobSaveFilesTask(images, job), &QObject::deleteLater);
  m_jobSaveTask->setPriority(100);
  // The weak pointer lets the Cancel handler reach the task without keeping it alive; once the
  // task is released, a late click does nothing.
  const QWeakPointer<JobSaveFilesTask> task = m_jobSaveTask;
  connect(m_jobSaveTask.data(), &SaveFilesTask::saveStarted, this, [this, task](int filesCount) {
    delete m_jobProgress;
    m_jobProgress = new QProgressDialog(tr("Processing files..."), tr("Cancel"), 0, filesCount, this);
    m_jobProgress->setWindowModality(Qt::WindowModal);
    // Otherwise the dialog would hide itself on reaching the last file; the saveFinished handler
    // hides it instead.
    m_jobProgress->setAutoClose(false);
    m_jobProgress->setMinimumSize(300, 100);
    connect(m_jobProgress, &QProgressDialog::canceled, this, [task] {
      if (const QSharedPointer<JobSaveFilesTask> running = task.toStrongRef())
        running->cancel();
    });
    m_jobProgress->show();
  });
  connect(m_jobSaveTask.data(), &SaveFilesTask::fileProcessed, this, [this] {
    // Cancelling hides the dialog, and files reported after that must not move it any more.
    if (m_jobProgress != nullptr && m_jobProgress->isVisible())
      m_jobProgress->setValue(m_jobProgress->value() + 1);
  });
  connect(m_jobSaveTask.data(), &SaveFilesTask::presetGenerated, this,
          &MainWindow::appTxtEventTriggeredImageSaved);
  connect(m_jobSaveTask.data(), &SaveFilesTask::saveFinished, this,
          [this, closeSaved](const QList<SharedVtlImage> &savedImages, const QList<QString> &savedPaths,
                             int failedCount, int notSavedCount) {
            if (m_jobProgress != nullptr)
              m_jobProgress->hide();
            // Only saved photos are closed, so failed and skipped ones stay open. The message
            // below appears only if there are such photos.
            if (closeSaved && !savedImages.isEmpty())
              closeImages(savedImages);
            if (failedCount > 0 || notSavedCount > 0) {
              QString text = tr("%n photo(s) saved.", nullptr, savedImages.size());
              if (failedCount > 0)
                text += QLatin1Char('\n') + tr("%n photo(s) not saved.", nullptr, failedCount);
              if (notSavedCount > 0)
                text += QLatin1Char('\n') + tr("%n photo(s) skipped.", nullptr, notSavedCount);
              showLargeMessage(this, text);
            }
            if (m_job.upload36pix) {
              JobConfigurationUpload36pix upload = m_job.uploadConfiguration;
              upload.password.clear();
              emit requestUpload36Pix(QStringList(savedPaths), upload, closeSaved);
            }
          });
  // Started last, so that no signal is emitted before its handler is connected.
  m_jobSaveTask->start();
}

void MainWindow::onJobPostprocessingAction(JobPostrpocessAction action) {
  const SharedVtlImage current = m_openFileManager->currentImage();
  switch (action) {
  case JobPostrpocessAction::SyncAllToCurrent: {
    int rgb = 0;
    if (current && current->backgroundRgb(&rgb))
      m_openFileManager->synchronizePostprocessingBG(true, rgb, {});
    break;
  }
  case JobPostrpocessAction::SyncAllToRGB: {
    // A shared colour of 0 counts as none, and the picker then starts from mid-grey.
    const int start = m_openFileManager->synchronizedBackgroundRgb() != 0
                          ? m_openFileManager->synchronizedBackgroundRgb()
                          : 0x808080;
    const QColor chosen = dialogs().colour(this, QColor(QRgb(start)));
    // rgb() carries the alpha in its top byte, which the mask removes: 0xFF204080 is passed on as
    // 0x204080. An invalid colour changes nothing.
    if (chosen.isValid())
      m_openFileManager->synchronizePostprocessingBG(true, int(chosen.rgb() & 0xFFFFFF), {});
    break;
  }
  case JobPostrpocessAction::SyncAllToAverage: {
    const int average = m_openFileManager->averageBackgroundRgb();
    if (average != 0)
      m_openFileManager->synchronizePostprocessingBG(true, average, {});
    break;
  }
  case JobPostrpocessAction::UnsyncAll:
    m_openFileManager->synchronizePostprocessingBG(false, 0, {});
    break;
  case JobPostrpocessAction::SyncOne:
    // The current photo can join only a background that is already shared, since its colour is
    // taken from there.
    if (current && m_openFileManager->backgroundSynchronized())
      m_openFileManager->synchronizePostprocessingBG(true, m_openFileManager->synchronizedBackgroundRgb(),
                                                     {current});
    break;
  case JobPostrpocessAction::UnsyncOne:
    if (current)
      m_openFileManager->synchronizePostprocessingBG(false, 0, {current});
    break;
  }
}
