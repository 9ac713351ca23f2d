#include "rawexif.h"

bool rawEngineHasExif(const VTLRawEngine *engine) {
  // The RAW binding will hand its EXIF items over here.
  (void)engine;
  return false;
}
