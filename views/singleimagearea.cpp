#include "views/singleimagearea.h"

#include <algorithm>
#include <cmath>

#include <QDebug>
#include <QGestureEvent>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "document/imagemodel.h"
#include "document/sfbfacesmodel.h"
#include "model/continuation.h"
#include "views/clippingoverlays.h"
#include "views/imageitem.h"
#include "views/itemclipper.h"
#include "views/maskoverlayjob.h"
#include "views/overlays/discarditem.h"
#include "views/overlays/fdfaceslayer.h"
#include "views/overlays/imagepointselectionlayer.h"
#include "views/overlays/sfbfaceslayer.h"
#include "views/splitview.h"
#include "views/splitviewmodel.h"

namespace {

// Room left around a fitted photo, in view pixels.
constexpr int kFitMargin = 5;
// One wheel notch; high-resolution wheels and touchpads send fractions of it.
constexpr int kWheelStep = 120;

} // namespace

const QVector<float> &SingleImageArea::zoomSteps() {
  static const QVector<float> steps = {0.05f, 0.1f, 0.2f,  0.3f, 0.4f,  0.5f, 0.6f, 0.7f, 0.8f,
                                       0.9f,  1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f};
  return steps;
}

SingleImageArea::SingleImageArea(QWidget *parent)
    : QGraphicsView(parent), m_scene(new QGraphicsScene(this)), m_splitView(new SplitView()),
      m_clipper(new ItemClipper()), m_originalItem(new ImageItem()), m_correctedItem(new ImageItem()) {
  qRegisterMetaType<AbstractImageArea::ZoomMode>("AbstractImageArea::ZoomMode");
  qRegisterMetaType<SharedVtlImage>("SharedVtlImage");
  // A handful of items: no index to keep, and a moving split repaints only the strip it crosses.
  m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
  setScene(m_scene);
  setAcceptDrops(false);
  setBackgroundBrush(QColor(27, 27, 27));
  setAlignment(Qt::AlignCenter);
  setDragMode(QGraphicsView::ScrollHandDrag);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grabGesture(Qt::PinchGesture);
  // Antialiasing is high quality and the default pen non-cosmetic in this Qt already.
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  // Only the photo changes between frames; redraw just what moved.
  setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
  // The view paints every pixel itself (background around the photo, the photo over the rest), so the
  // viewport is not cleared first.
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
  rebuildScene();
  updateItemsVisibility();
}

SingleImageArea::~SingleImageArea() {
  disconnect(m_splitConnection);
  for (QGraphicsItem *item :
       {static_cast<QGraphicsItem *>(m_splitView), static_cast<QGraphicsItem *>(m_clipper)})
    if (item->scene() != nullptr)
      m_scene->removeItem(item);
  // The split item lets go of the photos it holds; the clipper would delete them with itself.
  delete m_splitView;
  for (ImageItem *item : {m_originalItem, m_correctedItem}) {
    item->setParentItem(nullptr);
    if (item->scene() != nullptr)
      m_scene->removeItem(item);
  }
  delete m_clipper;
  delete m_originalItem;
  delete m_correctedItem;
}

bool SingleImageArea::hasCrop() const {
  return !m_imageModel.isNull() && m_imageModel->fullResCropRect().width() > 0.0 &&
         m_imageModel->fullResCropRect().height() > 0.0;
}

QRectF SingleImageArea::cropRect() const {
  return m_imageModel.isNull() ? QRectF() : m_imageModel->fullResCropRect();
}

QRectF SingleImageArea::sceneToImage(const QRectF &sceneRegion) const {
  if (m_imageModel.isNull())
    return sceneRegion;
  return m_imageModel->transform().inverted().mapRect(sceneRegion);
}

QRectF SingleImageArea::imageToScene(const QRectF &imageRegion) const {
  if (m_imageModel.isNull())
    return imageRegion;
  return m_imageModel->transform().mapRect(imageRegion);
}

void SingleImageArea::rebuildScene() {
  for (QGraphicsItem *item :
       {static_cast<QGraphicsItem *>(m_splitView), static_cast<QGraphicsItem *>(m_clipper)})
    if (item->scene() != nullptr)
      m_scene->removeItem(item);
  disconnect(m_splitConnection);
  if (m_displayMode == DISPLAY_SPLIT) {
    m_scene->addItem(m_splitView);
    m_splitView->setItems(m_originalItem, m_correctedItem);
    m_splitView->setSplitRect(m_shownSceneRegion);
    m_splitView->setZoom(m_zoom);
    m_splitConnection = connect(m_splitView, &SplitView::splitterPositionChanged, this,
                                &SingleImageArea::sliderPositionChanged);
  } else {
    m_scene->addItem(m_clipper);
    m_clipper->setRect(m_shownSceneRegion);
    // Out of the split item's clippers, and whichever photo is not shown out of this one.
    m_splitView->setItems(nullptr, nullptr);
    for (QGraphicsItem *child : m_clipper->childItems()) {
      m_scene->removeItem(child);
      child->setParentItem(nullptr);
    }
    ImageItem *shown = m_displayMode == DISPLAY_ORIGINAL ? m_originalItem : m_correctedItem;
    if (shown->scene() != nullptr)
      m_scene->removeItem(shown);
    shown->setParentItem(m_clipper);
  }
}

void SingleImageArea::updateFitZoom() {
  // An empty crop has no size to fit; the view then shows nothing and keeps its zoom.
  if (!hasCrop())
    return;
  const QRectF crop = cropRect();
  const QSize area = viewport()->size();
  m_fitZoom = static_cast<float>(
      std::min((area.width() - kFitMargin) / crop.width(), (area.height() - kFitMargin) / crop.height()));
}

void SingleImageArea::applyZoom() {
  if (!hasCrop())
    return;
  const QRectF crop = cropRect();
  const QSize area = viewport()->size();
  const float w = static_cast<float>((area.width() - kFitMargin) / crop.width());
  const float h = static_cast<float>((area.height() - kFitMargin) / crop.height());
  if (m_zoomMode == ZOOM_FIT)
    m_zoom = std::min(w, h);
  else if (m_zoomMode == ZOOM_FILL)
    m_zoom = std::max(w, h);
  // A manual zoom never goes below the fit zoom, nor above the largest zoom when the fit is larger.
  const float floor = m_zoomMode == ZOOM_MANUAL ? std::min(m_fitZoom, kMaxZoom) : m_fitZoom;
  if (floor > m_zoom)
    m_zoom = floor;
  const QPointF centre = m_shownSceneRegion.isValid() ? m_shownSceneRegion.center() : crop.center();
  setSceneRect(crop);
  setTransform(QTransform::fromScale(m_zoom, m_zoom));
  QGraphicsView::centerOn(centre);
  updateZoomDependents();
  viewport()->update();
  emit zoomChanged(m_zoom);
}

void SingleImageArea::updateZoomDependents() {
  if (m_image.isNull() || m_imageModel.isNull())
    return;
  if (m_displayMode == DISPLAY_SPLIT)
    m_splitView->setZoom(m_zoom);
  for (SFBFacesLayer *layer : m_sfbFacesLayers)
    if (layer != nullptr)
      layer->setZoom(m_zoom);
  for (ImagePointSelectionLayer *layer : m_pointLayers)
    if (layer != nullptr)
      layer->setZoom(m_zoom);
  const int fullWidth = m_imageModel->fullResCropRect().toRect().width();
  const int lowWidth = m_imageModel->lowResCropRect().toRect().width();
  // Full resolution is needed once one preview pixel would cover more than one device pixel.
  if (lowWidth > 0) {
    const double previewPixel = static_cast<double>(fullWidth) / lowWidth * m_zoom * devicePixelRatioF();
    m_image->setShouldComputeFullRes(previewPixel > 1.0);
  }
  const int available = m_image->availableImages();
  updateOriginalItem(available);
  updateCorrectedItem(available);
}

void SingleImageArea::updateShownRegion() {
  if (m_imageModel.isNull())
    return;
  const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
  const QRectF crop = cropRect();
  m_shownSceneRegion = hasCrop() ? crop.intersected(visible) : QRectF();
  if (m_displayMode == DISPLAY_SPLIT)
    m_splitView->setSplitRect(m_shownSceneRegion);
  else
    m_clipper->setRect(m_shownSceneRegion);
  emit shownRegionChanged(sceneToImage(m_shownSceneRegion));
}

QRectF SingleImageArea::shownRegion() {
  return sceneToImage(m_shownSceneRegion);
}

void SingleImageArea::setZoom(float zoom, QPoint viewAnchor) {
  setZoomMode(ZOOM_MANUAL);
  if (zoom == m_zoom)
    return;
  const bool anchored = !viewAnchor.isNull();
  QPointF anchoredScenePoint;
  if (anchored) {
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    // Steps about an unchanged anchor keep the exact point of the first step, so that whole-pixel
    // scrolling does not let the point drift step by step.
    const bool sameAnchor = viewAnchor == m_anchorView && m_anchorZoom == m_zoom &&
                            mapToScene(viewport()->rect().center()) == m_anchorCentre;
    anchoredScenePoint = sameAnchor ? m_anchorScene : mapToScene(viewAnchor);
  }
  zoom = std::max(zoom, m_fitZoom);
  if (zoom > kMaxZoom)
    zoom = kMaxZoom;
  if (zoom <= kMinZoom)
    zoom = kMinZoom;
  m_zoom = zoom;
  applyZoom();
  if (anchored) {
    // Centre the view so that the remembered point is under the anchor again.
    const QPointF middle(viewport()->width() / 2.0, viewport()->height() / 2.0);
    QGraphicsView::centerOn(anchoredScenePoint - (QPointF(viewAnchor) - middle) / m_zoom);
    m_anchorView = viewAnchor;
    m_anchorScene = anchoredScenePoint;
    m_anchorZoom = m_zoom;
    m_anchorCentre = mapToScene(viewport()->rect().center());
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
  }
  updateShownRegion();
}

void SingleImageArea::zoomIn(QPoint viewAnchor) {
  const float ratio = static_cast<float>(devicePixelRatioF());
  const float deviceZoom = m_zoom * ratio;
  if (deviceZoom >= kMaxZoom)
    return;
  for (float step : zoomSteps()) {
    if (step > deviceZoom) {
      setZoom(step / ratio, viewAnchor);
      return;
    }
  }
}

void SingleImageArea::zoomOut(QPoint viewAnchor) {
  const float ratio = static_cast<float>(devicePixelRatioF());
  const float deviceZoom = m_zoom * ratio;
  if (deviceZoom <= kMinZoom)
    return;
  const QVector<float> &steps = zoomSteps();
  for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
    if (*it < deviceZoom) {
      setZoom(*it / ratio, viewAnchor);
      return;
    }
  }
}

void SingleImageArea::enableWheelEvents(bool enabled) {
  m_wheelEnabled = enabled;
}

void SingleImageArea::setZoomMode(AbstractImageArea::ZoomMode mode) {
  if (mode == m_zoomMode)
    return;
  m_zoomMode = mode;
  emit zoomModeChanged(mode);
  if (mode == ZOOM_FIT || mode == ZOOM_FILL)
    applyZoom();
  updateShownRegion();
}

void SingleImageArea::setShownRegion(QRectF imageRegion) {
  if (!hasCrop())
    return;
  if (m_zoomMode == ZOOM_FIT) {
    m_zoomMode = ZOOM_MANUAL;
    emit zoomModeChanged(ZOOM_MANUAL);
  }
  const QRectF region = imageToScene(imageRegion).intersected(cropRect());
  if (region.isEmpty())
    return;
  setSceneRect(cropRect());
  fitInView(region, Qt::KeepAspectRatio);
  updateShownRegion();
  m_zoom = static_cast<float>(transform().m11());
  updateZoomDependents();
  emit zoomChanged(m_zoom);
}

void SingleImageArea::scrollInStepWith(const SingleImageArea &other) {
  if (m_imageModel.isNull() || other.transform() != transform() || other.sceneRect() != sceneRect())
    return;
  // Scroll values are whole view pixels from the scene rectangle's corner: with the same scale and
  // scene rectangle, equal values put the same photo pixel at both corners, with no centre rounding.
  horizontalScrollBar()->setValue(other.horizontalScrollBar()->value());
  verticalScrollBar()->setValue(other.verticalScrollBar()->value());
  updateShownRegion();
}

void SingleImageArea::centerOn(QPointF point) {
  if (m_imageModel.isNull())
    return;
  QGraphicsView::centerOn(m_imageModel->transform().map(point));
  updateShownRegion();
}

QRect SingleImageArea::regionLimitedToMaxZoom(QRect region) {
  if (m_imageModel.isNull()) {
    qDebug() << "NO IMAGE MODEL: SingleImageArea::regionLimitedToMaxZoom";
    return QRect();
  }
  const QTransform transform = m_imageModel->transform();
  const QRect s = transform.mapRect(QRectF(region)).toRect();
  const QRect crop = cropRect().toRect();
  if (!crop.contains(s) || s.isEmpty())
    return region;
  const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
  const double m = this->transform().m11();
  const double p = devicePixelRatioF();
  const double need = static_cast<double>(s.width()) / s.height() < visible.width() / visible.height()
                          ? visible.height() * m * p / s.height()
                          : visible.width() * m * p / s.width();
  const double g = std::max(1.0, need / kMaxZoom);
  const QPoint c = s.center();
  const QRect grown(static_cast<int>(c.x() - s.width() * g * 0.5),
                    static_cast<int>(c.y() - s.height() * g * 0.5), static_cast<int>(s.width() * g),
                    static_cast<int>(s.height() * g));
  return transform.inverted().mapRect(QRectF(grown.intersected(crop))).toRect();
}

double SingleImageArea::sliderPosition() {
  return m_displayMode == DISPLAY_SPLIT ? m_splitView->model()->splitterPos() : -1.0;
}

void SingleImageArea::setSliderPosition(double pos) {
  if (m_displayMode == DISPLAY_SPLIT)
    m_splitView->model()->setSplitterPos(pos);
}

void SingleImageArea::centerPreviewSlider() {
  setZoomMode(ZOOM_FIT);
  if (m_displayMode == DISPLAY_SPLIT)
    m_splitView->centerSplitter();
}

void SingleImageArea::resetPreviewSlider() {
  if (m_displayMode == DISPLAY_SPLIT)
    m_splitView->resetSplitter();
}

QVector<int> SingleImageArea::layerHosts() const {
  switch (m_displayMode) {
  case DISPLAY_ORIGINAL:
    return {0};
  case DISPLAY_CORRECTED:
    return {1};
  default:
    return {0, 1};
  }
}

// Layers leave the scene at once and are deleted from the event loop: a hide may come from a layer's own
// mouse handler (the picker hides the point layer on the release that ends picking).
void SingleImageArea::removeFdFacesLayers() {
  for (FDFacesLayer *&layer : m_fdFacesLayers) {
    discardItemLater(layer);
    layer = nullptr;
  }
}

void SingleImageArea::removeSfbFacesLayers() {
  for (SFBFacesLayer *&layer : m_sfbFacesLayers) {
    if (layer != nullptr)
      layer->setModel(nullptr);
    discardItemLater(layer);
    layer = nullptr;
  }
}

void SingleImageArea::removePointLayers() {
  for (ImagePointSelectionLayer *&layer : m_pointLayers) {
    if (layer != nullptr) {
      layer->setModel(nullptr);
      discardItemLater(layer, layer);
    }
    layer = nullptr;
  }
}

void SingleImageArea::showSfbFacesLayer() {
  removeSfbFacesLayers();
  if (m_sfbFacesModel.isNull())
    return;
  const QSizeF size = m_image.isNull() ? QSizeF(-1.0, -1.0) : QSizeF(m_image->fullResSize());
  for (int index : layerHosts()) {
    auto *layer = new SFBFacesLayer(photoItem(index));
    layer->setSize(size);
    layer->setZoom(m_zoom);
    layer->setModel(m_sfbFacesModel.data());
    m_sfbFacesLayers[index] = layer;
  }
}

void SingleImageArea::hideSfbFacesLayer() {
  removeSfbFacesLayers();
}

void SingleImageArea::showFdFacesLayer() {
  removeFdFacesLayers();
  if (m_image.isNull())
    return;
  for (int index : layerHosts())
    m_fdFacesLayers[index] = new FDFacesLayer(m_image->platform(), photoItem(index));
}

void SingleImageArea::hideFdFacesLayer() {
  removeFdFacesLayers();
}

void SingleImageArea::showPointSelectionLayer(ImagePointSelectionModel *model) {
  removePointLayers();
  if (model == nullptr)
    return;
  const QSizeF size = m_image.isNull() ? QSizeF(-1.0, -1.0) : QSizeF(m_image->fullResSize());
  for (int index : layerHosts()) {
    auto *layer = new ImagePointSelectionLayer(photoItem(index));
    layer->setModel(model);
    layer->setSize(size);
    layer->setZoom(m_zoom);
    m_pointLayers[index] = layer;
  }
  updatePointMappings();
}

void SingleImageArea::updatePointMappings() {
  if (!hasCrop())
    return;
  // A filter's centre is relative to the crop as shown, turned and mirrored, with y growing upwards.
  const QRectF crop = cropRect();
  const QTransform sceneToPoint = QTransform::fromTranslate(-crop.left(), -crop.top()) *
                                  QTransform::fromScale(1.0 / crop.width(), -1.0 / crop.height()) *
                                  QTransform::fromTranslate(0.0, 1.0);
  for (int index = 0; index < 2; ++index)
    if (m_pointLayers[index] != nullptr)
      m_pointLayers[index]->setPointMapping(photoItem(index)->sceneTransform() * sceneToPoint);
}

void SingleImageArea::hidePointSelectionLayer() {
  removePointLayers();
}

ImageModel *SingleImageArea::imageModel() {
  return m_imageModel.data();
}

SFBFacesModel *SingleImageArea::sfbFacesModel() {
  return m_sfbFacesModel.data();
}

void SingleImageArea::setSfbFacesModel(SFBFacesModel *model) {
  m_sfbFacesModel = model;
  for (SFBFacesLayer *layer : m_sfbFacesLayers)
    if (layer != nullptr)
      layer->setModel(model);
}

void SingleImageArea::setImageModel(ImageModel *model) {
  for (const QMetaObject::Connection &connection : qAsConst(m_modelConnections))
    disconnect(connection);
  m_modelConnections.clear();
  m_imageModel = model;
  updateItemsVisibility();
  if (model == nullptr)
    return;
  m_modelConnections << connect(model, &QObject::destroyed, this, [this] { setImageModel(nullptr); });
  m_modelConnections << connect(model, &ImageModel::requestCropChange, this, &SingleImageArea::cropChange);
  updateFitZoom();
  applyZoom();
  updateShownRegion();
  m_modelConnections << connect(model, &ImageModel::requestTransformChange, this,
                                &SingleImageArea::imageTransformChange);
  imageTransformChange();
}

void SingleImageArea::updateItemsVisibility() {
  // Nothing is drawn, not even the split handle, until there is a crop with a size to show.
  const bool shown = hasCrop();
  m_originalItem->setVisible(shown);
  m_correctedItem->setVisible(shown);
  m_splitView->setVisible(shown);
}

void SingleImageArea::cropChange() {
  updateItemsVisibility();
  updateFitZoom();
  applyZoom();
  updateShownRegion();
  updatePointMappings();
}

void SingleImageArea::imageTransformChange() {
  if (m_imageModel.isNull())
    return;
  const QTransform transform = m_imageModel->transform();
  m_originalItem->setTransform(transform);
  m_correctedItem->setTransform(transform);
  cropChange();
}

void SingleImageArea::imageSizeChange() {
  if (m_image.isNull())
    return;
  const QSizeF size(m_image->fullResSize());
  m_originalItem->setSize(size);
  m_correctedItem->setSize(size);
  for (SFBFacesLayer *layer : m_sfbFacesLayers)
    if (layer != nullptr)
      layer->setSize(size);
  for (ImagePointSelectionLayer *layer : m_pointLayers)
    if (layer != nullptr)
      layer->setSize(size);
  updateFitZoom();
  m_zoomMode = ZOOM_MANUAL;
  setZoomMode(ZOOM_FIT);
  updateShownRegion();
}

void SingleImageArea::setVtlImage(SharedVtlImage image) {
  if (image == m_image)
    return;
  for (const QMetaObject::Connection &connection : qAsConst(m_imageConnections))
    disconnect(connection);
  m_imageConnections.clear();
  setSfbFacesModel(nullptr);
  setImageModel(nullptr);
  m_image = image;
  if (image.isNull()) {
    m_originalItem->setImage(QImage());
    m_correctedItem->setImage(QImage());
    updateClippingOverlays();
    return;
  }
  VtlImage *source = image.data();
  m_imageConnections << connect(source, &VtlImage::requestImageSizeChange, this,
                                &SingleImageArea::imageSizeChange);
  imageSizeChange();
  m_imageConnections << connect(source, &VtlImage::requestImageChange, this, &SingleImageArea::updateImages);
  const int available = source->availableImages();
  if ((available & (VtlImage::LOWRES_ORIGINAL | VtlImage::FULLRES_ORIGINAL)) != 0)
    updateOriginalItem(available);
  if ((available & (VtlImage::LOWRES_CORRECTED | VtlImage::FULLRES_CORRECTED)) != 0)
    updateCorrectedItem(available);
  m_imageConnections << connect(source, &VtlImage::requestImageModelChange, this,
                                &SingleImageArea::setImageModel);
  setImageModel(source->imageModel());
  m_imageConnections << connect(source, &VtlImage::requestSFBFacesModelChange, this,
                                &SingleImageArea::setSfbFacesModel);
  setSfbFacesModel(source->sfbFacesModel());
  m_imageConnections << connect(source, &VtlImage::showMask, this, &SingleImageArea::showImageMask);
  m_imageConnections << connect(source, &VtlImage::hideMask, this, &SingleImageArea::hideImageMask);
}

void SingleImageArea::updateImages(int changes) {
  if ((changes & (VtlImage::LOWRES_ORIGINAL | VtlImage::FULLRES_ORIGINAL)) != 0)
    updateOriginalItem(changes);
  if ((changes & (VtlImage::LOWRES_CORRECTED | VtlImage::FULLRES_CORRECTED)) != 0)
    updateCorrectedItem(changes);
}

void SingleImageArea::updateOriginalItem(int changes) {
  if (m_image.isNull())
    return;
  const int available = m_image->availableImages();
  if (m_overlayTarget == OVERLAY_ORIGINAL && (available & VtlImage::LOWRES_ORIGINAL) != 0)
    updateClippingOverlays();
  const int kind = m_image->shouldComputeFullRes() && (available & VtlImage::FULLRES_ORIGINAL) != 0
                       ? VtlImage::FULLRES_ORIGINAL
                       : VtlImage::LOWRES_ORIGINAL;
  if ((changes & kind) != 0)
    m_originalItem->setImage(m_image->cachedImage(kind));
}

void SingleImageArea::updateCorrectedItem(int changes) {
  if (m_overlayTarget == OVERLAY_CORRECTED)
    updateClippingOverlays();
  if (m_image.isNull() || m_imageModel.isNull())
    return;
  const int available = m_image->availableImages();
  const int kind = m_image->shouldComputeFullRes() && (available & VtlImage::FULLRES_CORRECTED) != 0
                       ? VtlImage::FULLRES_CORRECTED
                       : VtlImage::LOWRES_CORRECTED;
  if ((changes & kind) != 0)
    m_correctedItem->setImage(m_image->cachedImage(kind));
  emit editedLowResUpdated(m_image);
}

void SingleImageArea::updateClippingOverlays() {
  const int kind =
      m_overlayTarget == OVERLAY_CORRECTED ? VtlImage::LOWRES_CORRECTED : VtlImage::LOWRES_ORIGINAL;
  if (m_image.isNull() || (m_image->availableImages() & kind) == 0) {
    m_whitesOverlay = QImage();
    m_blacksOverlay = QImage();
    m_overlaySourceKey = 0;
  } else {
    const QImage source = m_image->cachedImage(kind);
    // The warnings are rebuilt only for another preview, not on every zoom step.
    if (source.cacheKey() != m_overlaySourceKey || m_whitesOverlay.isNull()) {
      buildClippingOverlays(source, &m_whitesOverlay, &m_blacksOverlay);
      m_overlaySourceKey = source.cacheKey();
    }
  }
  updateOverlays();
}

void SingleImageArea::updateOverlays() {
  QList<QImage> overlays;
  if (m_showWhites && !m_whitesOverlay.isNull())
    overlays << m_whitesOverlay;
  if (m_showBlacks && !m_blacksOverlay.isNull())
    overlays << m_blacksOverlay;
  m_originalItem->setClippingOverlays(m_overlayTarget == OVERLAY_ORIGINAL ? overlays : QList<QImage>());
  m_correctedItem->setClippingOverlays(m_overlayTarget == OVERLAY_CORRECTED ? overlays : QList<QImage>());
}

void SingleImageArea::setOverlayTarget(AbstractImageArea::OverlayTarget overlayTarget) {
  if (overlayTarget == m_overlayTarget)
    return;
  m_overlayTarget = overlayTarget;
  // The warnings follow the photo they are drawn over.
  m_overlaySourceKey = 0;
  updateClippingOverlays();
}

void SingleImageArea::setWhitesBlacksClipping(bool bShowWhitesClipping, bool bShowBlacksClipping) {
  if (bShowWhitesClipping == m_showWhites && bShowBlacksClipping == m_showBlacks)
    return;
  m_showWhites = bShowWhitesClipping;
  m_showBlacks = bShowBlacksClipping;
  updateOverlays();
}

void SingleImageArea::setDisplayMode(AbstractImageArea::DisplayMode mode) {
  if (mode == m_displayMode)
    return;
  m_displayMode = mode;
  rebuildScene();
  if (mode == DISPLAY_SPLIT)
    m_splitView->setZoom(m_zoom);
}

bool SingleImageArea::pressHidesSplit(const QPoint &pos) const {
  if (m_displayMode != DISPLAY_SPLIT)
    return false;
  if (!m_sfbFacesModel.isNull() && m_sfbFacesModel->isCreatingFace())
    return false;
  // A press on the slider moves the split instead; one on the point layer picks a point.
  for (QGraphicsItem *item = itemAt(pos); item != nullptr; item = item->parentItem()) {
    if (item == m_originalItem || item == m_correctedItem)
      return true;
    for (int index = 0; index < 2; ++index) {
      if (item == m_fdFacesLayers[index] || item == m_sfbFacesLayers[index])
        return true;
      if (item == m_pointLayers[index])
        return false;
    }
  }
  return false;
}

void SingleImageArea::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) {
    m_leftButtonDown = true;
    emit imageAreaSelected(this);
  }
  if (pressHidesSplit(event->pos()))
    m_splitView->setHasSplit(false);
  QGraphicsView::mousePressEvent(event);
}

void SingleImageArea::mouseMoveEvent(QMouseEvent *event) {
  QGraphicsView::mouseMoveEvent(event);
  if (m_leftButtonDown && !m_splitView->isSliderDragging())
    updateShownRegion();
}

void SingleImageArea::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton)
    m_leftButtonDown = false;
  if (m_displayMode == DISPLAY_SPLIT)
    m_splitView->setHasSplit(true);
  QGraphicsView::mouseReleaseEvent(event);
}

void SingleImageArea::leaveEvent(QEvent *event) {
  m_leftButtonDown = false;
  QGraphicsView::leaveEvent(event);
}

void SingleImageArea::keyPressEvent(QKeyEvent *event) {
  QGraphicsView::keyPressEvent(event);
  switch (event->key()) {
  case Qt::Key_Left:
  case Qt::Key_Up:
  case Qt::Key_Right:
  case Qt::Key_Down:
    updateShownRegion();
    break;
  default:
    break;
  }
}

void SingleImageArea::resizeEvent(QResizeEvent *event) {
  QGraphicsView::resizeEvent(event);
  updateFitZoom();
  applyZoom();
  updateShownRegion();
}

void SingleImageArea::wheelEvent(QWheelEvent *event) {
  // The wheel zooms, it never scrolls.
  event->accept();
  if (!m_wheelEnabled)
    return;
  AbstractImageArea *target = imageAreaInterface(parentWidget());
  if (target == nullptr)
    target = this;
  m_wheelRemainder += event->angleDelta().y();
  const QPoint anchor = event->position().toPoint();
  while (m_wheelRemainder >= kWheelStep) {
    m_wheelRemainder -= kWheelStep;
    target->zoomIn(anchor);
  }
  while (m_wheelRemainder <= -kWheelStep) {
    m_wheelRemainder += kWheelStep;
    target->zoomOut(anchor);
  }
}

bool SingleImageArea::photoCoversShownRegion() const {
  const auto opaque = [](const ImageItem *item) {
    return item->isVisible() && !item->image().isNull() && !item->image().hasAlphaChannel();
  };
  if (m_imageModel.isNull() || !m_imageModel->transform().isAffine() ||
      m_imageModel->transform().type() > QTransform::TxScale)
    return false;
  if (m_displayMode == DISPLAY_SPLIT)
    return opaque(m_originalItem) && opaque(m_correctedItem);
  return opaque(m_displayMode == DISPLAY_ORIGINAL ? m_originalItem : m_correctedItem);
}

void SingleImageArea::drawBackground(QPainter *painter, const QRectF &rect) {
  // Under an opaque photo the background would only be painted over: fill around it.
  if (!photoCoversShownRegion() || !m_shownSceneRegion.isValid()) {
    QGraphicsView::drawBackground(painter, rect);
    return;
  }
  // Two view pixels inside the photo's edge, so that the rounded edge of the photo is never left
  // unpainted. The bands share their edges exactly and are filled without antialiasing, so no pixel
  // between them is missed.
  const double inset = 2.0 / std::max(0.0001, static_cast<double>(m_zoom));
  const QRectF photo = m_shownSceneRegion.adjusted(inset, inset, -inset, -inset);
  const QRectF bands[] = {
      QRectF(QPointF(rect.left(), rect.top()), QPointF(rect.right(), photo.top())),
      QRectF(QPointF(rect.left(), photo.bottom()), QPointF(rect.right(), rect.bottom())),
      QRectF(QPointF(rect.left(), photo.top()), QPointF(photo.left(), photo.bottom())),
      QRectF(QPointF(photo.right(), photo.top()), QPointF(rect.right(), photo.bottom())),
  };
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  for (const QRectF &band : bands) {
    const QRectF part = band.intersected(rect);
    if (part.width() > 0.0 && part.height() > 0.0)
      painter->fillRect(part, backgroundBrush());
  }
  painter->restore();
}

bool SingleImageArea::event(QEvent *event) {
  if (event->type() == QEvent::Gesture) {
    auto *gesture = static_cast<QGestureEvent *>(event);
    if (auto *pinch = static_cast<QPinchGesture *>(gesture->gesture(Qt::PinchGesture))) {
      if (m_wheelEnabled && (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)) {
        setZoom(static_cast<float>(pinch->scaleFactor()) * m_zoom);
        gesture->accept(pinch);
      }
      return true;
    }
  }
  // On a screen of another pixel ratio the previews may need full resolution, or no longer.
  if (event->type() == QEvent::ScreenChangeInternal)
    updateZoomDependents();
  return QGraphicsView::event(event);
}

void SingleImageArea::showImageMask() {
  if (m_maskFuture.isCanceled()) {
    m_maskFuture = Continuation::finished();
    return;
  }
  if (m_maskJobRunning) {
    m_maskPending = true;
    return;
  }
  startMaskJob();
}

void SingleImageArea::startMaskJob() {
  const quint64 generation = ++m_maskGeneration;
  m_maskJobRunning = true;
  // Submitted from the event loop; what the job reads is copied there, on this thread.
  m_maskFuture = Continuation::afterIn(this, Continuation::finished(), [this, generation]() -> QFuture<void> {
    if (generation != m_maskGeneration)
      return Continuation::finished();
    QFuture<QVector<QImage>> job = startMaskOverlayJob(m_image);
    return Continuation::afterIn(this, job, [this, generation](const QVector<QImage> &overlays) {
      maskJobDone(generation, overlays);
    });
  });
}

void SingleImageArea::maskJobDone(quint64 generation, const QVector<QImage> &overlays) {
  if (generation != m_maskGeneration || m_maskFuture.isCanceled())
    return;
  m_maskJobRunning = false;
  const QList<QImage> images = overlays.toList();
  m_correctedItem->setMaskOverlays(images);
  m_originalItem->setMaskOverlays(images);
  if (m_maskPending) {
    m_maskPending = false;
    QTimer::singleShot(0, this, &SingleImageArea::showImageMask);
  }
}

void SingleImageArea::hideImageMask() {
  QTimer::singleShot(0, this, [this] {
    m_maskFuture.cancel();
    // A running job is disowned: its result will not match.
    ++m_maskGeneration;
    m_maskJobRunning = false;
    m_maskPending = false;
    m_correctedItem->setMaskOverlays(QList<QImage>());
    m_originalItem->setMaskOverlays(QList<QImage>());
  });
}

QRectF sceneRegionToRelative(const QGraphicsView *view, const QRectF &region) {
  if (view == nullptr)
    return QRectF();
  const QRectF s = view->sceneRect();
  if (!region.isValid() || !s.isValid())
    return QRectF();
  return QRectF((region.left() - s.left()) / s.width(), (region.top() - s.top()) / s.height(),
                region.width() / s.width(), region.height() / s.height());
}

QRectF relativeRegionToScene(const QGraphicsView *view, const QRectF &region) {
  if (view == nullptr || region.isEmpty())
    return QRectF();
  const QRectF s = view->sceneRect();
  // The way back adds the scene's corner that the way there took off.
  return QRectF(s.left() + s.width() * region.left(), s.top() + s.height() * region.top(),
                s.width() * region.width(), s.height() * region.height());
}
