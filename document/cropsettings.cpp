/*
 * Compares crop settings with Qt's tolerance and converts them to the engine's crop frame, a
 * centre and size within the unit square.
 */
#include "document/cropsettings.h"

#include <QTransform>
#include <QtGlobal>

bool fuzzyRectEqual(const QRectF &a, const QRectF &b) {
  return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width()) &&
         qFuzzyCompare(a.height(), b.height());
}

bool fuzzyRectNotEqual(const QRectF &a, const QRectF &b) {
  return !fuzzyRectEqual(a, b);
}

bool CropSettings::operator==(const CropSettings &other) const {
  return enabled == other.enabled && flipH == other.flipH && flipV == other.flipV &&
         qFuzzyCompare(rotation, other.rotation) && fuzzyRectEqual(cropRect, other.cropRect);
}

CropFrame CropSettings::toCropFrame() const {
  CropFrame frame;
  if (!enabled)
    return frame;
  frame.flipH = flipH;
  frame.flipV = flipV;
  frame.rotation = static_cast<float>(rotation);
  // QTransform applies the last call first: a point is shifted so that the centre is the origin,
  // turned, and shifted back. With a rotation of 90, (1, 0.5) goes to (0.5, 0).
  QTransform aboutCentre;
  aboutCentre.translate(0.5, 0.5);
  aboutCentre.rotate(-rotation);
  aboutCentre.translate(-0.5, -0.5);
  const QRectF box = aboutCentre.mapRect(cropRect).intersected(QRectF(0.0, 0.0, 1.0, 1.0));
  frame.centreX = static_cast<float>(box.center().x());
  frame.centreY = static_cast<float>(box.center().y());
  frame.width = static_cast<float>(box.width());
  frame.height = static_cast<float>(box.height());
  return frame;
}
