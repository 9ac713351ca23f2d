/*
 * Derives a face's roll and square box from its two eye points, and builds the engine's records
 * from them. It also registers the face types with Qt's meta-type system, once per process.
 */
#include "model/document/facerecords.h"

#include <cmath>

void registerFaceMetaTypes() {
  static const bool registered = [] {
    qRegisterMetaType<VTL_FACE>("VTL_FACE");
    qRegisterMetaType<QList<VTL_FACE>>("QList<VTL_FACE>");
    return true;
  }();
  (void)registered;
}

void updateBoxFromEyes(VTL_FACE &face) {
  const float x1 = static_cast<float>(face.eye1.x);
  const float y1 = static_cast<float>(face.eye1.y);
  const float dx = static_cast<float>(face.eye2.x) - x1;
  const float dy = y1 - static_cast<float>(face.eye2.y);
  double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 360.0 / 6.2831853;
  if (angle < 0.0)
    angle += 360.0;
  face.roll = angle <= 180.0 ? static_cast<int>(-angle) : static_cast<int>(360.0 - angle);
  const float side =
      static_cast<float>(2.2 * std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
  // The centre lies half an eye distance from the eyes' midpoint, at right angles to the eye line.
  // Eyes at (100,100) and (200,100) give centre (150,150), side 220, x and y 40 and roll 0; with
  // the second eye at (200,200) the roll is 45.
  const float cx = static_cast<float>(x1 + (dx + dy) * 0.5);
  const float cy = static_cast<float>(y1 - (dy - dx) * 0.5);
  face.x = static_cast<int>(cx - side * 0.5f);
  face.y = static_cast<int>(cy - side * 0.5f);
  face.width = static_cast<int>(side);
  face.height = static_cast<int>(side);
}

std::vector<VTL_FACE> toEngineFaces(const QList<VTL_FACE> &faces) {
  std::vector<VTL_FACE> records(static_cast<std::size_t>(faces.size()));
  for (int i = 0; i < faces.size(); ++i) {
    VTL_FACE &record = records[static_cast<std::size_t>(i)];
    record.id = faces[i].id;
    record.roll = faces[i].roll;
    record.eye1 = faces[i].eye1;
    record.eye2 = faces[i].eye2;
    // Overwrites the roll copied above and fills the box, so the list's own box values never reach
    // the engine.
    updateBoxFromEyes(record);
  }
  return records;
}
