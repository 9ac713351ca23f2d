/*
 * Shows one photo twice, the original on the left and the corrected version on the right, with
 * both halves kept on the same part of it. The left half speaks for the pair: it answers the
 * getters, takes region and zoom requests and supplies the outgoing signals. When either half
 * reports a new region, follow() brings the other into line, with m_synchronizing stopping the
 * echo. Images, image models and point selection go to both halves directly.
 */
#include "views/doubleimagearea.h"

#include <QHBoxLayout>
#include <QSizePolicy>

#include "views/singleimagearea.h"

DoubleImageArea::DoubleImageArea(QWidget *parent)
    : QWidget(parent), m_left(new SingleImageArea(this)), m_right(new SingleImageArea(this)) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_left);
  layout->addWidget(m_right);
  m_left->setDisplayMode(DISPLAY_ORIGINAL);
  m_right->setDisplayMode(DISPLAY_CORRECTED);
  for (SingleImageArea *view : {m_left, m_right}) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Equal stretch factors share the width evenly between the halves.
    policy.setHorizontalStretch(1);
    view->setSizePolicy(policy);
  }
  // Only the left half is forwarded, so a move made in the right one reaches listeners through the
  // left one following it. These connections ignore m_synchronizing and so still work during that
  // step.
  connect(m_left, &SingleImageArea::shownRegionChanged, this, &DoubleImageArea::shownRegionChanged);
  connect(m_left, &SingleImageArea::zoomChanged, this, &DoubleImageArea::zoomChanged);
  connect(m_left, &SingleImageArea::zoomModeChanged, this, &DoubleImageArea::zoomModeChanged);
  connect(m_left, &SingleImageArea::shownRegionChanged, this, [this] { follow(m_left, m_right); });
  connect(m_right, &SingleImageArea::shownRegionChanged, this, [this] { follow(m_right, m_left); });
}

void DoubleImageArea::follow(SingleImageArea *leader, SingleImageArea *follower) {
  if (m_synchronizing)
    return;
  // Moving the follower can make it report a new region, which would call this method again with
  // the roles swapped.
  m_synchronizing = true;
  // A fitted or filled side is followed in the same mode: both sides fit alike on their own, and a
  // region copied from a side that is still being laid out would leave the other in manual zoom.
  if (leader->zoomMode() != ZOOM_MANUAL) {
    follower->setZoomMode(leader->zoomMode());
  } else {
    // The zoom comes second so that the leader's own value replaces whatever zoom fitting the
    // region produced.
    follower->setShownRegion(leader->shownRegion());
    follower->setZoom(leader->zoom());
  }
  // The region and zoom above only come near: fitting a region and centring round to whole pixels, so
  // the same photo point could land a pixel or more apart in the two halves.
  follower->scrollInStepWith(*leader);
  m_synchronizing = false;
}

QRectF DoubleImageArea::shownRegion() {
  return m_left->shownRegion();
}

float DoubleImageArea::zoom() {
  return m_left->zoom();
}

AbstractImageArea::ZoomMode DoubleImageArea::zoomMode() {
  return m_left->zoomMode();
}

void DoubleImageArea::centerOn(QPointF point) {
  m_left->centerOn(point);
}

void DoubleImageArea::showSfbFacesLayer() {
  m_left->showSfbFacesLayer();
}

void DoubleImageArea::hideSfbFacesLayer() {
  m_left->hideSfbFacesLayer();
}

void DoubleImageArea::showFdFacesLayer() {
  m_left->showFdFacesLayer();
}

void DoubleImageArea::hideFdFacesLayer() {
  m_left->hideFdFacesLayer();
}

QRect DoubleImageArea::regionLimitedToMaxZoom(QRect region) {
  return m_left->regionLimitedToMaxZoom(region);
}

void DoubleImageArea::showPointSelectionLayer(ImagePointSelectionModel *model) {
  m_left->showPointSelectionLayer(model);
  m_right->showPointSelectionLayer(model);
}

void DoubleImageArea::hidePointSelectionLayer() {
  m_left->hidePointSelectionLayer();
  m_right->hidePointSelectionLayer();
}

void DoubleImageArea::setImageModel(ImageModel *model) {
  // Between the two calls the halves hold different models; following then would match regions
  // across them.
  m_synchronizing = true;
  m_left->setImageModel(model);
  m_right->setImageModel(model);
  m_synchronizing = false;
}

ImageModel *DoubleImageArea::imageModel() {
  return m_left->imageModel();
}

// The left half alone gets this model, as it alone is told to show the faces layers.
void DoubleImageArea::setSfbFacesModel(SFBFacesModel *model) {
  m_left->setSfbFacesModel(model);
}

SFBFacesModel *DoubleImageArea::sfbFacesModel() {
  return m_left->sfbFacesModel();
}

void DoubleImageArea::setShownRegion(QRectF imageRegion) {
  m_left->setShownRegion(imageRegion);
}

// The anchor is passed on unchanged, so it is read in the left half's coordinates.
void DoubleImageArea::setZoom(float zoom, QPoint viewAnchor) {
  m_left->setZoom(zoom, viewAnchor);
}

void DoubleImageArea::enableWheelEvents(bool enabled) {
  m_left->enableWheelEvents(enabled);
  m_right->enableWheelEvents(enabled);
}

void DoubleImageArea::zoomIn(QPoint viewAnchor) {
  m_left->zoomIn(viewAnchor);
}

void DoubleImageArea::zoomOut(QPoint viewAnchor) {
  m_left->zoomOut(viewAnchor);
}

void DoubleImageArea::setZoomMode(AbstractImageArea::ZoomMode mode) {
  m_left->setZoomMode(mode);
}

void DoubleImageArea::setOverlayTarget(AbstractImageArea::OverlayTarget overlayTarget) {
  m_left->setOverlayTarget(overlayTarget);
  m_right->setOverlayTarget(overlayTarget);
}

void DoubleImageArea::setVtlImage(SharedVtlImage image) {
  // The left half changes first. A region it reports now belongs to the new photo and must not be
  // applied to the right half, which still has the old one.
  m_synchronizing = true;
  m_left->setVtlImage(image);
  m_right->setVtlImage(image);
  m_synchronizing = false;
}

// Clipping warnings are requested only for the half that shows the corrected photo.
void DoubleImageArea::setWhitesBlacksClipping(bool bShowWhitesClipping, bool bShowBlacksClipping) {
  m_right->setWhitesBlacksClipping(bShowWhitesClipping, bShowBlacksClipping);
}
