#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "views/abstractimagearea.h"
#include "views/overlays/imagepointselectionmodel.h"

class QHBoxLayout;
class WaitingSpinnerWidget;

// Where the windows show a photo: hosts a single view or a side-by-side view, forwards the whole image
// area interface to it, keeps the clipping switches, overlay target and shown layers across a change of
// view mode, and shows a busy indicator while its photo is being prepared.
class ImageArea : public QWidget, public AbstractImageArea {
  Q_OBJECT
  Q_INTERFACES(AbstractImageArea)

public:
  enum ViewMode { SINGLE_VIEW = 0, SIDE_BY_SIDE = 1 };

  explicit ImageArea(QWidget *parent = nullptr);

  QRectF shownRegion() override;
  float zoom() override;
  ZoomMode zoomMode() override;
  DisplayMode displayMode() override;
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

  ViewMode viewMode() const { return m_viewMode; }
  SharedVtlImage vtlImage() const { return m_image; }
  // The hosted single or side-by-side view.
  QWidget *hostedView() const;
  WaitingSpinnerWidget *busyIndicator() const { return m_busyIndicator; }

signals:
  void shownRegionChanged(QRectF imageRegion) override;
  void zoomChanged(float zoom) override;
  void zoomModeChanged(AbstractImageArea::ZoomMode mode) override;
  // Never emitted: listen to the hosted view's own signal.
  void sliderPositionChanged(double pos) override;
  // The hosted view was replaced by a change of view mode.
  void hostedViewChanged(QWidget *view);

public slots:
  void setShownRegion(QRectF imageRegion) override;
  void setZoom(float zoom, QPoint viewAnchor = QPoint()) override;
  void enableWheelEvents(bool enabled = true) override;
  void zoomIn(QPoint viewAnchor = QPoint()) override;
  void zoomOut(QPoint viewAnchor = QPoint()) override;
  void setZoomMode(AbstractImageArea::ZoomMode mode) override;
  void setVtlImage(SharedVtlImage image) override;
  void setWhitesBlacksClipping(bool bShowWhitesClipping, bool bShowBlacksClipping) override;
  void setViewMode(ImageArea::ViewMode mode);
  void setDisplayMode(AbstractImageArea::DisplayMode mode) override;
  void setOverlayTarget(AbstractImageArea::OverlayTarget overlayTarget) override;
  void resetPreviewSlider() override;
  void centerPreviewSlider() override;

private:
  void createHostedView(ViewMode mode);
  void connectViewSignals();
  void createBusyIndicator();
  void hideBusyIndicator();

  SharedVtlImage m_image;
  ViewMode m_viewMode = SINGLE_VIEW;
  OverlayTarget m_overlayTarget = OVERLAY_CORRECTED;
  QWidget *m_hostedWidget = nullptr;
  AbstractImageArea *m_hostedView = nullptr;
  QHBoxLayout *m_layout = nullptr;
  bool m_showWhites = false;
  bool m_showBlacks = false;
  bool m_sfbFacesLayerShown = false;
  bool m_fdFacesLayerShown = false;
  bool m_pointLayerShown = false;
  // Guarded: a model deleted meanwhile is shown as none when the view is replaced.
  QPointer<ImagePointSelectionModel> m_pointModel;
  WaitingSpinnerWidget *m_busyIndicator = nullptr;
  QMetaObject::Connection m_loadStatusConnection;
};

Q_DECLARE_METATYPE(ImageArea::ViewMode)
