/*
 * Registers the face types with Qt once per process and builds fresh platform records from the
 * user's faces.
 */
#include "document/facerecords.h"

#include "platform/ivtlplatform.h"

void registerFaceMetaTypes() {
  static const bool registered = [] {
    qRegisterMetaType<VTL_FACE>("VTL_FACE");
    qRegisterMetaType<QList<VTL_FACE>>("QList<VTL_FACE>");
    return true;
  }();
  (void)registered;
}

void updateBoxFromEyes(VTL_FACE &face) {
  VTLPlatform_FaceBoxFromEyes(&face);
}

std::vector<VTL_FACE> toEngineFaces(const QList<VTL_FACE> &faces) {
  std::vector<VTL_FACE> records(static_cast<std::size_t>(faces.size()));
  for (int i = 0; i < faces.size(); ++i) {
    VTL_FACE &record = records[static_cast<std::size_t>(i)];
    record.id = faces[i].id;
    record.roll = faces[i].roll;
    record.eye1 = faces[i].eye1;
    record.eye2 = faces[i].eye2;
    // Has to come after the eyes are copied, since the platform works the box out from them.
    updateBoxFromEyes(record);
  }
  return records;
}
