#pragma once

#include <QFuture>
#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QVector>

#include "views/abstractimagearea.h"

class FDFacesLayer;
class ImageItem;
class ImagePointSelectionLayer;
class ItemClipper;
class SFBFacesLayer;
class QGraphicsScene;
class SplitView;

// One edited photo in a graphics view: the original, the corrected photo, or both split by a movable
// line; fit, fill and manual zoom about the pointer, panning by dragging and with the arrow keys, the
// whites and blacks warnings, and the masks of the regional filters while a mask control moves. The
// scene is the photo's full-resolution pixels after its turn and flips; previews are stretched over it.
class SingleImageArea : public QGraphicsView, public AbstractImageArea {
  Q_OBJECT
  Q_INTERFACES(AbstractImageArea)

public:
  // Device-pixel zooms (zoom times the device pixel ratio) that zoomIn and zoomOut step through.
  static const QVector<float> &zoomSteps();
  static constexpr float kMinZoom = 0.05f;
  static constexpr float kMaxZoom = 3.0f;

  explicit SingleImageArea(QWidget *parent = nullptr);
  ~SingleImageArea() override;

  QRectF shownRegion() override;
  float zoom() override { return m_zoom; }
  ZoomMode zoomMode() override { return m_zoomMode; }
  DisplayMode displayMode() override { return m_displayMode; }
  void centerOn(QPointF point) override;
  double sliderPosition() override;
  void setSliderPosition(double pos) override;
  void showSfbFacesLayer() override;
  void hideSfbFacesLayer() override;
  void showFdFacesLayer() override;
  void hideFdFacesLayer() override;
  QRect regionLimitedToMaxZoom(QRect region) override;
  void showPointSelectionLayer(ImagePointSelectionModel *model) override;
  void hidePointSelectionLayer() override;
  void setImageModel(ImageModel *model) override;
  ImageModel *imageModel() override;
  void setSfbFacesModel(SFBFacesModel *model) override;
  SFBFacesModel *sfbFacesModel() override;
  void centerPreviewSlider() override;
  void resetPreviewSlider() override;

  // The visible part of the crop, in scene coordinates.
  QRectF shownSceneRegion() const { return m_shownSceneRegion; }
  // A scene region in image coordinates, and back; unchanged without an image model.
  QRectF sceneToImage(const QRectF &sceneRegion) const;
  QRectF imageToScene(const QRectF &imageRegion) const;
  float fitZoom() const { return m_fitZoom; }
  // Scrolls so that the scene point at the other view's top-left pixel is at this view's, when both
  // show the crop at the same scale; otherwise nothing changes.
  void scrollInStepWith(const SingleImageArea &other);
  SharedVtlImage vtlImage() const { return m_image; }
  ImageItem *originalItem() const { return m_originalItem; }
  ImageItem *correctedItem() const { return m_correctedItem; }
  SplitView *splitView() const { return m_splitView; }
  ItemClipper *clipper() const { return m_clipper; }
  // The layers over the original (0) and the corrected item (1); null where none is shown.
  FDFacesLayer *fdFacesLayer(int index) const { return m_fdFacesLayers[index]; }
  SFBFacesLayer *sfbFacesLayer(int index) const { return m_sfbFacesLayers[index]; }
  ImagePointSelectionLayer *pointSelectionLayer(int index) const { return m_pointLayers[index]; }

signals:
  void shownRegionChanged(QRectF imageRegion) override;
  void zoomChanged(float zoom) override;
  void zoomModeChanged(AbstractImageArea::ZoomMode mode) override;
  void sliderPositionChanged(double pos) override;
  // A left button was pressed in the view.
  void imageAreaSelected(SingleImageArea *selection);
  // The corrected item was refreshed.
  void editedLowResUpdated(SharedVtlImage image);

public slots:
  void setShownRegion(QRectF imageRegion) override;
  void setZoom(float zoom, QPoint viewAnchor = QPoint()) override;
  void enableWheelEvents(bool enabled = true) override;
  void zoomIn(QPoint viewAnchor = QPoint()) override;
  void zoomOut(QPoint viewAnchor = QPoint()) override;
  void setZoomMode(AbstractImageArea::ZoomMode mode) override;
  void setVtlImage(SharedVtlImage image) override;
  void setDisplayMode(AbstractImageArea::DisplayMode mode) override;
  void setOverlayTarget(AbstractImageArea::OverlayTarget overlayTarget) override;
  void setWhitesBlacksClipping(bool bShowWhitesClipping, bool bShowBlacksClipping) override;

private slots:
  void cropChange();
  void imageTransformChange();
  void updateImages(int changes);
  void hideImageMask();
  void showImageMask();

protected:
  bool event(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
  bool hasCrop() const;
  QRectF cropRect() const;
  void rebuildScene();
  void updateItemsVisibility();
  void updateFitZoom();
  void applyZoom();
  void updateZoomDependents();
  void updateShownRegion();
  void imageSizeChange();
  void updateOriginalItem(int changes);
  void updateCorrectedItem(int changes);
  void updateClippingOverlays();
  void updateOverlays();
  void startMaskJob();
  void maskJobDone(quint64 generation, const QVector<QImage> &overlays);
  bool pressHidesSplit(const QPoint &pos) const;
  // The photo items that layers are laid over in the current display mode: 0 original, 1 corrected.
  QVector<int> layerHosts() const;
  ImageItem *photoItem(int index) const { return index == 0 ? m_originalItem : m_correctedItem; }
  void removeFdFacesLayers();
  void removeSfbFacesLayers();
  void removePointLayers();
  void updatePointMappings();
  bool photoCoversShownRegion() const;

  QPointer<ImageModel> m_imageModel;
  QRectF m_shownSceneRegion;
  float m_zoom = 1.0f;
  bool m_wheelEnabled = true;
  int m_wheelRemainder = 0;
  // The last anchored zoom step: where it was anchored and what the view showed after it.
  QPoint m_anchorView;
  QPointF m_anchorScene;
  QPointF m_anchorCentre;
  float m_anchorZoom = 0.0f;
  SharedVtlImage m_image;
  QPointer<SFBFacesModel> m_sfbFacesModel;
  QImage m_whitesOverlay;
  QImage m_blacksOverlay;
  qint64 m_overlaySourceKey = 0;
  ZoomMode m_zoomMode = ZOOM_FIT;
  DisplayMode m_displayMode = DISPLAY_SPLIT;
  float m_fitZoom = 0.0f;
  bool m_leftButtonDown = false;
  QGraphicsScene *m_scene;
  SplitView *m_splitView;
  ItemClipper *m_clipper;
  ImageItem *m_originalItem;
  ImageItem *m_correctedItem;
  OverlayTarget m_overlayTarget = OVERLAY_CORRECTED;
  bool m_showWhites = false;
  bool m_showBlacks = false;
  QList<QMetaObject::Connection> m_imageConnections;
  QList<QMetaObject::Connection> m_modelConnections;
  QMetaObject::Connection m_splitConnection;
  FDFacesLayer *m_fdFacesLayers[2] = {nullptr, nullptr};
  SFBFacesLayer *m_sfbFacesLayers[2] = {nullptr, nullptr};
  ImagePointSelectionLayer *m_pointLayers[2] = {nullptr, nullptr};
  QFuture<void> m_maskFuture;
  bool m_maskPending = false;
  // Set from a job's start to its result; the future's own end arrives later through the event loop.
  bool m_maskJobRunning = false;
  // Each started job and each hide take a new number; a result of another number is stale.
  quint64 m_maskGeneration = 0;
};

// A scene region relative to the view's scene rectangle, (0, 0, 1, 1) being all of it; null when the
// region or the scene rectangle is not valid.
QRectF sceneRegionToRelative(const QGraphicsView *view, const QRectF &region);
// The inverse: a relative region placed on the view's scene rectangle; null for an empty region.
QRectF relativeRegionToScene(const QGraphicsView *view, const QRectF &region);
