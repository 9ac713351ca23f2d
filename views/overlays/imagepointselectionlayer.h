#pragma once

#include <QGraphicsItem>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QTransform>

#include "views/overlays/imagepointselectionmodel.h"

// The picked point drawn over a photo item as a red dot of constant screen size; presses and drags on
// the photo move the point. Image coordinates: full-resolution pixels of the photo. The point itself is
// normalised to the photo as shown (see setPointMapping). The layer takes every press while it is shown,
// so the view does not pan under it.
class ImagePointSelectionLayer : public QObject, public QGraphicsItem {
  Q_OBJECT
  Q_INTERFACES(QGraphicsItem)

public:
  explicit ImagePointSelectionLayer(QGraphicsItem *parent = nullptr);

  QRectF boundingRect() const override;
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

  // Not owned; a model deleted while the layer lives leaves the layer inert.
  void setModel(ImagePointSelectionModel *model);
  ImagePointSelectionModel *model() const { return m_model.data(); }
  // Maps image coordinates to the normalised point, y growing upwards: the view hands over the crop as
  // shown, turned and mirrored, since that is what a filter's centre is relative to. Until then, and
  // for a mapping that cannot be inverted, the point is relative to the whole unturned photo.
  void setPointMapping(const QTransform &toPoint);
  void setSize(QSizeF size);
  QSizeF size() const { return m_size; }
  void setZoom(double zoom);
  double zoom() const { return m_zoom; }
  // The dot's radius in image pixels: 4 screen pixels at the current zoom; 0 while the zoom is not set.
  double dotRadius() const;

protected:
  void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
  void pick(const QPointF &position, bool moving);

  QTransform toPoint() const;

  QPointer<ImagePointSelectionModel> m_model;
  QTransform m_toPoint;
  bool m_hasMapping = false;
  QSizeF m_size = QSizeF(-1.0, -1.0);
  // One screen pixel per image pixel until the view hands its zoom over.
  double m_zoom = 1.0;
};
