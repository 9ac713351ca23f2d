/*
 * Decides whether opened raw photos go to the raw editor, runs that editor, and brings its
 * settings back to the photos. routeRawFiles picks out the recognised raw files,
 * askOpenRawInEditor applies the stored choice or asks, and both overloads of openRawEditor end in
 * the one that shows the window. The main window stays disabled from then until the editor closes
 * or is destroyed, and takeRawSettings runs only on closing.
 */
#include "app/mainwindow/mainwindow.h"

#include <QCheckBox>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>

#include "app/mainwindow/ui_mainwindow.h"
#include "app/raweditor/raweditorwindow.h"
#include "document/openfilemanager.h"
#include "document/qvtlplatform.h"
#include "panels/raw/rawimageinfo.h"
#include "platform/params/vtlrawparams.h"

namespace {

// The stored value 0 opens the editor and 1 skips it; any other value, including the default 2,
// asks the user.
const QString rawOpenKey = QStringLiteral("AlwaysOpenRawEditor");

// Takes each working copy's settings over (or the photo's own when it had no copy) at full quality; an
// unchanged record pushes no step.
void takeRawSettings(const QList<SharedVtlImage> &images,
                     const QMap<SharedVtlImage, SharedVtlImage> &changes) {
  for (const SharedVtlImage &photo : images) {
    // QMap::value gives a null pointer for a photo missing from the map, which selects the photo's
    // own parameters on the next line.
    const SharedVtlImage copy = changes.value(photo);
    const QSharedPointer<VTLRAWParams> source = copy ? copy->rawParams() : photo->rawParams();
    if (!source)
      continue;
    // The record is a fresh copy, so clearing editorSettings does not alter the source.
    QSharedPointer<VTLRAWParams> record(new VTLRAWParams(*source));
    record->editorSettings = false;
    photo->setCorrectionParamsRaw(record);
  }
}

} // namespace

void MainWindow::routeRawFiles(const QStringList &files) {
  QList<SharedVtlImage> identified;
  for (const SharedVtlImage &image : m_openFileManager->rawImages())
    if (files.contains(image->filePath(), Qt::CaseSensitive) &&
        QVTLPlatform::rawCameraInfo(image->filePath(), nullptr, nullptr))
      identified.append(image);
  askOpenRawInEditor(identified);
}

void MainWindow::askOpenRawInEditor(const QList<SharedVtlImage> &images) {
  if (images.isEmpty())
    return;
  const int choice = QSettings().value(rawOpenKey, 2).toInt();
  if (choice == 0) {
    openRawEditor(images);
    return;
  }
  if (choice == 1)
    return;
  QMessageBox box(this);
  box.setObjectName(QStringLiteral("largeMessageBox"));
  box.setInformativeText(tr("You are opening RAW files. Would you like to develop them in the RAW Editor or "
                            "open them with default settings?"));
  QPushButton *open = box.addButton(tr("Open"), QMessageBox::RejectRole);
  QPushButton *develop = box.addButton(tr("Develop"), QMessageBox::AcceptRole);
  box.setCheckBox(new QCheckBox(tr("Remember this choice")));
  box.setDefaultButton(open);
  bool remember = false;
  // Capturing the local by reference works because the box is used only within this method, while
  // the variable is alive.
  connect(box.checkBox(), &QCheckBox::stateChanged, &box,
          [&remember](int state) { remember = state == Qt::Checked; });
  box.setWindowState(box.windowState() | Qt::WindowActive);
  dialogs().messageBox(&box);
  // Anything but a click on Develop counts as opening with default settings, and is stored as 1
  // when the choice is to be remembered.
  const bool developChosen = box.clickedButton() == develop;
  if (remember)
    QSettings().setValue(rawOpenKey, developChosen ? 0 : 1);
  if (developChosen)
    openRawEditor(images);
}

void MainWindow::openRawEditor(const QList<SharedVtlImage> &images) {
  openRawEditor(images, images.isEmpty() ? SharedVtlImage() : images.first());
}

void MainWindow::openRawEditor(const QList<SharedVtlImage> &images, const SharedVtlImage &start) {
  if (images.isEmpty())
    return;
  appNumEventTriggered("actions", "develop", double(images.size()));
  auto *editor = new RawEditorWindow();
  editor->setImagesToEdit(images, start);
  editor->show();
  setEnabled(false);
  // The closed handler may not assume the editor still exists, and a QPointer turns null when its
  // object is deleted. The image list is captured by value, which keeps the photos alive while the
  // editor is up.
  const QPointer<RawEditorWindow> guard(editor);
  connect(editor, &RawEditorWindow::closed, this,
          [this, images, guard](const QMap<SharedVtlImage, SharedVtlImage> &changes) {
            takeRawSettings(images, changes);
            setEnabled(true);
            if (guard)
              guard->releaseWhenSettled();
          });
  // An editor that goes away without closing must not leave the window disabled.
  connect(editor, &QObject::destroyed, this, [this] { setEnabled(true); });
  // The editor is created without a parent, so this connection is what ties its lifetime to the
  // window's.
  connect(this, &QObject::destroyed, editor, &QObject::deleteLater);
}

void MainWindow::onRawEditorRequested(EditorMode mode) {
  const SharedVtlImage current = m_openFileManager->currentImage();
  if (mode == CurrentImage) {
    if (current)
      openRawEditor({current});
    return;
  }
  // Any mode other than CurrentImage edits all raw images and passes the current one as the start,
  // which is null when no image is open.
  openRawEditor(m_openFileManager->rawImages(), current);
}

void MainWindow::updateRawImageInfo() {
  if (!m_currentImage)
    return;
  const RawImageInfo info = rawImageInfo(m_currentImage->platform());
  m_ui->RawAdjustmentsWidget->setRawImageInfo(info.isRaw, info.camera, info.lens);
  m_ui->RawAdjustmentsWidget->readRawParams(m_currentImage->rawParams());
}
