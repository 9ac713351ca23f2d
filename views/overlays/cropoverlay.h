#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include "views/overlays/rectframe.h"

class QSvgRenderer;

// The interactive crop rectangle over an image area: covers its whole parent, fits the photo's shape
// into it with 5 pixels of room, darkens the photo around the crop, draws guides, a frame and eight
// handles, and lets the user move the crop, resize it by its edges and corners (freely or keeping a
// ratio), draw a new one and scale it with the wheel. The crop never leaves the photo and is never empty.
class CropOverlay : public QWidget {
  Q_OBJECT

public:
  enum OverlayStyle { GRID = 0, THIRDS = 1, GOLDEN_SECTION = 2, GOLDEN_SPIRAL = 3 };

  explicit CropOverlay(QWidget *parent = nullptr);
  ~CropOverlay() override;

  // Relative to the photo; null while the photo has no room.
  RectFrame cropRect() const;
  void setAspectRatio(double ratio);
  void setFreeAspectRatio();
  void setOverlayStyle(int style);
  void fitCropRectToRatio();

  bool isFixedAspectRatio() const { return m_fixedAspectRatio; }
  double aspectRatio() const { return m_aspectRatio; }
  int overlayStyle() const { return m_overlayStyle; }
  // In the overlay's pixels.
  QRectF imageRect() const { return m_imageRect; }
  QRectF cropRectInPixels() const { return m_cropRect; }
  // Pixels between grid lines: half the screen's horizontal resolution, at least one.
  int gridStep() const;

public slots:
  void resetCrop();
  void setMaxCropSize(QSizeF maxSize);
  void setCropRect(RectFrame newCropRect);

protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

private:
  void layoutOverlay();
  void watchParent();
  QSizeF parentSize() const;
  QPointF clampToImage(const QPointF &point) const;
  QRectF clampRectToImage(const QRectF &rect) const;
  void imposeRatioWithinSize();
  void applyMinimumSize(double size);
  bool nearEdge(const QPointF &p, const QPointF &from, const QPointF &to) const;
  bool nearLeft(const QPointF &p) const;
  bool nearRight(const QPointF &p) const;
  bool nearTop(const QPointF &p) const;
  bool nearBottom(const QPointF &p) const;
  bool nearAnyEdge(const QPointF &p) const;
  bool nearAnyCorner(const QPointF &p) const;
  bool nearRect(const QPointF &p) const;
  void startMove(const QPointF &p);
  void startFreeResize(const QPointF &p);
  void startCornerResize(const QPointF &p);
  void startFixedEdgeResize(const QPointF &p);
  void moveTo(const QPointF &position);
  void freeResizeTo(const QPointF &position);
  void cornerResizeTo(const QPointF &position);
  void fixedEdgeResizeTo(const QPointF &position);
  void paintShade();
  void paintGuides();
  void paintFrame();
  void paintHandles();

  QSizeF m_maxCropSize = QSizeF(1.0, 1.0);
  QRectF m_widgetRect = QRectF(0.0, 0.0, 1.0, 1.0);
  QRectF m_imageRect = QRectF(0.0, 0.0, 1.0, 1.0);
  QRectF m_cropRect = QRectF(0.0, 0.0, 1.0, 1.0);
  int m_overlayStyle = THIRDS;
  bool m_fixedAspectRatio = false;
  double m_aspectRatio = 1.0;
  bool m_pressed = false;
  bool m_moving = false;
  bool m_edgeResizing = false;
  bool m_dragLeft = false;
  bool m_dragRight = false;
  bool m_dragTop = false;
  bool m_dragBottom = false;
  bool m_cornerResizing = false;
  bool m_edgeResizingFixed = false;
  bool m_horizontalDrag = false;
  QPointF m_pressPoint;
  QRectF m_startRect;
  QRectF m_moveBounds;
  QPointF m_anchor = QPointF(0.0, 0.0);
  // The crop before the press: a resize that ends empty goes back to it.
  QRectF m_rectBeforePress;
  QWidget *m_watchedParent = nullptr;
  QSvgRenderer *m_spiral = nullptr;
};
