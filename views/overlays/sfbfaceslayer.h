#pragma once

#include <QGraphicsItem>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSizeF>

#include "document/sfbfacesmodel.h"

class SFBFaceItem;

// The faces of the beautification face list over a photo item, one editable face item each, redrawn
// from the list's signals. While the list is creating a face, two presses place its eyes; otherwise
// presses on the layer pass to the items and the view below. The layer never changes a face itself.
class SFBFacesLayer : public QGraphicsItem {
public:
  explicit SFBFacesLayer(QGraphicsItem *parent = nullptr);
  ~SFBFacesLayer() override;

  QRectF boundingRect() const override;
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

  void setSize(QSizeF size);
  QSizeF size() const { return m_size; }
  void setZoom(double zoom);
  double zoom() const { return m_zoom; }
  // Not owned; null shows no faces.
  void setModel(SFBFacesModel *model);
  SFBFacesModel *model() const { return m_model.data(); }
  // The face item of a face id, or null.
  SFBFaceItem *faceItem(int faceId) const { return m_items.value(faceId, nullptr); }
  QList<SFBFaceItem *> faceItems() const { return m_items.values(); }

protected:
  void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
  void rebuild();
  void addFace(const SFBFace &face);
  void changeFace(const SFBFace &face);
  void deleteFace(int faceId);
  void disconnectModel();

  QPointer<SFBFacesModel> m_model;
  QHash<int, SFBFaceItem *> m_items;
  QList<QMetaObject::Connection> m_connections;
  double m_zoom = 1.0;
  bool m_nextEyeIsLeft = true;
  QSizeF m_size = QSizeF(-1.0, -1.0);
};
