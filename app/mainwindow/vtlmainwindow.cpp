/*
 * Runs the standalone window's opening and saving of photos. Apply, a save request or a close with
 * unsaved photos leads to saveFiles, which takes the options from a dialog or from the stored
 * settings and hands them to startSaveTask. The task's signals then drive the progress dialog and
 * end in closeProgress, which either closes the window or shows the result. Since a save can end
 * long after closeEvent has returned, m_closeAfterSave carries the wish to close across.
 */
#include "app/mainwindow/vtlmainwindow.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include "app/mainwindow/startupoptions.h"
#include "app/mainwindow/ui_mainwindow.h"
#include "document/openfilemanager.h"
#include "presets/preset.h"
#include "save/savefiledialog.h"
#include "save/vtlsavefilestask.h"

VTLMainWindow::VTLMainWindow(StartupOptions *startupOptions, QWidget *parent)
    : MainWindow(startupOptions, parent) {
  // Registered by name so that these types can be arguments of queued signals.
  qRegisterMetaType<QList<SharedVtlImage>>("QList<SharedVtlImage>");
  qRegisterMetaType<QList<QString>>("QList<QString>");
  qRegisterMetaType<QSharedPointer<Preset>>("QSharedPointer<Preset>");
  connect(this, &MainWindow::applyActivated, this, &VTLMainWindow::slotApplyActivated);
  connect(this, &MainWindow::requestSaveFiles, this,
          QOverload<QList<SharedVtlImage>, bool>::of(&VTLMainWindow::saveFiles));
  connect(this, &MainWindow::cancelActivated, this, &VTLMainWindow::slotCancelActivated);
  setAcceptDrops(true);
  ui()->cancelButton->hide();
  ui()->saveAllButton->show();
  // The translation is looked up under MainWindow; tr() would search under this class instead.
  ui()->applyButton->setText(QCoreApplication::translate("MainWindow", "Save"));
  ui()->cropWidget->show();
}

VTLMainWindow::~VTLMainWindow() {
  m_pendingFiles.clear();
  m_saveTask.reset();
}

void VTLMainWindow::closeEvent(QCloseEvent *event) {
  const QList<SharedVtlImage> unsaved = unsavedImages();
  if (unsaved.isEmpty()) {
    MainWindow::closeEvent(event);
    return;
  }
  const CloseAnswer answer = askToSaveBeforeClosing(unsaved.size());
  if (answer == CloseAnswer::DontSave) {
    MainWindow::closeEvent(event);
    return;
  }
  // The window stays until the save has ended well; a save that fails or is cancelled keeps it open.
  event->ignore();
  if (answer != CloseAnswer::Save)
    return;
  // saveFiles returns nothing, so the counter tells whether a task began: 4 before and 4 after
  // means none did. The flag is set before the call because the task starts inside it and may end
  // before it returns.
  const int tasksBefore = m_tasksStarted;
  m_closeAfterSave = true;
  saveFiles(unsaved, false);
  // The save dialog was cancelled: nothing runs, nothing closes.
  if (m_tasksStarted == tasksBefore)
    m_closeAfterSave = false;
}

void VTLMainWindow::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
  else
    event->ignore();
}

void VTLMainWindow::dropEvent(QDropEvent *event) {
  QStringList paths;
  for (const QUrl &url : event->mimeData()->urls())
    paths.append(url.toLocalFile());
  if (startupOptions()->jobSession) {
    bool singleFolder = false;
    const QString folder = jobFolderOfDrop(paths, &singleFolder);
    // Accepted here because the event no longer exists when the timer fires.
    event->acceptProposedAction();
    // The job dialog is modal: it runs after the drop has ended, not inside it.
    const QStringList dropped = singleFolder ? QStringList() : paths;
    // The lambda holds copies, since the locals are gone by the time it runs.
    QTimer::singleShot(
        0, this, [this, folder, singleFolder, dropped] { openJobSession(folder, singleFolder, dropped); });
    return;
  }
  openFiles(paths, true);
  event->acceptProposedAction();
}

// Gathers files that arrive one by one and opens them together 100 ms after the first. Files at 0,
// 20 and 60 ms form one batch, and one at 120 ms starts the next.
void VTLMainWindow::openFile(const QString &fileName) {
  if (!m_openScheduled) {
    m_openScheduled = true;
    QTimer::singleShot(100, this, [this] {
      // The list is copied and reset before opening, so a file that arrives during openFiles
      // starts a new batch.
      const QStringList batch = m_pendingFiles;
      m_openScheduled = false;
      m_pendingFiles.clear();
      openFiles(batch, true);
    });
  }
  m_pendingFiles.append(fileName);
}

void VTLMainWindow::slotApplyActivated() {
  if (const SharedVtlImage image = openFileManager()->currentImage())
    saveFiles({image}, false);
}

void VTLMainWindow::slotCancelActivated() {}

void VTLMainWindow::saveFiles(QList<SharedVtlImage> images) {
  saveFiles(images, false);
}

// The dialog is skipped only if the user's preserved settings are switched on and the caller does
// not force it. An empty list does nothing, not even show the dialog.
void VTLMainWindow::saveFiles(QList<SharedVtlImage> images, bool forceDialog) {
  if (images.isEmpty())
    return;
  const bool usePreserved = QSettings().value(QStringLiteral("bShouldUsePreservedSettings"), false).toBool();
  if (!usePreserved || forceDialog) {
    SaveFileDialog dialog(images, this);
    connect(&dialog, &SaveFileDialog::requestSaveImages, this,
            [this](const SaveDialogOptions &options, const QList<SharedVtlImage> &chosen) {
              startSaveTask(options, chosen);
            });
    dialog.exec();
    return;
  }
  startSaveTask(SaveFileDialog::loadSaveOptions(), images);
}

QSharedPointer<VtlSaveFilesTask> VTLMainWindow::createSaveTask(const QList<SharedVtlImage> &images,
                                                               const SaveDialogOptions &options) {
  // The deleter is deleteLater, so dropping the last pointer leaves the destruction to the event
  // loop.
  return QSharedPointer<VtlSaveFilesTask>(new VtlSaveFilesTask(images, options), &QObject::deleteLater);
}

void VTLMainWindow::startSaveTask(const SaveDialogOptions &options, const QList<SharedVtlImage> &images) {
  m_saveTask = createSaveTask(images, options);
  ++m_tasksStarted;
  m_saveCount = images.size();
  // Connected before start(), so that signals emitted while starting are not missed.
  connect(m_saveTask.data(), &SaveFilesTask::saveStarted, this, &VTLMainWindow::showProgress);
  connect(m_saveTask.data(), &SaveFilesTask::fileProcessed, this, &VTLMainWindow::updateProgress);
  connect(m_saveTask.data(), &SaveFilesTask::presetGenerated, this, &VTLMainWindow::onPresetGenerated);
  connect(m_saveTask.data(), &SaveFilesTask::saveFinished, this, &VTLMainWindow::closeProgress);
  m_saveTask->start();
}

void VTLMainWindow::showProgress(int filesCount) {
  // closeProgress only hides the dialog, so the one from the previous save is deleted here; on the
  // first save the pointer is null and delete does nothing.
  delete m_progressDialog;
  m_progressDialog =
      new QProgressDialog(tr("Processing files..."), tr("Cancel"), 0, filesCount, this, Qt::WindowFlags());
  // The weak pointer keeps the dialog from holding the task alive. The strong one taken on cancel
  // holds it for the length of that call.
  const QWeakPointer<VtlSaveFilesTask> task = m_saveTask;
  connect(m_progressDialog, &QProgressDialog::canceled, this, [task] {
    if (const QSharedPointer<VtlSaveFilesTask> running = task.toStrongRef())
      running->cancel();
  });
  // Reaching the last file would otherwise hide the dialog; that is left to closeProgress.
  m_progressDialog->setAutoClose(false);
  m_progressDialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint);
  m_progressDialog->setWindowModality(Qt::WindowModal);
  m_progressDialog->setValue(0);
  m_progressDialog->setMinimumSize(300, 100);
  m_progressDialog->show();
}

// Moves one step for each processed file. Cancelling hides the dialog, and files reported after
// that are not counted.
void VTLMainWindow::updateProgress() {
  if (m_progressDialog != nullptr && m_progressDialog->isVisible())
    m_progressDialog->setValue(m_progressDialog->value() + 1);
}

void VTLMainWindow::onPresetGenerated(QSharedPointer<Preset> preset, bool cropOn) {
  appTxtEventTriggeredImageSaved(preset, cropOn);
}

void VTLMainWindow::closeProgress(QList<SharedVtlImage> savedImages, QList<QString>, int failedCount) {
  if (m_progressDialog != nullptr)
    m_progressDialog->hide();
  // What was saved is no longer a change that closing would lose.
  for (const SharedVtlImage &image : savedImages)
    image->undoStack()->setClean();
  const bool cancelled = m_saveTask && m_saveTask->isCancelled();
  if (m_closeAfterSave && failedCount <= 0 && !cancelled) {
    // Closing from inside the task's signal would destroy the task under it.
    QTimer::singleShot(0, this, [this] {
      // close() passes through closeEvent again, which asks anew if photos are still unsaved. The
      // flag is cleared first so that this round starts afresh.
      m_closeAfterSave = false;
      close();
    });
    return;
  }
  m_closeAfterSave = false;
  showSaveResult(savedImages, failedCount);
}

void VTLMainWindow::showSaveResult(const QList<SharedVtlImage> &savedImages, int failedCount) {
  const int saved = savedImages.size();
  const bool cancelled = m_saveTask && m_saveTask->isCancelled();
  // Of 10 photos with 4 saved and 1 failed, 5 were skipped. A negative failure count is taken as
  // 0.
  const int skipped = std::max(0, m_saveCount - saved - std::max(failedCount, 0));
  QMessageBox box(this);
  box.setObjectName(QStringLiteral("largeMessageBox"));
  // A cancelled save must not read as complete: it says so and counts the photos it left unsaved.
  QString text = cancelled ? tr("Saving was cancelled, %n photo(s) saved.", nullptr, saved)
                           : tr("Corrections complete, %n photo(s) saved.", nullptr, saved);
  if (failedCount >= 1)
    text += QLatin1Char('\n') + tr("%n photo(s) not saved.", nullptr, failedCount);
  if (cancelled && skipped > 0)
    text += QLatin1Char('\n') + tr("%n photo(s) skipped.", nullptr, skipped);
  box.setText(text);
  if (failedCount >= 1) {
    box.setInformativeText(
        tr("Warning: %n photo(s) was not saved.  Click 'Leave Photo(s) Open' and save again - and "
           "verify the folder where the images will be saved.",
           nullptr, failedCount));
    box.addButton(tr("Leave photo(s) open", nullptr, saved), QMessageBox::RejectRole);
  } else {
    box.setInformativeText(
        tr("Click below to close the photo(s) you just saved, or click 'Done' to leave them open "
           "in %1.",
           nullptr, saved)
            .arg(QCoreApplication::applicationName()));
    box.addButton(tr("Done", nullptr, saved), QMessageBox::RejectRole);
  }
  QPushButton *close = box.addButton(tr("Close photo(s)", nullptr, saved), QMessageBox::AcceptRole);
  // Enter closes the saved photos, while Escape takes the reject button and leaves them open.
  box.setDefaultButton(close);
  box.exec();
  if (box.clickedButton() == close && !savedImages.isEmpty())
    closeImages(savedImages);
}
