/*
 * Shows a photo's original and corrected versions in a graphics scene, either together under a
 * split item or one alone under a clipper, and follows the photo's signals. setVtlImage attaches a
 * photo and its models; later size, bitmap, crop and transform signals each run the update that
 * depends on them. Crop and transform changes recompute the fit zoom, apply the zoom and then
 * refresh the shown region, in that order. The two photo items live as long as the view and move
 * between the containers, so they must be detached before a container is deleted. Clipping
 * warnings are cached apart and laid over one item at a time.
 */
#include "views/singleimagearea.h"

#include <algorithm>

#include <QGraphicsScene>

#include "document/imagemodel.h"
#include "document/sfbfacesmodel.h"
#include "model/continuation.h"
#include "views/clippingoverlays.h"
#include "views/imageitem.h"
#include "views/itemclipper.h"
#include "views/overlays/discarditem.h"
#include "views/overlays/imagepointselectionlayer.h"
#include "views/overlays/sfbfaceslayer.h"
#include "views/splitview.h"
#include "views/splitviewmodel.h"

// The scene is a child of the view, but the four items start without parent or scene and are
// deleted by hand in the destructor.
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
  // Qt then expects each paint to cover the whole exposed area, which is why drawBackground must
  // leave no gap around the photo.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
  rebuildScene();
  // There is no image model yet, so this hides the items until a crop arrives.
  updateItemsVisibility();
}

// The scene is deleted later, as a child object, and would delete any item still in it. Everything
// is therefore taken out first and deleted here exactly once.
SingleImageArea::~SingleImageArea() {
  disconnect(m_splitConnection);
  for (QGraphicsItem *item :
       {static_cast<QGraphicsItem *>(m_splitView), static_cast<QGraphicsItem *>(m_clipper)})
    if (item->scene() != nullptr)
      m_scene->removeItem(item);
  // The split item lets go of the photos it holds; the clipper would delete them with itself.
  delete m_splitView;
  for (ImageItem *item : {m_originalItem, m_correctedItem}) {
    // Clearing the parent leaves the item in the scene at top level, so it still has to be removed
    // from the scene separately.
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

// The model's transform leads from image to scene, so its inverse is used here. mapRect returns
// the bounding rectangle: under a quarter turn a region 40 wide and 20 high comes back 20 wide and
// 40 high.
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

// Puts the container for the current display mode into the scene and hangs the photo items under
// it. Both containers are taken out first, so it can be called from either state, including the
// first call, when neither is in the scene.
void SingleImageArea::rebuildScene() {
  for (QGraphicsItem *item :
       {static_cast<QGraphicsItem *>(m_splitView), static_cast<QGraphicsItem *>(m_clipper)})
    if (item->scene() != nullptr)
      m_scene->removeItem(item);
  // Dropped before reconnecting, otherwise each return to split mode would add another connection
  // and repeat sliderPositionChanged.
  disconnect(m_splitConnection);
  if (m_displayMode == DISPLAY_SPLIT) {
    m_scene->addItem(m_splitView);
    m_splitView->setItems(m_originalItem, m_correctedItem);
    // The region and zoom are handed over again, since they may have changed while the split item
    // was out of use.
    m_splitView->setSplitRect(m_shownSceneRegion);
    m_splitView->setZoom(m_zoom);
    m_splitConnection = connect(m_splitView, &SplitView::splitterPositionChanged, this,
                                &SingleImageArea::sliderPositionChanged);
  } else {
    m_scene->addItem(m_clipper);
    m_clipper->setRect(m_shownSceneRegion);
    // Out of the split item's clippers, and whichever photo is not shown out of this one.
    m_splitView->setItems(nullptr, nullptr);
    // childItems() returns a copy of the list, so children can be detached while looping over it.
    for (QGraphicsItem *child : m_clipper->childItems()) {
      m_scene->removeItem(child);
      child->setParentItem(nullptr);
    }
    ImageItem *shown = m_displayMode == DISPLAY_ORIGINAL ? m_originalItem : m_correctedItem;
    if (shown->scene() != nullptr)
      m_scene->removeItem(shown);
    // Becoming a child of the clipper also brings the photo into the clipper's scene. The other
    // photo stays without a scene, kept only by its member pointer.
    shown->setParentItem(m_clipper);
  }
}

ImageModel *SingleImageArea::imageModel() {
  return m_imageModel.data();
}

SFBFacesModel *SingleImageArea::sfbFacesModel() {
  return m_sfbFacesModel.data();
}

// Layers exist only while they are shown, so either entry may be null; those present switch to the
// new model at once, and null is passed on to them too.
void SingleImageArea::setSfbFacesModel(SFBFacesModel *model) {
  m_sfbFacesModel = model;
  for (SFBFacesLayer *layer : m_sfbFacesLayers)
    if (layer != nullptr)
      layer->setModel(model);
}

// Replaces the model that supplies crop and transform. The old connections go first, so a former
// model can no longer move this view. With null, the items are hidden and the remaining state is
// left alone.
void SingleImageArea::setImageModel(ImageModel *model) {
  for (const QMetaObject::Connection &connection : qAsConst(m_modelConnections))
    disconnect(connection);
  m_modelConnections.clear();
  m_imageModel = model;
  updateItemsVisibility();
  if (model == nullptr)
    return;
  // The model is not owned here and may be deleted first; its end is handled like setting no
  // model, which hides the photo.
  m_modelConnections << connect(model, &QObject::destroyed, this, [this] { setImageModel(nullptr); });
  m_modelConnections << connect(model, &ImageModel::requestCropChange, this, &SingleImageArea::cropChange);
  updateFitZoom();
  applyZoom();
  updateShownRegion();
  m_modelConnections << connect(model, &ImageModel::requestTransformChange, this,
                                &SingleImageArea::imageTransformChange);
  // The signal reports only later changes, so the transform the model already has is applied by
  // hand.
  imageTransformChange();
}

void SingleImageArea::updateItemsVisibility() {
  // Nothing is drawn, not even the split handle, until there is a crop with a size to show.
  const bool shown = hasCrop();
  m_originalItem->setVisible(shown);
  m_correctedItem->setVisible(shown);
  m_splitView->setVisible(shown);
}

// The order matters: visibility depends on the crop, the fit zoom is worked out before the zoom is
// applied, and the shown region is refreshed only after that. Point mappings come last.
void SingleImageArea::cropChange() {
  updateItemsVisibility();
  updateFitZoom();
  applyZoom();
  updateShownRegion();
  updatePointMappings();
}

// Both photos get the same transform, so they stay aligned on either side of the split. The crop
// steps follow because the photo's place in the scene has changed.
void SingleImageArea::imageTransformChange() {
  if (m_imageModel.isNull())
    return;
  const QTransform transform = m_imageModel->transform();
  m_originalItem->setTransform(transform);
  m_correctedItem->setTransform(transform);
  cropChange();
}

// Passes the full-resolution size to the photo items and the layers over them, then returns the
// view to fit, discarding a manual zoom.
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
  // Makes the mode differ from fit, so the next call is a real change of mode even if the view was
  // already fitted.
  m_zoomMode = ZOOM_MANUAL;
  setZoomMode(ZOOM_FIT);
  updateShownRegion();
}

// Moves the view to another photo, or to none. Setting the same photo again does nothing, so its
// zoom and connections survive. For size, image model and faces model, the current state is
// applied by a direct call beside the connection, because the signals announce only later changes.
void SingleImageArea::setVtlImage(SharedVtlImage image) {
  if (image == m_image)
    return;
  for (const QMetaObject::Connection &connection : qAsConst(m_imageConnections))
    disconnect(connection);
  m_imageConnections.clear();
  // Both models belong to the former photo and are let go before m_image changes, so its crop is
  // never applied to the new one.
  setSfbFacesModel(nullptr);
  setImageModel(nullptr);
  m_image = image;
  if (image.isNull()) {
    m_originalItem->setImage(QImage());
    m_correctedItem->setImage(QImage());
    // With m_image now null, this drops the cached warnings and clears them from both items.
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

// The argument is a set of bits naming the bitmaps that changed. Both kinds can be set in one
// call, and each item is refreshed only for its own.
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
  // Full resolution is used only when it is both wanted and ready; until then the low-resolution
  // bitmap stands in.
  const int kind = m_image->shouldComputeFullRes() && (available & VtlImage::FULLRES_ORIGINAL) != 0
                       ? VtlImage::FULLRES_ORIGINAL
                       : VtlImage::LOWRES_ORIGINAL;
  // A change to the kind not in use is ignored: while full resolution is shown, a new
  // low-resolution original does not replace it.
  if ((changes & kind) != 0)
    m_originalItem->setImage(m_image->cachedImage(kind));
}

// Warnings are refreshed before the early return, so they do not depend on an image model. Without
// a photo or a model the item is left alone and no signal is sent.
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
  // Sent even when the bitmap on the item was not replaced, for example when only the
  // low-resolution version changed while full resolution is shown.
  emit editedLowResUpdated(m_image);
}

// Keeps the two warning images in step with the preview they are built from. That is the
// low-resolution one even while the item shows full resolution.
void SingleImageArea::updateClippingOverlays() {
  const int kind =
      m_overlayTarget == OVERLAY_CORRECTED ? VtlImage::LOWRES_CORRECTED : VtlImage::LOWRES_ORIGINAL;
  // Warnings nobody shows are not built: each would cost a pass over every new preview.
  if (m_image.isNull() || (m_image->availableImages() & kind) == 0 || (!m_showWhites && !m_showBlacks)) {
    m_whitesOverlay = QImage();
    m_blacksOverlay = QImage();
    m_overlaySourceKey = 0;
  } else {
    const QImage source = m_image->cachedImage(kind);
    // The warnings are rebuilt only for another preview, not on every zoom step.
    if (source.cacheKey() != m_overlaySourceKey || m_whitesOverlay.isNull()) {
      // Both images are built in one go, so switching on blacks while whites are already shown
      // reuses the cached pair.
      buildClippingOverlays(source, &m_whitesOverlay, &m_blacksOverlay);
      m_overlaySourceKey = source.cacheKey();
    }
  }
  updateOverlays();
}

// Selects from the cached images without building any, so a cached warning that is switched off is
// simply left out.
void SingleImageArea::updateOverlays() {
  QList<QImage> overlays;
  if (m_showWhites && !m_whitesOverlay.isNull())
    overlays << m_whitesOverlay;
  if (m_showBlacks && !m_blacksOverlay.isNull())
    overlays << m_blacksOverlay;
  // The item that is not the target gets an empty list, which removes warnings left there from an
  // earlier target.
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

// Switching both off empties the cache, so the next switch on builds the images again; changing
// just one of two keeps it.
void SingleImageArea::setWhitesBlacksClipping(bool bShowWhitesClipping, bool bShowBlacksClipping) {
  if (bShowWhitesClipping == m_showWhites && bShowBlacksClipping == m_showBlacks)
    return;
  m_showWhites = bShowWhitesClipping;
  m_showBlacks = bShowBlacksClipping;
  updateClippingOverlays();
}

void SingleImageArea::setDisplayMode(AbstractImageArea::DisplayMode mode) {
  if (mode == m_displayMode)
    return;
  m_displayMode = mode;
  rebuildScene();
  if (mode == DISPLAY_SPLIT)
    m_splitView->setZoom(m_zoom);
}

// Tells drawBackground whether the photo hides everything beneath it. In split mode both photos
// must be opaque, since each covers only part of the region; otherwise the one shown decides.
bool SingleImageArea::photoCoversShownRegion() const {
  const auto opaque = [](const ImageItem *item) {
    return item->isVisible() && !item->image().isNull() && !item->image().hasAlphaChannel();
  };
  // A flip is a negative scale and passes this test. A quarter turn counts as a rotation in
  // QTransform, so the whole background is painted for it.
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
  // Top and bottom span the full exposed width, while left and right fill only the height between
  // them, so the corners are not painted twice.
  const QRectF bands[] = {
      QRectF(QPointF(rect.left(), rect.top()), QPointF(rect.right(), photo.top())),
      QRectF(QPointF(rect.left(), photo.bottom()), QPointF(rect.right(), rect.bottom())),
      QRectF(QPointF(rect.left(), photo.top()), QPointF(photo.left(), photo.bottom())),
      QRectF(QPointF(photo.right(), photo.top()), QPointF(rect.right(), photo.bottom())),
  };
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  for (const QRectF &band : bands) {
    // Clips each band to the exposed area. When that area lies wholly inside the inset photo, all
    // four results are empty and nothing is filled.
    const QRectF part = band.intersected(rect);
    if (part.width() > 0.0 && part.height() > 0.0)
      painter->fillRect(part, backgroundBrush());
  }
  painter->restore();
}

// With a scene rectangle at (100, 50) sized 400 by 200, the region at (200, 100) sized 100 by 50
// becomes (0.25, 0.25, 0.25, 0.25).
QRectF sceneRegionToRelative(const QGraphicsView *view, const QRectF &region) {
  if (view == nullptr)
    return QRectF();
  const QRectF s = view->sceneRect();
  // A valid rectangle has a width and height above zero, so this also guards the divisions below.
  if (!region.isValid() || !s.isValid())
    return QRectF();
  return QRectF((region.left() - s.left()) / s.width(), (region.top() - s.top()) / s.height(),
                region.width() / s.width(), region.height() / s.height());
}

// Because only fractions are passed, a region taken from one view can be placed on another whose
// scene has a different size. On a scene at (100, 50) sized 400 by 200, a left of 0.25 gives 100 +
// 400 * 0.25 = 200.
QRectF relativeRegionToScene(const QGraphicsView *view, const QRectF &region) {
  if (view == nullptr || region.isEmpty())
    return QRectF();
  const QRectF s = view->sceneRect();
  // The way back adds the scene's corner that the way there took off.
  return QRectF(s.left() + s.width() * region.left(), s.top() + s.height() * region.top(),
                s.width() * region.width(), s.height() * region.height());
}
