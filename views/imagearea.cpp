/*
 * Hosts one view, either a SingleImageArea or a DoubleImageArea, and passes the AbstractImageArea
 * calls on to it while re-emitting its signals as its own. Changing the view mode destroys the
 * hosted view and builds another, so the image, clipping, overlay target and shown layers are also
 * remembered here and applied to the new one. A busy indicator covers the wait for a photo's
 * corrections and is rebuilt along with the view. Code that keeps a pointer from hostedView() must
 * renew it on hostedViewChanged.
 */
#include "views/imagearea.h"

#include <QFont>
#include <QHBoxLayout>
#include <QTimer>

#include "views/doubleimagearea.h"
#include "views/singleimagearea.h"
#include "views/waitingspinnerwidget.h"

ImageArea::ImageArea(QWidget *parent) : QWidget(parent) {
  qRegisterMetaType<ImageArea::ViewMode>("ImageArea::ViewMode");
  // Comes first, because the calls below use m_hostedView and m_hostedWidget.
  createHostedView(SINGLE_VIEW);
  m_hostedView->setOverlayTarget(OVERLAY_CORRECTED);
  connectViewSignals();
  createBusyIndicator();
}

QWidget *ImageArea::hostedView() const {
  return m_hostedWidget;
}

// Both pointers refer to the same object: m_hostedWidget for layout, signals and deletion,
// m_hostedView for the interface calls. They must be set and cleared together. A widget can have
// only one layout, so a previous one has to be deleted before this runs.
void ImageArea::createHostedView(ViewMode mode) {
  if (mode == SIDE_BY_SIDE) {
    auto *view = new DoubleImageArea(this);
    m_hostedWidget = view;
    m_hostedView = view;
  } else {
    auto *view = new SingleImageArea(this);
    m_hostedWidget = view;
    m_hostedView = view;
  }
  m_layout = new QHBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->addWidget(m_hostedWidget);
}

void ImageArea::connectViewSignals() {
  // By signature: the two hosted classes declare the same notifications.
  connect(m_hostedWidget, SIGNAL(shownRegionChanged(QRectF)), this, SIGNAL(shownRegionChanged(QRectF)));
  connect(m_hostedWidget, SIGNAL(zoomChanged(float)), this, SIGNAL(zoomChanged(float)));
  connect(m_hostedWidget, SIGNAL(zoomModeChanged(AbstractImageArea::ZoomMode)), this,
          SIGNAL(zoomModeChanged(AbstractImageArea::ZoomMode)));
}

void ImageArea::createBusyIndicator() {
  m_busyIndicator = new WaitingSpinnerWidget(this, true, true);
  const QColor accent(70, 210, 242);
  m_busyIndicator->setColor(accent);
  m_busyIndicator->setRevolutionsPerSecond(0.75);
  m_busyIndicator->setInnerRadius(20);
  m_busyIndicator->setLineLength(20);
  m_busyIndicator->setLineWidth(4);
  QFont font(QStringLiteral("Open Sans"), 14);
  font.setBold(true);
  m_busyIndicator->setTextFont(font);
  m_busyIndicator->setTextColor(accent);
  m_busyIndicator->setText(tr("Applying Vantelo"));
  m_busyIndicator->hide();
}

void ImageArea::hideBusyIndicator() {
  if (m_busyIndicator != nullptr)
    m_busyIndicator->stop();
}

void ImageArea::setVtlImage(SharedVtlImage image) {
  // Without this, a late status change of the previous photo would hide the indicator started for
  // the new one.
  disconnect(m_loadStatusConnection);
  m_image = image;
  if (!image.isNull()) {
    switch (image->loadStatus()) {
    case LOAD_FAILED:
    // Corrections already active: nothing to wait for, and an indicator left from the previous photo
    // would keep the area disabled.
    case CORRECTED:
      hideBusyIndicator();
      break;
    default:
      m_busyIndicator->start();
      break;
    }
    // Any status change ends the wait, whatever its value. The handler looks up m_busyIndicator
    // when it runs, so it also works after setViewMode() has replaced the indicator.
    m_loadStatusConnection =
        connect(image.data(), &VtlImage::requestLoadStatusChange, this, [this](int) { hideBusyIndicator(); });
  } else {
    hideBusyIndicator();
  }
  m_hostedView->setVtlImage(image);
}

void ImageArea::setViewMode(ImageArea::ViewMode mode) {
  if (mode == m_viewMode)
    return;
  // Region and zoom have to be read now, as the view that holds them is deleted below.
  const QRectF oldRegion = m_hostedView->shownRegion();
  const ZoomMode oldZoomMode = m_hostedView->zoomMode();
  const float oldZoom = m_hostedView->zoom();
  m_viewMode = mode;
  // Only the layout, the view and the indicator go; widgets others placed on the area stay.
  delete m_layout;
  m_layout = nullptr;
  if (m_busyIndicator != nullptr && m_busyIndicator->isSpinning())
    m_busyIndicator->stop();
  // Deleting a layout does not delete the widgets in it, so the indicator and the view are deleted
  // one by one.
  delete m_busyIndicator;
  m_busyIndicator = nullptr;
  delete m_hostedWidget;
  m_hostedWidget = nullptr;
  m_hostedView = nullptr;

  createHostedView(mode);
  createBusyIndicator();
  // Calls the view and not this class's setVtlImage(), so the load-status connection of the
  // current photo stays as it is.
  m_hostedView->setVtlImage(m_image);
  m_hostedView->setWhitesBlacksClipping(m_showWhites, m_showBlacks);
  m_hostedView->setOverlayTarget(m_overlayTarget);
  if (m_sfbFacesLayerShown)
    m_hostedView->showSfbFacesLayer();
  if (m_fdFacesLayerShown)
    m_hostedView->showFdFacesLayer();
  if (m_pointLayerShown)
    m_hostedView->showPointSelectionLayer(m_pointModel.data());
  // Connected only after the state has been restored, so signals the new view emits during those
  // steps are not passed on to the area's listeners.
  connectViewSignals();
  m_hostedWidget->show();
  emit hostedViewChanged(m_hostedWidget);

  // Only a manual zoom is carried over by value. The work waits for the event loop, so receivers
  // of hostedViewChanged have finished with the new view before its zoom and position are set.
  if (oldZoomMode == ZOOM_MANUAL) {
    QWidget *view = m_hostedWidget;
    QTimer::singleShot(0, this, [this, view, oldZoom, oldRegion] {
      // Dropped when another change of view mode replaced the view meanwhile.
      if (view != m_hostedWidget)
        return;
      // Zoom comes first, so that the centring is done at the final scale.
      m_hostedView->setZoom(oldZoom);
      m_hostedView->centerOn(oldRegion.center());
    });
  }
}

QRectF ImageArea::shownRegion() {
  return m_hostedView->shownRegion();
}

float ImageArea::zoom() {
  return m_hostedView->zoom();
}

AbstractImageArea::ZoomMode ImageArea::zoomMode() {
  return m_hostedView->zoomMode();
}

AbstractImageArea::DisplayMode ImageArea::displayMode() {
  return m_hostedView->displayMode();
}

void ImageArea::centerOn(QPointF point) {
  m_hostedView->centerOn(point);
}

double ImageArea::sliderPosition() {
  // Outside split mode the view is not asked, and -1.0 stands for "no slider". A DoubleImageArea
  // reports split mode but gives the same -1.0 itself.
  return displayMode() == DISPLAY_SPLIT ? m_hostedView->sliderPosition() : -1.0;
}

void ImageArea::setSliderPosition(double pos) {
  if (displayMode() == DISPLAY_SPLIT)
    m_hostedView->setSliderPosition(pos);
}

void ImageArea::showSfbFacesLayer() {
  m_hostedView->showSfbFacesLayer();
  // Remembered for setViewMode(), which shows the layer again on a new view. The other layer flags
  // work the same way.
  m_sfbFacesLayerShown = true;
}

void ImageArea::hideSfbFacesLayer() {
  m_hostedView->hideSfbFacesLayer();
  m_sfbFacesLayerShown = false;
}

void ImageArea::showFdFacesLayer() {
  m_hostedView->showFdFacesLayer();
  m_fdFacesLayerShown = true;
}

void ImageArea::hideFdFacesLayer() {
  m_hostedView->hideFdFacesLayer();
  m_fdFacesLayerShown = false;
}

QRect ImageArea::regionLimitedToMaxZoom(QRect region) {
  return m_hostedView->regionLimitedToMaxZoom(region);
}

void ImageArea::showPointSelectionLayer(ImagePointSelectionModel *model) {
  m_hostedView->showPointSelectionLayer(model);
  m_pointLayerShown = true;
  m_pointModel = model;
}

void ImageArea::hidePointSelectionLayer() {
  m_hostedView->hidePointSelectionLayer();
  // The model pointer is left in place; the flag alone decides whether setViewMode() shows the
  // layer again.
  m_pointLayerShown = false;
}

void ImageArea::setImageModel(ImageModel *model) {
  m_hostedView->setImageModel(model);
}

ImageModel *ImageArea::imageModel() {
  return m_hostedView->imageModel();
}

void ImageArea::setSfbFacesModel(SFBFacesModel *model) {
  m_hostedView->setSfbFacesModel(model);
}

SFBFacesModel *ImageArea::sfbFacesModel() {
  return m_hostedView->sfbFacesModel();
}

void ImageArea::setShownRegion(QRectF imageRegion) {
  m_hostedView->setShownRegion(imageRegion);
}

void ImageArea::setZoom(float zoom, QPoint viewAnchor) {
  m_hostedView->setZoom(zoom, viewAnchor);
}

void ImageArea::enableWheelEvents(bool enabled) {
  m_hostedView->enableWheelEvents(enabled);
}

void ImageArea::zoomIn(QPoint viewAnchor) {
  m_hostedView->zoomIn(viewAnchor);
}

void ImageArea::zoomOut(QPoint viewAnchor) {
  m_hostedView->zoomOut(viewAnchor);
}

void ImageArea::setZoomMode(AbstractImageArea::ZoomMode mode) {
  m_hostedView->setZoomMode(mode);
}

void ImageArea::setWhitesBlacksClipping(bool bShowWhitesClipping, bool bShowBlacksClipping) {
  // Stored as well as forwarded, because a view created later starts without these settings and
  // gets them from here.
  m_showWhites = bShowWhitesClipping;
  m_showBlacks = bShowBlacksClipping;
  m_hostedView->setWhitesBlacksClipping(bShowWhitesClipping, bShowBlacksClipping);
}

void ImageArea::setDisplayMode(AbstractImageArea::DisplayMode mode) {
  m_hostedView->setDisplayMode(mode);
}

void ImageArea::setOverlayTarget(AbstractImageArea::OverlayTarget overlayTarget) {
  m_overlayTarget = overlayTarget;
  m_hostedView->setOverlayTarget(overlayTarget);
}

void ImageArea::resetPreviewSlider() {
  m_hostedView->resetPreviewSlider();
}

void ImageArea::centerPreviewSlider() {
  m_hostedView->centerPreviewSlider();
}
