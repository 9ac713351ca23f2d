#include "rawexif.h"

bool takeRawEngineExif(const VTLRawEngine *engine, SourceMetadata &metadata) {
  // The RAW binding hands its EXIF items over here, converted tag by tag into the metadata.
  (void)engine;
  (void)metadata;
  return false;
}
