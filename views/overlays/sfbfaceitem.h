#pragma once

#include <QGraphicsRectItem>
#include <QObject>

#include "platform/engine/vtlface.h"

class SFBEyeItem;

// One face of the beautification face list: its box as a thin blue outline and its two eyes as yellow
// markers. Dragging a marker asks for the eye to move; the marker itself moves only when the face list
// answers through updateFace. Coordinates: full-resolution image pixels.
class SFBFaceItem : public QObject, public QGraphicsRectItem {
  Q_OBJECT
  Q_INTERFACES(QGraphicsItem)

public:
  SFBFaceItem(int faceId, const VTL_FACE &face, QGraphicsItem *parent = nullptr);

  int faceId() const { return m_faceId; }
  SFBEyeItem *leftEye() const { return m_leftEye; }
  SFBEyeItem *rightEye() const { return m_rightEye; }

  // The box and both markers, so that markers outside the box are hit and repainted.
  QRectF boundingRect() const override;
  QPainterPath shape() const override;

signals:
  void requestEditStart(int faceId);
  void requestEyeMove(int faceId, bool isLeft, VTL_POINT newPos);
  void requestEditEnd(int faceId);

public slots:
  void updateFace(const VTL_FACE &face);
  void setZoom(double zoom);

protected:
  void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
  bool markerContains(const SFBEyeItem *marker, const QPointF &position) const;

  int m_faceId;
  SFBEyeItem *m_leftEye;
  SFBEyeItem *m_rightEye;
  QGraphicsItem *m_draggedEye = nullptr;
};
