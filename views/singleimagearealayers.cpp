/*
 * Builds and removes the overlay layers that lie on the photo items. Slot 0 of each layer array
 * belongs to the original photo and slot 1 to the corrected one; the display mode decides which
 * slots get a layer. Each show method first removes its old layers, so calling it again rebuilds
 * them for the current mode, image and zoom.
 */
#include "views/singleimagearea.h"

#include "document/imagemodel.h"
#include "document/sfbfacesmodel.h"
#include "views/imageitem.h"
#include "views/overlays/discarditem.h"
#include "views/overlays/fdfaceslayer.h"
#include "views/overlays/imagepointselectionlayer.h"
#include "views/overlays/sfbfaceslayer.h"
#include "views/splitview.h"
#include "views/splitviewmodel.h"

QVector<int> SingleImageArea::layerHosts() const {
  switch (m_displayMode) {
  case DISPLAY_ORIGINAL:
    return {0};
  case DISPLAY_CORRECTED:
    return {1};
  default:
    // A split shows both photos at once, so each needs its own layer.
    return {0, 1};
  }
}

// Layers leave the scene at once and are deleted from the event loop: a hide may come from a layer's own
// mouse handler (the picker hides the point layer on the release that ends picking).
void SingleImageArea::removeFdFacesLayers() {
  for (FDFacesLayer *&layer : m_fdFacesLayers) {
    discardItemLater(layer);
    // The slot is cleared at once, since the item it pointed to will be deleted later.
    layer = nullptr;
  }
}

void SingleImageArea::removeSfbFacesLayers() {
  for (SFBFacesLayer *&layer : m_sfbFacesLayers) {
    // The layer outlives this call, so it lets go of the model before it is queued for deletion.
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
  // Without an image the layers get an invalid size.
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
  // Runs last because it only reaches layers already stored in their slots.
  updatePointMappings();
}

void SingleImageArea::updatePointMappings() {
  if (!hasCrop())
    return;
  // A filter's centre is relative to the crop as shown, turned and mirrored, with y growing upwards.
  const QRectF crop = cropRect();
  // Factors apply from left to right. With a crop at (100, 50) of 400 by 200, scene point (200,
  // 100) becomes (100, 50), then (0.25, -0.25), then (0.25, 0.75).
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
