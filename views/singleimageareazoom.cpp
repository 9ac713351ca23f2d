/*
 * Keeps the scale, the zoom mode and the visible part of the photo in step with the viewport.
 * applyZoom derives the scale from the mode and centres on the region recorded earlier;
 * updateShownRegion then records what is visible now and hands it to the split or the clipper.
 * Resizing and zooming call them in that order, because the old region supplies the centre.
 * updateZoomDependents passes a new scale on to the split and the layers and decides whether full
 * resolution is needed.
 */
#include "views/singleimagearea.h"

#include <algorithm>

#include <QDebug>
#include <QGestureEvent>
#include <QPinchGesture>
#include <QScrollBar>
#include <QWheelEvent>

#include "model/continuation.h"
#include "document/imagemodel.h"
#include "document/sfbfacesmodel.h"
#include "views/imageitem.h"
#include "views/itemclipper.h"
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

// The steps must stay in ascending order: zoomIn takes the first larger one and zoomOut searches
// from the back for the first smaller one.
const QVector<float> &SingleImageArea::zoomSteps() {
  static const QVector<float> steps = {0.05f, 0.1f, 0.2f,  0.3f, 0.4f,  0.5f, 0.6f, 0.7f, 0.8f,
                                       0.9f,  1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f};
  return steps;
}

void SingleImageArea::updateFitZoom() {
  // An empty crop has no size to fit; the view then shows nothing and keeps its zoom.
  if (!hasCrop())
    return;
  const QRectF crop = cropRect();
  const QSize area = viewport()->size();
  // The tighter direction wins: a viewport of 805 by 605 and a crop of 1600 by 1000 give 0.5 and
  // 0.6, so the fit zoom is 0.5.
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
  // Fit takes the smaller ratio and shows the whole crop; fill takes the larger one, so the crop
  // may reach past the viewport in one direction.
  if (m_zoomMode == ZOOM_FIT)
    m_zoom = std::min(w, h);
  else if (m_zoomMode == ZOOM_FILL)
    m_zoom = std::max(w, h);
  // A manual zoom never goes below the fit zoom, nor above the largest zoom when the fit is larger.
  const float floor = m_zoomMode == ZOOM_MANUAL ? std::min(m_fitZoom, kMaxZoom) : m_fitZoom;
  if (floor > m_zoom)
    m_zoom = floor;
  // Taken before the scene rectangle and the transform change. Without a valid region, as before
  // the first update, the crop's centre is used.
  const QPointF centre = m_shownSceneRegion.isValid() ? m_shownSceneRegion.center() : crop.center();
  setSceneRect(crop);
  setTransform(QTransform::fromScale(m_zoom, m_zoom));
  // The base version is named because this class's centerOn expects an image point and also
  // refreshes the region.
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
    // With crops 6000 and 1500 pixels wide, a zoom of 0.2 and a pixel ratio of 2, the result is 4
    // * 0.2 * 2 = 1.6, so full resolution is wanted. At a ratio of 1 it is 0.8 and the preview is
    // enough.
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
  // Cuts off the margin around the crop, so the clippers and listeners get photo area only.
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
  // Manual mode has to be set before applyZoom runs, which would otherwise replace the requested
  // zoom with the fit or fill value. The mode changes even if the zoom stays the same.
  setZoomMode(ZOOM_MANUAL);
  if (zoom == m_zoom)
    return;
  const bool anchored = !viewAnchor.isNull();
  QPointF anchoredScenePoint;
  if (anchored) {
    // Keeps Qt from scrolling by its own anchor when the transform changes; the point is put back
    // under the anchor by hand below.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    // Steps about an unchanged anchor keep the exact point of the first step, so that whole-pixel
    // scrolling does not let the point drift step by step.
    const bool sameAnchor = viewAnchor == m_anchorView && m_anchorZoom == m_zoom &&
                            mapToScene(viewport()->rect().center()) == m_anchorCentre;
    anchoredScenePoint = sameAnchor ? m_anchorScene : mapToScene(viewAnchor);
  }
  // The upper limit is applied after the fit zoom, so a fit above kMaxZoom still ends at kMaxZoom,
  // in agreement with the floor in applyZoom.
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
    // In a viewport of 800 by 600 at zoom 2, an anchor at (600, 300) lies 200 pixels right of the
    // middle, so the new centre is 100 scene units left of the remembered point.
    QGraphicsView::centerOn(anchoredScenePoint - (QPointF(viewAnchor) - middle) / m_zoom);
    m_anchorView = viewAnchor;
    m_anchorScene = anchoredScenePoint;
    m_anchorZoom = m_zoom;
    // Read back after the scroll was rounded, so the next step can tell whether the view has moved
    // in between.
    m_anchorCentre = mapToScene(viewport()->rect().center());
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
  }
  updateShownRegion();
}

void SingleImageArea::zoomIn(QPoint viewAnchor) {
  const float ratio = static_cast<float>(devicePixelRatioF());
  // Steps are compared in device pixels and converted back: at a pixel ratio of 2, a zoom of 0.45
  // counts as 0.9, the next step is 1.0 and the new zoom is 0.5.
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
  // A switch to manual keeps the current scale.
  if (mode == ZOOM_FIT || mode == ZOOM_FILL)
    applyZoom();
  updateShownRegion();
}

void SingleImageArea::setShownRegion(QRectF imageRegion) {
  if (!hasCrop())
    return;
  // Fit mode would undo the region at the next applyZoom. The mode is set directly because
  // setZoomMode would also refresh the shown region too early.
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
  // fitInView chooses the scale itself, so the zoom is read back from the matrix.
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

// Enlarges an image region about its centre until showing it in this viewport needs no more than
// kMaxZoom, and returns it in image coordinates.
QRect SingleImageArea::regionLimitedToMaxZoom(QRect region) {
  if (m_imageModel.isNull()) {
    qDebug() << "NO IMAGE MODEL: SingleImageArea::regionLimitedToMaxZoom";
    return QRect();
  }
  const QTransform transform = m_imageModel->transform();
  const QRect s = transform.mapRect(QRectF(region)).toRect();
  const QRect crop = cropRect().toRect();
  // A region that is empty or reaches outside the crop comes back unchanged; this also keeps zero
  // sizes out of the divisions below.
  if (!crop.contains(s) || s.isEmpty())
    return region;
  const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
  const double m = this->transform().m11();
  const double p = devicePixelRatioF();
  // Device pixels of the viewport per scene unit in the direction that limits the fit. A region of
  // 100 by 100 in a view of 800 by 600 at pixel ratio 1 is limited by height and needs 6, so it
  // grows by 6 / kMaxZoom if that is above 1.
  const double need = static_cast<double>(s.width()) / s.height() < visible.width() / visible.height()
                          ? visible.height() * m * p / s.height()
                          : visible.width() * m * p / s.width();
  const double g = std::max(1.0, need / kMaxZoom);
  const QPoint c = s.center();
  const QRect grown(static_cast<int>(c.x() - s.width() * g * 0.5),
                    static_cast<int>(c.y() - s.height() * g * 0.5), static_cast<int>(s.width() * g),
                    static_cast<int>(s.height() * g));
  // Near an edge the crop cuts off part of the growth, so the result may be smaller and off
  // centre.
  return transform.inverted().mapRect(QRectF(grown.intersected(crop))).toRect();
}

void SingleImageArea::resizeEvent(QResizeEvent *event) {
  QGraphicsView::resizeEvent(event);
  // Must precede applyZoom, which uses the fit zoom as its lower limit.
  updateFitZoom();
  applyZoom();
  updateShownRegion();
}

void SingleImageArea::wheelEvent(QWheelEvent *event) {
  // The wheel zooms, it never scrolls.
  event->accept();
  if (!m_wheelEnabled)
    return;
  // If the parent is an image area itself, it receives the steps instead of this view.
  AbstractImageArea *target = imageAreaInterface(parentWidget());
  if (target == nullptr)
    target = this;
  // Parts of a notch add up over events: three deltas of 50 make 150, which gives one step and
  // leaves 30.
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

bool SingleImageArea::event(QEvent *event) {
  if (event->type() == QEvent::Gesture) {
    auto *gesture = static_cast<QGestureEvent *>(event);
    if (auto *pinch = static_cast<QPinchGesture *>(gesture->gesture(Qt::PinchGesture))) {
      if (m_wheelEnabled && (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)) {
        // scaleFactor is the change since the last gesture update, so it multiplies the current
        // zoom. No anchor is passed, and the view keeps its centre.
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
