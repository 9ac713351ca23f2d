/*
 * Puts two SingleImageArea views behind the AbstractImageArea interface, so that ImageArea can
 * host the pair in its SIDE_BY_SIDE mode and drive it with the same calls as one view. The display
 * mode is fixed and there is no preview slider, so the members for those are answered here with
 * constants or empty bodies.
 */
#pragma once

#include <QWidget>

#include "views/abstractimagearea.h"

class SingleImageArea;

// The original photo left and the corrected photo right, each in a single view, with pan and zoom kept
// in step: what one side shows, the other shows too. Clipping warnings are drawn on the right only.
class DoubleImageArea : public QWidget, public AbstractImageArea {
  Q_OBJECT
  Q_INTERFACES(AbstractImageArea)

public:
  explicit DoubleImageArea(QWidget *parent = nullptr);

  QRectF shownRegion() override;
  float zoom() override;
  ZoomMode zoomMode() override;
  DisplayMode displayMode() override { return DISPLAY_SPLIT; }
  void centerOn(QPointF point) override;
  // Since displayMode() reports DISPLAY_SPLIT, ImageArea forwards its slider calls here. The -1.0
  // equals what ImageArea itself returns for a view in another mode, so a caller sees one value
  // for "no slider".
  double sliderPosition() override { return -1.0; }
  void setSliderPosition(double) override {}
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
  void centerPreviewSlider() override {}
  void resetPreviewSlider() override {}

  SingleImageArea *leftView() const { return m_left; }
  SingleImageArea *rightView() const { return m_right; }

signals:
  // ImageArea connects to this signal and the two zoom signals by their text signature. A changed
  // parameter type would still compile there, and the connection would fail only at run time.
  void shownRegionChanged(QRectF imageRegion) override;
  void zoomChanged(float zoom) override;
  void zoomModeChanged(AbstractImageArea::ZoomMode mode) override;
  // Never emitted: there is no split.
  void sliderPositionChanged(double pos) override;

public slots:
  void setShownRegion(QRectF imageRegion) override;
  void setZoom(float zoom, QPoint viewAnchor = QPoint()) override;
  void enableWheelEvents(bool enabled = true) override;
  void zoomIn(QPoint viewAnchor = QPoint()) override;
  void zoomOut(QPoint viewAnchor = QPoint()) override;
  void setZoomMode(AbstractImageArea::ZoomMode mode) override;
  void setDisplayMode(AbstractImageArea::DisplayMode) override {}
  void setOverlayTarget(AbstractImageArea::OverlayTarget overlayTarget) override;
  void setVtlImage(SharedVtlImage image) override;
  void setWhitesBlacksClipping(bool bShowWhitesClipping, bool bShowBlacksClipping) override;

private:
  void follow(SingleImageArea *leader, SingleImageArea *follower);

  SingleImageArea *m_left;
  SingleImageArea *m_right;
  bool m_synchronizing = false;
};
