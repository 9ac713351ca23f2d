#include "hostedition/lrmainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QUndoStack>

#include <memory>
#include <vector>

#include "app/mainwindow/startupoptions.h"
#include "document/openfilemanager.h"
#include "environment/environment.h"
#include "hostedition/lastusedpreset.h"
#include "hostedition/outputquality.h"
#include "hostedition/photocorrector.h"
#include "model/qvtlparams.h"
#include "presets/preset.h"

namespace {

// One photo as the user left it, taken before the loader lets go of it.
struct PhotoToCorrect {
  SharedVtlImage image;
  QString path;
  QSharedPointer<Preset> preset;
  std::unique_ptr<QVTLParams> params;
  QList<VTL_FACE> faces;
};

PhotoToCorrect snapshot(const SharedVtlImage &image) {
  PhotoToCorrect photo;
  photo.image = image;
  photo.path = image->filePath();
  photo.preset = image->preset();
  photo.faces = image->sfbFaces();
  if (photo.preset && photo.preset->params() != nullptr) {
    photo.params = std::make_unique<QVTLParams>(*photo.preset->params());
    // The strength the detector chose is the one the preview showed.
    if (photo.params->count() > 0)
      photo.params->block(0).strength = image->effectiveStrength();
  }
  return photo;
}

} // namespace

LRMainWindow::LRMainWindow(StartupOptions *startupOptions, QWidget *parent)
    : MainWindow(startupOptions, parent), m_outputQuality(kDefaultOutputQuality) {
  connect(this, &MainWindow::applyActivated, this, &LRMainWindow::slotApplyActivated);
  connect(this, &MainWindow::cancelActivated, this, &LRMainWindow::slotCancelActivated);
}

void LRMainWindow::openFile(const QString &fileName) {
  MainWindow::openFiles({fileName}, true);
}

void LRMainWindow::openFiles(const QStringList &fileNames) {
  // Photos handed over later do not take the current photo away from the user.
  MainWindow::openFiles(fileNames, openFileManager()->openImages().isEmpty());
}

void LRMainWindow::slotCancelActivated() {
  if (m_applying)
    return;
  finish(0);
}

void LRMainWindow::slotApplyActivated() {
  if (m_applying)
    return;
  const QList<SharedVtlImage> images = openFileManager()->openImages();
  const int count = images.size();
  if (count == 0) {
    finish(0);
    return;
  }
  m_applying = true;
  m_notCorrected.clear();
  QStringList reasons;

  // With none current the first photo speaks for the set.
  SharedVtlImage current = openFileManager()->currentImage();
  if (!current)
    current = images.first();
  writeLastUsedPreset(Environment::lastUsedPresetPath(), current->preset());

  std::vector<PhotoToCorrect> photos;
  photos.reserve(static_cast<std::size_t>(count));
  for (const SharedVtlImage &image : images)
    photos.push_back(snapshot(image));

  QProgressDialog progress(tr("Processing files..."), QString(), 0, count, this);
  progress.setObjectName(QStringLiteral("applyProgressDialog"));
  progress.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint);
  progress.setCancelButton(nullptr);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  progress.show();

  for (int i = 0; i < count; ++i) {
    progress.setValue(i);
    emit applyProgress(i, count);
    PhotoToCorrect &photo = photos[static_cast<std::size_t>(i)];
    // The loader must not be reading the file that is about to be replaced.
    waitForUnload(photo.image);
    int result = PhotoCorrector::failure;
    QString reason = QStringLiteral("the photo has no preset");
    if (photo.params) {
      PhotoCorrector corrector;
      result = corrector.correct(photo.path, photo.params.get(), m_outputQuality, Environment::appIdString(),
                                 photo.faces, &reason);
    }
    if (result == 0) {
      appTxtEventTriggeredImageSaved(photo.preset, false);
    } else {
      qWarning() << "Not corrected:" << photo.path << "result" << result << reason;
      m_notCorrected.append(photo.path);
      // The box names the photo once, at the start of its line; the reason is the platform's own English.
      reasons.append(reason.replace(photo.path, QStringLiteral("the file")));
    }
  }
  progress.setValue(count);
  emit applyProgress(count, count);
  progress.close();

  if (!m_notCorrected.isEmpty()) {
    // Each photo with why it was left alone: a full disk, a file made read-only or moved meanwhile.
    QStringList names;
    for (int i = 0; i < m_notCorrected.size(); ++i)
      names.append(QDir::toNativeSeparators(m_notCorrected[i]) + QStringLiteral(": ") + reasons[i]);
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("largeMessageBox"));
    box.setText(
        tr("%n photo(s) could not be corrected and were left as they were.", "", m_notCorrected.size()));
    box.setInformativeText(names.join(QLatin1Char('\n')));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
  }
  finish(m_notCorrected.isEmpty() ? 0 : notAllCorrectedExitCode);
}

bool LRMainWindow::currentPhotoSettled() const {
  const SharedVtlImage current = openFileManager()->currentImage();
  return !current || current->loadStatus() == CORRECTED || current->loadStatus() == LOAD_FAILED;
}

void LRMainWindow::unloadAndWait() {
  for (const SharedVtlImage &image : openFileManager()->openImages())
    waitForUnload(image);
}

void LRMainWindow::waitForUnload(const SharedVtlImage &image) {
  const QFuture<void> unloaded = unloadImage(image);
  if (unloaded.isFinished())
    return;
  // The unload ends in continuations on this thread, so the wait keeps the event loop turning.
  QEventLoop loop;
  QFutureWatcher<void> watcher;
  connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(unloaded);
  if (!unloaded.isFinished())
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void LRMainWindow::finish(int code) {
  m_exitCode = code;
  QCoreApplication::exit(code);
}

void LRMainWindow::closeEvent(QCloseEvent *event) {
  const QList<SharedVtlImage> unsaved = unsavedImages();
  // While an apply runs, or with nothing the user changed, closing goes on as for any window.
  if (m_applying || unsaved.isEmpty()) {
    MainWindow::closeEvent(event);
    return;
  }
  const CloseAnswer answer = askToSaveBeforeClosing(unsaved.size());
  // Save is the Apply and Don't save the Cancel of the window, each ending with its own exit code.
  event->ignore();
  if (answer == CloseAnswer::Save)
    slotApplyActivated();
  else if (answer == CloseAnswer::DontSave)
    slotCancelActivated();
}
