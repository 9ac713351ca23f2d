/*
 * Asks the platform for its face records at construction and adds three cosmetic rectangles per
 * record to the group: the face and both eyes. Nothing is kept of the records afterwards.
 */
#include "views/overlays/fdfaceslayer.h"

#include <QBrush>
#include <QGraphicsRectItem>
#include <QPen>

#include "document/qvtlplatform.h"
#include "platform/engine/enginefacerecord.h"

namespace {

// The four values are x, y, width and height, in that order.
QRectF rectOf(const std::int32_t values[4]) {
  return QRectF(values[0], values[1], values[2], values[3]);
}

} // namespace

FDFacesLayer::FDFacesLayer(QVTLPlatform *platform, QGraphicsItem *parent) : QGraphicsItemGroup(parent) {
  const EngineFaceRecord *records = nullptr;
  int count = 0;
  // No image or no analysis: an empty layer.
  if (platform == nullptr || platform->faeFaceRects(&records, &count) != 0 || records == nullptr)
    return;
  QPen red(Qt::red);
  red.setCosmetic(true);
  QPen green(Qt::green);
  green.setCosmetic(true);
  const QBrush none(Qt::NoBrush);
  const auto add = [this, &none](const QRectF &rect, const QPen &pen) {
    auto *item = new QGraphicsRectItem(rect);
    item->setPen(pen);
    item->setBrush(none);
    addToGroup(item);
  };
  for (int i = 0; i < count; ++i) {
    const EngineFaceRecord &record = records[i];
    add(rectOf(record.face), record.faceFound != 0 ? green : red);
    // The eye flag reads the other way round from the face flag: nonzero draws both eyes red.
    add(rectOf(record.leftEye), record.eyesFound != 0 ? red : green);
    add(rectOf(record.rightEye), record.eyesFound != 0 ? red : green);
  }
}
