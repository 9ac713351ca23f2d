#pragma once

#include <QString>

class QVTLPlatform;

// What the RAW panels show of a photo: whether it is a camera RAW file, and its camera and lens.
struct RawImageInfo {
  bool isRaw = false;
  QString camera;
  QString lens;
};

// The platform's source information; not RAW when there is no platform or it cannot say.
RawImageInfo rawImageInfo(QVTLPlatform *platform);
