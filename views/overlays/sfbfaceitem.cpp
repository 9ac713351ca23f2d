/*
 * Shows one face and turns mouse drags on its eye markers into edit requests. A press picks the
 * marker and starts the edit, moves send rounded positions, and the release ends it; m_draggedEye
 * carries the choice between the three handlers. The face data comes back in through updateFace.
 */
#include "views/overlays/sfbfaceitem.h"

#include <cmath>

#include <QGraphicsSceneMouseEvent>
#include <QPainterPath>
#include <QPen>

#include "views/overlays/sfbeyeitem.h"

namespace {

VTL_POINT roundedPoint(const QPointF &position) {
  VTL_POINT point;
  point.x = static_cast<std::int32_t>(std::lround(position.x()));
  point.y = static_cast<std::int32_t>(std::lround(position.y()));
  return point;
}

void placeMarker(SFBEyeItem *marker, const VTL_POINT &eye) {
  // (0, 0) is an eye not placed yet.
  const bool set = eye.x != 0 || eye.y != 0;
  marker->setVisible(set);
  if (set)
    marker->setPos(eye.x, eye.y);
}

} // namespace

SFBFaceItem::SFBFaceItem(int faceId, const VTL_FACE &face, QGraphicsItem *parent)
    : QGraphicsRectItem(parent), m_faceId(faceId), m_leftEye(new SFBEyeItem(this)),
      m_rightEye(new SFBEyeItem(this)) {
  QPen pen(QColor(63, 169, 245, 255), 1.0);
  pen.setCosmetic(true);
  setPen(pen);
  setBrush(Qt::NoBrush);
  setFiltersChildEvents(true);
  updateFace(face);
}

QRectF SFBFaceItem::boundingRect() const {
  return QGraphicsRectItem::boundingRect().united(childrenBoundingRect());
}

QPainterPath SFBFaceItem::shape() const {
  QPainterPath path;
  path.addRect(boundingRect());
  return path;
}

void SFBFaceItem::updateFace(const VTL_FACE &face) {
  // Called before the markers move as well, because boundingRect includes them.
  prepareGeometryChange();
  setRect(QRectF(face.x, face.y, face.width, face.height));
  placeMarker(m_leftEye, face.eye1);
  placeMarker(m_rightEye, face.eye2);
}

void SFBFaceItem::setZoom(double zoom) {
  // Written this way round so that NaN is refused along with zero and negative zooms.
  if (!(zoom > 0.0))
    return;
  prepareGeometryChange();
  // The scale cancels the view's zoom: at zoom 0.5 a marker is scaled by 2, covers 40 image pixels
  // and so 20 on the screen.
  m_leftEye->setScale(1.0 / zoom);
  m_rightEye->setScale(1.0 / zoom);
}

bool SFBFaceItem::markerContains(const SFBEyeItem *marker, const QPointF &position) const {
  return marker->isVisible() && marker->contains(marker->mapFromParent(position));
}

void SFBFaceItem::mousePressEvent(QGraphicsSceneMouseEvent *event) {
  // The left eye is tested first and wins where the markers overlap.
  if (markerContains(m_leftEye, event->pos()))
    m_draggedEye = m_leftEye;
  else if (markerContains(m_rightEye, event->pos()))
    m_draggedEye = m_rightEye;
  if (m_draggedEye == nullptr) {
    // The base class ignores a press on an item that is neither movable nor selectable, which
    // passes it on to whatever lies beneath.
    QGraphicsRectItem::mousePressEvent(event);
    return;
  }
  event->accept();
  emit requestEditStart(m_faceId);
}

void SFBFaceItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event) {
  if (m_draggedEye == nullptr) {
    QGraphicsRectItem::mouseMoveEvent(event);
    return;
  }
  // The face list may replace or drop this item while it answers; only values are used afterwards.
  emit requestEyeMove(m_faceId, m_draggedEye == m_leftEye, roundedPoint(event->pos()));
}

void SFBFaceItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event) {
  if (m_draggedEye == nullptr) {
    QGraphicsRectItem::mouseReleaseEvent(event);
    return;
  }
  // Cleared before the signal, since a receiver may discard this item.
  m_draggedEye = nullptr;
  emit requestEditEnd(m_faceId);
}
