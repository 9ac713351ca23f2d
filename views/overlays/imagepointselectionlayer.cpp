#include "views/overlays/imagepointselectionlayer.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace {

// The dot's radius on the screen, in logical pixels.
constexpr double kDotRadius = 4.0;

} // namespace

ImagePointSelectionLayer::ImagePointSelectionLayer(QGraphicsItem *parent) : QGraphicsItem(parent) {}

QRectF ImagePointSelectionLayer::boundingRect() const {
  // The photo clips what lies beyond its edge, so half a dot on the edge is all that shows anyway.
  return m_size.isValid() ? QRectF(QPointF(0.0, 0.0), m_size) : QRectF();
}

double ImagePointSelectionLayer::dotRadius() const {
  return m_zoom > 0.0 ? kDotRadius / m_zoom : 0.0;
}

void ImagePointSelectionLayer::setModel(ImagePointSelectionModel *model) {
  if (!m_model.isNull())
    disconnect(m_model.data(), nullptr, this, nullptr);
  m_model = model;
  if (model != nullptr)
    connect(model, &ImagePointSelectionModel::pointSelected, this, [this] { update(); });
  update();
}

void ImagePointSelectionLayer::setPointMapping(const QTransform &toPoint) {
  m_hasMapping = toPoint.isInvertible();
  m_toPoint = toPoint;
  update();
}

QTransform ImagePointSelectionLayer::toPoint() const {
  if (m_hasMapping)
    return m_toPoint;
  if (m_size.width() <= 0.0 || m_size.height() <= 0.0)
    return QTransform(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
  return QTransform::fromScale(1.0 / m_size.width(), -1.0 / m_size.height()) *
         QTransform::fromTranslate(0.0, 1.0);
}

void ImagePointSelectionLayer::setSize(QSizeF size) {
  if (qFuzzyCompare(size.width(), m_size.width()) && qFuzzyCompare(size.height(), m_size.height()))
    return;
  prepareGeometryChange();
  m_size = size;
}

void ImagePointSelectionLayer::setZoom(double zoom) {
  // Used from the next paint on.
  m_zoom = zoom;
}

void ImagePointSelectionLayer::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) {
  if (m_model.isNull() || !m_size.isValid() || m_zoom <= 0.0)
    return;
  const QTransform mapping = toPoint();
  if (!mapping.isInvertible())
    return;
  const QPointF centre = mapping.inverted().map(m_model->point());
  painter->save();
  painter->setBrush(QBrush(Qt::red, Qt::SolidPattern));
  painter->drawEllipse(centre, dotRadius(), dotRadius());
  painter->restore();
}

void ImagePointSelectionLayer::pick(const QPointF &position, bool moving) {
  const QTransform mapping = toPoint();
  if (m_model.isNull() || !mapping.isInvertible())
    return;
  // May hide and remove this layer from the scene; nothing of the layer is used afterwards.
  m_model->setPoint(mapping.map(position), moving);
}

void ImagePointSelectionLayer::mousePressEvent(QGraphicsSceneMouseEvent *event) {
  // Taken in every case, so the whole drag comes here.
  event->accept();
  pick(event->pos(), true);
}

void ImagePointSelectionLayer::mouseMoveEvent(QGraphicsSceneMouseEvent *event) {
  pick(event->pos(), true);
}

void ImagePointSelectionLayer::mouseReleaseEvent(QGraphicsSceneMouseEvent *event) {
  pick(event->pos(), false);
}
