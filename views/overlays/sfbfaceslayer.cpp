/*
 * Mirrors the model's face list as child items, with m_items finding the item of a face id.
 * Changes arrive as model signals and add, update or discard items; edits go the other way, from
 * an item's signals or the layer's own mouse handlers into the model. While a face is being
 * created, a press places an eye, the moves drag it and the release ends the edit.
 */
#include "views/overlays/sfbfaceslayer.h"

#include <cmath>

#include <QGraphicsSceneMouseEvent>

#include "views/overlays/discarditem.h"
#include "views/overlays/sfbfaceitem.h"

namespace {

VTL_POINT roundedPoint(const QPointF &position) {
  VTL_POINT point;
  point.x = static_cast<std::int32_t>(std::lround(position.x()));
  point.y = static_cast<std::int32_t>(std::lround(position.y()));
  return point;
}

} // namespace

SFBFacesLayer::SFBFacesLayer(QGraphicsItem *parent) : QGraphicsItem(parent) {}

SFBFacesLayer::~SFBFacesLayer() {
  // The layer is no QObject, so Qt does not drop these connections with it; left in place, their
  // lambdas would run on a destroyed layer.
  disconnectModel();
}

QRectF SFBFacesLayer::boundingRect() const {
  // The default shape follows this rectangle, so the layer can be hit over the whole photo, and
  // nowhere until a size is set.
  return m_size.isValid() ? QRectF(QPointF(0.0, 0.0), m_size) : QRectF();
}

void SFBFacesLayer::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}

void SFBFacesLayer::setSize(QSizeF size) {
  if (qFuzzyCompare(size.width(), m_size.width()) && qFuzzyCompare(size.height(), m_size.height()))
    return;
  prepareGeometryChange();
  m_size = size;
}

void SFBFacesLayer::setZoom(double zoom) {
  // Kept for items made later, which addFace scales with it.
  m_zoom = zoom;
  for (SFBFaceItem *item : qAsConst(m_items))
    item->setZoom(zoom);
}

void SFBFacesLayer::disconnectModel() {
  for (const QMetaObject::Connection &connection : qAsConst(m_connections))
    QObject::disconnect(connection);
  m_connections.clear();
}

void SFBFacesLayer::setModel(SFBFacesModel *model) {
  // Must come before the switch, or the old model would go on changing the items of the new one.
  disconnectModel();
  m_model = model;
  rebuild();
  if (model == nullptr)
    return;
  // The model serves as the context object because the layer cannot; the stored handles are what
  // disconnectModel needs to cut the lambdas off.
  m_connections << QObject::connect(model, &SFBFacesModel::requestFacelistChange, model,
                                    [this] { rebuild(); });
  m_connections << QObject::connect(model, &SFBFacesModel::requestFaceAdd, model,
                                    [this](const SFBFace &face) { addFace(face); });
  m_connections << QObject::connect(model, &SFBFacesModel::requestFaceChange, model,
                                    [this](const SFBFace &face) { changeFace(face); });
  m_connections << QObject::connect(model, &SFBFacesModel::requestFaceDelete, model,
                                    [this](int faceId) { deleteFace(faceId); });
  // The guard reads null by now: the faces of a list that is gone are cleared.
  m_connections << QObject::connect(model, &QObject::destroyed, model, [this] { rebuild(); });
}

void SFBFacesLayer::rebuild() {
  // A face item may be handling a press of its own right now: it leaves the scene now, the memory later.
  const QList<QGraphicsItem *> children = childItems();
  for (QGraphicsItem *child : children) {
    // The cast is unchecked: only SFBFaceItem objects may be made children of this layer.
    auto *item = static_cast<SFBFaceItem *>(child);
    discardItemLater(item, item);
  }
  m_items.clear();
  if (m_model.isNull())
    return;
  const QList<SFBFace> faces = m_model->faces();
  for (const SFBFace &face : faces)
    addFace(face);
}

void SFBFacesLayer::addFace(const SFBFace &face) {
  if (m_model.isNull())
    return;
  // A second add of one id replaces the first item instead of leaving it unreachable.
  deleteFace(face.id);
  auto *item = new SFBFaceItem(face.id, face.face, this);
  item->setZoom(m_zoom);
  m_items.insert(face.id, item);
  SFBFacesModel *model = m_model.data();
  // Connected straight to the model, so these end by themselves when either the item or the model
  // is destroyed.
  QObject::connect(item, &SFBFaceItem::requestEditStart, model, &SFBFacesModel::startFaceEdit);
  QObject::connect(item, &SFBFaceItem::requestEyeMove, model, &SFBFacesModel::moveEye);
  QObject::connect(item, &SFBFaceItem::requestEditEnd, model, &SFBFacesModel::endFaceEdit);
}

void SFBFacesLayer::changeFace(const SFBFace &face) {
  // An id without an item is ignored.
  if (SFBFaceItem *item = m_items.value(face.id, nullptr))
    item->updateFace(face.face);
}

void SFBFacesLayer::deleteFace(int faceId) {
  // Taken out of the hash first, so faceItem no longer hands out an item that is waiting for its
  // deletion.
  SFBFaceItem *item = m_items.take(faceId);
  if (item != nullptr)
    discardItemLater(item, item);
}

void SFBFacesLayer::mousePressEvent(QGraphicsSceneMouseEvent *event) {
  if (m_model.isNull()) {
    QGraphicsItem::mousePressEvent(event);
    return;
  }
  // The result says which eye the press placed, 0 for the left and 1 for the right; the moves that
  // follow drag that one.
  switch (m_model->addEye(roundedPoint(event->pos()))) {
  case 0:
    m_nextEyeIsLeft = true;
    event->accept();
    break;
  case 1:
    m_nextEyeIsLeft = false;
    event->accept();
    break;
  default:
    // Not creating a face, or inside another face: the items and the view below get the press.
    QGraphicsItem::mousePressEvent(event);
    break;
  }
}

void SFBFacesLayer::mouseMoveEvent(QGraphicsSceneMouseEvent *event) {
  if (m_model.isNull())
    return;
  // Moves come here only after a press the layer accepted, so m_nextEyeIsLeft has been set by that
  // press.
  m_model->moveEye(m_model->creatingFaceId(), m_nextEyeIsLeft, roundedPoint(event->pos()));
}

void SFBFacesLayer::mouseReleaseEvent(QGraphicsSceneMouseEvent *event) {
  Q_UNUSED(event)
  if (m_model.isNull())
    return;
  m_model->endFaceEdit(m_model->creatingFaceId());
}
