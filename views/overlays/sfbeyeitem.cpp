#include "views/overlays/sfbeyeitem.h"

#include <QBrush>
#include <QPen>

SFBEyeItem::SFBEyeItem(QGraphicsItem *parent) : QGraphicsEllipseItem(-10.0, -10.0, 20.0, 20.0, parent) {
  setPen(QPen(Qt::yellow, 1.0));
  setBrush(QBrush(Qt::yellow, Qt::SolidPattern));
  setOpacity(0.8);
  // Presses fall through to the face item, which decides which eye is dragged.
  setAcceptedMouseButtons(Qt::NoButton);
}
