#pragma once

#include <QMetaType>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QtPlugin>

#include "document/vtlimage.h"

class ImageModel;
class ImagePointSelectionModel;
class SFBFacesModel;

// What the windows, the page grid and the panels ask of any photo view. Regions are in image
// coordinates (full-resolution pixels before the photo's turn and flips); a zoom is logical view pixels
// per full-resolution pixel. The four notifications are Qt signals of each implementing class; Qt 5
// cannot connect through these pointers, so callers connect through the concrete class.
class AbstractImageArea {
public:
  enum ZoomMode { ZOOM_MANUAL = 0, ZOOM_FIT = 1, ZOOM_FILL = 2 };
  enum DisplayMode { DISPLAY_ORIGINAL = 0, DISPLAY_CORRECTED = 1, DISPLAY_SPLIT = 2 };
  enum OverlayTarget { OVERLAY_ORIGINAL = 0, OVERLAY_CORRECTED = 1 };

  virtual ~AbstractImageArea() {}

  virtual QRectF shownRegion() = 0;
  virtual float zoom() = 0;
  virtual void enableWheelEvents(bool enabled = true) = 0;
  virtual ZoomMode zoomMode() = 0;
  virtual DisplayMode displayMode() = 0;
  virtual void centerOn(QPointF point) = 0;
  // -1 when the view has no split.
  virtual double sliderPosition() { return -1.0; }
  virtual void setSliderPosition(double pos) { Q_UNUSED(pos) }
  virtual void showSfbFacesLayer() = 0;
  virtual void hideSfbFacesLayer() = 0;
  virtual void showFdFacesLayer() = 0;
  virtual void hideFdFacesLayer() = 0;
  // The region widened about its centre so that showing it needs no more than the largest zoom.
  virtual QRect regionLimitedToMaxZoom(QRect region) = 0;
  virtual void showPointSelectionLayer(ImagePointSelectionModel *model) = 0;
  virtual void hidePointSelectionLayer() = 0;
  virtual void setImageModel(ImageModel *model) = 0;
  virtual ImageModel *imageModel() = 0;
  virtual void setSfbFacesModel(SFBFacesModel *model) = 0;
  virtual SFBFacesModel *sfbFacesModel() = 0;

  // Notifications, implemented by the signals of each class.
  virtual void shownRegionChanged(QRectF imageRegion) = 0;
  virtual void zoomChanged(float zoom) = 0;
  virtual void zoomModeChanged(AbstractImageArea::ZoomMode mode) = 0;
  virtual void sliderPositionChanged(double pos) = 0;

  virtual void setShownRegion(QRectF imageRegion) = 0;
  // A null anchor means no anchor: the view keeps its centre.
  virtual void setZoom(float zoom, QPoint viewAnchor = QPoint()) = 0;
  virtual void zoomIn(QPoint viewAnchor = QPoint()) = 0;
  virtual void zoomOut(QPoint viewAnchor = QPoint()) = 0;
  virtual void setZoomMode(AbstractImageArea::ZoomMode mode) = 0;
  virtual void setDisplayMode(AbstractImageArea::DisplayMode mode) = 0;
  virtual void setOverlayTarget(AbstractImageArea::OverlayTarget overlayTarget) = 0;
  virtual void setVtlImage(SharedVtlImage image) = 0;
  virtual void centerPreviewSlider() {}
  // The split at the left edge: the whole shown photo is corrected.
  virtual void resetPreviewSlider() {}
  virtual void setWhitesBlacksClipping(bool bShowWhitesClipping, bool bShowBlacksClipping) = 0;
};

#define AbstractImageArea_iid "com.vantelo.AbstractImageArea"
Q_DECLARE_INTERFACE(AbstractImageArea, AbstractImageArea_iid)

// The interface part of a widget, found by class name; null for any other object.
AbstractImageArea *imageAreaInterface(QObject *object);

Q_DECLARE_METATYPE(AbstractImageArea::ZoomMode)
Q_DECLARE_METATYPE(AbstractImageArea::DisplayMode)
