#include "app/mainwindow/mainwindow.h"

#include <QDebug>
#include <QPointer>
#include <QSettings>
#include <QUndoGroup>

#include "app/mainwindow/startupoptions.h"
#include "app/mainwindow/ui_mainwindow.h"
#include "document/imageloader.h"
#include "document/imagemodel.h"
#include "document/openfilemanager.h"
#include "document/preloadbudget.h"
#include "document/qvtlplatform.h"
#include "document/sfbfacesmodel.h"
#include "model/combinedfuture.h"
#include "model/continuation.h"
#include "platform/base/processmemory.h"
#include "presets/preset.h"
#include "views/imagearea.h"
#include "views/pageitemwidget.h"
#include "widgets/slidercommits.h"

namespace {

// Runs `onEnd` once the combination has ended, finished or cancelled, unless the window is gone by then:
// a cancelled load (a photo closed meanwhile) must not leave the window waiting for ever.
template <typename F>
void whenSettled(MainWindow *window, const QSharedPointer<CombinedFuture> &combined, F onEnd) {
  QPointer<MainWindow> guard(window);
  auto run = [guard, combined, onEnd]() {
    if (guard)
      onEnd();
  };
  Continuation::after(combined->future(), run, run);
}

} // namespace

QList<SharedVtlImage> MainWindow::imagesToPreload(const QList<SharedVtlImage> &pageImages) const {
  QList<SharedVtlImage> result;
  int n = m_startupOptions->preloadSizeRatio;
  const QList<SharedVtlImage> open = m_openFileManager->openImages();
  const int count = open.size();
  if (count == 0 || pageImages.isEmpty())
    return result;
  const int last = open.indexOf(pageImages.last());
  for (int i = (last + 1) % count; i != last; i = (i + 1) % count) {
    if (result.contains(open.at(i)) || n == 0)
      break;
    result.append(open.at(i));
    --n;
  }
  return result;
}

void MainWindow::showPage(QList<SharedVtlImage> images) {
  if (m_pageLoading) {
    qDebug() << "m_pageLoading=true, numPendingLoads=" << m_imageLoader->pendingLoadCount();
    return;
  }
  m_pageLoading = true;
  m_ui->progressLabel->setText(tr("loading..."));

  QSharedPointer<CombinedFuture> combined = Continuation::allSettled();
  combined->add(Continuation::finished());
  if (images.isEmpty()) {
    m_ui->pageGridView->clearImages();
  } else {
    const int viewMode = m_ui->doubleViewButton->isChecked() ? 1 : 0;
    m_ui->pageGridView->displayImages(images, 1, 1, ImageArea::ViewMode(viewMode));
    m_ui->pageGridView->setCurrentImage(m_currentImage);
  }

  // The photos of the page left behind need their full size no longer; the preload refresh, which waits
  // for the loads, would tell them too late for a user who moves on quickly.
  for (const SharedVtlImage &left : qAsConst(m_shownPageImages))
    if (!images.contains(left))
      left->setShouldComputeFullRes(false);
  releaseLeftFullSizes(images);
  const int maxPending = m_imageLoader->maxPendingLoadPriority();
  int priority = int(images.size()) + (maxPending > 1000 ? maxPending + 1 : 1000);
  for (const SharedVtlImage &image : images) {
    image->setVisibilityStatus(ABOUT_TO_SHOW);
    image->setLoadPriority(priority--);
    connect(image.data(), &VtlImage::requestThumbChanged, m_ui->filmStripWidget,
            &FilmStripWidget::onThumbUpdated, Qt::UniqueConnection);
    combined->add(m_imageLoader->loadFull(image));
  }
  whenSettled(this, combined, [this, images] { onPageLoaded(images); });
}

void MainWindow::releaseLeftFullSizes(const QList<SharedVtlImage> &images) {
  // The loader lets a new photo load its full size only once the full sizes held leave it room, and the
  // preload refresh trims only while no load is pending, which a user moving on quickly never leaves
  // time for: photos off the new page let their full size go at once, and their previews beyond the
  // preview budget, earliest in the open list first, sparing the film strip's photos and the page's
  // preloads.
  const QList<SharedVtlImage> loaded = m_imageLoader->loadedOrLoading();
  qint64 fullBytes = 0;
  qint64 previewBytes = 0;
  for (const SharedVtlImage &image : loaded) {
    fullBytes += PreloadBudget::fullSizeCost(*image);
    previewBytes += PreloadBudget::previewCost(*image);
  }
  const qint64 maxFull = m_startupOptions->maxPreloadedFullBytes;
  const qint64 maxLow = m_startupOptions->maxPreloadedBytes;
  if (fullBytes <= maxFull && previewBytes <= maxLow)
    return;
  const QList<SharedVtlImage> strip = m_openFileManager->filmstripImages();
  const QList<SharedVtlImage> next = imagesToPreload(images);
  const bool trimFull = fullBytes > maxFull;
  const bool trimPreviews = previewBytes > maxLow;
  for (const SharedVtlImage &image : m_openFileManager->openImages()) {
    const bool fullDone = !trimFull || fullBytes <= maxFull / 2;
    const bool previewsDone = !trimPreviews || previewBytes <= maxLow / 2;
    if (fullDone && previewsDone)
      break;
    if (images.contains(image) || !loaded.contains(image))
      continue;
    const qint64 fullCost = PreloadBudget::fullSizeCost(*image);
    const bool dropFull = !fullDone && fullCost > 0;
    const bool dropPreview = !previewsDone && PreloadBudget::previewCost(*image) > 0 &&
                             !strip.contains(image) && !next.contains(image);
    if (!dropFull && !dropPreview)
      continue;
    m_imageLoader->unload(image);
    fullBytes -= fullCost;
    previewBytes -= PreloadBudget::previewCost(*image);
    qDebug() << (dropFull ? "UNLOAD FULL=" : "UNLOAD LOW=") << image->filePath();
  }
}

void MainWindow::onPageLoaded(const QList<SharedVtlImage> &images) {
  // What the photos left behind let go, a user browsing quickly never reaches the preload refresh.
  returnFreedMemory();
  updateSaveStatus();
  m_shownPageImages = QSet<SharedVtlImage>(images.begin(), images.end());
  m_pageLoading = false;

  const QList<SharedVtlImage> page = m_openFileManager->pageImages();
  if (images != page) {
    showPage(page);
    return;
  }
  if (images.isEmpty()) {
    m_ui->histogram->clearHistogram();
  } else {
    for (const SharedVtlImage &image : images)
      image->setVisibilityStatus(VISIBLE);
    ImageArea *area = currentArea();
    m_ui->cropWidget->setImageArea(area);
    if (area != nullptr)
      m_ui->pageGridView->setZoomMode(area->zoomMode());
    m_ui->pageGridView->setupFaceLayers();
    const QSettings settings;
    on_histogramClippingChanged(settings.value(QStringLiteral("ShowWhitesClipping"), false).toBool(),
                                settings.value(QStringLiteral("ShowBlacksClipping"), false).toBool());
  }
  emit pageLoaded(images);
}

void MainWindow::updatePreloadCache(QList<SharedVtlImage> images, bool preloadOnlyPassedImages) {
  if (m_pageLoading || m_imageLoader->pendingLoadCount() > 0)
    return;
  const QList<SharedVtlImage> toPreload = preloadOnlyPassedImages ? images : imagesToPreload(images);
  const QList<SharedVtlImage> loaded = m_imageLoader->loadedOrLoading();
  qint64 previewBytes = 0;
  for (const SharedVtlImage &image : loaded)
    previewBytes += PreloadBudget::previewCost(*image);
  qDebug() << "numPreloaded=" << loaded.size() << "bytes=" << previewBytes;

  const QList<SharedVtlImage> page = m_openFileManager->pageImages();
  const QSet<SharedVtlImage> pageSet(page.begin(), page.end());
  QSet<SharedVtlImage> lowCandidates(loaded.begin(), loaded.end());
  lowCandidates -= pageSet;
  lowCandidates -= QSet<SharedVtlImage>(toPreload.begin(), toPreload.end());

  int numPreloadedFull = 0;
  qint64 fullBytes = 0;
  QSet<SharedVtlImage> fullCandidates;
  for (const SharedVtlImage &image : loaded) {
    if (!(image->availableImages() & VtlImage::FULLRES_ORIGINAL))
      continue;
    ++numPreloadedFull;
    fullBytes += PreloadBudget::fullSizeCost(*image);
    if (!pageSet.contains(image)) {
      fullCandidates.insert(image);
      lowCandidates.remove(image);
    }
  }
  qDebug() << "numPreloadedFull=" << numPreloadedFull << "bytes=" << fullBytes;

  QSharedPointer<CombinedFuture> combined = Continuation::allSettled();
  combined->add(Continuation::finished());
  const QList<SharedVtlImage> open = m_openFileManager->openImages();
  for (const SharedVtlImage &image : open) {
    if (pageSet.contains(image))
      continue;
    image->setShouldComputeFullRes(false);
    image->setVisibilityStatus(NOT_VISIBLE);
  }
  // Each unload takes the photo's whole share off both counts.
  const auto unloadPhoto = [&](const SharedVtlImage &image) {
    combined->add(m_imageLoader->unload(image));
    fullBytes -= PreloadBudget::fullSizeCost(*image);
    previewBytes -= PreloadBudget::previewCost(*image);
    fullCandidates.remove(image);
    lowCandidates.remove(image);
  };
  // Closed photos go first and are counted off before the limits are tested.
  for (const SharedVtlImage &image : loaded) {
    if (!open.contains(image))
      unloadPhoto(image);
  }

  // The limits work with hysteresis: trimming starts above a limit and goes down to half of it, the photos
  // earliest in the open list first. A photo trimmed of its full size is unloaded completely and loads
  // again as a preview when it is needed.
  const qint64 maxFull = m_startupOptions->maxPreloadedFullBytes;
  if (fullBytes > maxFull) {
    for (const SharedVtlImage &image : open) {
      if (fullBytes <= maxFull / 2)
        break;
      if (!fullCandidates.contains(image) || m_shownPageImages.contains(image))
        continue;
      unloadPhoto(image);
      qDebug() << "UNLOAD FULL=" << image->filePath();
    }
  }
  const qint64 maxLow = m_startupOptions->maxPreloadedBytes;
  if (previewBytes > maxLow) {
    const QList<SharedVtlImage> strip = m_openFileManager->filmstripImages();
    for (const SharedVtlImage &image : open) {
      if (previewBytes <= maxLow / 2)
        break;
      if (!lowCandidates.contains(image) || m_shownPageImages.contains(image) || strip.contains(image))
        continue;
      unloadPhoto(image);
      qDebug() << "UNLOAD LOW=" << image->filePath();
    }
  }
  whenSettled(this, combined, [this, images, toPreload] { preload(images, toPreload); });
}

void MainWindow::preload(const QList<SharedVtlImage> &images, const QList<SharedVtlImage> &toPreload) {
  int priority = 500;
  for (const SharedVtlImage &image : toPreload)
    image->setLoadPriority(priority--);
  QSharedPointer<CombinedFuture> combined = Continuation::allSettled();
  combined->add(Continuation::finished());
  for (const SharedVtlImage &image : toPreload) {
    image->setVisibilityStatus(ABOUT_TO_SHOW);
    connect(image.data(), &VtlImage::requestThumbChanged, m_ui->filmStripWidget,
            &FilmStripWidget::onThumbUpdated, Qt::UniqueConnection);
    combined->add(m_imageLoader->loadFull(image));
  }
  whenSettled(this, combined, [this, images] { afterPreloading(images); });
}

void MainWindow::afterPreloading(const QList<SharedVtlImage> &images) {
  // The photos trimmed before the preloads have been deleted by now.
  returnFreedMemory();
  for (const SharedVtlImage &image : images)
    image->setVisibilityStatus(VISIBLE);
  const QList<SharedVtlImage> strip = m_openFileManager->filmstripImages();
  const QList<SharedVtlImage> loaded = m_imageLoader->loadedOrLoading();
  for (const SharedVtlImage &image : strip) {
    if (!loaded.contains(image)) {
      updatePreloadCache(strip, true);
      return;
    }
  }
}

void MainWindow::updateCurrentImage() {
  // Steps on their way belong to the photo the panels show now.
  SliderCommits::commitPending();
  const SharedVtlImage image = m_openFileManager->currentImage();
  if (!image)
    return;
  if (m_currentImage)
    disconnect(m_currentImage.data(), &VtlImage::requestVisibilityStatusChange, this,
               &MainWindow::updateCurrentImage);
  m_currentImage = image;
  if (image->visibilityStatus() != VISIBLE) {
    connect(image.data(), &VtlImage::requestVisibilityStatusChange, this, &MainWindow::updateCurrentImage,
            Qt::UniqueConnection);
    return;
  }
  m_ui->pageGridView->setCurrentImage(image);
  if (image->loadStatus() == CORRECTED) {
    m_ui->navigator->setVtlImage(image);
    setStrengthControls(image->uberParams() ? image->uberParams()->uberStrength : 100);
    m_undoGroup->setActiveStack(image->undoStack());
    updateThumbnailPhotos();
    connectCurrentImage();
    m_ui->cropWidget->imageChanged(image->fullResSize(), image->cropSettings());
    updateRawImageInfo();
  } else if (image->loadStatus() == LOAD_FAILED) {
    // A photo without a picture: the overview and the histogram must not go on showing the last photo.
    m_ui->navigator->setVtlImage(SharedVtlImage());
    m_ui->histogram->clearHistogram();
    // Nor may the RAW panel name the last photo's camera: a RAW file that cannot be developed has none.
    updateRawImageInfo();
    // A photo opened at start reaches the browsers only here: their tiles learn that nothing is coming.
    updateThumbnailPhotos();
  }
  disconnect(image.data(), &VtlImage::requestVisibilityStatusChange, this, &MainWindow::updateCurrentImage);
}

void MainWindow::releaseCurrentImage() {
  SliderCommits::commitPending();
  if (!m_currentImage)
    return;
  // A face drawn by hand but not yet accepted belongs to the photo that is going away.
  SFBFacesModel *faces = m_currentImage->sfbFacesModel();
  if (faces != nullptr && faces->isCreatingFace())
    faces->endFaceCreation(faces->creatingFaceId(), false);
  disconnect(m_currentImage.data(), &VtlImage::requestVisibilityStatusChange, this,
             &MainWindow::updateCurrentImage);
  disconnectCurrentImage();
  m_currentImage.reset();
}

void MainWindow::closeImages(const QList<SharedVtlImage> &images) {
  m_openFileManager->closeImages(images);
  // The window lets go of its photo when closing starts; a photo that stays at its index is not
  // announced again, so it is taken up again here.
  if (m_currentImage != m_openFileManager->currentImage())
    updateCurrentImage();
}

void MainWindow::connectCurrentImage() {
  if (!m_currentImageConnections.isEmpty()) {
    disconnectCurrentImage();
    qDebug() << "MainWindow::connectCurrentImage : Already connected";
  }
  const SharedVtlImage image = m_currentImage;
  VtlImage *photo = image.data();
  QList<QMetaObject::Connection> &links = m_currentImageConnections;

  links << connect(photo, &VtlImage::requestSFBFacesModelChange, m_ui->faceSelectionWidget,
                   [this, photo] { m_ui->faceSelectionWidget->setModel(photo->sfbFacesModel()); });
  m_ui->faceSelectionWidget->setModel(photo->sfbFacesModel());

  links << connect(m_ui->cropWidget, &CropWidget::requestSettingsChange, photo,
                   [this, photo](const CropSettings &settings, bool userTriggered) {
                     if (!(settings == photo->cropSettings()) && userTriggered) {
                       photo->setCropSettings(settings, NEW_STEP);
                     } else {
                       m_ui->cropWidget->setCropSettings(settings);
                       refreshHistogram();
                       if (photo->imageModel() != nullptr)
                         photo->imageModel()->updateCrop(settings);
                     }
                   });
  m_ui->cropWidget->setCropSettings(photo->cropSettings());
  refreshHistogram();

  links << connect(m_ui->graduatedFilterWidget, &GraduatedFilterWidget::maskChanging, photo,
                   &VtlImage::showMask);
  links << connect(m_ui->graduatedFilterWidget, &GraduatedFilterWidget::maskChangeFinished, photo,
                   &VtlImage::hideMask);
  links << connect(m_ui->presetCarousel, &PresetCarousel::requestActivatePreset, photo,
                   [photo](const QSharedPointer<Preset> &preset) {
                     photo->setPreset(preset, QStringLiteral("carousel"), NEW_STEP);
                   });
  links << connect(m_ui->presetWidget, &PresetWidget::requestActivatePreset, photo,
                   [photo](const QSharedPointer<Preset> &preset) {
                     photo->setPreset(preset, QStringLiteral("presetWidget"), NEW_STEP);
                   });
  links << connect(photo, &VtlImage::requestStateChange, this,
                   [this](const SharedVtlImageState &state, int properties) {
                     if (properties & CORRECTIONS) {
                       m_ui->presetCarousel->setCurrentPreset(state->preset);
                       m_ui->presetWidget->setCurrentPreset(state->preset);
                     }
                     if ((properties & UBER) && state->uberParams)
                       setStrengthControls(state->uberParams->uberStrength);
                     if (properties & CROP) {
                       m_ui->cropWidget->setCropSettings(state->cropSettings);
                       refreshHistogram();
                     }
                     loadPanels();
                   });
  m_ui->presetCarousel->setCurrentPreset(photo->preset());
  m_ui->presetWidget->setCurrentPreset(photo->preset());
  loadPanels();

  auto collapse = [this] {
    const QList<GenericToolWidget *> panels =
        m_ui->centralwidget->window()->findChildren<GenericToolWidget *>();
    for (GenericToolWidget *panel : panels)
      panel->applyAutoCollapse();
  };
  links << connect(m_ui->presetCarousel, &PresetCarousel::requestActivatePreset, this, collapse);
  links << connect(m_ui->presetWidget, &PresetWidget::requestActivatePreset, this, collapse);

  links << connect(photo, &VtlImage::requestImageChange, this, [this, image](int changes) {
    if (image->loadStatus() == CORRECTED && (changes & VtlImage::LOWRES_CORRECTED)) {
      doLowResPostApply(image);
      refreshHistogram();
    }
  });
  doLowResPostApply(image);

  if ((photo->loadStatus() == LOADED || photo->loadStatus() == CORRECTED) && photo->platform() != nullptr)
    links << connect(photo->platform(), &QVTLPlatform::progress, this, &MainWindow::updateProgressIndicator);
  links << connect(photo, &VtlImage::requestLatestPersistentPresetChange, this,
                   [this](const QSharedPointer<Preset> &preset) { setLatestPersistentPreset(preset); });
}

void MainWindow::disconnectCurrentImage() {
  m_ui->faceSelectionWidget->setModel(nullptr);
  for (const QMetaObject::Connection &connection : qAsConst(m_currentImageConnections))
    disconnect(connection);
  m_currentImageConnections.clear();
}

void MainWindow::updateSaveStatus() {
  // No save runs inside this window: the standalone window's save flow shows its own progress.
  m_ui->progressLabel->setText(QString());
}
