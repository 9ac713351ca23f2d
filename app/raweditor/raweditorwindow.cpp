/*
 * Edits working copies of RAW photos, with two paths that follow the file manager's selection. A
 * page change extends a chain of futures that shows and loads one photo at a time and queues the
 * one before it for unloading. An index change picks the current image, which the panel can edit
 * once its load status is CORRECTED. Panel changes become a new RAW record on that image, while
 * the image's own signals refresh the panel and the histogram. Closing only emits the result;
 * releaseWhenSettled unloads the copies and deletes the window.
 */
#include "app/raweditor/raweditorwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QPointer>
#include <QtDebug>

#include "app/raweditor/ui_raweditorwindow.h"
#include "document/imageloader.h"
#include "document/openfilemanager.h"
#include "document/qvtlplatform.h"
#include "model/combinedfuture.h"
#include "model/continuation.h"
#include "model/deferredfuture.h"
#include "panels/raw/rawimageinfo.h"
#include "platform/params/vtlrawparams.h"
#include "views/imagearea.h"
#include "views/pageitemwidget.h"

namespace {

// Finished once the source has ended, whether it finished or was cancelled, so that a chain after it
// goes on either way.
QFuture<void> whenSettled(const QFuture<void> &source) {
  // Both callbacks share ownership of the deferred future, which keeps it alive after this
  // function returns.
  QSharedPointer<DeferredFuture<void>> done = DeferredFuture<void>::create();
  Continuation::after(
      source, [done] { done->finish(); }, [done] { done->finish(); });
  return done->future();
}

// Records are held by shared pointer, so each holder that may change one on its own needs a
// separate copy.
QSharedPointer<VTLRAWParams> copyOf(const VTLRAWParams &params) {
  return QSharedPointer<VTLRAWParams>(new VTLRAWParams(params));
}

} // namespace

// The load chain starts out finished, so the first page change has nothing to wait for.
RawEditorWindow::RawEditorWindow(QWidget *parent)
    : QMainWindow(parent), m_ui(new Ui::RawEditorWindow), m_openFileManager(new OpenFileManager(this, 1)),
      m_imageLoader(new ImageLoader(0, this)), m_loadChain(Continuation::finished()) {
  setupUi();
  setupShortcuts();
  m_ui->pageGridView->setQuickCorrectButtonsVisible(false, false);

  OpenFileBrowserWidget *browser = m_ui->openFileBrowser;
  connect(m_openFileManager, &OpenFileManager::openFilesChanged, browser,
          &OpenFileBrowserWidget::setOpenFiles);
  connect(m_openFileManager, &OpenFileManager::currentFileIndexChanged, browser,
          &OpenFileBrowserWidget::setCurrentFileIndex);
  connect(browser, &OpenFileBrowserWidget::requestSetCurrentFileIndex, m_openFileManager,
          &OpenFileManager::setCurrentFileIndex);
  connect(browser, &OpenFileBrowserWidget::requestNextPage, m_openFileManager,
          &OpenFileManager::selectNextPage);
  connect(browser, &OpenFileBrowserWidget::requestPreviousPage, m_openFileManager,
          &OpenFileManager::selectPreviousPage);
  // From here until setCurrentImage finds the next photo developed, m_currentImage stays null, and
  // panel edits, copy and paste do nothing instead of reaching the photo just left.
  connect(m_openFileManager, &OpenFileManager::currentFileWillChange, this, [this] {
    if (!m_currentImage)
      return;
    disconnectCurrentImage();
    m_currentImage.reset();
  });
  connect(m_openFileManager, &OpenFileManager::currentFileIndexChanged, this,
          &RawEditorWindow::setCurrentImage);
  connect(m_openFileManager, &OpenFileManager::currentPageChanged, this,
          &RawEditorWindow::extendDisplayChain);
  connect(m_ui->RawWidget, &RAWWidget::changed, this, &RawEditorWindow::updateCurrentImageRawSettings);
  connect(m_ui->histogram, &HistogramWidget::changed, this, [this](bool whites, bool blacks) {
    for (ImageArea *area : m_ui->pageGridView->imageAreas())
      area->setWhitesBlacksClipping(whites, blacks);
  });
  connect(m_ui->rightToolBarToggle, &QToolButton::toggled, this, &RawEditorWindow::toggleRightToolBar);
  connect(m_ui->cancelButton, &QPushButton::clicked, this, &QWidget::close);
  connect(m_ui->openButton, &QPushButton::clicked, this, [this] {
    // Set before close(), because closeEvent reads it while close() is still running.
    m_accepted = true;
    close();
  });
  connect(m_ui->syncTopButton, &QPushButton::clicked, m_openFileManager,
          &OpenFileManager::synchronizeCurrentRawSettingsForward);
  connect(m_ui->syncButton, &QPushButton::clicked, m_openFileManager,
          &OpenFileManager::synchronizeCurrentRawSettingsForward);
  connect(m_ui->actionSync, &QAction::triggered, m_openFileManager,
          &OpenFileManager::synchronizeCurrentRawSettingsForward);
  connect(m_openFileManager, &OpenFileManager::currentFileIndexChanged, this, [this](int index) {
    // Synchronizing forward needs a photo after the current one: with three photos, indexes 0 and
    // 1 enable it, while index 2 and a negative index disable it.
    const bool follows = index >= 0 && index < m_openFileManager->openImages().size() - 1;
    m_ui->actionSync->setEnabled(follows);
    m_ui->syncButton->setEnabled(follows);
    m_ui->syncTopButton->setEnabled(follows);
  });
  m_ui->filmStripWidget->setOpenFileManager(m_openFileManager);
}

// The image's connections go first: their lambdas use m_ui, which is deleted before QObject's
// destructor would cut them.
RawEditorWindow::~RawEditorWindow() {
  disconnectCurrentImage();
  delete m_ui;
}

void RawEditorWindow::setupUi() {
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("RawEditorWindow"));
  m_ui->setupUi(this);
  retranslateUi();
}

void RawEditorWindow::retranslateUi() {
  // The form carries every text; the window is not translated again on a language change.
  m_ui->retranslateUi(this);
}

void RawEditorWindow::setupShortcuts() {
  const auto add = [this](const QKeySequence &key, QWidget *owner, Qt::ShortcutContext context) {
    auto *action = new QAction(this);
    action->setShortcut(key);
    action->setShortcutContext(context);
    owner->addAction(action);
    return action;
  };
  connect(add(QKeySequence(Qt::Key_Escape), this, Qt::WindowShortcut), &QAction::triggered, this,
          &QWidget::close);
  connect(add(QKeySequence(Qt::Key_Tab), this, Qt::WindowShortcut), &QAction::triggered, this,
          &RawEditorWindow::toggleSidePanels);
  // The plain arrows work only while the page grid or one of its children has the focus, which
  // leaves them to the panel's controls otherwise; the Shift combinations work in the whole
  // window.
  connect(add(QKeySequence(Qt::Key_Right), m_ui->pageGridView, Qt::WidgetWithChildrenShortcut),
          &QAction::triggered, m_openFileManager, &OpenFileManager::selectNextFile);
  connect(add(QKeySequence(Qt::Key_Left), m_ui->pageGridView, Qt::WidgetWithChildrenShortcut),
          &QAction::triggered, m_openFileManager, &OpenFileManager::selectPreviousFile);
  connect(add(QKeySequence(Qt::SHIFT + Qt::Key_Right), this, Qt::WindowShortcut), &QAction::triggered,
          m_openFileManager, &OpenFileManager::selectNextPage);
  connect(add(QKeySequence(Qt::SHIFT + Qt::Key_Left), this, Qt::WindowShortcut), &QAction::triggered,
          m_openFileManager, &OpenFileManager::selectPreviousPage);
  connect(add(QKeySequence(Qt::SHIFT + Qt::Key_Up), this, Qt::WindowShortcut), &QAction::triggered,
          m_openFileManager, &OpenFileManager::selectFirstFile);
  connect(add(QKeySequence(Qt::SHIFT + Qt::Key_Down), this, Qt::WindowShortcut), &QAction::triggered,
          m_openFileManager, &OpenFileManager::selectLastPage);
}

void RawEditorWindow::toggleSidePanels() {
  // One visible panel is enough to hide both; they are shown only when both are hidden. With the
  // tool bar hidden and the strip visible, the first press hides the strip and the second shows
  // both.
  const bool shown = m_ui->rightToolBar->isVisible() || m_ui->filmStripWidget->isStripVisible();
  m_ui->rightToolBar->setVisible(!shown);
  m_ui->rightToolBarToggle->setArrowType(shown ? Qt::LeftArrow : Qt::RightArrow);
  m_ui->filmStripWidget->setStripVisible(!shown);
}

void RawEditorWindow::toggleRightToolBar(bool visible) {
  m_ui->rightToolBar->setVisible(visible);
  m_ui->rightToolBarToggle->setArrowType(visible ? Qt::RightArrow : Qt::LeftArrow);
}

// The copies are opened in the order of the originals, so an original's index in images is also
// its copy's index in the manager. m_changes keeps the pairs for closeEvent.
void RawEditorWindow::setImagesToEdit(const QList<SharedVtlImage> &images, const SharedVtlImage &startImage) {
  m_changes.clear();
  QList<SharedVtlImage> copies;
  for (const SharedVtlImage &original : images) {
    const SharedVtlImage copy = makeSharedVtlImage(new VtlImage(original->filePath()));
    copy->setPreset(original->preset(), QString(), NO_UNDO);
    if (const QSharedPointer<VTLRAWParams> raw = original->rawParams()) {
      // The copy gets its own record, so edits here leave the original untouched until the opener
      // takes the result. A photo without a record gets one at its first panel edit.
      QSharedPointer<VTLRAWParams> record = copyOf(*raw);
      record->editorSettings = true;
      copy->setCorrectionParamsRaw(record);
    }
    copies.append(copy);
    m_changes.insert(original, copy);
  }
  m_openFileManager->closeAll();
  m_openFileManager->addImages(copies, true);
  if (startImage)
    m_openFileManager->setCurrentFileIndex(images.indexOf(startImage));
}

// Each page change adds two links, show and load, then finish the display, behind everything
// already pending. Going quickly from A to B to C therefore completes A before B starts loading,
// and B before C. Waiting through whenSettled lets a cancelled load pass, so it cannot block the
// pages after it.
void RawEditorWindow::extendDisplayChain(const QList<SharedVtlImage> &images) {
  if (images.isEmpty())
    return;
  const SharedVtlImage image = images.first();
  // The links may run after the window is gone; the QPointer is null by then, and they do nothing.
  const QPointer<RawEditorWindow> self(this);
  const QFuture<void> loaded =
      Continuation::after(whenSettled(m_loadChain), [self, image]() -> QFuture<void> {
        if (!self)
          return Continuation::finished();
        return self->showAndLoad(image);
      });
  m_loadChain = Continuation::after(whenSettled(loaded), [self, image] {
    if (self)
      self->showLoaded(image);
  });
}

// The photo is put on the page before its load begins. Its status goes from ABOUT_TO_SHOW here to
// VISIBLE in showLoaded, and to NOT_VISIBLE once another photo has replaced it.
QFuture<void> RawEditorWindow::showAndLoad(const SharedVtlImage &image) {
  m_ui->pageGridView->displayImages({image}, 1, 1, ImageArea::SINGLE_VIEW);
  m_ui->pageGridView->setCurrentImage(image);
  image->setVisibilityStatus(ABOUT_TO_SHOW);
  return m_imageLoader->loadFull(image);
}

void RawEditorWindow::showLoaded(const SharedVtlImage &image) {
  image->setVisibilityStatus(VISIBLE);
  PageItemWidget *cell = m_ui->pageGridView->currentCell();
  if (ImageArea *area = cell != nullptr ? cell->imageArea() : nullptr) {
    area->setDisplayMode(AbstractImageArea::DISPLAY_ORIGINAL);
    area->setOverlayTarget(AbstractImageArea::OVERLAY_ORIGINAL);
    area->enableWheelEvents(false);
    area->setZoomMode(AbstractImageArea::ZOOM_FIT);
  }
  updateRawImageInfo();
  // The previous photo is given up only now that its successor's load has settled. Showing the
  // same photo again must not queue it for unloading, hence the comparison.
  if (m_shownImage && m_shownImage != image) {
    m_shownImage->setVisibilityStatus(NOT_VISIBLE);
    m_imageLoader->queueForUnload(m_shownImage);
  }
  m_shownImage = image;
}

// Runs on an index change and again on load status changes, until the photo is CORRECTED. It asks
// the manager for the current photo rather than trusting the sender, since a photo left while
// loading keeps its connection and may still signal.
void RawEditorWindow::setCurrentImage() {
  const SharedVtlImage image = m_openFileManager->currentImage();
  if (!image)
    return;
  if (image->loadStatus() == CORRECTED) {
    m_currentImage = image;
    m_ui->pageGridView->setCurrentImage(image);
    connectCurrentImage();
    disconnect(image.data(), &VtlImage::requestLoadStatusChange, this, &RawEditorWindow::setCurrentImage);
  } else {
    // Several status changes may pass before CORRECTED, and each comes back here; the unique
    // connection keeps them from piling up. It needs a member function, as Qt cannot compare
    // lambdas.
    connect(image.data(), &VtlImage::requestLoadStatusChange, this, &RawEditorWindow::setCurrentImage,
            Qt::UniqueConnection);
  }
}

void RawEditorWindow::connectCurrentImage() {
  // setCurrentImage can arrive twice for one photo; without this, each signal would be handled
  // twice.
  if (!m_currentImageConnections.isEmpty()) {
    disconnectCurrentImage();
    qDebug() << "RawEditorWindow::connectCurrentImage : Already connected";
  }
  VtlImage *image = m_currentImage.data();
  m_currentImageConnections << connect(image, &VtlImage::requestStateChange, this,
                                       [this](const SharedVtlImageState &state, int props) {
                                         // Other property changes leave the panel alone, and the
                                         // state may be null.
                                         if ((props & RAW) != 0 && state)
                                           updateControls(state->rawParams);
                                       });
  updateControls(m_currentImage->rawParams());
  m_currentImageConnections << connect(image, &VtlImage::requestImageChange, this, [this](int changes) {
    if (!m_currentImage || m_currentImage->loadStatus() != CORRECTED ||
        (changes & VtlImage::LOWRES_CORRECTED) == 0)
      return;
    m_ui->histogram->updateHistogram(m_currentImage->platform(), true, nullptr);
    updateRawImageInfo();
  });
  // The photo was developed before these connections existed, so the first histogram is drawn
  // without waiting for a signal.
  m_ui->histogram->updateHistogram(m_currentImage->platform(), true, nullptr);
}

// The connections lead to lambdas, which can be cut only through the stored handles.
void RawEditorWindow::disconnectCurrentImage() {
  for (const QMetaObject::Connection &connection : qAsConst(m_currentImageConnections))
    disconnect(connection);
  m_currentImageConnections.clear();
}

void RawEditorWindow::updateControls(QSharedPointer<VTLRAWParams> params) {
  m_ui->RawWidget->readRawParams(params);
}

void RawEditorWindow::updateRawImageInfo() {
  if (!m_currentImage)
    return;
  const RawImageInfo info = rawImageInfo(m_currentImage->platform());
  m_ui->RawWidget->setRawImageInfo(info.isRaw, info.camera, info.lens);
  // A named light shows the tint and temperature its development used, which only the platform knows.
  QSharedPointer<VTLRAWParams> shown = m_currentImage->rawParams();
  int tint = 0;
  int temperature = 0;
  QVTLPlatform *platform = m_currentImage->platform();
  if (shown && platform != nullptr && platform->rawWhiteBalance(&tint, &temperature)) {
    // The development's values go into a copy, so that displaying them does not alter the photo's
    // stored settings.
    shown = QSharedPointer<VTLRAWParams>(new VTLRAWParams(*shown));
    shown->tint = tint;
    shown->temperature = temperature;
  }
  m_ui->RawWidget->showCameraWhiteBalance(shown);
}

void RawEditorWindow::updateCurrentImageRawSettings() {
  if (!m_currentImage)
    return;
  // Starts from the photo's present record, so fields the panel does not write keep their values;
  // a photo without one starts from the reset values. The new record leaves the one held by the
  // image unchanged.
  QSharedPointer<VTLRAWParams> record(new VTLRAWParams());
  if (const QSharedPointer<VTLRAWParams> current = m_currentImage->rawParams())
    *record = *current;
  else
    resetRawParams(*record);
  record->editorSettings = true;
  m_ui->RawWidget->writeRawParams(record);
  m_currentImage->setCorrectionParamsRaw(record);
}

void RawEditorWindow::on_actionCopySettings_triggered() {
  if (!m_currentImage || !m_currentImage->rawParams())
    return;
  m_ui->actionPasteSettings->setEnabled(true);
  // A snapshot: later edits of the source photo do not change what is pasted.
  m_copiedRawParams = copyOf(*m_currentImage->rawParams());
}

void RawEditorWindow::on_actionPasteSettings_triggered() {
  if (!m_currentImage || !m_copiedRawParams)
    return;
  // Copied again for each paste, so photos pasted from one source do not share a record.
  m_currentImage->setCorrectionParamsRaw(copyOf(*m_copiedRawParams));
}

void RawEditorWindow::closeEvent(QCloseEvent *event) {
  // The emitted map holds its own references, so the copies in it outlive the clearing of
  // m_changes.
  emit closed(m_accepted ? m_changes : QMap<SharedVtlImage, SharedVtlImage>());
  QMainWindow::closeEvent(event);
}

// Waits for the display chain, then for the unloads, and only then schedules the deletion. Both
// waits accept cancellation, so a cancelled load or unload does not keep the window alive.
void RawEditorWindow::releaseWhenSettled() {
  disconnectCurrentImage();
  m_currentImage.reset();
  const QPointer<RawEditorWindow> self(this);
  Continuation::after(whenSettled(m_loadChain), [self] {
    if (!self)
      return;
    // Every copy the loader still holds goes before the loader itself.
    QSharedPointer<CombinedFuture> unloads = Continuation::allSettled();
    // Keeps the set from being empty when the loader holds no image.
    unloads->add(Continuation::finished());
    for (const SharedVtlImage &image : self->m_imageLoader->loadedOrLoading())
      unloads->add(self->m_imageLoader->unload(image));
    self->m_shownImage.reset();
    self->m_changes.clear();
    Continuation::after(whenSettled(unloads->future()), [self] {
      if (self)
        self->deleteLater();
    });
  });
}
